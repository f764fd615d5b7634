/*
 * Plays the user of the entry table through scripts and checks what ends up in the competition
 * record, on disk and in the club's statistics. A test stores members and a competition, sets
 * functions that act as the user in the table and pick dialogs, and calls edit(), which hands
 * EditEntries the shared current record and a callback for recounting. On OK the rows become entry
 * slots and the counters follow; on Cancel both must stay as they were. The rules of a cell run
 * when the cursor leaves it, so the order in which cells are typed matters throughout.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "../members/test_sorting_ui.h"
#include "competition_fixture.h"
#include "competitions/counters.h"
#include "competitions/competition_form.h"
#include "competitions/entry_table.h"
#include "competitions/entry_tables.h"
#include "competitions/team_table.h"
#include "members/member_source.h"
#include "store/real48.h"

using namespace tallux;
using namespace tallux::entrytable;
using tallux::test::A;
using tallux::test::U;

namespace {

// The table dialog played by a script: the function is the user, its result
// OK (true) or Cancel (false).
struct ScriptedTables : EntryTablePort {
    std::function<bool(EntryTable&)> entries;
    std::function<bool(TeamTable&)> teams;
    // A test that sets no function gets an OK without any change to the table.
    bool runEntryTable(EntryTable& t) override { return entries ? entries(t) : true; }
    bool runTeamTable(TeamTable& t) override { return teams ? teams(t) : true; }
};

// Types a text into a cell the way the table control does: the cursor goes
// there (leaving the cell it was in), the editor writes the text.
void type(EntryTable& t, int row, int col, std::string_view utf8) {
    // Moving the cursor first is what runs the rules of the cell left behind. A setCellText alone
    // would leave them waiting, so the effect of a typed text shows only after the next move.
    t.goToCell(row, col);
    ASSERT_EQ(t.setCellText(row, col, A(utf8)), 0) << row << "," << col;
}

int rowOf(EntryTable& t, std::string_view nameUtf8) {
    for (int r = 1; r <= t.rowCount(); ++r)
        if (U(t.cellText(r, kName)) == nameUtf8) return r;
    // Rows count from 1, so 0 can stand for a name that was not found.
    return 0;
}

struct EntryTableTest : test::CompetitionFixture {
    test::ScriptedPicks picks;
    ScriptedTables tables;
    std::unique_ptr<StoreMemberSource> source;
    std::set<int32_t> toMark;  // the members the user marks in the pick
    // Record number of the competition stored last by newCompetition(). The disk readers below
    // work out their offsets from it.
    int32_t compRec = 0;

    void SetUp() override {
        // The base set-up has to come first, because the member source is built from the store and
        // from s.
        CompetitionFixture::SetUp();
        source = std::make_unique<StoreMemberSource>(store, s->memberBlock());
        // The default user marks the listed members found in toMark and presses OK. The set is
        // read at the time of the pick, so a test can change it even from inside a table script.
        picks.multi = [this](MultiPick& p) {
            for (int i = 0; i < p.lineCount(); ++i)
                if (toMark.count(p.recordNumber(i))) p.setMarked(i, true);
            return true;
        };
    }

    int32_t member(const std::string& first, const std::string& last, const std::string& lnr,
                   const std::string& cls, const std::string& av) {
        members->Blank();
        members->current.setFörnamn(A(first));
        members->current.setEfternamn(A(last));
        members->current.setLnr(lnr);
        members->current.setKlass(A(cls));
        members->current.setAv(av);
        int32_t rec = 0;
        // An EXPECT is used because the fatal ASSERT macros work only in functions that return
        // void.
        EXPECT_TRUE(members->SaveMember(true, rec));
        return rec;
    }

    void newCompetition() {
        comps->NewCompetition();
        comps->current.setCompDate("26-06-14");
        comps->current.setCompName("Sommarnatten");
        comps->current.setFeeElite(100_kr);
        comps->current.setFeeYouth(50_kr);
        comps->current.setFeeOther(80_kr);
        comps->current.setLateFactor("*1.5");
        comps->current.setExtraFee1(20_kr);
        comps->current.setExtraFee2(0_kr);
        comps->current.setExtraFee3(0_kr);
        comps->current.setBadgeTable(12);
        // Storing the record as new fills compRec, which the disk readers need.
        ASSERT_TRUE(comps->StoreCompetition(true, compRec));
    }

    bool edit() {
        // EntryEditing refers to the live objects of the fixture, so changes show directly in
        // comps->current and s->club. The callback recounts with the sign it is given, through a
        // new Counters on the same objects.
        EntryEditing e{ui, comps->current, *source, s->club, picks, tables,
                       [this](int sign) { Counters(*s, *comps, *members).RecountEntries(sign); }};
        return EditEntries(e);
    }

    // Slot i of the competition as it lies in the entry file.
    EntrySlot slotOnDisk(int i) {
        std::ifstream f(dir / "Anm0101.Dat", std::ios::binary);
        // Records lie one after another from offset 0. Slots are numbered from 1, so slot 1 begins
        // one slot size after kEntriesOffset. The file has the current values only after the
        // competition has been written.
        f.seekg(static_cast<std::streamoff>(compRec) * anm::kSize + anm::kEntriesOffset + entry::kSize * i);
        EntrySlot e{};
        f.read(reinterpret_cast<char*>(e.data()), entry::kSize);
        EXPECT_TRUE(f.good());
        return e;
    }
    AnmRec recordOnDisk() {
        std::ifstream f(dir / "Anm0101.Dat", std::ios::binary);
        f.seekg(static_cast<std::streamoff>(compRec) * anm::kSize);
        AnmRec a{};
        f.read(reinterpret_cast<char*>(a.data()), anm::kSize);
        EXPECT_TRUE(f.good());
        return a;
    }
};

}  // namespace

// A running time is minutes and seconds, with the seconds left out when zero: 2730 = 45 * 60 + 30
// gives 045:30, and 2700 gives 045. More than three minute digits are kept in full.
TEST(EntryTimes, TextsAndBack) {
    EXPECT_EQ(RunTimeText(2730), "045:30");
    EXPECT_EQ(RunTimeText(2700), "045");
    EXPECT_EQ(RunTimeText(0), "000");
    EXPECT_EQ(RunTimeText(62000), "1033:20");
    EXPECT_EQ(StartTimeText(36000 + 24 * 3600), "10:00");
    // The same text is read in two ways: 45:30 is 45 minutes 30 seconds as a running time, but 45
    // hours 30 minutes as a start time. A full stop separates as well as a colon, and a minus
    // covers both groups, so -5:10 is -(5 * 60 + 10) = -310.
    struct Case { const char* text; int32_t run, start; };
    const Case cases[] = {
        {"045:30", 2730, 45 * 3600 + 30 * 60}, {"045", 2700, 45 * 3600}, {"", 0, 0}, {"  ", 0, 0},
        {"45.30", 2730, 45 * 3600 + 1800},     {"-5:10", -310, -(5 * 3600 + 600)},
        {"10:05:33", 605, 36300},  // a third group is not read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadRunTime(c.text), c.run) << c.text;
        EXPECT_EQ(ReadStartTime(c.text), c.start) << c.text;
    }
}

TEST_F(EntryTableTest, EnteringTypingResultsAndStoringGivesTheSlotsAndCountersByTheFeeRules) {
    // The member numbers follow neither the order of creation nor the order of names, so the slot
    // order checked later can only come from sorting by number.
    int32_t ek = member("Anna", "Ek", "0003", "H21E", "A");
    int32_t al = member("Bo", "Al", "0001", "H14", "B");
    int32_t ask = member("Cia", "Ask", "0002", "H21E", "A");
    int32_t bjork = member("Dan", "Björk", "0004", "D60", "B");
    int32_t none = member("Eva", "Ung", "0005", "", "B");  // no class: not in the preset filter
    newCompetition();
    // The club's own filter is not the entry pick's and must come back unchanged.
    s->club.setFilterFödelseår("<55");
    s->club.setFilterAktiva(0);
    const InfoRec clubFilterBefore = s->club;
    toMark = {ek, al, ask, bjork, none};

    // Starts as true so that the check after edit() also fails if the pick is never shown. Only a
    // pick that runs and does not list the member without class leaves it false.
    bool listedWithoutClass = true;
    tables.entries = [&](EntryTable& t) {
        EXPECT_EQ(U(t.caption()), "anmälningar");
        t.focusButton(kCtlAnmal);
        EXPECT_EQ(U(t.status()), "välj medlemmar för anmälan");
        picks.filter = [&](FilterDialog&) {
            // the pick's own preset: members with a class
            EXPECT_EQ(s->club.FilterAktiva(), 1);
            EXPECT_EQ(s->club.FilterFödelseår(), "");
            return true;
        };
        picks.multi = [&](MultiPick& p) {
            EXPECT_EQ(U(p.caption()), "Välj medlem(mar)");
            listedWithoutClass = false;
            for (int i = 0; i < p.lineCount(); ++i) {
                if (p.recordNumber(i) == none) listedWithoutClass = true;
                if (p.recordNumber(i) == ek) {
                    EXPECT_EQ(U(p.line(i)), "0003 Ek Anna");
                }
                if (toMark.count(p.recordNumber(i))) p.setMarked(i, true);
            }
            return true;
        };
        // Five members are to be marked, but the one without class is not listed, so four are
        // entered.
        EXPECT_EQ(t.AddEntrants(), 4);
        // The cursor goes to the class cell of the first new row.
        EXPECT_EQ(t.current(), (CellAddress{1, kClass}));
        const int rEk = rowOf(t, "Anna Ek"), rAl = rowOf(t, "Bo Al"), rAsk = rowOf(t, "Cia Ask"),
                  rBj = rowOf(t, "Dan Björk");
        EXPECT_TRUE(rEk && rAl && rAsk && rBj);
        // The category comes from the class: H21E gives elit, H14 gives ungd and D60 gives övr.
        EXPECT_EQ(t.cellText(rEk, kFeeCat), "elit");
        EXPECT_EQ(U(t.cellText(rBj, kFeeCat)), "övr.");
        EXPECT_EQ(t.cellText(rAl, kFeeCat), "ungd");
        EXPECT_EQ(t.alternativeClass(rEk), "H21E");
        EXPECT_EQ(t.cellText(rEk, kRunTime), "000");
        EXPECT_EQ(t.cellText(rEk, kStart), "00:00");
        // A second press does not enter anyone twice: the entered members
        // are not even offered.
        std::set<int32_t> offered;
        // The copy keeps the marking function while a wrapper around it notes what is offered. It
        // is put back afterwards because the wrapper refers to locals of this script, which are
        // gone once the script returns.
        const auto markAll = picks.multi;
        picks.multi = [&](MultiPick& p) {
            for (int i = 0; i < p.lineCount(); ++i) offered.insert(p.recordNumber(i));
            return markAll(p);
        };
        EXPECT_EQ(t.AddEntrants(), 0);
        for (int32_t entered : {ek, al, ask, bjork}) EXPECT_EQ(offered.count(entered), 0u) << entered;
        picks.multi = markAll;

        // Extra fee 1 for Ek, Al entered late.
        EXPECT_TRUE(t.stepCell(rEk, kExtra1));
        EXPECT_TRUE(t.stepCell(rAl, kLate));
        // Results: Ek wins H21E; starters and winner's time go to Ask as well.
        type(t, rEk, kStart, "10:02");
        type(t, rEk, kPlacing, "1");
        type(t, rEk, kStarters, "12");
        type(t, rEk, kRunTime, "045:10");
        type(t, rEk, kWinnerTime, "045:10");
        EXPECT_EQ(U(t.helpText(t.current().col)), "segrartid (mmm:ss)");
        EXPECT_EQ(U(t.status()), "segrartid (mmm:ss)");
        // Moving here leaves Ek's winner time cell, so its rules run. Ask has the same class,
        // H21E, and gets the starters and the winner's time without anyone typing them there.
        type(t, rAsk, kPlacing, "4");
        EXPECT_EQ(t.cellNumber(rAsk, kStarters), 12);
        EXPECT_EQ(t.cellText(rAsk, kWinnerTime), "045:10");
        EXPECT_EQ(t.cellText(rEk, kBadge), " G");
        EXPECT_EQ(t.cellText(rAsk, kBadge), "  ");  // not its own cell yet: nothing computed
        type(t, rAsk, kRunTime, "055");
        type(t, rAsk, kName, "Cia Ask");  // leaving the running time computes Ask's badge
        EXPECT_EQ(t.cellText(rAsk, kBadge), " S");
        // Al (H14, youth): 34:30 against a winner's 30:00 is a youth gold.
        type(t, rAl, kRunTime, "034:30");
        type(t, rAl, kWinnerTime, "030");
        // Leaving the winner time cell gives the badge rule both times: 34:30 is 2070 seconds
        // against 1800, 15 percent over.
        type(t, rAl, kPlacing, "2");
        EXPECT_EQ(t.cellText(rAl, kBadge), "uG");
        // A category cycled by hand is replaced when the class cell is left.
        EXPECT_TRUE(t.stepCell(rBj, kFeeCat));
        EXPECT_EQ(t.cellText(rBj, kFeeCat), "");
        type(t, rBj, kClass, "D60");
        // Moving to the placing cell leaves the class cell, and D60 sets the category to övr.
        // again over the blank stepped in by hand.
        type(t, rBj, kPlacing, "-2");
        EXPECT_EQ(U(t.cellText(rBj, kFeeCat)), "övr.");
        return true;
    };
    ASSERT_TRUE(edit());
    EXPECT_FALSE(listedWithoutClass);
    EXPECT_EQ(s->club.FilterFödelseår(), "<55");
    EXPECT_EQ(s->club.FilterAktiva(), 0);
    EXPECT_EQ(s->club.KategoriFilter(1), clubFilterBefore.KategoriFilter(1));
    // The edit changed the record in memory. It has to be written back before the slots can be
    // read from the file.
    ASSERT_TRUE(comps->RewriteCompetition(compRec));

    // On disk, in number-class order: Al 0001, Ask 0002, Ek 0003, Björk 0004.
    const EntrySlot e1 = slotOnDisk(1), e2 = slotOnDisk(2), e3 = slotOnDisk(3), e4 = slotOnDisk(4);
    EXPECT_EQ(e1.MemberRecNo(), al);
    EXPECT_EQ(e2.MemberRecNo(), ask);
    EXPECT_EQ(e3.MemberRecNo(), ek);
    EXPECT_EQ(e4.MemberRecNo(), bjork);
    // A slot behind the last entry must equal a blank one byte for byte, with nothing left over
    // from the table.
    EXPECT_EQ(slotOnDisk(5), EntrySlot{});
    // Ek: ordinary elite with extra fee 1, winner, gold.
    const uint8_t* b = e3.data();
    EXPECT_EQ(b[2], 0);   // Late
    EXPECT_EQ(b[3], 1);   // FeeCat elit
    EXPECT_EQ(b[4], 1);   // Extra1
    EXPECT_EQ(b[5], 0);
    // The class is stored as a length byte followed by its characters, so the text itself starts
    // at byte 8.
    EXPECT_EQ(b[7], 4);   // class length
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 8), 4), "H21E");
    EXPECT_EQ(e3.Placing(), 1);
    EXPECT_EQ(e3.Starters(), 12);
    // 45:10 is 45 * 60 + 10 = 2710 seconds. Ek won, so the running time has the same value.
    EXPECT_EQ(e3.WinnerTime(), 2710);
    EXPECT_EQ(e3.RunTime(), 2710);
    EXPECT_EQ(e3.StartTime(), 10 * 3600 + 2 * 60);
    EXPECT_EQ(b[32], 3);  // " G"
    for (int k = 33; k < 38; ++k) EXPECT_EQ(b[k], 0);
    // A badge is stored as its place in the step cycle, counted from 0 for the blank one: " S" is
    // 2, " G" is 3 and "uG" is 7.
    EXPECT_EQ(e2.Badge(), 2);
    EXPECT_EQ(e2.RunTime(), 3300);
    EXPECT_EQ(e2.Starters(), 12);
    EXPECT_EQ(e1.Late(), 1);
    EXPECT_EQ(e1.FeeCat(), 2);
    EXPECT_EQ(e1.Badge(), 7);  // "uG"
    EXPECT_EQ(e1.WinnerTime(), 1800);
    EXPECT_EQ(e4.FeeCat(), 3);
    EXPECT_EQ(e4.Placing(), -2);

    // Counters by hand: elite 100 + 100 ordinary, extra 20; youth late 50 × 1.5
    // = 75; other 80 ordinary.
    const AnmRec a = recordOnDisk();
    EXPECT_EQ(a.CntOrdElite(), 2);
    EXPECT_EQ(a.SumOrdElite(), 200_kr);
    EXPECT_EQ(a.CntOrdOther(), 1);
    EXPECT_EQ(a.SumOrdOther(), 80_kr);
    EXPECT_EQ(a.CntLateYouth(), 1);
    EXPECT_EQ(a.SumLateYouth(), 75_kr);
    EXPECT_EQ(a.CntOrdYouth(), 0);
    EXPECT_EQ(a.CntOrd(), 3);
    EXPECT_EQ(a.SumOrd(), 280_kr);
    EXPECT_EQ(a.CntLate(), 1);
    EXPECT_EQ(a.SumLate(), 75_kr);
    // The total is the ordinary 280, the late 75 and Ek's extra fee 20.
    EXPECT_EQ(a.SumTotal(), 375_kr);
    // The club's year statistics: row 1 (A) Ek and Ask, row 2 (B) Al late and
    // Björk ordinary; extra fees are not in them.
    EXPECT_EQ(s->club.StatAntalOrdinarie(1, 0), 3);
    EXPECT_EQ(s->club.StatAvgiftOrdinarie(1, 0), 280_kr);
    EXPECT_EQ(s->club.StatAntalEfteranm(1, 0), 1);
    EXPECT_EQ(s->club.StatAvgiftEfteranm(1, 0), 75_kr);
    EXPECT_EQ(s->club.StatAvgiftOrdinarie(1, 1), 200_kr);
    EXPECT_EQ(s->club.StatAvgiftOrdinarie(1, 2), 80_kr);
    EXPECT_EQ(s->club.StatAvgiftEfteranm(1, 2), 75_kr);

    // Cancel leaves every slot and total as it was, results included, even
    // after entering, deleting and retyping in the table.
    const AnmRec before = comps->current;
    const InfoRec clubBefore = s->club;
    tables.entries = [&](EntryTable& t) {
        // The recount sorted the slots, so the rows now follow the member numbers: Al, Ask, Ek,
        // Björk. The row numbers used in the scripts below rely on this.
        EXPECT_EQ(U(t.cellText(1, kName)), "Bo Al");
        EXPECT_EQ(t.cellText(3, kWinnerTime), "045:10");
        EXPECT_EQ(t.cellText(3, kStart), "10:02");
        EXPECT_EQ(t.cellText(1, kBadge), "uG");
        EXPECT_TRUE(t.stepCell(3, kDelete));
        type(t, 2, kRunTime, "099");
        return false;
    };
    // EditEntries returns true after a Cancel too, so only the comparison of the records shows
    // that nothing was taken over.
    ASSERT_TRUE(edit());
    EXPECT_EQ(comps->current, before);
    EXPECT_EQ(s->club, clubBefore);

    // Deleting Ask ('-') empties the slot; the rest move up in order.
    tables.entries = [&](EntryTable& t) {
        EXPECT_TRUE(t.stepCell(2, kDelete));
        EXPECT_EQ(t.cellText(2, kDelete), "-");
        return true;
    };
    ASSERT_TRUE(edit());
    EXPECT_EQ(comps->current.Entry(1).MemberRecNo(), al);
    EXPECT_EQ(comps->current.Entry(2).MemberRecNo(), ek);
    EXPECT_EQ(comps->current.Entry(3).MemberRecNo(), bjork);
    EXPECT_FALSE(comps->current.Entry(4).used());
    EXPECT_EQ(comps->current.CntOrdElite(), 1);
    // Ask's ordinary elite fee is gone: 375 - 100 = 275.
    EXPECT_EQ(comps->current.SumTotal(), 275_kr);
}

TEST_F(EntryTableTest, AMemberDeletedSinceEnteredKeepsItsSlotAndResults) {
    int32_t ek = member("Anna", "Ek", "0001", "H21", "A");
    int32_t gone = member("Bo", "Borta", "0002", "H21", "A");
    newCompetition();
    EntrySlot e = CompetitionFixture::entry(gone, 0, 3, "H21");
    e.setPlacing(3);
    e.setRunTime(3000);
    e.setBadge(2);
    comps->current.setEntry(1, CompetitionFixture::entry(ek, 0, 3, "H21"));
    comps->current.setEntry(2, e);
    // The entries are counted in while both members still exist. Taking out the second one
    // afterwards leaves a slot that points to a missing record.
    ASSERT_TRUE(Counters(*s, *comps, *members).RecountEntries(+1));
    ASSERT_TRUE(members->TakeOutMember(true, gone, "", false));

    tables.entries = [&](EntryTable& t) {
        EXPECT_EQ(U(t.cellText(2, kName)), "okänd medlem (raderad)");
        // The results come from the slot and not from the member, so they can still be shown: 3000
        // seconds is 50 minutes.
        EXPECT_EQ(t.cellText(2, kRunTime), "050");
        EXPECT_EQ(t.cellText(2, kBadge), " S");
        EXPECT_EQ(t.cellNumber(2, kPlacing), 3);
        return true;
    };
    ASSERT_TRUE(edit());
    const EntrySlot after = comps->current.Entry(2);
    EXPECT_EQ(after.MemberRecNo(), gone);
    EXPECT_EQ(after.Placing(), 3);
    EXPECT_EQ(after.RunTime(), 3000);
    EXPECT_EQ(after.Badge(), 2);
    EXPECT_EQ(comps->current.CntOrdOther(), 2);  // the competition still counts it
}

TEST_F(EntryTableTest, MoreChosenMembersThanSlotsEnterThoseThatFitAndNameTheRest) {
    std::vector<int32_t> recs;
    // The zeros in the last names make name order equal to creation order, since Efter010 would
    // otherwise sort wrongly as Efter10 before Efter2. The tests below can then find members by
    // their index in recs.
    for (int i = 1; i <= 130; ++i)
        recs.push_back(member("F" + std::to_string(i), "Efter" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") +
                                                            std::to_string(i),
                              std::to_string(1000 + i), "H21", "A"));
    newCompetition();
    // 120 already entered.
    for (int i = 0; i < 120; ++i) comps->current.setEntry(i + 1, CompetitionFixture::entry(recs[i], 0, 3, "H21"));
    ASSERT_TRUE(Counters(*s, *comps, *members).RecountEntries(+1));
    // All 130 are to be marked, but the 120 already entered are not offered. Ten remain for the
    // five free slots.
    toMark.insert(recs.begin(), recs.end());
    int entered = -1;
    std::vector<int32_t> leftOut;
    tables.entries = [&](EntryTable& t) {
        entered = t.AddEntrants();
        leftOut = t.leftOut();
        // Rows 1 to 120 were taken, so the first new row is 121.
        EXPECT_EQ(t.current(), (CellAddress{121, kClass}));
        return true;
    };
    ASSERT_TRUE(edit());
    EXPECT_EQ(entered, 5);
    ASSERT_EQ(leftOut.size(), 5u);
    // The list comes in name order: Efter121..Efter130, of which the first five fit.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(leftOut[static_cast<std::size_t>(i)], recs[125 + i]);
    for (int i = 1; i <= 125; ++i) EXPECT_TRUE(comps->current.Entry(i).used()) << i;
    EXPECT_EQ(comps->current.CntOrd(), 125);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Info);
    const std::string text = U(ui.boxes[0].text);
    EXPECT_NE(text.find("högst 125 anmälningar"), std::string::npos) << text;
    EXPECT_NE(text.find("5 medlemmar anmäldes, 5 fick inte plats och är inte anmälda:"), std::string::npos) << text;
    for (int i = 126; i <= 130; ++i)
        EXPECT_NE(text.find(std::to_string(1000 + i) + " F" + std::to_string(i) + " Efter" + std::to_string(i)),
                  std::string::npos)
            << text;
    // Member 125 got the last slot and must not be named among those left out.
    EXPECT_EQ(text.find("Efter125"), std::string::npos);

    // A full table enters nobody and names everyone chosen who is not in it.
    ui.boxes.clear();
    tables.entries = [&](EntryTable& t) {
        // The first of these is already entered and the last is not, so just one member counts as
        // left out. With one person the message must use the singular "anmäld".
        toMark = {recs[0], recs[129]};
        EXPECT_EQ(t.AddEntrants(), 0);
        EXPECT_EQ(t.leftOut(), std::vector<int32_t>{recs[129]});
        return true;
    };
    ASSERT_TRUE(edit());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(U(ui.boxes[0].text).find("0 medlemmar anmäldes, 1 fick inte plats och är inte anmäld:"),
              std::string::npos);
}

TEST_F(EntryTableTest, ACancelledPickEntersNobodyAndRowsWithoutEntryTakeNoRules) {
    // This member has a class and could be listed, so the 0 below comes from the cancelled pick
    // and not from an empty list.
    member("Anna", "Ek", "0001", "H21", "A");
    newCompetition();
    tables.entries = [&](EntryTable& t) {
        picks.multi = [](MultiPick&) { return false; };
        EXPECT_EQ(t.AddEntrants(), 0);
        EXPECT_FALSE(t.rowInUse(1));
        type(t, 1, kClass, "H21E");
        type(t, 1, kStarters, "7");
        // Moving to row 2 leaves the starters cell of row 1. On a used row that would run the
        // copying rule, but neither row has an entry.
        type(t, 2, kPlacing, "0");
        // H21E would give elit on a row with an entry.
        EXPECT_EQ(t.cellText(1, kFeeCat), "");
        EXPECT_EQ(t.cellNumber(2, kStarters), 0);
        // A row without an entry shows no numbers.
        EXPECT_EQ(t.cellText(2, kPlacing), "");
        EXPECT_EQ(t.cellText(3, kStarters), "");
        return true;
    };
    ASSERT_TRUE(edit());
    EXPECT_FALSE(comps->current.Entry(1).used());
    // The class and starters typed on the unused row are dropped on OK, so the slot stays entirely
    // blank.
    EXPECT_EQ(comps->current.Entry(1), EntrySlot{});
    EXPECT_EQ(comps->current.SumTotal(), 0_kr);
}

TEST_F(EntryTableTest, StepCyclesAndTextsOutsideThemAndUnknownBadgesStoreAsNone) {
    int32_t ek = member("Anna", "Ek", "0001", "H21", "A");
    newCompetition();
    comps->current.setEntry(1, CompetitionFixture::entry(ek, 0, 3, "H21"));
    ASSERT_TRUE(Counters(*s, *comps, *members).RecountEntries(+1));
    tables.entries = [&](EntryTable& t) {
        EXPECT_EQ(t.columnCount(), 14);
        const char* headers[] = {"namn", "klass", "avg.", "e", "1", "2", "3", "Stid", "plac", "nstart", "ltid", "stid",
                                 "m", "-"};
        // Columns count from 1 and the array from 0. Two of the headings, Stid and stid, differ
        // only in the case of the first letter.
        for (int c = 1; c <= 14; ++c) EXPECT_EQ(U(t.headerText(c)), headers[c - 1]);
        EXPECT_EQ(U(t.helpText(kPlacing)), "0=inga, -1=fels, -2=utg, -3=ejs, -4=inställt, -5=fullföljt");
        EXPECT_EQ(U(t.helpText(kDelete)), "Ange minus <-> för att radera anmälan");
        EXPECT_EQ(t.rowHeaderText(1), "Rad 1");
        // fee category: övr. → "" → elit → ungd → övr.
        std::vector<std::string> seen;
        // Four steps pass through the whole cycle and end on övr., where the row began. The single
        // step further down relies on that to reach the blank category.
        for (int i = 0; i < 4; ++i) {
            t.stepCell(1, kFeeCat);
            seen.push_back(U(t.cellText(1, kFeeCat)));
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"", "elit", "ungd", "övr."}));
        // badge: "  " → " B" ... → "uM" → "  "
        seen.clear();
        for (int i = 0; i < 10; ++i) {
            t.stepCell(1, kBadge);
            seen.push_back(t.cellText(1, kBadge));
        }
        EXPECT_EQ(seen, (std::vector<std::string>{" B", " S", " G", "uJ", "uB", "uS", "uG", "uE", "uM", "  "}));
        // The cell accepts the text although it is no badge. On OK it is stored as 0, no badge.
        t.setCellText(1, kBadge, "X");
        EXPECT_FALSE(t.stepCell(1, kBadge));  // outside the cycle: left alone
        t.stepCell(1, kFeeCat);               // → ""
        return true;
    };
    ASSERT_TRUE(edit());
    EXPECT_EQ(comps->current.Entry(1).Badge(), 0);
    EXPECT_EQ(comps->current.Entry(1).FeeCat(), 0);
    // Category 0 pays the other classes' fee but is in none of the category counts.
    EXPECT_EQ(comps->current.CntOrd(), 1);
    EXPECT_EQ(comps->current.CntOrdOther(), 0);
    EXPECT_EQ(comps->current.SumOrd(), 80_kr);
}

TEST_F(EntryTableTest, ATimeLongerThanItsCellIsKeptUntilRetyped) {
    int32_t ek = member("Anna", "Ek", "0001", "H21", "A");
    newCompetition();
    EntrySlot e = CompetitionFixture::entry(ek, 0, 3, "H21");
    e.setRunTime(62000);  // 1033:20, seven characters
    e.setWinnerTime(2700);
    comps->current.setEntry(1, e);
    tables.entries = [](EntryTable& t) {
        // The cell holds six characters, so the last digit is cut off. Reading the cut text back
        // could not give 62000, so the stored time must survive an OK when nobody has retyped the
        // cell.
        EXPECT_EQ(t.cellText(1, kRunTime), "1033:2");
        return true;
    };
    ASSERT_TRUE(edit());
    EXPECT_EQ(comps->current.Entry(1).RunTime(), 62000);
    EXPECT_EQ(comps->current.Entry(1).WinnerTime(), 2700);
}

TEST_F(EntryTableTest, TheCompetitionFormsButtonsOpenTheTablesOnItsCompetition) {
    int32_t ek = member("Anna", "Ek", "0001", "H21E", "A");
    newCompetition();
    toMark = {ek};
    // One EntryTables object serves both forms below. It is declared before them, so it also
    // outlives them.
    EntryTables buttons(tables, picks);
    CompetitionForm form(*s, *comps, *members, &buttons, &picks);
    int teamRuns = 0;
    tables.teams = [&](TeamTable&) {
        ++teamRuns;
        return true;
    };
    tables.entries = [&](EntryTable& t) {
        EXPECT_EQ(t.AddEntrants(), 1);
        return true;
    };
    form.button(inputa::kEntries);
    EXPECT_EQ(comps->current.Entry(1).MemberRecNo(), ek);
    EXPECT_EQ(comps->current.CntOrdElite(), 1);
    EXPECT_EQ(comps->current.SumTotal(), 100_kr);
    EXPECT_FALSE(form.enabled(inputa::kTeams));
    // The button is pressed although it is disabled. The call must not open the team table, which
    // teamRuns shows, but only explain itself on the status line.
    form.button(inputa::kTeams);
    EXPECT_EQ(teamRuns, 0);
    EXPECT_EQ(U(form.status()), "Individuella anmälningar. Radera dessa först");

    // Another competition takes teams: the form's sums follow the team lines.
    int32_t first = compRec;
    comps->NewCompetition();
    comps->current.setCompDate("26-09-05");
    ASSERT_TRUE(comps->StoreCompetition(true, compRec));
    // A second record is needed, because the first has individual entries and would refuse teams.
    ASSERT_NE(compRec, first);
    CompetitionForm teamsForm(*s, *comps, *members, &buttons, &picks);
    tables.teams = [&](TeamTable& t) {
        ++teamRuns;
        // Two team lines are filled in: 2 teams at 300 and 1 team at 300 make 3 teams and 900
        // kronor. The amounts come from the lines, as no fee is set on this competition.
        t.setCellText(1, teamtable::kTeams, "2");
        t.setCellText(1, teamtable::kFee, "300");
        t.setCellText(2, teamtable::kTeams, "1");
        t.setCellText(2, teamtable::kFee, "300");
        return true;
    };
    teamsForm.button(inputa::kTeams);
    EXPECT_EQ(teamRuns, 1);
    EXPECT_EQ(comps->current.CntOrd(), 3);
    EXPECT_EQ(comps->current.SumOrd(), 900_kr);
    EXPECT_EQ(comps->current.SumTotal(), 900_kr);
    // The lock works both ways: with teams entered, the button for individual entries is disabled.
    EXPECT_FALSE(teamsForm.enabled(inputa::kEntries));
}
