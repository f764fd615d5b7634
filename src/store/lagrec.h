// The team record LagRec (one per competition with team entries, in the
// year's team file) with its ten team lines TeamSlot. The layouts are file
// formats; the team class text is ANSI in memory and OEM on disk.
#pragma once

#include <cstdint>

#include "store/layout.h"
#include "store/records_access.h"

namespace tallux {

namespace team {
inline constexpr uint32_t kSize = 67;
inline constexpr Field Teams = Int16Field("Teams", 0);
inline constexpr Field TeamClass = StringField("TeamClass", 2, 30, true);
inline constexpr Field Fee = RealField("Fee", 33);
inline constexpr Field Placing = Int16Field("Placing", 39);
inline constexpr Field Starters = Int16Field("Starters", 41);
inline constexpr Field WinnerTime = Int32Field("WinnerTime", 43);
inline constexpr Field RunTime = Int32Field("RunTime", 47);
inline constexpr Field Reserv51 = ReservedField("Reserv51", 51, 16);
}  // namespace team

const Layout& TeamSlotLayout();

// One team line; not in use when Teams is 0 or less.
struct TeamSlot : RecordImage<team::kSize> {
    TALLUX_INT_FIELD(team, Teams)
    TALLUX_TEXT_FIELD(team, TeamClass)
    TALLUX_MONEY_FIELD(team, Fee)
    TALLUX_INT_FIELD(team, Placing)
    TALLUX_INT_FIELD(team, Starters)
    TALLUX_INT_FIELD(team, WinnerTime)
    TALLUX_INT_FIELD(team, RunTime)

    bool used() const { return Teams() > 0; }
};

namespace lag {
inline constexpr uint32_t kSize = 741;
inline constexpr int kSlots = 10;             // slots 1..10
inline constexpr uint32_t kSlotBase = 4;      // slot i at 4 + 67 × i
inline constexpr Field DeletedMark = Int32Field("DeletedMark", 0);
inline constexpr Field TeamTotal = Int16Field("TeamTotal", 4);
// The first two bytes of the area at 6 are cleared whenever the totals are computed.
inline constexpr Field TotalsClear = BytesField("Reserv6", 6, 2);
inline constexpr Field Reserv8 = ReservedField("Reserv8", 8, 29);
inline constexpr Field FeeTotal = RealField("FeeTotal", 37);
inline constexpr Field Reserv43 = ReservedField("Reserv43", 43, 28);
}  // namespace lag

const Layout& LagRecLayout();

struct LagRec : RecordImage<lag::kSize> {
    TALLUX_INT_FIELD(lag, DeletedMark)
    TALLUX_INT_FIELD(lag, TeamTotal)
    TALLUX_MONEY_FIELD(lag, FeeTotal)

    // Team line i (1..10); another number reads as an empty line and is not written.
    TeamSlot Slot(int i) const;
    void setSlot(int i, const TeamSlot& s);
    void clearSlot(int i);
    uint8_t* slotBytes(int i);  // nullptr outside 1..10
};

void TeamRecordToOem(LagRec& l);
void TeamRecordFromOem(LagRec& l);

// TeamTotal := the sum of Teams over the ten lines and FeeTotal := the sum of
// Fee × Teams; every line counts, also one with zero or negative teams.
void TeamTotals(LagRec& l);

}  // namespace tallux
