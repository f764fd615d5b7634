/*
 * Checks the entry statistics report against a fixed year of five competitions and three members.
 * The fixture stores that data before each test, and the expected counts, sums and pages follow
 * from it, so changing one entry moves several results. The tests run the report in its summary,
 * full and count modes, through a Cancel and without competitions, then read back what was
 * printed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../members/test_sorting_ui.h"
#include "../print/print_fixture.h"
#include "competitions/competition_source.h"
#include "members/member_source.h"
#include "reports/entry_statistics.h"
#include "store/text.h"

using namespace tallux;
using test::A;
using test::U;

namespace {

struct EntryStatisticsTest : test::PrintFixture {
    tallux::MemberList members;
    CompetitionList comps;
    InfoRec club{};
    std::vector<int32_t> people;

    void SetUp() override {
        // This override replaces the base SetUp, so it has to be called explicitly; the engine,
        // host and ui used below are inherited from PrintFixture.
        PrintFixture::SetUp();
        BlankClub(club);
        club.setKlubbnamn(A("OK Tälje"));
        for (const char* n : {"Ahl", "Berg", "Ceder"}) {
            MedlRec m;
            BlankMember(m);
            m.setEfternamn(n);
            m.setFörnamn("Bo");
            m.setKlass("H21");
            // The record numbers keep the name order: people[0] is Ahl, people[1] Berg and
            // people[2] Ceder.
            people.push_back(members.Add(m));
        }
        // Ahl in 2 competitions (twice in the first), Berg in 5, Ceder in none.
        for (int c = 0; c < 5; ++c) {
            AnmRec a{};
            // One digit is enough for the day while c stays below 9.
            a.setCompDate("24-05-0" + std::to_string(c + 1));
            a.setOrganiser("OK Linne");
            a.setFeeElite(100_kr);
            a.setFeeOther(80_kr);
            a.setLateFactor("*1.5");
            a.setExtraFee1(50_kr);
            // Slots count from 1, hence the increment before use. Berg always takes slot 1, which
            // a.Entry(1) relies on further down.
            int slot = 0;
            EntrySlot e{};
            e.setMemberRecNo(people[1]);
            e.setEntryClass("H21E");
            // Berg is late in the first competition and did not start in the second (-3), so each
            // special case shows up once in the totals.
            e.setLate(c == 0 ? 1 : 0);
            e.setPlacing(c == 1 ? -3 : 3);
            e.setStarters(45);
            e.setRunTime(2523);
            e.setWinnerTime(2400);
            e.setBadge(3);
            a.setEntry(++slot, e);
            if (c < 2) {
                EntrySlot f{};
                f.setMemberRecNo(people[0]);
                f.setEntryClass("H21");
                f.setExtra1(1);
                a.setEntry(++slot, f);
                if (c == 0) a.setEntry(++slot, f);
            }
            comps.Add(a);
        }
    }
};

TEST_F(EntryStatisticsTest, TheSummaryCountsEntriesMembersCompetitionsAndFees) {
    // Starts as true, so the check below proves that the report cleared it.
    bool cancelled = true;
    const auto t = reports::PrintEntryStatistics(*engine, test::CourierSettings(), ui, club, comps, members, people,
                                                 reports::kStatisticsOnly, &cancelled);
    EXPECT_FALSE(cancelled);
    // Five entries by Berg and three by Ahl. Ceder is passed in too but has none, so the member
    // count is 2.
    EXPECT_EQ(t.entries, 8);
    EXPECT_EQ(t.members, 2);
    EXPECT_EQ(t.most, 5);
    EXPECT_EQ(t.competitions(), 5);
    EXPECT_EQ(t.late, 1);
    EXPECT_EQ(t.notStarted, 1);
    // Berg: 150 (late elite) + 4 × 100; Ahl: 3 × 80, each with 50 of extras.
    EXPECT_EQ(t.fees, 550_kr + 240_kr);
    EXPECT_EQ(t.extras, 150_kr);
    // Berg's second competition, elite without surcharge. The same 100 is also part of the 550 in
    // the fee total.
    EXPECT_EQ(t.feesNotStarted, 100_kr);
    ASSERT_EQ(host.opened.size(), 1u);  // mode 0: the summary only
    std::vector<std::string> v;
    for (const auto& l : out().pageLines(0)) v.push_back(U(l));
    EXPECT_EQ(v[0], "sammanställning");
    // Compares whole lines, so the padding in the expected texts matters.
    auto has = [&](const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); };
    EXPECT_TRUE(has("Antal anmälda medlemmar  :    2"));
    EXPECT_TRUE(has("Mest anmälda medlemmen   :    5"));
    EXPECT_TRUE(has("Antal olika tävlingar    :    5"));
    EXPECT_TRUE(has("Summa anmälningsavgifter : " + U(AmountRight(790_kr, 10))));
    EXPECT_TRUE(has("Summa \"ej start\" avgifter: " + U(AmountRight(100_kr, 10))));
}

TEST_F(EntryStatisticsTest, TheFullReportIsOneDocumentWithAReportPerMemberAndEachEntryWithItsResult) {
    reports::PrintEntryStatistics(*engine, test::CourierSettings(), ui, club, comps, members, people,
                                  reports::kFullEntryReport);
    // Ahl, Berg and the summary on one surface, in one print job.
    ASSERT_EQ(host.opened.size(), 1u);
    const auto& calls = out().calls;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("startdoc", 0) == 0; }), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("enddoc")), 1);
    // Three members are passed in, but Ceder has no entries and gets no page; the summary comes
    // last.
    ASSERT_EQ(out().pages(), 3);
    EXPECT_EQ(U(out().pageLines(0)[0]), "anmälningar");
    EXPECT_EQ(U(out().pageLines(2)[0]), "sammanställning");
    // Nothing may stay behind on the engine, since the next report below uses the same one.
    EXPECT_EQ(engine->fontDepth(), 0);
    EXPECT_FALSE(engine->bound());

    host.opened.clear();
    reports::PrintEntryStatistics(*engine, test::CourierSettings(), ui, club, comps, members, {people[1]},
                                  reports::kFullEntryReport);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(out().pages(), 2);
    // The member's report: print one entry alone again.
    host.opened.clear();
    AnmRec a;
    ASSERT_TRUE(comps.ReadCompetitionByNumber(1, a));
    // PrintCompetitionEntry prints into a job that is already open, so prinit comes before it and
    // prexit after it.
    ASSERT_TRUE(engine->prinit("x", test::CourierSettings()));
    reports::PrintCompetitionEntry(*engine, true, a, a.Entry(1), 150_kr, "Bo Berg");
    engine->prexit(false);
    std::vector<std::string> v;
    for (const auto& l : out().pageLines(0)) v.push_back(U(l));
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[0], "OK Linne  24-05-01" + U(AmountRight(150_kr, 7)) + "X " + std::string(21, ' '));
    // The run time of 2523 s is 42:03 and the winner's 2400 s is 40 minutes; 2400 / 2523 gives
    // 95.12 percent. Badge code 3 prints as G.
    EXPECT_EQ(v[1], "H21E      3 av [45] tid 042:03  G [040] P 95.12");

    host.opened.clear();
    reports::PrintEntryStatistics(*engine, test::CourierSettings(), ui, club, comps, members, people,
                                  reports::kEntryCount);
    EXPECT_EQ(host.opened.size(), 1u);  // the member list and the summary, one document
    EXPECT_EQ(out().pages(), 2);
}

TEST_F(EntryStatisticsTest, ACancelInTheFullReportEndsTheOneDocument) {
    host.cancelAtPump = 3;
    bool cancelled = false;
    reports::PrintEntryStatistics(*engine, test::CourierSettings(), ui, club, comps, members, people,
                                  reports::kFullEntryReport, &cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(host.opened.size(), 1u);  // nothing opened after the Cancel
    EXPECT_FALSE(host.live);            // and the surface is given back
    EXPECT_TRUE(host.parentEnabled);
}

TEST_F(EntryStatisticsTest, AnEmptyYearSaysSo) {
    CompetitionList none;
    test::ScriptedPicks picks;
    // Members do exist here, so missing competitions alone are enough for the message, and
    // multiRuns shows that no selection was run.
    EXPECT_FALSE(reports::EntryStatistics(*engine, test::CourierSettings(), ui, picks, club, none, members, 0));
    EXPECT_EQ(U(ui.lastStatus()), "Inga tävlingsinbjudningar/medlemmar inmatade!");
    EXPECT_EQ(picks.multiRuns, 0);
}

}  // namespace

namespace {

// The full entry report's second line of an entry names its result status.
TEST_F(EntryStatisticsTest, TheFullReportNamesEveryResultStatus) {
    const std::pair<int, const char*> cases[] = {{0, "resultat saknas"}, {-1, "felstämplat"}, {-2, "utgått"},
                                                 {-3, "ej startat"},     {-4, "inställt"},    {-5, "fullföljt"}};
    AnmRec a;
    ASSERT_TRUE(comps.ReadCompetitionByNumber(1, a));
    for (const auto& [placing, text] : cases) {
        host.opened.clear();
        // Works on a copy of Berg's first entry, so the competition itself stays unchanged from
        // case to case.
        EntrySlot e = a.Entry(1);
        e.setPlacing(static_cast<int16_t>(placing));
        ASSERT_TRUE(engine->prinit("x", test::CourierSettings()));
        reports::PrintCompetitionEntry(*engine, true, a, e, 150_kr, "Bo Berg");
        engine->prexit(false);
        std::vector<std::string> v;
        for (const auto& l : out().pageLines(0)) v.push_back(U(l));
        ASSERT_GE(v.size(), 2u);
        // The class is padded to ten columns before the status text. The comparison stops where
        // that text ends, so the rest of the line is free to vary.
        EXPECT_EQ(v[1].substr(0, 10 + std::string(text).size()), "H21E      " + std::string(text)) << placing;
    }
}

}  // namespace
