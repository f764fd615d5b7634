// The competition pick list, built on the multiple pick.
#pragma once

#include <cstdint>
#include <string_view>

#include "competitions/competition_source.h"
#include "store/anmrec.h"
#include "store/ansi.h"
#include "ui/picks.h"

namespace tallux {

class Ui;

// ------------------------------------------------------------ competition pick

// The output orders of the marked competitions.
enum CompetitionOrder : int {
    kOrderList = 0,         // the list's (date) order
    kOrderLocalDeadline = 1,
    kOrderEntryDeadline = 2,
    kOrderLateDeadline = 3,
    kOrderPastByDate = 4,   // only competitions up to today
    kOrderDateThenDeadline = 5,
};

// The date part of a deadline text "weekday date" (after the first blank,
// further blanks skipped); empty when there is no blank.
Text DeadlineDate(std::string_view deadline);
// The competition's full date: the century of the late-entry deadline date
// followed by CompDate ("1999-05-23").
Text CompetitionFullDate(const AnmRec& a);
// Its line in the pick list (at most 42 characters).
Text CompetitionPickLine(const AnmRec& a, bool hasEntries);
// Its sort key for output order 1..5 (leading non-digits removed); today is
// 'YYYY-MM-DD'.
Text CompetitionSortKey(const AnmRec& a, int sortOrder, std::string_view today);

// Builds and runs the competition pick list. today is 'YYYY-MM-DD'; when
// empty, the system date is read from the program's clock. True when closed
// with OK and at least one competition was listed.
bool PickCompetitions(Ui& ui, PickPort& port, CompetitionSource& source, MultiPick& pick, std::string_view caption,
                      int fromToday, int withEntries, int sortOrder, std::string_view today = {});

// Reads the i-th marked competition into out and returns its record number;
// -1 when there is no i-th mark or the record cannot be read.
int32_t MarkedCompetition(CompetitionSource& source, const MultiPick& pick, int i, AnmRec& out);

}  // namespace tallux
