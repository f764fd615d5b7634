/*
 * Keeps a team record as its raw byte image and describes that image by two tables, one for the
 * record and one for the line that repeats in it. Slot and setSlot copy a line out and in, so a
 * change to the copy reaches the record only when it is written back. The code-page conversions
 * and the totals work on the record in place.
 */
#include "store/lagrec.h"

#include <array>
#include <cstring>

namespace tallux {

namespace {

constexpr std::array kTeamFields = {team::Teams,    team::TeamClass,  team::Fee,     team::Placing,
                                    team::Starters, team::WinnerTime, team::RunTime, team::Reserv51};
constexpr Layout kTeamLayout{"TeamSlot", team::kSize, kTeamFields, {}};

constexpr std::array kLagFields = {lag::DeletedMark, lag::TeamTotal, lag::TotalsClear,
                                   lag::Reserv8,     lag::FeeTotal,  lag::Reserv43};
constexpr std::array kLagRepeats = {Repeat{"Teams", lag::kSlotBase, team::kSize, 1, lag::kSlots, &kTeamLayout, true}};
constexpr Layout kLagLayout{"LagRec", lag::kSize, kLagFields, kLagRepeats};

}  // namespace

const Layout& TeamSlotLayout() { return kTeamLayout; }
const Layout& LagRecLayout() { return kLagLayout; }

uint8_t* LagRec::slotBytes(int i) {
    if (i < 1 || i > lag::kSlots) return nullptr;
    return data() + lag::kSlotBase + team::kSize * static_cast<uint32_t>(i);
}

TeamSlot LagRec::Slot(int i) const {
    TeamSlot s;
    if (i >= 1 && i <= lag::kSlots)
        std::memcpy(s.data(), data() + lag::kSlotBase + team::kSize * static_cast<uint32_t>(i), team::kSize);
    return s;
}

void LagRec::setSlot(int i, const TeamSlot& s) {
    if (uint8_t* p = slotBytes(i)) std::memcpy(p, s.data(), team::kSize);
}

void LagRec::clearSlot(int i) {
    if (uint8_t* p = slotBytes(i)) std::memset(p, 0, team::kSize);
}

void TeamRecordToOem(LagRec& l) { ConvertToOem(kLagLayout, l.data()); }
void TeamRecordFromOem(LagRec& l) { ConvertToAnsi(kLagLayout, l.data()); }

void TeamTotals(LagRec& l) {
    int32_t teams = 0;
    Money fees;
    for (int i = 1; i <= lag::kSlots; ++i) {
        const TeamSlot s = l.Slot(i);
        teams += s.Teams();
        fees += s.Fee() * s.Teams();
    }
    l.setTeamTotal(teams);
    std::memset(l.data() + lag::TotalsClear.offset, 0, lag::TotalsClear.width);
    l.setFeeTotal(fees);
}

}  // namespace tallux
