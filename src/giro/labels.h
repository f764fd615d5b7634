// Address labels on label sheets: the member labels (Utskrifter ▸
// Medlemmar ▸ Etiketter) and the labels for the members entered in chosen
// competitions (Utskrifter ▸ Tävlingar ▸ Etiketter), one label per
// household.
#pragma once

#include <cstdint>
#include <vector>

#include "giro/sheet.h"
#include "store/anmrec.h"
#include "store/records.h"

namespace tallux {

class CompetitionSource;
class MemberSource;
class PickPort;

namespace giro {

// The member's address label: name, street, postcode and town.
Label MemberAddressLabel(const MedlRec& m);

// The member labels of the members (record numbers, in output order)
// between a heading label and a closing count label. allChosen: every
// member of the club was chosen. Returns the labels of members printed, -1
// when the printer could not be opened.
int32_t PrintMemberLabels(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, const InfoRec& club,
                          MemberSource& members, const std::vector<int32_t>& recNos, bool allChosen);

// The label list of the entered-member labels: each chosen competition
// (its record number negated), followed by its entered members not met
// before (their record numbers), one member per household among the first
// 75 entries. Shows its progress; empty when cancelled.
inline constexpr std::size_t kEntryLabelListMax = 1400;
inline constexpr std::size_t kHouseholds = 75;
std::vector<int32_t> CollectEntryLabels(Ui& ui, CompetitionSource& competitions, MemberSource& members,
                                        const std::vector<int32_t>& chosen);
// Prints the list: the heading label, the competition list labels, the
// three club address labels, then the entry address of each competition
// and the labels of its members. Returns the member labels printed, -1 when
// the printer could not be opened.
int32_t PrintEntryLabels(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, const InfoRec& club,
                         CompetitionSource& competitions, MemberSource& members, const std::vector<int32_t>& list);

}  // namespace giro
}  // namespace tallux
