// Two reports over picked members: the badges won in the year ("erövrade
// märken", the best badge of each member, as tagged text and printed) and
// the class control ("klasskontroll", every member whose class does not fit,
// with the reason).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "store/ansi.h"

namespace tallux {

class CompetitionSource;
class FileDialog;
class MemberSource;
class PickPort;
class PrintEngine;
class Ui;
class UtskrInst;
struct InfoRec;

namespace reports {

inline constexpr int kBadgeTableSize = 1400;  // the member file's capacity

// The best badge code of each member record number (1..1400) over every
// entry of the year's competitions; an entry of a higher record number has
// no place in the table and is left out.
using BestBadges = std::array<uint8_t, kBadgeTableSize + 1>;
BestBadges CollectBestBadges(Ui& ui, CompetitionSource& competitions);

// The group name of a badge code 1..9, as the printed list or the tagged
// text names it.
Text BadgeGroupName(int code, bool tagged);

// The member pick "Välj medlem(mar)" in the club's output order, the club's
// filter settings kept as they were; false when it was cancelled.
bool PickReportMembers(Ui& ui, PickPort& picks, MemberSource& members, InfoRec& club, std::vector<int32_t>& recNos);

// The tagged text of the badges (the export file's dialog opens it); the
// number of lines written, -1 when the file could not be opened.
int32_t WriteBadgesTagged(Ui& ui, FileDialog& dialog, Text& path, CompetitionSource& competitions,
                          MemberSource& members, const std::vector<int32_t>& recNos, std::string_view today);
// The printed list "erövrade märken"; false when the printer could not be opened.
bool PrintBadges(PrintEngine& pr, const UtskrInst& settings, Ui& ui, CompetitionSource& competitions,
                 MemberSource& members, const std::vector<int32_t>& recNos, std::string_view today);

// The class control of the members in year `year` (four digits). Returns the
// number of members printed with a message, -1 when the printer could not
// be opened.
int32_t PrintClassControl(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, MemberSource& members,
                          const std::vector<int32_t>& recNos, int year);
// The whole command: "Inga aktiva medlemmar inmatade!" for an empty member
// file, else the pick and the report; -1 when nothing was printed.
int32_t ClassControl(PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks, MemberSource& members,
                     InfoRec& club, int year);

}  // namespace reports
}  // namespace tallux
