/*
 * Checks which members the output filter lets through and how the filter and sort dialogs change a
 * club's settings. The settings live in one InfoRec, written directly or through a dialog and then
 * read back or handed to MemberPasses. The dialogs differ in when they write: the filter dialog
 * stores on ok(), while the sort dialog changes the record at each double click and has to undo
 * that on cancel().
 */
#include <gtest/gtest.h>

#include "members/filter.h"
#include "members/sort_dialog.h"
#include "test_sorting_ui.h"

namespace tallux {
namespace {

using test::A;
using test::U;

// Tests below also rely on what BlankClub leaves in the other rows: row 4 empty and row 5 "ZZ".
InfoRec club() {
    InfoRec c;
    BlankClub(c);
    c.setKategoriKod(1, "SE");
    c.setKategoriKod(2, "JU");
    c.setKategoriKod(3, "FA");
    return c;
}

MedlRec member(std::string_view av, std::string_view klass, std::string_view funkt, std::string_view persnr) {
    MedlRec m;
    BlankMember(m);
    m.setEfternamn("Berg");
    m.setAv(av);
    m.setKlass(klass);
    m.setFunkt(A(funkt));
    m.setPersnr(persnr);
    return m;
}

// The comparison is strict and numeric: "<55" refuses 55 itself, and "=5" takes 05. No operator
// means equality. A condition or personal number that yields no year gives false.
TEST(BirthYearFilter, EachFormOfTheCondition) {
    struct Case { const char* cond; const char* persnr; bool passes; };
    // Read in 1999, when every two-digit year was 19xx.
    const Case cases[] = {
        {"<55", "541231-1234", true}, {"<55", "000101-1234", true},  {"<55", "550101-1234", false},
        {"<55", "991231-1234", false}, {">55", "560101", true},      {">55", "55", false},
        {"=55", "550101", true},       {"=55", "540101", false},     {"55", "550101", true},
        {"55", "56", false},           {"=5", "05", true},           {"<5", "04", true},
        {"=55", "5X0101", false},      {"=55", "", false},           {"=55", "X5", false},
        {"=ab", "550101", false},      {"x55", "550101", false},     {"<", "000101", false},
        {"", "550101", false},
    };
    for (const Case& c : cases) EXPECT_EQ(BirthYearPasses(c.cond, c.persnr, 1999), c.passes) << c.cond << " " << c.persnr;
}

// Two digits are read with the century rule of the class check: in 2026 a
// member born 2009 or 2011 is younger than one born 1985.
TEST(BirthYearFilter, TheCenturyFollowsTheReferenceYear) {
    struct Case { const char* cond; const char* persnr; bool passes; };
    // The condition's year goes through the same rule as the member's. Against 2026, 26 reads as
    // 2026 but 27 as 1927; 00 reads as 2000, so ">00" refuses 99, which is 1999.
    const Case cases[] = {
        {">85", "090315-1234", true}, {">85", "110101", true},  {">85", "850101", false}, {">85", "700101", false},
        {"<10", "090101", true},      {"<10", "850101", true},  {"<10", "110101", false}, {"=26", "260101", true},
        {"<26", "270101", true},  // 1927
        {">00", "990101", false},     {">00", "010101", true},
    };
    for (const Case& c : cases) EXPECT_EQ(BirthYearPasses(c.cond, c.persnr, 2026), c.passes) << c.cond << " " << c.persnr;
}

// Settings are added to the same club step by step and not cleared, so earlier conditions stay in
// force.
TEST(MemberFilter, AMemberPassesWhenAnyCheckedConditionHolds) {
    InfoRec c = club();
    const MedlRec senior = member("SE", "", "", "700101");
    const MedlRec junior = member("JU", "", "", "050101");
    const MedlRec active = member("FA", "H21", "", "800101");
    const MedlRec official = member("FA", "", "Kassör", "600101");
    const MedlRec plain = member("ZZ", "", "", "XX");

    // With the filter off everyone passes, whatever the settings.
    for (const MedlRec* m : {&senior, &junior, &active, &official, &plain}) EXPECT_TRUE(MemberPasses(c, *m, false));
    // With nothing set no one passes.
    for (const MedlRec* m : {&senior, &junior, &active, &official, &plain}) EXPECT_FALSE(MemberPasses(c, *m, true));

    c.setKategoriFilter(2, 1);
    EXPECT_TRUE(MemberPasses(c, junior, true));
    EXPECT_FALSE(MemberPasses(c, senior, true));

    // This member's code FA is not flagged, so it is the class H21 that lets it through.
    c.setFilterAktiva(1);
    EXPECT_TRUE(MemberPasses(c, active, true));
    EXPECT_FALSE(MemberPasses(c, official, true));  // no class: left out of a filter on active members
    EXPECT_FALSE(MemberPasses(c, senior, true));

    c.setFilterFunktionärer(1);
    EXPECT_TRUE(MemberPasses(c, official, true));

    c.setFilterFödelseår("<75");
    EXPECT_TRUE(MemberPasses(c, senior, true));
    EXPECT_FALSE(MemberPasses(c, plain, true));  // a personal number that is no year never passes
}

TEST(MemberFilter, ACategoryFlagPassesOnlyItsOwnCode) {
    InfoRec c = club();
    c.setKategoriFilter(5, 1);  // row 5 is "ZZ" in a new club
    EXPECT_TRUE(MemberPasses(c, member("ZZ", "", "", ""), true));
    EXPECT_FALSE(MemberPasses(c, member("SE", "", "", ""), true));
    // "Z" begins "ZZ", but a shared beginning is not enough: the whole code must match.
    EXPECT_FALSE(MemberPasses(c, member("Z", "", "", ""), true));
}

// Controls 111 to 115 stand for category rows 1 to 5, so 113 is row 3.
TEST(FilterDialog, OpensFromTheClubAndStoresOnOkOnly) {
    InfoRec c = club();
    c.setKategoriFilter(3, 1);
    c.setFilterFödelseår("=55");
    {
        FilterDialog d(c);
        EXPECT_EQ(d.caption(), "utmatningsfilter");
        EXPECT_TRUE(d.checked(FilterDialog::kKategorier));
        EXPECT_FALSE(d.checked(FilterDialog::kAktiva));
        EXPECT_FALSE(d.checked(FilterDialog::kFunktionarer));
        // Ticked because a condition text is present; the club keeps no separate flag for this
        // box.
        EXPECT_TRUE(d.checked(FilterDialog::kPersonnummer));
        EXPECT_TRUE(d.checked(113));
        EXPECT_FALSE(d.checked(111));
        EXPECT_EQ(d.label(111), "SE");
        EXPECT_EQ(d.label(115), "ZZ");
        EXPECT_EQ(d.label(114), "");
        EXPECT_EQ(d.fodelsear(), "=55");
        d.setChecked(113, false);
        d.setChecked(111, true);
        d.setChecked(FilterDialog::kAktiva, true);
        d.setFodelsear(">601");
        d.cancel();
    }
    EXPECT_EQ(c.KategoriFilter(3), 1);
    EXPECT_EQ(c.FilterAktiva(), 0);
    EXPECT_EQ(c.FilterFödelseår(), "=55");

    FilterDialog d(c);
    d.setChecked(113, false);
    d.setChecked(111, true);
    d.setChecked(FilterDialog::kAktiva, true);
    d.setChecked(FilterDialog::kFunktionarer, true);
    d.setChecked(FilterDialog::kPersonnummer, false);  // not stored: the text decides
    d.setFodelsear(">601");
    d.ok();
    EXPECT_EQ(c.KategoriFilter(1), 1);
    EXPECT_EQ(c.KategoriFilter(3), 0);
    EXPECT_EQ(c.FilterAktiva(), 1);
    EXPECT_EQ(c.FilterFunktionärer(), 1);
    // The text is cut to three characters, an operator and two digits.
    EXPECT_EQ(c.FilterFödelseår(), ">60");
}

TEST(FilterDialog, StatusTexts) {
    InfoRec c = club();
    FilterDialog d(c);
    EXPECT_EQ(U(d.focus(101)), "Filtrera olika avgiftskategorier");
    EXPECT_EQ(U(d.focus(102)), "Filtrera ur aktiva medlemmar");
    EXPECT_EQ(U(d.focus(103)), "Filtrera ur funktionärer");
    EXPECT_EQ(U(d.focus(104)), "Filtrera enligt angivet födelseårsvillkor");
    for (int ctl = 111; ctl <= 115; ++ctl) EXPECT_EQ(U(d.focus(ctl)), "Filterera speciella avgiftskategorier");
    EXPECT_EQ(U(d.focus(141)), "Ange t.ex. födelseår =55, <55, >55");
}

// FilterPreset takes a copy when built and writes it back in its destructor, so the end of the
// block is what restores the settings.
TEST(FilterPreset, PutsTheClubsSettingsBackAfterAnOperation) {
    InfoRec c = club();
    c.setKategoriFilter(2, 1);
    c.setFilterFödelseår("<40");
    c.data()[1205] = 7;  // saved and restored with the two flags
    const InfoRec before = c;
    {
        FilterPreset keep(c);
        c.setKategoriFilter(2, 0);
        c.setFilterAktiva(1);
        c.setFilterFödelseår("");
        c.data()[1205] = 0;
        SetSortSpec(c, SortSpec{});
    }
    EXPECT_EQ(c, before);
    {
        FilterPreset keep(c, false);
        SetSortSpec(c, SortSpec{});
    }
    // With false as second argument the sort order is not restored, so the empty one stays.
    EXPECT_EQ(SortSpecOf(c), SortSpec{});
}

// In a SortSpec the position is the field, the absolute value its priority, the sign its
// direction, and 0 means not used. Here -2 in second place makes förnamn the second key,
// descending.
TEST(SortDialog, ListsEachFieldWithDirectionAndPriority) {
    InfoRec c = club();
    SetSortSpec(c, {0, -2, 0, 1, 0, 0, 0, 0, 0, 0});
    SortDialog d(c);
    EXPECT_EQ(d.caption(), "utmatningssortering");
    ASSERT_EQ(d.lineCount(), 10);
    EXPECT_EQ(U(d.line(0)), "efternamn \t");
    EXPECT_EQ(U(d.line(1)), "förnamn   \t-\t2");
    EXPECT_EQ(U(d.line(3)), "postnummer\t+\t1");
    EXPECT_EQ(U(d.line(9)), "anm.nummer\t");
}

TEST(SortDialog, DoubleClickCyclesAndClosesTheGapInPriorities) {
    InfoRec c = club();  // a new club sorts on 1..10
    SortDialog d(c);
    // doubleClick counts lines from 0 but Sortering counts fields from 1. The club is read while
    // the dialog is still open, so the change must be written at once.
    d.doubleClick(2);  // adress +3 -> -3
    EXPECT_EQ(c.Sortering(3), -3);
    d.doubleClick(2);  // -3 -> not used; the fields after it move up
    // Dropping priority 3 turns 4 to 10 into 3 to 9, so the priorities in use have no hole.
    EXPECT_EQ(SortSpecOf(c), (SortSpec{1, 2, 0, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(U(d.line(2)), "adress    \t");
    d.doubleClick(2);  // not used -> last priority, ascending
    EXPECT_EQ(SortSpecOf(c), (SortSpec{1, 2, 10, 3, 4, 5, 6, 7, 8, 9}));

    SortSpec s{0, 0, 0, -2, 1, 0, 0, 0, 0, 3};
    CycleSortField(s, 4);  // +1 -> -1
    CycleSortField(s, 4);  // -1 -> not used; -2 becomes -1 and 3 becomes 2
    EXPECT_EQ(s, (SortSpec{0, 0, 0, -1, 0, 0, 0, 0, 0, 2}));
    EXPECT_TRUE(SortSpecValid(s));
    const SortSpec before = s;
    // Two fields are in use, so field 0 goes 0, 3, -3, 0. It held the last priority, so dropping
    // it moves no other field.
    for (int i = 0; i < 3; ++i) CycleSortField(s, 0);  // three double clicks: not used again
    EXPECT_EQ(s, before);
}

TEST(SortDialog, CancelPutsBackTheSortOrderItOpenedWith) {
    InfoRec c = club();
    {
        SortDialog d(c);
        d.doubleClick(0);
        d.doubleClick(5);
        d.doubleClick(5);
        d.cancel();
    }
    EXPECT_EQ(SortSpecOf(c), (SortSpec{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    SortDialog d(c);
    d.doubleClick(0);
    d.ok();
    EXPECT_EQ(c.Sortering(1), -1);
}

}  // namespace
}  // namespace tallux
