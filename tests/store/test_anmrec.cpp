/*
 * Pins the byte layout of two fixed-size records, AnmRec and LagRec, and of the slots repeated
 * inside them, then the code that fills, converts and totals them. The layout tables matter to the
 * later tests, which index raw bytes by the same offsets. Texts go in as ANSI, are turned to the
 * OEM code page in place and back again, and a comparison of the whole record shows that no other
 * byte moved. Team totals are derived from the slots, so they hold only after TeamTotals has run
 * on the current lines. No state is shared between the tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "store/anmrec.h"
#include "store/lagrec.h"
#include "layout_checks.h"
#include "store/real48.h"
#include "store/text.h"

using namespace tallux;

TEST(AnmRecLayout, FieldsAtThePublishedOffsets) {
    // Rows give name, offset and width, and neighbours must meet: RecNo at 4 with 2 bytes puts
    // CompWeekday at 6. The entry array has 126 slots, 0 to 125, so it ends at 310 + 38 * 126 =
    // 5098, where EntryAddress[1] begins. That array counts from 1 and has no room for an element
    // 0. The last row ends at 5208 + 110 = 5318, the record's full size.
    std::vector<tallux::test::Published> t = {
        {"DeletedMark", 0, 4},         {"RecNo", 4, 2},
        {"CompWeekday", 6, 8},         {"CompDate", 14, 11},
        {"EntryDeadline", 25, 19},     {"LateEntryDeadline", 44, 19},
        {"LocalEntryDeadline", 63, 19}, {"Organiser", 82, 31},
        {"CompName", 113, 31},         {"OrgPostgiro", 144, 15},
        {"OrgBankgiro", 159, 15},      {"OrgGiroKind", 174, 1},
        {"StartListFee", 175, 6},      {"ExtraFee1", 181, 6},
        {"ExtraFee2", 187, 6},         {"ExtraFee3", 193, 6},
        {"FeeElite", 199, 6},          {"FeeYouth", 205, 6},
        {"FeeOther", 211, 6},          {"Reserv217", 217, 18},
        {"SumOrdElite", 235, 6},       {"SumOrdOther", 241, 6},
        {"SumOrdYouth", 247, 6},       {"SumLateElite", 253, 6},
        {"SumLateOther", 259, 6},      {"SumLateYouth", 265, 6},
        {"SumLate", 271, 6},           {"SumOrd", 277, 6},
        {"SumTotal", 283, 6},          {"CntOrdElite", 289, 2},
        {"CntOrdYouth", 291, 2},       {"CntOrdOther", 293, 2},
        {"CntLateElite", 295, 2},      {"CntLateYouth", 297, 2},
        {"CntLateOther", 299, 2},      {"CntOrd", 301, 2},
        {"CntLate", 303, 2},           {"LateFactor", 305, 5},
        {"Entries[0]", 310, 38},       {"Entries[1].MemberRecNo", 348, 2},
        {"Entries[125].Reserv33", 310 + 38 * 125 + 33, 5},
        {"EntryAddress[1]", 5098, 23}, {"EntryAddress[4]", 5167, 23},
        {"TeamRecNo", 5190, 4},        {"Watchdog", 5194, 1},
        {"LicenceRequired", 5195, 1},  {"BadgeTable", 5196, 2},
        {"Reserv5198", 5198, 4},       {"ResultListFee", 5202, 6},
        {"Reserv5208", 5208, 110},
    };
    tallux::test::ExpectLayout(AnmRecLayout(), 5318, t);
    static_assert(sizeof(AnmRec) == 5318);
    // The counter block has to end exactly where LateFactor starts, at 305, so a block of
    // kCountersSize bytes stops short of that text.
    EXPECT_EQ(anm::kCountersOffset + anm::kCountersSize, anm::LateFactor.offset);
}

TEST(EntrySlotLayout, FieldsAtThePublishedOffsets) {
    // The widths add up to 38, the stride between entries in AnmRec. A change of one width here
    // would move every later slot and all fields after the array.
    tallux::test::ExpectLayout(EntrySlotLayout(), 38,
                               {{"MemberRecNo", 0, 2}, {"Late", 2, 1},        {"FeeCat", 3, 1},
                                {"Extra1", 4, 1},      {"Extra2", 5, 1},      {"Extra3", 6, 1},
                                {"EntryClass", 7, 9},  {"Placing", 16, 2},    {"Starters", 18, 2},
                                {"WinnerTime", 20, 4}, {"RunTime", 24, 4},    {"StartTime", 28, 4},
                                {"Badge", 32, 1},      {"Reserv33", 33, 5}});
}

TEST(AnmRec, EntrySlotsLieAt310Plus38TimesI) {
    AnmRec a;
    EntrySlot s;
    // 1234 is 0x04D2 and is stored low byte first, hence 0xD2 and then 0x04 below.
    s.setMemberRecNo(1234);
    s.setEntryClass("H21E");
    // As a 16-bit two's complement number -3 is 0xFFFD, so its low byte at offset 16 is 0xFD.
    s.setPlacing(-3);
    s.setRunTime(2730);
    a.setEntry(7, s);
    // Slot 7 starts at 310 + 266 = 576. Its EntryClass at offset 7 is a length byte followed by
    // the characters, so the 9 bytes hold at most 8 letters.
    const uint32_t at = 310 + 38 * 7;
    EXPECT_EQ(a.bytes[at], 0xD2);
    EXPECT_EQ(a.bytes[at + 1], 0x04);
    EXPECT_EQ(a.bytes[at + 7], 4);
    EXPECT_EQ(std::memcmp(a.data() + at + 8, "H21E", 4), 0);
    EXPECT_EQ(a.bytes[at + 16], 0xFD);
    EXPECT_EQ(a.Entry(7), s);
    EXPECT_TRUE(a.Entry(7).used());
    EXPECT_FALSE(a.Entry(8).used());
    // Slot numbers outside 1..125 neither read nor write; slot 0 is never touched.
    const AnmRec before = a;
    a.setEntry(0, s);
    a.setEntry(126, s);
    a.clearEntry(-1);
    EXPECT_EQ(a, before);
    a.clearEntry(7);
    // Slot 7 was the only part written, so equality with a new record shows that clearing resets
    // the whole slot and not just the member number.
    EXPECT_EQ(a, AnmRec{});
}

TEST(AnmRec, ConvertsTheMarkedTextsAndEveryEntryClass) {
    // LateFactor is a text too but is left out: it must keep its bytes in both directions. Slot 0
    // is absent as well, since the entries in use are numbered from 1.
    std::set<std::string> expected = {"CompWeekday",  "CompDate",  "EntryDeadline", "LateEntryDeadline",
                                      "LocalEntryDeadline", "Organiser", "CompName", "OrgPostgiro",
                                      "OrgBankgiro"};
    for (int i = 1; i <= 4; ++i) expected.insert("EntryAddress[" + std::to_string(i) + "]");
    for (int i = 1; i <= 125; ++i) expected.insert("Entries[" + std::to_string(i) + "].EntryClass");
    tallux::test::ExpectConverted(AnmRecLayout(), expected);
    tallux::test::ExpectConversionRoundTrip(
        AnmRecLayout(), [](uint8_t* p) { ConvertToOem(AnmRecLayout(), p); },
        [](uint8_t* p) { ConvertToAnsi(AnmRecLayout(), p); });

    AnmRec a;
    a.setCompWeekday(utf8ToAnsi("Lördag"));
    a.setLateFactor("*1.5");
    EntrySlot s;
    s.setMemberRecNo(1);
    s.setEntryClass(utf8ToAnsi("Öppen 1"));
    // Slot 125 is the last one, so a conversion loop that stops one short would leave this Ö
    // unconverted.
    a.setEntry(125, s);
    const AnmRec before = a;
    CompetitionToOem(a);
    // The ö is 0xF6 in ANSI and 0x94 in code page 850.
    EXPECT_EQ(a.CompWeekday()[1], '\x94');
    EXPECT_EQ(a.Entry(125).EntryClass()[0], '\x99');  // Ö in code page 850
    EXPECT_EQ(a.LateFactor(), "*1.5");
    CompetitionFromOem(a);
    EXPECT_EQ(a, before);
}

TEST(AnmRec, KeyIsTheStoredDate) {
    AnmRec a;
    a.setCompDate("99-06-12");
    // The key is taken from the record in its OEM form. Digits and hyphens have the same codes in
    // both pages, so the date comes out unchanged.
    CompetitionToOem(a);
    EXPECT_EQ(CompetitionKey(a), "99-06-12");
    // CompetitionKeyText starts from ANSI text and has to convert it itself, or a search would use
    // other bytes than the stored key. It also cuts the result to 30 characters.
    EXPECT_EQ(CompetitionKeyText(utf8ToAnsi("99-06-12ö")), "99-06-12\x94");
    EXPECT_EQ(CompetitionKeyText(std::string(40, '1')).size(), 30u);
}

TEST(LagRecLayout, FieldsAtThePublishedOffsets) {
    tallux::test::ExpectLayout(LagRecLayout(), 741,
                               {{"DeletedMark", 0, 4},
                                {"TeamTotal", 4, 2},
                                {"FeeTotal", 37, 6},
                                {"Teams[1].Teams", 71, 2},
                                {"Teams[1].TeamClass", 73, 31},
                                {"Teams[10].Teams", 4 + 670, 2},
                                {"Teams[10].Reserv51", 4 + 670 + 51, 16}});
    tallux::test::ExpectLayout(TeamSlotLayout(), 67,
                               {{"Teams", 0, 2}, {"TeamClass", 2, 31}, {"Fee", 33, 6}, {"Placing", 39, 2},
                                {"Starters", 41, 2}, {"WinnerTime", 43, 4}, {"RunTime", 47, 4}, {"Reserv51", 51, 16}});
    std::set<std::string> conv;
    for (int i = 1; i <= 10; ++i) conv.insert("Teams[" + std::to_string(i) + "].TeamClass");
    tallux::test::ExpectConverted(LagRecLayout(), conv);
    tallux::test::ExpectConversionRoundTrip(
        LagRecLayout(), [](uint8_t* p) { ConvertToOem(LagRecLayout(), p); },
        [](uint8_t* p) { ConvertToAnsi(LagRecLayout(), p); });
    static_assert(sizeof(LagRec) == 741);
}

TEST(TeamTotals, SumsEveryLine) {
    LagRec l;
    l.bytes.fill(0x5A);  // reserved bytes and the totals start as anything
    // The lines must be cleared after the fill, or 0x5A5A would be read as a number of teams in
    // the lines not set below.
    for (int i = 1; i <= 10; ++i) l.clearSlot(i);
    TeamSlot h150, d150, feeOnly, negative;
    h150.setTeams(2);
    h150.setTeamClass("H150");
    h150.setFee(300.0_kr);
    d150.setTeams(1);
    d150.setTeamClass("D150");
    d150.setFee(300.0_kr);
    feeOnly.setFee(450.0_kr);  // a fee but no teams adds nothing and is not in use
    negative.setTeams(-1);
    negative.setFee(100.0_kr);
    l.setSlot(1, h150);
    l.setSlot(4, d150);
    l.setSlot(10, feeOnly);
    TeamTotals(l);
    EXPECT_EQ(l.TeamTotal(), 3);
    EXPECT_EQ(l.FeeTotal(), 900.0_kr);
    // TeamTotal is 2 bytes at offset 4, yet the two bytes after it are zeroed too.
    EXPECT_EQ(l.bytes[6], 0);
    EXPECT_EQ(l.bytes[7], 0);
    EXPECT_EQ(l.bytes[8], 0x5A);  // the rest of the area is kept
    EXPECT_EQ(l.bytes[43], 0x5A);
    EXPECT_FALSE(l.Slot(10).used());
    // A line with a negative number of teams subtracts.
    l.setSlot(2, negative);
    // The totals are worked out afresh and not added to the old ones: 3 - 1 = 2 teams and 900 -
    // 100 = 800.
    TeamTotals(l);
    EXPECT_EQ(l.TeamTotal(), 2);
    EXPECT_EQ(l.FeeTotal(), 800.0_kr);
    // All lines deleted: nothing left.
    for (int i = 1; i <= 10; ++i) l.clearSlot(i);
    TeamTotals(l);
    EXPECT_EQ(l.TeamTotal(), 0);
    EXPECT_EQ(l.FeeTotal(), 0.0_kr);
    // Zero has to be stored as six zero bytes, which a comparison of values alone would not show.
    EXPECT_EQ(std::memcmp(l.data() + 37, "\0\0\0\0\0\0", 6), 0);
}
