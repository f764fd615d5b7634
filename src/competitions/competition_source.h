// Where the competition pick takes the year's competitions from: the
// competition file of the open year slot, walked in key order (CompDate),
// read by record number, with whether each competition has entries.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "store/anmrec.h"
#include "store/isam.h"
#include "store/lagrec.h"

namespace tallux {

// Team entries when the team record has any (team total above 0); otherwise
// whether the counted individual entries (the six category counts) are
// above 0. Entries of fee category 0 are not counted.
bool CompetitionHasEntries(const AnmRec& competition, int32_t teamTotal);

class CompetitionSource {
public:
    using Visit = std::function<bool(int32_t recNo, const AnmRec& competition)>;

    virtual ~CompetitionSource() = default;
    virtual int32_t UsedRecords() = 0;
    // Live competitions in key order (texts ANSI); returning false ends the walk.
    virtual void VisitCompetitions(const Visit& visit) = 0;
    virtual bool ReadCompetitionByNumber(int32_t recNo, AnmRec& out) = 0;
    // Whether the competition (as just visited or read) has entries.
    virtual bool HasEntries(const AnmRec& competition) = 0;
    // The team record of a competition by its record number (texts ANSI);
    // false when there is none.
    virtual bool ReadTeamByNumber(int32_t recNo, LagRec& out) = 0;
};

// Competitions held in memory, in key order by CompDate (then record number).
class CompetitionList final : public CompetitionSource {
public:
    int32_t Add(const AnmRec& a, int32_t teamTotal = 0);
    // A competition with its team record; TeamRecNo becomes the team's number.
    int32_t AddTeam(AnmRec a, const LagRec& team);
    void Remove(int32_t recNo);

    int32_t UsedRecords() override { return static_cast<int32_t>(items_.size()); }
    void VisitCompetitions(const Visit& visit) override;
    bool ReadCompetitionByNumber(int32_t recNo, AnmRec& out) override;
    bool HasEntries(const AnmRec& competition) override;
    bool ReadTeamByNumber(int32_t recNo, LagRec& out) override;

private:
    struct Item {
        AnmRec record;
        int32_t teamTotal = 0;
    };
    std::map<int32_t, Item> items_;
    std::map<int32_t, LagRec> teams_;
    int32_t next_ = 1;
};

// The open competition file and team file of a year slot in the keyed store.
// The team file may be kNoBlock (then only individual entries count).
class StoreCompetitionSource final : public CompetitionSource {
public:
    StoreCompetitionSource(Store& store, BlockHandle competitionFile, BlockHandle teamFile = kNoBlock)
        : store_(store), file_(competitionFile), teams_(teamFile) {}

    int32_t UsedRecords() override;
    void VisitCompetitions(const Visit& visit) override;
    bool ReadCompetitionByNumber(int32_t recNo, AnmRec& out) override;
    bool HasEntries(const AnmRec& competition) override;
    bool ReadTeamByNumber(int32_t recNo, LagRec& out) override;

private:
    Store& store_;
    BlockHandle file_;
    BlockHandle teams_;
};

}  // namespace tallux
