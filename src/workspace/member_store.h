// The member register's record operations on the selected club's member
// file: the current member, reading by key or number, adding, changing and
// deleting with the capacity rule, and the three-slot cache of recently used
// members whose field values the member form offers as suggestions.
#pragma once

#include <cstdint>
#include <string_view>

#include "workspace/read_by_key.h"
#include "store/records.h"

namespace tallux {

class Session;

inline constexpr int32_t kMaxMembers = 1400;

class MemberStore {
public:
    explicit MemberStore(Session& session);

    // ReadByKey on the member file; a found member becomes the current one
    // and is cached.
    KeyRead ReadMember(int mode, std::string_view ansiKey, int32_t& recNo);
    // Adds (isNew) or rewrites the current member: key rebuilt and added,
    // category counted in. False when refused or when the store failed.
    bool SaveMember(bool isNew, int32_t& recNo);
    // Rewrites the current member in place; SortKey recomputed, index untouched.
    bool RewriteMember(int32_t recNo);
    // Takes the member's key and category count out; with del, deletes it.
    bool TakeOutMember(bool del, int32_t recNo, std::string_view ansiKey, bool searchByKey);
    // Deletes the member with its key and count as one change, the club
    // record written with it.
    bool DeleteMember(int32_t recNo, std::string_view ansiKey, bool searchByKey);
    // A blank current member and no remembered record number.
    void Blank();
    void resetCache() { cache.reset(); }

    MedlRec current{};
    int32_t currentRecNo = 0;
    RecordRing<MedlRec> cache;

private:
    bool saveMemberRecord(bool isNew, int32_t& recNo);
    void putBackKey(int32_t recNo);
    Session& s_;
};

}  // namespace tallux
