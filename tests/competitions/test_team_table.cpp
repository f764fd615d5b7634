/*
 * Drives the table of team entries through EditTeams, with a script in place of the user, and
 * follows what was typed into the team record, the competition's sums and the file on disk. The
 * script fills cells and returns true to accept or false to cancel. EditTeams then works out the
 * totals, and RewriteCompetition stores the team record with the competition or drops it when no
 * teams are left. The long test runs these steps on one competition, so each part starts from what
 * the part before it left.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "competition_fixture.h"
#include "competitions/entry_table.h"
#include "competitions/team_table.h"
#include "store/real48.h"

using namespace tallux;
using namespace tallux::teamtable;

namespace {

// Stands in for the dialogs. Without a script the team table is accepted unchanged; the entry
// table is always cancelled.
struct ScriptedTeams : EntryTablePort {
    std::function<bool(TeamTable&)> teams;
    bool runEntryTable(EntryTable&) override { return false; }
    bool runTeamTable(TeamTable& t) override { return teams ? teams(t) : true; }
};

void type(TeamTable& t, int row, int col, std::string_view utf8) {
    // Goes to the cell before setting it, as a user would. A failed assertion here ends this
    // helper only, and the test goes on.
    t.goToCell(row, col);
    ASSERT_EQ(t.setCellText(row, col, utf8ToAnsi(utf8)), 0) << row << "," << col;
}

struct TeamTableTest : test::CompetitionFixture {
    ScriptedTeams port;
    int32_t compRec = 0;

    void SetUp() override {
        // The base must be set up first: the registers used below come from it.
        CompetitionFixture::SetUp();
        comps->NewCompetition();
        comps->current.setCompDate("26-09-05");
        comps->current.setCompName("Stafetten");
        // Storing fills in compRec, the record number the tests need to rewrite the competition
        // later.
        ASSERT_TRUE(comps->StoreCompetition(true, compRec));
    }
    bool edit() { return EditTeams(ui, comps->current, comps->team, port); }
};

}  // namespace

TEST_F(TeamTableTest, ThreeLinesGiveTheTotalsAndTheCompetitionsSumsAndAreStoredWithIt) {
    port.teams = [](TeamTable& t) {
        EXPECT_EQ(ansiToUtf8(t.caption()), "laganmälningar");
        EXPECT_EQ(t.rowCount(), 10);
        EXPECT_EQ(t.columnCount(), 8);
        const char* headers[] = {"antal", "lagklass/namn mm", "avg.", "plac", "nstart", "ltid", "stid", "-"};
        // Columns count from 1 and the array from 0.
        for (int c = 1; c <= 8; ++c) EXPECT_EQ(ansiToUtf8(t.headerText(c)), headers[c - 1]);
        EXPECT_EQ(t.rowHeaderText(3), "Rad 3");
        type(t, 1, kTeams, "2");
        type(t, 1, kClass, "H150 Tälje 1-2");
        type(t, 1, kFee, "300");
        type(t, 1, kPlacing, "4");
        type(t, 1, kStarters, "31");
        // Minutes and seconds are stored as seconds: 152:40 gives 9160. A bare number such as 139
        // is minutes and gives 8340.
        type(t, 1, kRunTime, "152:40");
        type(t, 1, kWinnerTime, "139");
        EXPECT_EQ(ansiToUtf8(t.status()), "segrartid (mmm:ss)");
        type(t, 2, kTeams, "1");
        type(t, 2, kClass, "D150");
        type(t, 2, kFee, "300,00");
        // a line with a fee but no teams adds nothing
        type(t, 3, kClass, "H120");
        type(t, 3, kFee, "250");
        // leaving a cell copies nothing between lines
        EXPECT_EQ(t.cellText(2, kWinnerTime), "");
        return true;
    };
    ASSERT_TRUE(edit());
    const LagRec& l = comps->team;
    EXPECT_EQ(l.TeamTotal(), 3);
    // 2 teams at 300 and 1 at 300,00 make 900. The third line has a fee of 250 but no teams: it
    // keeps its fee, counts as unused and adds nothing.
    EXPECT_EQ(l.FeeTotal(), 900_kr);
    EXPECT_EQ(l.Slot(1).RunTime(), 152 * 60 + 40);
    EXPECT_EQ(l.Slot(1).WinnerTime(), 139 * 60);
    EXPECT_EQ(l.Slot(1).Placing(), 4);
    EXPECT_EQ(l.Slot(1).Starters(), 31);
    EXPECT_EQ(l.Slot(1).TeamClass(), utf8ToAnsi("H150 Tälje 1-2"));
    EXPECT_FALSE(l.Slot(3).used());
    EXPECT_EQ(l.Slot(3).Fee(), 250_kr);
    EXPECT_EQ(comps->current.CntOrd(), 3);
    EXPECT_EQ(comps->current.SumOrd(), 900_kr);
    EXPECT_EQ(comps->current.SumTotal(), 900_kr);

    // Stored with the competition: the team record on disk, class in OEM.
    ASSERT_TRUE(comps->RewriteCompetition(compRec));
    const int32_t t = comps->current.TeamRecNo();
    ASSERT_GT(t, 0);
    std::ifstream f(dir / "Lag0101.Dat", std::ios::binary);
    // Record t starts at t times the record size, so the file has room for a record 0 in front of
    // the first one used.
    f.seekg(static_cast<std::streamoff>(t) * lag::kSize);
    LagRec disk{};
    f.read(reinterpret_cast<char*>(disk.data()), lag::kSize);
    ASSERT_TRUE(f.good());
    EXPECT_EQ(disk.TeamTotal(), 3);
    EXPECT_EQ(disk.FeeTotal(), 900_kr);
    const uint8_t* line1 = disk.data() + lag::kSlotBase + team::kSize;
    EXPECT_EQ(line1[0], 2);
    // A length byte comes before the text: "H150 Tälje 1-2" has 14 characters. The text starts at
    // byte 3, and its character with index 6 is the ä.
    EXPECT_EQ(line1[2], 14);
    EXPECT_EQ(line1[2 + 1 + 6], 0x84);  // ä in code page 850
    EXPECT_DOUBLE_EQ(ReadReal48(line1 + 33), 300);

    // Cancel restores the lines; the totals come from them again.
    const LagRec before = comps->team;
    port.teams = [](TeamTable& t) {
        EXPECT_EQ(t.cellNumber(1, kTeams), 2);
        EXPECT_EQ(t.cellText(1, kRunTime), "152:40");
        // The fee was typed as 300 and is shown with two decimals and a point, though a comma is
        // accepted when typing.
        EXPECT_EQ(t.cellText(1, kFee), "300.00");
        type(t, 1, kTeams, "7");
        // Stepping in the delete column clears the whole line.
        t.stepCell(2, kDelete);
        return false;
    };
    // Cancelling the table does not make the edit fail. The result is still true, so the record
    // has to be compared to see that nothing changed.
    ASSERT_TRUE(edit());
    EXPECT_EQ(comps->team, before);
    EXPECT_EQ(comps->current.CntOrd(), 3);

    // Every line deleted: no teams, and storing the competition drops its team record.
    port.teams = [](TeamTable& t) {
        for (int r = 1; r <= 10; ++r) EXPECT_TRUE(t.stepCell(r, kDelete));
        EXPECT_EQ(t.cellText(4, kDelete), "-");
        return true;
    };
    ASSERT_TRUE(edit());
    EXPECT_EQ(comps->team.TeamTotal(), 0);
    EXPECT_EQ(comps->team.Slot(3), TeamSlot{});
    EXPECT_EQ(comps->current.CntOrd(), 0);
    EXPECT_EQ(comps->current.SumTotal(), 0_kr);
    ASSERT_TRUE(comps->RewriteCompetition(compRec));
    // With no teams left the competition's link goes back to 0 and the record is released, so no
    // team record stays behind without an owner.
    EXPECT_EQ(comps->current.TeamRecNo(), 0);
    EXPECT_EQ(store.UsedRecs(s->teamBlock()), 0);
}

TEST_F(TeamTableTest, NegativeTeamsSubtractAndBadCellTextsAreRefused) {
    port.teams = [](TeamTable& t) {
        type(t, 1, kTeams, "3");
        type(t, 1, kFee, "100");
        // A negative number of teams takes its fee off again: 3 x 100 - 1 x 100 = 200, and 3 - 1 =
        // 2 teams.
        type(t, 2, kTeams, "-1");
        type(t, 2, kFee, "100");
        // Refusal is a result other than 0, and the cell keeps its old value. 40000 is a proper
        // number and is still refused, so the team count has an upper limit.
        EXPECT_NE(t.setCellText(3, kTeams, "två"), 0);
        EXPECT_NE(t.setCellText(3, kFee, "1x"), 0);
        EXPECT_NE(t.setCellText(3, kTeams, "40000"), 0);
        // A comma in the class would split it in the exchange file: refused
        // as typed, and the status line says why.
        EXPECT_FALSE(t.acceptsChar(kClass, ','));
        EXPECT_TRUE(t.acceptsChar(kClass, ' '));
        t.cellRefused(3, kClass, kErrChar);
        EXPECT_EQ(t.status(), "Tecknet \",\" kan inte användas i fältet: det skiljer fälten i exportfilen"_ansi);
        return true;
    };
    ASSERT_TRUE(edit());
    EXPECT_EQ(comps->team.TeamTotal(), 2);
    EXPECT_EQ(comps->team.FeeTotal(), 200_kr);
    EXPECT_EQ(comps->team.Slot(3).Teams(), 0);
}
