// What one individual entry adds to its competition's fee counters and to
// the club's per-year statistics, as the import keeps them while it writes
// entries: the fee table of the competition (ordinary and late row, fee
// categories 0..3), one entry's contribution with a sign, and the recount of
// a whole competition.
#pragma once

#include <array>

#include "competitions/anmrec.h"
#include "store/records.h"

namespace tallux {

class MemberStore;

struct EntryFeeTable {
    std::array<std::array<double, 4>, 2> fee{};  // [late][category]
};

EntryFeeTable BuildEntryFeeTable(const AnmRec& competition);

// Adds sign × the entry's fee and extra fees to the competition's counters
// and, when its member can be read, sign × the fee to the club's statistics
// of the club's current year (the member's fee-category row and row 0).
void AddEntryContribution(AnmRec& competition, const EntrySlot& slot, int sign, const EntryFeeTable& fees,
                          InfoRec& club, MemberStore& members);

// The contribution of every used slot in slot order.
void RecountCompetitionFees(AnmRec& competition, int sign, InfoRec& club, MemberStore& members);

}  // namespace tallux
