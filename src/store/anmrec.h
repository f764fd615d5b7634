// The competition record AnmRec (one per competition, in the year's
// competition file) with its 125 individual entry slots EntrySlot. The
// layouts are file formats.
//
// Texts marked "converted" in the tables are ANSI in memory and OEM on disk
// (CompetitionToOem / CompetitionFromOem, which also convert the class of
// every entry slot).
#pragma once

#include <cstdint>
#include <string_view>

#include "store/layout.h"
#include "store/records.h"
#include "store/records_access.h"

namespace tallux {

// ---------------------------------------------------------------- EntrySlot
namespace entry {
// The last field ends at 33 + 5 = 38. The size is also the distance between slots, so changing it
// moves everything after the slots.
inline constexpr uint32_t kSize = 38;
// Decides whether the slot counts as used.
inline constexpr Field MemberRecNo = Int16Field("MemberRecNo", 0);
inline constexpr Field Late = ByteField("Late", 2);
inline constexpr Field FeeCat = ByteField("FeeCat", 3);
inline constexpr Field Extra1 = ByteField("Extra1", 4);
inline constexpr Field Extra2 = ByteField("Extra2", 5);
inline constexpr Field Extra3 = ByteField("Extra3", 6);
// Takes 9 bytes, a length byte and 8 characters, matching kClassLen. The last argument marks the
// text as converted between ANSI and OEM.
inline constexpr Field EntryClass = StringField("EntryClass", 7, 8, true);
inline constexpr Field Placing = Int16Field("Placing", 16);
inline constexpr Field Starters = Int16Field("Starters", 18);
// The three times are 32 bits wide, as are the times BadgeFor takes.
inline constexpr Field WinnerTime = Int32Field("WinnerTime", 20);
inline constexpr Field RunTime = Int32Field("RunTime", 24);
inline constexpr Field StartTime = Int32Field("StartTime", 28);
// One byte is enough for the badge codes 0 to 9 of BadgeText.
inline constexpr Field Badge = ByteField("Badge", 32);
// Has no accessor, but Entry and setEntry copy these bytes along with the rest of the slot.
inline constexpr Field Reserv33 = ReservedField("Reserv33", 33, 5);
}  // namespace entry

// The same layout is nested in AnmRecLayout, which is how the slots' classes get converted with
// the record.
const Layout& EntrySlotLayout();

// One entry slot; empty when MemberRecNo is 0 or less (empty slots are all zero).
struct EntrySlot : RecordImage<entry::kSize> {
    // The name must be that of a constant in the namespace given; this one yields the
    // MemberRecNo() that used() calls.
    TALLUX_INT_FIELD(entry, MemberRecNo)
    TALLUX_INT_FIELD(entry, Late)
    TALLUX_INT_FIELD(entry, FeeCat)
    TALLUX_INT_FIELD(entry, Extra1)
    TALLUX_INT_FIELD(entry, Extra2)
    TALLUX_INT_FIELD(entry, Extra3)
    TALLUX_TEXT_FIELD(entry, EntryClass)
    TALLUX_INT_FIELD(entry, Placing)
    TALLUX_INT_FIELD(entry, Starters)
    TALLUX_INT_FIELD(entry, WinnerTime)
    TALLUX_INT_FIELD(entry, RunTime)
    TALLUX_INT_FIELD(entry, StartTime)
    TALLUX_INT_FIELD(entry, Badge)

    bool used() const { return MemberRecNo() > 0; }
};

// ---------------------------------------------------------------- AnmRec
namespace anm {
// The last field ends here: 5208 + 110 = 5318.
inline constexpr uint32_t kSize = 5318;
// The highest valid index, not the number of stored slots, which is one more. Loops run from 1 up
// to and including it.
inline constexpr int kSlots = 125;               // slots 1..125
// Slot 125 starts at 310 + 38 × 125 = 5060 and ends just before EntryAddress at 5098.
inline constexpr uint32_t kEntriesOffset = 310;  // slot i at 310 + 38 × i; slot 0 unused
inline constexpr uint32_t kEntriesSize = 126 * entry::kSize;  // 4788 bytes, slot 0 included
// Nine sums of 6 bytes and eight counts of 2 bytes make 54 + 16 = 70, so the block ends at 305,
// where LateFactor begins. A field added or moved inside it must keep both constants true.
inline constexpr uint32_t kCountersOffset = 235;              // SumOrdElite .. CntLate
inline constexpr uint32_t kCountersSize = 70;

inline constexpr Field DeletedMark = Int32Field("DeletedMark", 0);
inline constexpr Field RecNo = Int16Field("RecNo", 4);
inline constexpr Field CompWeekday = StringField("CompWeekday", 6, 7, true);
// The source of the file's key 1, so changing the date changes the key.
inline constexpr Field CompDate = StringField("CompDate", 14, 10, true);
inline constexpr Field EntryDeadline = StringField("EntryDeadline", 25, 18, true);
inline constexpr Field LateEntryDeadline = StringField("LateEntryDeadline", 44, 18, true);
inline constexpr Field LocalEntryDeadline = StringField("LocalEntryDeadline", 63, 18, true);
inline constexpr Field Organiser = StringField("Organiser", 82, 30, true);
inline constexpr Field CompName = StringField("CompName", 113, 30, true);
inline constexpr Field OrgPostgiro = StringField("OrgPostgiro", 144, 14, true);
inline constexpr Field OrgBankgiro = StringField("OrgBankgiro", 159, 14, true);
inline constexpr Field OrgGiroKind = ByteField("OrgGiroKind", 174);
// A real takes 6 bytes, as the step from 175 to 181 shows; the accessors present it as Money.
inline constexpr Field StartListFee = RealField("StartListFee", 175);
inline constexpr Field ExtraFee1 = RealField("ExtraFee1", 181);
inline constexpr Field ExtraFee2 = RealField("ExtraFee2", 187);
inline constexpr Field ExtraFee3 = RealField("ExtraFee3", 193);
inline constexpr Field FeeElite = RealField("FeeElite", 199);
inline constexpr Field FeeYouth = RealField("FeeYouth", 205);
inline constexpr Field FeeOther = RealField("FeeOther", 211);
// Fills the gap from the fees to the sums at 235.
inline constexpr Field Reserv217 = ReservedField("Reserv217", 217, 18);
// The sums run elite, other, youth, but the counts below run elite, youth, other. Code that walks
// both blocks by index would mix up the categories.
inline constexpr Field SumOrdElite = RealField("SumOrdElite", 235);
inline constexpr Field SumOrdOther = RealField("SumOrdOther", 241);
inline constexpr Field SumOrdYouth = RealField("SumOrdYouth", 247);
inline constexpr Field SumLateElite = RealField("SumLateElite", 253);
inline constexpr Field SumLateOther = RealField("SumLateOther", 259);
inline constexpr Field SumLateYouth = RealField("SumLateYouth", 265);
// Late comes before ordinary here, whereas CntOrd comes before CntLate.
inline constexpr Field SumLate = RealField("SumLate", 271);
inline constexpr Field SumOrd = RealField("SumOrd", 277);
inline constexpr Field SumTotal = RealField("SumTotal", 283);
inline constexpr Field CntOrdElite = Int16Field("CntOrdElite", 289);
inline constexpr Field CntOrdYouth = Int16Field("CntOrdYouth", 291);
inline constexpr Field CntOrdOther = Int16Field("CntOrdOther", 293);
inline constexpr Field CntLateElite = Int16Field("CntLateElite", 295);
inline constexpr Field CntLateYouth = Int16Field("CntLateYouth", 297);
inline constexpr Field CntLateOther = Int16Field("CntLateOther", 299);
inline constexpr Field CntOrd = Int16Field("CntOrd", 301);
inline constexpr Field CntLate = Int16Field("CntLate", 303);
// Not converted, unlike the other strings. With its length byte it fills 305 to 309, right up to
// slot 0.
inline constexpr Field LateFactor = StringField("LateFactor", 305, 4, false);
// Covers the bytes 310 to 347, so that the field table leaves no gap before slot 1.
inline constexpr Field Entries0 = ReservedField("Entries[0]", 310, 38);  // slot 0, never used
// A plain offset and not a Field, since the address functions take a pointer to the block. Four
// lines of 23 bytes end at 5190, where TeamRecNo starts.
inline constexpr uint32_t EntryAddress = 5098;  // address block, 4 × string[22]
// 32 bits wide, while RecNo and MemberRecNo have 16, so don't store it in a variable of their
// type.
inline constexpr Field TeamRecNo = Int32Field("TeamRecNo", 5190);
inline constexpr Field Watchdog = ByteField("Watchdog", 5194);
inline constexpr Field LicenceRequired = ByteField("LicenceRequired", 5195);
// The category code, such as 12, and not the dialog item; BadgeFor takes it in the same 16-bit
// type.
inline constexpr Field BadgeTable = Int16Field("BadgeTable", 5196);
inline constexpr Field Reserv5198 = ReservedField("Reserv5198", 5198, 4);
inline constexpr Field ResultListFee = RealField("ResultListFee", 5202);
inline constexpr Field Reserv5208 = ReservedField("Reserv5208", 5208, 110);
}  // namespace anm

const Layout& AnmRecLayout();

struct AnmRec : RecordImage<anm::kSize> {
    // The reserved fields and slot 0 get no accessors, and the address lines have their own pair
    // of methods below.
    TALLUX_INT_FIELD(anm, DeletedMark)
    TALLUX_INT_FIELD(anm, RecNo)
    TALLUX_TEXT_FIELD(anm, CompWeekday)
    TALLUX_TEXT_FIELD(anm, CompDate)
    TALLUX_TEXT_FIELD(anm, EntryDeadline)
    TALLUX_TEXT_FIELD(anm, LateEntryDeadline)
    TALLUX_TEXT_FIELD(anm, LocalEntryDeadline)
    TALLUX_TEXT_FIELD(anm, Organiser)
    TALLUX_TEXT_FIELD(anm, CompName)
    TALLUX_TEXT_FIELD(anm, OrgPostgiro)
    TALLUX_TEXT_FIELD(anm, OrgBankgiro)
    TALLUX_INT_FIELD(anm, OrgGiroKind)
    TALLUX_MONEY_FIELD(anm, StartListFee)
    TALLUX_MONEY_FIELD(anm, ExtraFee1)
    TALLUX_MONEY_FIELD(anm, ExtraFee2)
    TALLUX_MONEY_FIELD(anm, ExtraFee3)
    TALLUX_MONEY_FIELD(anm, FeeElite)
    TALLUX_MONEY_FIELD(anm, FeeYouth)
    TALLUX_MONEY_FIELD(anm, FeeOther)
    TALLUX_MONEY_FIELD(anm, SumOrdElite)
    TALLUX_MONEY_FIELD(anm, SumOrdOther)
    TALLUX_MONEY_FIELD(anm, SumOrdYouth)
    TALLUX_MONEY_FIELD(anm, SumLateElite)
    TALLUX_MONEY_FIELD(anm, SumLateOther)
    TALLUX_MONEY_FIELD(anm, SumLateYouth)
    TALLUX_MONEY_FIELD(anm, SumLate)
    TALLUX_MONEY_FIELD(anm, SumOrd)
    TALLUX_MONEY_FIELD(anm, SumTotal)
    TALLUX_INT_FIELD(anm, CntOrdElite)
    TALLUX_INT_FIELD(anm, CntOrdYouth)
    TALLUX_INT_FIELD(anm, CntOrdOther)
    TALLUX_INT_FIELD(anm, CntLateElite)
    TALLUX_INT_FIELD(anm, CntLateYouth)
    TALLUX_INT_FIELD(anm, CntLateOther)
    TALLUX_INT_FIELD(anm, CntOrd)
    TALLUX_INT_FIELD(anm, CntLate)
    TALLUX_TEXT_FIELD(anm, LateFactor)
    TALLUX_INT_FIELD(anm, TeamRecNo)
    TALLUX_INT_FIELD(anm, Watchdog)
    TALLUX_INT_FIELD(anm, LicenceRequired)
    TALLUX_INT_FIELD(anm, BadgeTable)
    TALLUX_MONEY_FIELD(anm, ResultListFee)

    // Entry slot i (1..125); another number reads as an empty slot and is not written.
    EntrySlot Entry(int i) const;
    // Overwrites the whole slot, reserved bytes included. The sums and counts of the record are
    // not touched, so the caller has to bring them up to date.
    void setEntry(int i, const EntrySlot& s);
    // Later slots don't move up, so an empty slot may lie between used ones. A loop should test
    // used() and go on, not stop at the first empty slot.
    void clearEntry(int i);
    // The slot's bytes inside the record (nullptr outside 1..125).
    uint8_t* entryBytes(int i);
    // Points into the record itself, so it is valid only as long as the record is, and must be
    // tested for nullptr before use.
    const uint8_t* entryBytes(int i) const;

    // The entry address, line 1..4.
    Text EntryAddress(int line) const { return GetAddressLine(data() + anm::EntryAddress, line); }
    // Takes ANSI while the record is in its memory form; CompetitionToOem converts the lines
    // through the repeat in AnmRecLayout.
    void setEntryAddress(int line, std::string_view v) { SetAddressLine(data() + anm::EntryAddress, line, v); }
};

// Run this before making a key with CompetitionKey, which takes the date bytes as they stand.
void CompetitionToOem(AnmRec& a);
// The counterpart after reading. The record carries no mark of its present form, so the caller
// must keep track of it.
void CompetitionFromOem(AnmRec& a);

// Key 1 of the competition file: CompDate as stored (OEM), cut to 30.
Text CompetitionKey(const AnmRec& oemRecord);
// A date typed in the program (ANSI) as a key to look up: cut to 30 and
// converted to OEM. Callers remove trailing blanks where their step says so.
Text CompetitionKeyText(std::string_view ansi);

}  // namespace tallux
