// The entry form "anmälningslista" (the chosen active members in two
// columns, with a circle to tick for each entry) and the entry numbering
// that gives the chosen members the numbers 1, 2, 3 ... (Lnr) in the form's
// order.
#pragma once

#include <cstdint>
#include <vector>

namespace tallux {

class MemberSource;
class PickPort;
class PrintEngine;
class Ui;
class UtskrInst;
class Workspace;
struct InfoRec;

namespace reports {

// The club's filter and sort settings for the form's pick: only active
// members, sorted by keys 10, 9, 1, 2 (the numbering: 9, 10, 1, 2).
void PresetEntryFormPick(InfoRec& club, bool numbering);

// The form of the members with these record numbers (in this order) in year
// `year` (four digits); `total` is the number of records in the member file.
// Returns the members printed, -1 when the printer could not be opened.
int32_t PrintEntryForm(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, MemberSource& members,
                       const std::vector<int32_t>& recNos, int32_t total, int year);

// The whole command 405: the pick "Välj medlem(mar)" of the active members,
// then the form; the club's settings are kept as they were.
int32_t EntryForm(PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks, MemberSource& members,
                  InfoRec& club, int year);

// Command 406: asks "Anmälningsnumren kommer att förstöras. Fortsätta",
// then numbers the picked members "0001", "0002" ... in the pick's order, as
// one batch of member changes. Returns the number of members renumbered, -1
// when answered no or cancelled.
int32_t NumberMembers(Workspace& ws, PickPort& picks);

}  // namespace reports
}  // namespace tallux
