// The member list "medlemsrapport" (Utskrifter ▸ Medlemmar ▸ Medlemslista:
// mode 1 all data, mode 2 the important data) and the printed member blocks
// the entry reports reuse: the club block, the column heading, the member
// line and the member card.
#pragma once

#include <cstdint>
#include <vector>

#include "store/records.h"

namespace tallux {

class MemberSource;
class MultiPick;
class PickPort;
class PrintEngine;
class Ui;
class UtskrInst;
struct MemberPickOptions;

namespace reports {

inline constexpr int kMemberListAll = 1;        // command 4011
inline constexpr int kMemberListImportant = 2;  // command 4012

// The club block: the club's number and name and the six rows of the
// fee-category table; printed only while the club's member file is open.
void PrintClubBlock(PrintEngine& pr, const InfoRec& club, bool memberFileOpen);
// The club block and the two column-heading lines of the mode.
void PrintMemberHeading(PrintEngine& pr, const InfoRec& club, bool memberFileOpen, int mode);
// The member's two lines, kept together, and a rule under them.
void PrintMemberLine(PrintEngine& pr, const MedlRec& m, int mode);
// The twelve-line member card, kept on one page.
void PrintMemberCard(PrintEngine& pr, const MedlRec& m);

// Prints the list of the given members (record numbers in output order)
// into a new report with the settings; a member that can no longer be read
// ends the list. Returns the number of members printed, -1 when the
// printer could not be opened.
int32_t PrintMemberList(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, bool memberFileOpen,
                        MemberSource& members, const std::vector<int32_t>& recNos, int mode);

// The whole command: the member pick "Välj medlem(mar)" (with the output
// order dialog in front), then the list of the marked members. False when
// the pick was cancelled.
bool MemberList(int mode, PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks,
                MemberSource& members, InfoRec& club, bool memberFileOpen, const MemberPickOptions& options);

// The pick options of the member list: the club's output order, asked for
// first; no filter.
MemberPickOptions MemberListPickOptions();

}  // namespace reports
}  // namespace tallux
