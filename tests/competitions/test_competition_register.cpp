/*
 * Drives the competition list through adding, changing and deleting, with scripts in place of the
 * user. The register opens the form through ScriptedDialogs, where a lambda edits the fields and
 * decides between OK and cancel; the outcome is read from the list, the help line, the message
 * boxes and the store. The register works on the fixture's store, so tests also write records
 * directly there and call open to read the list anew. A test of the deadline text routines comes
 * first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "competition_fixture.h"
#include "competitions/competition_form.h"
#include "competitions/competition_register.h"
#include "competitions/counters.h"
#include "store/text.h"

using namespace tallux;
using namespace tallux::inputa;

namespace {

// Runs the dialog as a user would: the script edits the form, then OK is
// pressed until it closes or the script gives up (returns false: Cancel).
struct ScriptedDialogs : CompetitionDialogs {
    std::function<bool(CompetitionForm&)> script;
    std::vector<Text> statuses;  // the help field when OK refused to close
    bool runCompetitionForm(CompetitionForm& form) override {
        if (!script(form)) return false;
        OkResult r = form.ok();
        // OK is pressed once per run. If it is refused, the reason is kept and the run ends like a
        // cancel, because close is false.
        if (!r.close) statuses.push_back(form.status());
        return r.close;
    }
};

struct RegisterTest : test::CompetitionFixture {
    ScriptedDialogs dialogs;

    CompetitionRegister reg() { return CompetitionRegister(*s, *comps, *members, dialogs); }

    // Adds a competition through the register with the given date and organiser.
    void add(CompetitionRegister& r, const std::string& date, const std::string& organiser) {
        // The lambda holds the arguments by reference and is good for the insert below; a later
        // insert or change has to set its own script.
        dialogs.script = [&](CompetitionForm& f) {
            f.setText(kCompDate, date);
            f.setText(kOrganiser, organiser);
            return true;
        };
        r.insert();
    }
    // Returns -1 and leaves the selection alone when no line has the key.
    int select(CompetitionRegister& r, const std::string& key) {
        for (int i = 0; i < static_cast<int>(r.lines().size()); ++i)
            if (CompetitionRegister::lineKey(r.lines()[i]) == key) {
                r.select(i);
                return i;
            }
        return -1;
    }
    int32_t used() { return store.UsedRecs(s->entryBlock()); }
};

}  // namespace

TEST(Deadline, SplitAndJoin) {
    struct Case {
        const char* text;
        const char* day;
        const char* date;
    } cases[] = {
        {"Måndag   2026-05-01", "Måndag", "2026-05-01"},
        {"Fredag 20260000", "Fredag", "20260000"},
        {"Torsdagen 2026", "Torsdag", "2026"},
        {"Söndag", "Söndag", ""},
        {"", "", ""},
    };
    // The date begins at offsets 9, 7 and 10 in the first three texts, so it has no fixed
    // position. The day is cut to 7 characters, which turns Torsdagen into Torsdag.
    for (const auto& c : cases) {
        auto [day, date] = SplitDeadline(utf8ToAnsi(c.text));
        EXPECT_EQ(ansiToUtf8(day), c.day) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
    }
    EXPECT_EQ(JoinDeadline("Onsdag ", "2026-05-01"), "Onsdag  2026-05-01");
    // The day takes 7 characters, the blank 1 and the date 10, which makes 18, so the trailing xx
    // is cut.
    EXPECT_EQ(JoinDeadline("Torsdag", "2026-05-01xx").size(), 18u);
}

TEST_F(RegisterTest, AddedCompetitionsAreListedInDateOrderWithTheirEntriesMarked) {
    auto r = reg();
    r.open();
    add(r, "26-06-01", "OK Ravinen");
    add(r, "26-05-01", "IFK Göteborg"_ansi.data());
    ASSERT_EQ(r.lines().size(), 2u);
    EXPECT_EQ(r.lines()[0], "26-05-01      IFK Göteborg"_ansi);
    EXPECT_EQ(r.lines()[1], "26-06-01      OK Ravinen");
    EXPECT_EQ(r.selected(), 0);  // the added line is selected
    EXPECT_EQ(used(), 2);
    // A competition with counted entries is marked "X " after a new reading.
    int32_t m = addMember("Ek", "0001", "A");
    int32_t rec = 0;
    ASSERT_TRUE(comps->ReadCompetition(kReadFind, "26-06-01", rec).found);
    comps->current.setEntry(1, entry(m, 0, 1));
    Counters(*s, *comps, *members).RecountEntries(+1);
    ASSERT_TRUE(comps->RewriteCompetition(rec));
    ui.progressLines.clear();
    r.open();
    // The organiser starts at offset 14 with or without the mark: 10 places for the date, 2 blanks
    // and 2 for the mark.
    EXPECT_EQ(r.lines()[1], "26-06-01    X OK Ravinen");
    EXPECT_EQ(ui.progressLines.front(), "Vänta... tävlingar"_ansi);
    EXPECT_EQ(ui.progressLines[1], "Antal    1 [   2]");
}

TEST_F(RegisterTest, ADuplicateDateIsRefusedAndAnUnchangedDateIsAccepted) {
    auto r = reg();
    add(r, "26-05-01", "OK Ravinen");
    // A second competition on the same day cannot be closed with OK.
    int tries = 0;
    dialogs.script = [&](CompetitionForm& f) {
        f.setText(kCompDate, "26-05-01");
        // The first run presses OK and is refused; a further run would cancel, so the test can't
        // loop.
        return ++tries == 1;
    };
    r.insert();
    ASSERT_EQ(dialogs.statuses.size(), 1u);
    EXPECT_EQ(dialogs.statuses[0], "Tävlingen finns redan registrerad. \"26-05-01\" Måste vara unik."_ansi);
    EXPECT_EQ(used(), 1);
    // Two characters after the date keep two competitions on one day apart.
    add(r, "26-05-01AB", "OK Ravinen");
    // The key is the whole ten-character date field, so 26-05-01AB differs from 26-05-01.
    EXPECT_EQ(used(), 2);
    // Changing a competition without changing its date is accepted.
    dialogs.statuses.clear();
    ASSERT_GE(select(r, "26-05-01"), 0);
    dialogs.script = [&](CompetitionForm& f) {
        f.setText(kName, "Vårsprinten"_ansi);
        return true;
    };
    // The competition's own key must not count as a duplicate, or it could not be changed and keep
    // its date.
    r.change();
    EXPECT_TRUE(dialogs.statuses.empty());
    int32_t rec = 0;
    ASSERT_TRUE(comps->ReadCompetition(kReadFind, "26-05-01", rec).found);
    EXPECT_EQ(ansiToUtf8(comps->current.CompName()), "Vårsprinten");
    EXPECT_EQ(r.lines().size(), 2u);
    EXPECT_EQ(used(), 2);
}

TEST_F(RegisterTest, TheTwoHundredthCompetitionIsRefused) {
    auto r = reg();
    for (int i = 0; i < 199; ++i) {
        // Stored straight through the competition store, past the form. The keys run from
        // 26-01-000 to 26-01-198 and are thus unique.
        comps->NewCompetition();
        comps->current.setCompDate("26-01-" + IntZeroPad(i, 3));
        int32_t rec = 0;
        ASSERT_TRUE(comps->StoreCompetition(true, rec)) << i;
    }
    r.open();
    EXPECT_EQ(r.lines().size(), 199u);
    bool ran = false;
    dialogs.script = [&](CompetitionForm&) { return ran = true; };
    r.insert();
    // The limit is checked before the form is opened, so the user does not fill in a competition
    // that can't be stored.
    EXPECT_FALSE(ran);
    EXPECT_EQ(r.helpLine(), "Maxantalet uppnått kan ej addera tävling!"_ansi);
    EXPECT_EQ(used(), 199);
}

TEST_F(RegisterTest, CancelPutsBackTheRecordItsEntriesCountersTeamRecordAndTheClubStatistics) {
    auto r = reg();
    add(r, "26-05-01", "OK Ravinen");
    int32_t m = addMember("Ek", "0001", "A");
    int32_t rec = 0;
    ASSERT_TRUE(comps->ReadCompetition(kReadFind, "26-05-01", rec).found);
    comps->current.setEntry(1, entry(m, 1, 2));
    Counters(*s, *comps, *members).RecountEntries(+1);
    ASSERT_TRUE(comps->RewriteCompetition(rec));
    // Taken after the entry is counted and stored, so these two copies hold the state that cancel
    // must bring back.
    const AnmRec before = comps->current;
    const InfoRec clubBefore = s->club;
    ASSERT_GE(select(r, "26-05-01"), 0);
    dialogs.script = [&](CompetitionForm& f) {
        f.setText(kCompDate, "26-07-07");
        f.setText(kName, "Annat");
        // A fee edited: the counters and the club statistics follow.
        f.focus(kFeeYouth);
        f.setAmount(kFeeYouth, 60_kr);
        f.leave(kFeeYouth);
        // The late entry is in category 2, so it follows the youth fee: 60 × 1.5 = 90.
        EXPECT_EQ(comps->current.SumLateYouth(), 90_kr);
        EXPECT_EQ(s->club.StatAvgiftEfteranm(1, 0), 90_kr);
        // This bypasses the counters, so a recount could not undo it; cancel has to put back the
        // record as it was.
        comps->current.clearEntry(1);
        comps->team.setTeamTotal(3);
        return false;
    };
    r.change();
    EXPECT_EQ(comps->current, before);
    EXPECT_EQ(comps->team.TeamTotal(), 0);
    EXPECT_EQ(s->club, clubBefore);
    // The key taken out for the edit is back, and the file holds the old record.
    ASSERT_TRUE(comps->ReadCompetition(kReadFind, "26-05-01", rec).found);
    // ReadCompetition has replaced current with the stored record, so this compares the file,
    // whereas the first comparison looked at memory.
    EXPECT_EQ(comps->current, before);
    EXPECT_FALSE(comps->ReadCompetition(kReadFind, "26-07-07", rec).found);
    EXPECT_EQ(store.UsedRecs(s->teamBlock()), 0);
    EXPECT_EQ(r.lines().size(), 1u);
    // Cancel on an add stores nothing.
    dialogs.script = [&](CompetitionForm& f) {
        f.setText(kCompDate, "26-08-08");
        return false;
    };
    r.insert();
    EXPECT_EQ(used(), 1);
    EXPECT_EQ(r.lines().size(), 1u);
}

TEST_F(RegisterTest, DeleteAsksOnlyWhenTheCompetitionHasFees) {
    auto r = reg();
    add(r, "26-05-01", "A");
    add(r, "26-06-01", "B");
    int32_t m = addMember("Ek", "0001", "A");
    int32_t rec = 0;
    // 26-05-01: an entry with fees; 26-06-01: an entry whose fees are 0.
    ASSERT_TRUE(comps->ReadCompetition(kReadFind, "26-05-01", rec).found);
    comps->current.setEntry(1, entry(m, 0, 1));
    Counters(*s, *comps, *members).RecountEntries(+1);
    ASSERT_TRUE(comps->RewriteCompetition(rec));
    ASSERT_TRUE(comps->ReadCompetition(kReadFind, "26-06-01", rec).found);
    // Set before the recount, so the entry is counted with a fee of 0. The competition then has an
    // entry but no fees, and it is the fees that decide whether remove asks.
    comps->current.setFeeElite(0_kr);
    comps->current.setEntry(1, entry(m, 0, 1));
    Counters(*s, *comps, *members).RecountEntries(+1);
    ASSERT_TRUE(comps->RewriteCompetition(rec));
    const InfoRec clubBefore = s->club;

    ASSERT_GE(select(r, "26-05-01"), 0);
    // The answer is queued first because the box is shown inside remove.
    ui.boxAnswers.push_back(BoxAnswer::No);
    r.remove();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Tävlingen har anmälda medlemmar. Raderas"_ansi);
    EXPECT_EQ(r.helpLine(), "ej tom!");
    EXPECT_EQ(used(), 2);

    ui.boxAnswers.push_back(BoxAnswer::Yes);
    // Answering No kept the line selected, so the second try needs no new select.
    r.remove();
    EXPECT_EQ(r.helpLine(), "raderad");
    EXPECT_EQ(used(), 1);
    ASSERT_EQ(r.lines().size(), 1u);
    EXPECT_EQ(s->club, clubBefore);  // a removal leaves the year statistics as they are

    ASSERT_GE(select(r, "26-06-01"), 0);
    r.remove();
    EXPECT_EQ(ui.boxes.size(), 2u);  // nothing asked
    EXPECT_EQ(used(), 0);
    EXPECT_TRUE(r.lines().empty());
    // With an empty list nothing is selected, which is reported in the help line instead of a box.
    r.remove();
    EXPECT_EQ(r.helpLine(), "Ingen vald");
}
