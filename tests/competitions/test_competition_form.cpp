/*
 * Runs the competition form without a screen. The form is built over the current record of the
 * fixture's store, and fields are set, spun, focused or clicked by control id. Recording versions
 * of the entry tables, the value picks and the address dialog go in through the constructor;
 * without the tables or the address port, the buttons for them are disabled. Field edits sit in
 * the form until they are written back, while leaving a fee field also moves the entry counters
 * and the club statistics.
 */
#include <gtest/gtest.h>

#include "competition_fixture.h"
#include "competitions/competition_form.h"
#include "competitions/counters.h"
#include "competitions/picks.h"
#include "members/address_dialog.h"
#include "rules/badges.h"
#include "store/text.h"

using namespace tallux;
using namespace tallux::inputa;

namespace {

// Counts how often each table is opened. onTeams runs while the team table would be up, so a test
// can change the team record from inside it.
struct RecordingEntryDialogs : EntryDialogs {
    int entries = 0, teams = 0;
    std::function<void(CompetitionForm&)> onTeams;
    void runEntries(CompetitionForm&) override { ++entries; }
    void runTeams(CompetitionForm& f) override {
        ++teams;
        if (onTeams) onTeams(f);
    }
};

struct FirstChoicePicks : PickPort {
    std::vector<Text> offered;
    int choose = 0;
    bool runValuePick(ValuePick& p) override {
        offered = p.items();
        p.select(choose);
        return true;
    }
    bool runMultiPick(MultiPick&) override { return false; }
    bool runFilter(FilterDialog&) override { return false; }
    bool runSort(SortDialog&) override { return false; }
};

using FormTest = test::CompetitionFixture;

}  // namespace

TEST_F(FormTest, TheRecordFillsTheFieldsAndComesBackFromThem) {
    comps->NewCompetition();
    AnmRec& a = comps->current;
    a.setCompName("Vårsprinten"_ansi);
    a.setCompDate("26-05-01");
    a.setEntryDeadline("Lördag  20260418"_ansi);
    a.setLateEntryDeadline("xx");
    a.setOrgGiroKind(1);
    a.setBadgeTable(13);
    CompetitionForm f(*s, *comps, *members);
    EXPECT_EQ(f.caption(), "tävlingsregister"_ansi);
    EXPECT_EQ(f.transfer().size(), 265u);
    EXPECT_EQ(f.text(kCompDate), "26-05-01  ");
    EXPECT_EQ(f.text(kEntryWeekday), "Lördag"_ansi);
    EXPECT_EQ(f.text(kEntryDate), "2026-04-18");
    // Days count from Monday as 1, so Saturday is 6. One step up and two down end at 5, Friday;
    // the unmatched late day starts at 1 and steps to Tuesday.
    EXPECT_EQ(f.weekdayIndex(kEntryWeekday), 6);
    EXPECT_EQ(f.text(kLateWeekday), "xx");
    EXPECT_EQ(f.weekdayIndex(kLateWeekday), 1);  // no name matches: Monday
    EXPECT_EQ(f.text(kBadgeTable), "1.3 Kretstävling"_ansi);
    EXPECT_FALSE(f.flag(kUsesPostgiro));
    EXPECT_TRUE(f.flag(kUsesBankgiro));
    EXPECT_EQ(f.amount(kFeeElite), 100_kr);
    EXPECT_EQ(f.helpText(kLateFactor), "efteranmälningsfaktor \"*1.5\", \"+50\""_ansi);

    // The weekday spins wrap at both ends and show the name cut to 7.
    f.spin(kEntryWeekday + kSpinOffset, +1);
    EXPECT_EQ(f.text(kEntryWeekday), "Söndag "_ansi);
    f.spin(kEntryWeekday, -1);
    f.spin(kEntryWeekday, -1);
    EXPECT_EQ(f.text(kEntryWeekday), "Fredag ");
    f.spin(kLateWeekday, +1);
    EXPECT_EQ(f.text(kLateWeekday), "Tisdag ");
    // The badge table steps round its eight items.
    for (int i = 0; i < 5; ++i) f.spin(kBadgeTable + kSpinOffset, +1);
    EXPECT_EQ(f.text(kBadgeTable), "Ingen märkesredovisning"_ansi);
    // One step back lands on item 7, whose code 23 is what writeBack stores below.
    f.spin(kBadgeTable, -1);
    EXPECT_EQ(f.badgeItem(), 7);

    f.setText(kCompDate, "26-05-02  ");
    f.setFlag(kUsesBankgiro, false);
    f.setFlag(kUsesPostgiro, true);
    f.writeBack();
    EXPECT_EQ(a.CompDate(), "26-05-02");
    // The deadline is stored as the day padded to 7, a blank and the date. The late deadline had
    // no date, so the day and its blanks replace the old xx.
    EXPECT_EQ(a.EntryDeadline(), "Fredag  2026-04-18");
    EXPECT_EQ(a.LateEntryDeadline(), "Tisdag  ");
    EXPECT_EQ(a.BadgeTable(), 23);
    EXPECT_EQ(a.OrgGiroKind(), 0);
    EXPECT_EQ(ansiToUtf8(a.CompName()), "Vårsprinten");
}

TEST_F(FormTest, ButtonStatesFollowTheEntriesAndThePorts) {
    comps->NewCompetition();
    {
        CompetitionForm f(*s, *comps, *members);  // no entry tables given
        EXPECT_FALSE(f.enabled(kEntries));
        EXPECT_FALSE(f.enabled(kTeams));
        EXPECT_FALSE(f.enabled(kAddress));
        EXPECT_TRUE(f.enabled(kBadgeTable));
        EXPECT_FALSE(f.shown(kEnteredPicture));
        EXPECT_FALSE(f.shown(kLetter));
    }
    RecordingEntryDialogs tables;
    {
        CompetitionForm f(*s, *comps, *members, &tables);
        EXPECT_TRUE(f.enabled(kEntries));
        EXPECT_TRUE(f.enabled(kTeams));
    }
    // Team entries: individual entries and the badge table are closed.
    comps->team.setTeamTotal(2);
    {
        CompetitionForm f(*s, *comps, *members, &tables);
        EXPECT_FALSE(f.enabled(kEntries));
        EXPECT_FALSE(f.enabled(kBadgeTable));
        EXPECT_TRUE(f.enabled(kTeams));
        EXPECT_TRUE(f.shown(kEnteredPicture));
        // Pressing a closed button puts the reason in the status line and does not run the table.
        // The closed badge spin likewise keeps its item.
        f.button(kEntries);
        EXPECT_EQ(f.status(), "Lag är anmälda. Radera dessa först"_ansi);
        EXPECT_EQ(tables.entries, 0);
        int item = f.badgeItem();
        f.spin(kBadgeTable, 1);
        EXPECT_EQ(f.badgeItem(), item);
    }
    // Individual entries: the team table is closed.
    comps->team = LagRec{};
    int32_t m = addMember("Ek", "0001", "A");
    comps->current.setEntry(1, entry(m, 0, 1));
    // setEntry just fills the slot; the recount adds the entry to the counters.
    Counters(*s, *comps, *members).RecountEntries(+1);
    {
        CompetitionForm f(*s, *comps, *members, &tables);
        EXPECT_TRUE(f.enabled(kEntries));
        EXPECT_FALSE(f.enabled(kTeams));
        f.button(kTeams);
        EXPECT_EQ(f.status(), "Individuella anmälningar. Radera dessa först"_ansi);
        EXPECT_EQ(tables.teams, 0);
        f.spin(kBadgeTable, 2);
        f.button(kEntries);
        EXPECT_EQ(tables.entries, 1);
        // The test does not call writeBack, so it is the button that carries the new badge choice
        // into the record.
        EXPECT_EQ(comps->current.BadgeTable(), BadgeCategories()[f.badgeItem()].code);
    }
}

TEST_F(FormTest, TheTeamTableSetsTheTeamTotals) {
    comps->NewCompetition();
    RecordingEntryDialogs tables;
    tables.onTeams = [&](CompetitionForm& f) {
        f.competitions().team.setTeamTotal(3);
        f.competitions().team.setFeeTotal(450_kr);
    };
    CompetitionForm f(*s, *comps, *members, &tables);
    // When the table returns, the form copies the team totals into the ordinary count and sum and
    // refreshes its buttons, so individual entries close at once.
    f.button(kTeams);
    EXPECT_EQ(comps->current.CntOrd(), 3);
    EXPECT_EQ(comps->current.SumOrd(), 450_kr);
    EXPECT_EQ(comps->current.SumTotal(), 450_kr);
    EXPECT_FALSE(f.enabled(kEntries));
    EXPECT_TRUE(f.shown(kEnteredPicture));
}

TEST_F(FormTest, FeeAndLateFactorEditsKeepTheCountersInStep) {
    int32_t m = addMember("Ek", "0001", "A");
    comps->NewCompetition();
    comps->current.setFeeYouth(50_kr);
    comps->current.setEntry(1, entry(m, 1, 2));
    Counters(*s, *comps, *members).RecountEntries(+1);
    // The test sets no factor, so the *1.5 of a new competition applies: 50 × 1.5 = 75.
    ASSERT_EQ(comps->current.SumLate(), 75_kr);
    CompetitionForm f(*s, *comps, *members);
    // Gaining focus takes the entries' fees out at the old price, and leaving puts them back at
    // the new one: 75, then 0, then 40 × 1.5 = 60. Without this, a changed fee would leave the old
    // amount in the sums.
    f.focus(kFeeYouth);
    EXPECT_TRUE(f.feesOut());
    EXPECT_EQ(comps->current.SumLate(), 0_kr);
    f.setAmount(kFeeYouth, 40_kr);
    f.leave(kFeeYouth);
    EXPECT_EQ(comps->current.SumLate(), 60_kr);
    // The late-entry factor moves the late fees the same way.
    f.focus(kLateFactor);
    // A plus sign adds instead of multiplying, so the late fee becomes 40 + 10 = 50.
    f.setText(kLateFactor, "+10");
    f.leave(kLateFactor);
    EXPECT_EQ(comps->current.SumLateYouth(), 50_kr);
    EXPECT_EQ(s->club.StatAvgiftEfteranm(1, 0), 50_kr);
    // The list fees do not touch the counters.
    f.focus(kStartListFee);
    EXPECT_FALSE(f.feesOut());
    // OK while a fee field still has the focus puts the entries back first.
    f.focus(kFeeElite);
    // Closing with the fees still out would leave sums of 0 in the record.
    EXPECT_TRUE(f.ok().close);
    EXPECT_FALSE(f.feesOut());
    EXPECT_EQ(comps->current.SumLate(), 50_kr);
    // A full −1 / +1 recount agrees with what the fields left.
    const AnmRec after = comps->current;
    Counters c(*s, *comps, *members);
    // Taking the fees out and in again must reproduce the record; a leftover from the edits above
    // would show as a difference.
    c.RecountFees(-1);
    c.RecountFees(+1);
    EXPECT_EQ(comps->current, after);
}

TEST_F(FormTest, RightClickOffersTheValuesOfTheRecentCompetitions) {
    comps->NewCompetition();
    comps->current.setOrganiser("OK Ravinen");
    comps->current.setFeeElite(120_kr);
    comps->ring.put(1, comps->current);
    comps->current.setOrganiser("IFK Lidingö"_ansi);
    comps->ring.put(2, comps->current);
    // Starts a fresh current record, so the organisers offered come from the ring alone.
    comps->NewCompetition();
    FirstChoicePicks picks;
    CompetitionForm f(*s, *comps, *members, nullptr, &picks);
    ASSERT_TRUE(f.valuePick(kOrganiser));
    EXPECT_EQ(picks.offered, (std::vector<Text>{"IFK Lidingö"_ansi.data(), "OK Ravinen"}));
    EXPECT_EQ(f.text(kOrganiser), "IFK Lidingö"_ansi);
    picks.choose = 1;
    ASSERT_TRUE(f.valuePick(kFeeElite));
    EXPECT_EQ(f.amount(kFeeElite), 120_kr);
    // The pick port accepts every value pick, so false comes from the form, which offers no values
    // for this field.
    EXPECT_FALSE(f.valuePick(kLicence));
}

TEST_F(FormTest, TheAddressButtonEditsTheEntryAddressWithTheRingAsChoices) {
    struct Port : AddressPort {
        std::vector<Text> choices;
        bool runAddress(AddressDialog& d) override {
            choices = d.choiceTexts(AddressDialog::kName);
            d.setText(AddressDialog::kName, "Anmälan OK Ravinen"_ansi);
            return true;
        }
    } port;
    comps->NewCompetition();
    comps->current.setEntryAddress(1, "Gamla");
    comps->ring.put(4, comps->current);
    // Gamla is no longer in the current record after this, so it has to reach the choices through
    // the ring.
    comps->NewCompetition();
    CompetitionForm f(*s, *comps, *members, nullptr, nullptr, &port);
    EXPECT_TRUE(f.enabled(kAddress));
    f.button(kAddress);
    EXPECT_EQ(comps->current.EntryAddress(1), "Anmälan OK Ravinen"_ansi);
    EXPECT_NE(std::find(port.choices.begin(), port.choices.end(), Text("Gamla")), port.choices.end());
}
