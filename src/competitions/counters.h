// The running totals of a competition's individual entries (counts and fees
// per fee category, ordinary and late) and the club's statistics of the
// competition year, kept by adding and subtracting: before the entries or the
// fees of a competition are edited their contribution is taken out (sign -1),
// afterwards it is put back (sign +1). The entry recount also sorts the
// entries into number-class order (member number, class, start time).
#pragma once

#include <cstdint>
#include <string_view>

#include "store/anmrec.h"
#include "store/records.h"

namespace tallux {

class Session;
class CompetitionStore;
class MemberStore;

// The fee of an entry by its Late flag (row kOrdinary or kLate) and its fee
// category (column 0..3, kFeeNone to kFeeOther).
struct FeeTable {
    static constexpr int kOrdinary = 0;
    static constexpr int kLate = 1;
    Money fee[2][4] = {};
    Money at(int late, int category) const;
};

FeeTable BuildFeeTable(const AnmRec& a);
// The extra fees the competition charges for the entry.
Money ExtraFees(const AnmRec& a, const EntrySlot& s);
// The club statistics row of a member's fee-category code: the first row
// 1..5 with that code, row 5 when none has it.
int StatisticsRow(const InfoRec& club, std::string_view av);

// One entry's contribution to the competition's counters.
void AddEntryToCompetition(AnmRec& a, const EntrySlot& s, const FeeTable& t, int sign);
// One entry's contribution to the club's statistics of year slot `year`, in
// `row` and in the totals row 0 (no extra fees there).
void AddEntryToStatistics(InfoRec& club, int year, int row, const EntrySlot& s, const FeeTable& t, int sign);

// The sort key of an entry: number zero-padded to 4, class, start "hh:mm".
Text NumberClassKey(int32_t number, std::string_view entryClass, int32_t startTime);
// A member number text read as an integer; 0 when it is not a number.
int32_t MemberNumberValue(std::string_view lnr);
// A start time as "hh:mm" (a time of 24 hours or more is first reduced by 24 hours once).
Text StartTimeText(int32_t seconds);

// Both work on the current competition of `comps`, read each entered member
// by record number into the current member of `members` and change the
// current club record of `session`. They write nothing to disk.
class Counters {
public:
    Counters(Session& session, CompetitionStore& comps, MemberStore& members)
        : s_(session), comps_(comps), members_(members) {}

    void RecountFees(int sign);
    // One entry of the current competition counted in (+1) or out (-1).
    void AddEntry(const EntrySlot& slot, int sign);
    // The same with the fee table of the current competition built once by
    // the caller for many entries.
    void AddEntry(const EntrySlot& slot, const FeeTable& fees, int sign);
    // False when memory for the work was short (nothing changed then).
    bool RecountEntries(int sign);

private:
    void countEntry(const EntrySlot& slot, const FeeTable& t, int sign, bool* memberFound);

    Session& s_;
    CompetitionStore& comps_;
    MemberStore& members_;
};

}  // namespace tallux
