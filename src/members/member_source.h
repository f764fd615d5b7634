// Where the member picks take the club's members from: the member file of
// the open club, walked in key order (SortKey), and read by record number.
// The program's session implements this over the open member file; the
// tests and the command-line tool may use the list below.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "store/isam.h"
#include "store/records.h"

namespace tallux {

class MemberSource {
public:
    // Called per live member in key order with its record number and the
    // record (texts ANSI); returning false ends the walk.
    using Visit = std::function<bool(int32_t recNo, const MedlRec& member)>;

    virtual ~MemberSource() = default;
    // The number of members in the file (its used records).
    virtual int32_t MemberCount() = 0;
    virtual void VisitMembers(const Visit& visit) = 0;
    // Reads a member by record number; false when there is no live member
    // with that number.
    virtual bool ReadMemberByNumber(int32_t recNo, MedlRec& out) = 0;
};

// Members held in memory, in key order by their SortKey (then record number).
class MemberList final : public MemberSource {
public:
    // Adds a member (texts ANSI); SortKey is taken as it stands. Returns its
    // record number (1, 2, ...).
    int32_t Add(const MedlRec& m);
    void Remove(int32_t recNo);

    int32_t MemberCount() override { return static_cast<int32_t>(members_.size()); }
    void VisitMembers(const Visit& visit) override;
    bool ReadMemberByNumber(int32_t recNo, MedlRec& out) override;

private:
    std::map<int32_t, MedlRec> members_;
    int32_t next_ = 1;
};

// The open member file of a club in the keyed store (key 1 = SortKey, texts
// OEM on disk, converted to ANSI when read).
class StoreMemberSource final : public MemberSource {
public:
    StoreMemberSource(Store& store, BlockHandle memberFile) : store_(store), file_(memberFile) {}

    int32_t MemberCount() override;
    void VisitMembers(const Visit& visit) override;
    bool ReadMemberByNumber(int32_t recNo, MedlRec& out) override;

private:
    Store& store_;
    BlockHandle file_;
};

}  // namespace tallux
