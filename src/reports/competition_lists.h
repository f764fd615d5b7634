// The printed lists of the year's competitions ("tävlingar"): the
// invitations with dates, deadlines and entry address (kind 0), the same with
// each competition's entrants (kind 1) or with their results (kind 2),
// grouped by local entry deadline (by date in the results).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/ansi.h"

namespace tallux {

class CompetitionSource;
class MemberSource;
class PickPort;
class PrintEngine;
class Ui;
class UtskrInst;
struct InfoRec;

namespace reports {

inline constexpr int kInvitations = 0;  // command 412
inline constexpr int kEntries = 1;      // command 413
inline constexpr int kResults = 2;      // command 414

// The result text of an entry's placing 0..-5 ("resultat saknas" ...), empty
// for a placing above 0.
Text PlacingStatusText(int32_t placing);
// A running time: minutes zero-padded to 3, ":" and the seconds, or the
// minutes alone when the seconds are 0.
Text RunTimeText(int32_t seconds);

// The list of the competitions with these record numbers, in this order.
// `today` is 'YYYY-MM-DD'. False when the printer could not be opened.
bool PrintCompetitionList(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club,
                          CompetitionSource& competitions, MemberSource& members, const std::vector<int32_t>& recNos,
                          int kind, std::string_view today);

// The pick "Välj tävling(ar)" of the list: every competition in order of the
// local entry deadline (kinds 0 and 1), or the competitions with entries in
// date order (kind 2). False when cancelled or nothing was listed.
bool PickListCompetitions(Ui& ui, PickPort& picks, CompetitionSource& competitions, int kind,
                          std::vector<int32_t>& recNos);

}  // namespace reports
}  // namespace tallux
