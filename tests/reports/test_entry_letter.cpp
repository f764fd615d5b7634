/*
 * Prints the letter that enters runners or teams in a competition and checks its rows, its account
 * and the sum to pay. The tests build a competition, store it, read it back and pass that record
 * to PrintEntryLetter, which fills LetterTotals when given one. Reading back matters, because the
 * category lines are printed from counters in the record and not added up from the rows. Later
 * tests cover the payment sentence and the end line alone, and then EntryLetter, which lets the
 * user pick competitions and prints a job for each.
 */
#include <gtest/gtest.h>

#include "competitions/picks.h"
#include "report_fixture.h"
#include "reports/entry_letter.h"

using namespace tallux;
using test::A;
using test::U;

namespace {

// Expected amounts and counts go through the same right-aligning functions as the rest of the
// program, so the checks need not spell out the padding.
std::string amount(Money m, int w) { return U(AmountRight(m, w)); }
std::string count(int n, int w) { return U(IntRight(n, w)); }

// The common base of the test competitions: no entries, no fees, and a postgiro number with giro
// kind 0. The address is the same whichever organiser is given.
AnmRec invitation(const std::string& date, const std::string& organiser) {
    AnmRec a{};
    a.setCompDate(date);
    a.setCompWeekday(A("Söndag"));
    a.setOrganiser(A(organiser));
    a.setCompName(A("Vårsprinten"));
    a.setLateEntryDeadline("Lördag 2024-05-01");
    a.setEntryAddress(1, A("IFK Göteborg"));
    a.setEntryAddress(2, "Box 5");
    a.setOrgGiroKind(0);
    a.setOrgPostgiro("12 34 56-7");
    return a;
}

struct EntryLetterTest : test::ReportFixture {
    // Fees with öre in them, a factor for late entries and three extra fees.
    AnmRec feeCompetition() {
        AnmRec a = invitation("24-05-23", "IFK Göteborg");
        a.setFeeElite(100.50_kr);
        a.setFeeYouth(50.25_kr);
        a.setFeeOther(80_kr);
        // Late entries pay the fee times 1.5: elite 100.50 becomes 150.75, youth 50.25 becomes
        // 75.375 and is rounded to 75.38, and the others' 80 becomes 120.
        a.setLateFactor("*1.5");
        a.setExtraFee1(20_kr);
        a.setExtraFee2(7.50_kr);
        a.setExtraFee3(3.33_kr);
        a.setResultListFee(20_kr);
        const int32_t anna = addRunner("Andersson", "Anna", "0001", "D21E", 123456);
        const int32_t bo = addRunner("Berg", "Bo", "0002", "H21E");
        const int32_t cilla = addRunner("Carlsson", "Cilla", "0003", "D14");
        const int32_t dan = addRunner("Dahl", "Dan", "0004", "H16");
        const int32_t eva = addRunner("Ek", "Eva", "0005", "D45");
        const int32_t fia = addRunner("Falk", "Fia", "0006", "D50");
        // In the entry() calls the second argument marks a late entry and the third is the fee
        // category: 1 elite, 2 youth, 3 others, 0 none. The sixth, where given, is extra fee 1.
        EntrySlot e;
        int i = 0;
        e = entry(anna, 0, 1, "D21E", 0, 1);  // elite with extra fee 1
        a.setEntry(++i, e);
        e = entry(bo, 1, 1, "H21E");  // late elite
        a.setEntry(++i, e);
        e = entry(cilla, 0, 2, "D14");
        e.setExtra2(1);
        e.setExtra3(1);
        a.setEntry(++i, e);
        a.setEntry(++i, entry(dan, 1, 2, "H17"));  // late youth, in another class than his own
        a.setEntry(++i, entry(eva, 0, 0, "D45"));  // no fee category: pays as the others
        a.setEntry(++i, entry(fia, 1, 3, "D50", 0, 1));
        // 50 above the last runner's record number, so no member added here has it. The row must
        // still be printed and charged.
        a.setEntry(++i, entry(fia + 50, 0, 3, "H40"));  // a member that is gone
        return a;
    }
};

TEST_F(EntryLetterTest, TheAccountEqualsTheCountersToTheOereAndEachRowShowsItsFee) {
    const int32_t rec = storeCompetition(feeCompetition());
    auto comps = competitionSource();
    auto mem = memberSource();
    AnmRec a;
    // feeCompetition sets no counters itself; the sums compared below are taken from the record as
    // it was read back.
    ASSERT_TRUE(comps.ReadCompetitionByNumber(rec, a));
    reports::LetterTotals t;
    ASSERT_TRUE(reports::PrintEntryLetter(*engine, test::CourierSettings(), s->club, a, nullptr, mem, 1, 1, &t));
    const auto v = allLines(out());

    const Money categories = a.SumOrdElite() + a.SumLateElite() + a.SumOrdYouth() + a.SumLateYouth() +
                             a.SumOrdOther() + a.SumLateOther();
    // 100.50 + 150.75 + 50.25 + 75.38 (50.25 * 1.5) + 120 + 80
    EXPECT_EQ(categories, 576.88_kr);
    EXPECT_EQ(t.categories, categories);
    // Extra fee 1 is taken by two entries and fees 2 and 3 by one each: 40 + 7.50 + 3.33 = 50.83.
    // With the categories and the result list, 576.88 + 50.83 + 20 gives 647.71 to pay.
    EXPECT_EQ(t.extras, 2 * 20_kr + 7.50_kr + 3.33_kr);
    EXPECT_EQ(t.toPay, categories + t.extras + 20_kr);
    EXPECT_EQ(t.toPay, a.SumTotal() - 80_kr + 20_kr);  // the category-0 entry is outside the categories
    EXPECT_EQ(t.entries, 7);

    EXPECT_TRUE(has(v, "Elit.." + count(2, 5) + amount(a.SumOrdElite() + a.SumLateElite(), 10)));
    // Ordinary and late entries share a line: 50.25 + 75.38 = 125.63 for youth, and 120 + 80 = 200
    // for the others.
    EXPECT_TRUE(has(v, "Ungdom" + count(2, 5) + amount(125.63_kr, 10)));
    EXPECT_TRUE(has(v, "Övriga" + count(2, 5) + amount(200_kr, 10)));
    EXPECT_TRUE(has(v, "1" + count(2, 5) + amount(40_kr, 10)));
    EXPECT_TRUE(has(v, "2" + count(1, 5) + amount(7.50_kr, 10)));
    EXPECT_TRUE(has(v, "3" + count(1, 5) + amount(3.33_kr, 10)));
    // Both halves of the account end on the same line: four extra fees to the left, six entries
    // with a category to the right. The seventh entry has category 0 and is not counted there.
    EXPECT_TRUE(has(v, "Totalt" + count(4, 5) + amount(t.extras, 10) + "Totalt" + count(6, 5) +
                           amount(categories, 10)));
    EXPECT_FALSE(has(v, "Startlista/utdrag"));
    EXPECT_TRUE(has(v, "Resultatlista/klubbutdrag" + amount(20_kr, 10)));
    EXPECT_TRUE(has(v, "Att betala" + amount(t.toPay, 10)));
    EXPECT_TRUE(has(v, "Avgiften betalas till postgiro \"12 34 56-7\""));

    // Rows: each with the fee of its category, late ones with the surcharge and X.
    EXPECT_EQ(find(v, "Anna Andersson"), "0001Anna Andersson123456,D21E" + amount(100.50_kr, 6) + "1      ");
    EXPECT_EQ(find(v, "Bo Berg"), "0002Bo BergH21E" + amount(150.75_kr, 6) + "      X");
    EXPECT_EQ(find(v, "Cilla"), "0003Cilla CarlssonD14" + amount(50.25_kr, 6) + "  2 3  ");
    // The star follows the class because Dan is registered in H16 but entered in H17.
    EXPECT_EQ(find(v, "Dan Dahl"), "0004Dan DahlH17 *" + amount(75.38_kr, 6) + "      X");
    EXPECT_EQ(find(v, "Eva Ek"), "0005Eva EkD45" + amount(80_kr, 6) + "       ");
    EXPECT_EQ(find(v, "Fia Falk"), "0006Fia FalkD50" + amount(120_kr, 6) + "1     X");
    EXPECT_EQ(find(v, "Okänd"), "Okänd ev. raderad medlemH40" + amount(80_kr, 6) + "       ");
    EXPECT_TRUE(has(v, "* klassbeteckningen annan än enl. soft-listan"));
    EXPECT_TRUE(has(v, "=======" " SLUT " "====="));
    EXPECT_EQ(v.front(), "Anmälan: \"OK Tälje\"");
    EXPECT_EQ(v[1], "\"IFK Göteborg\" Söndag 24-05-23");
    EXPECT_TRUE(has(v, "IFK Göteborg, Box 5"));
}

TEST_F(EntryLetterTest, TheCategoryLinesComeFromTheStoredCountersNotFromTheRows) {
    AnmRec a = feeCompetition();
    const int32_t rec = storeCompetition(a);
    auto comps = competitionSource();
    auto mem = memberSource();
    ASSERT_TRUE(comps.ReadCompetitionByNumber(rec, a));
    // These values fit none of the rows, so the line can show them only if it is printed from the
    // counters. They are changed after the reading and not stored, since the letter works on the
    // record it is given.
    a.setCntOrdElite(5);
    a.setSumOrdElite(1.01_kr);
    // The late counters are cleared because the elite line adds ordinary and late together; 5 and
    // 1.01 would otherwise not come out unchanged.
    a.setCntLateElite(0);
    a.setSumLateElite(Money{});
    a.setStartListFee(15_kr);
    a.setResultListFee(Money{});
    reports::LetterTotals t;
    ASSERT_TRUE(reports::PrintEntryLetter(*engine, test::CourierSettings(), s->club, a, nullptr, mem, 1, 1, &t));
    const auto v = allLines(out());
    EXPECT_TRUE(has(v, "Elit.." + count(5, 5) + amount(1.01_kr, 10)));
    EXPECT_TRUE(has(v, "Startlista/utdrag" + amount(15_kr, 10)));
    EXPECT_FALSE(has(v, "Resultatlista"));
    EXPECT_EQ(t.toPay, 1.01_kr + 125.63_kr + 200_kr + t.extras + 15_kr);
}

TEST_F(EntryLetterTest, WithoutExtraFeesTheLeftHalfOfTheAccountStaysEmpty) {
    AnmRec a = invitation("24-06-01", "OK Ravinen");
    a.setFeeOther(60_kr);
    // Switches the rows to the form with licences, where the surname comes first.
    a.setLicenceRequired(1);
    const int32_t m = addRunner("Lindqvist-Hammarström", "Karl-Johan", "0042", "H40");
    a.setEntry(1, entry(m, 0, 3, "H40"));
    const int32_t rec = storeCompetition(a);
    auto comps = competitionSource();
    auto mem = memberSource();
    ASSERT_TRUE(comps.ReadCompetitionByNumber(rec, a));
    ASSERT_TRUE(reports::PrintEntryLetter(*engine, test::CourierSettings(), s->club, a, nullptr, mem, 1, 1));
    const auto v = allLines(out());
    EXPECT_FALSE(has(v, "Anmärkning" "Antal"));
    // The line begins with the categories' total; with extra fees their own total would stand
    // before it.
    EXPECT_EQ(find(v, "Totalt"), "Totalt" + count(1, 5) + amount(60_kr, 10));
    // With licences: surname (18 characters stored) first, cut to 20, and the marks without blanks.
    EXPECT_EQ(find(v, "0042"), "0042Lindqvist-Hammarst KH40" + amount(60_kr, 6) + "     ");
    EXPECT_TRUE(has(v, "Licensnr..."));
}

TEST_F(EntryLetterTest, ATeamLetterListsTheTeamLinesAndTotalsTheTeamFees) {
    AnmRec a = invitation("24-09-10", "Hellas OK");
    LagRec l{};
    TeamSlot t{};
    t.setTeams(2);
    t.setTeamClass("H21");
    t.setFee(450_kr);
    l.setSlot(1, t);
    // Starts from an empty slot, so that D35 does not inherit the two teams and the fee of H21.
    // Its row then prints the class alone.
    t = TeamSlot{};
    t.setTeamClass("D35");
    l.setSlot(3, t);
    a.setCntOrd(2);
    a.setSumOrd(450_kr);
    a.setOrgPostgiro("Faktura");
    CompetitionList comps;
    const int32_t rec = comps.AddTeam(a, l);
    // Read back because the stored record holds the number of its team record, which the next
    // reading needs.
    ASSERT_TRUE(comps.ReadCompetitionByNumber(rec, a));
    LagRec team;
    ASSERT_TRUE(comps.ReadTeamByNumber(a.TeamRecNo(), team));
    auto mem = memberSource();
    reports::LetterTotals totals;
    ASSERT_TRUE(
        reports::PrintEntryLetter(*engine, test::CourierSettings(), s->club, a, &team, mem, 1, 1, &totals));
    const auto v = allLines(out());
    // The fee belongs to the whole line and is not multiplied by the two teams: 450 stands both
    // here and in the sum to pay.
    EXPECT_EQ(find(v, "H21"), "H21" + count(2, 3) + amount(450_kr, 7));
    EXPECT_EQ(find(v, "D35"), "D35");
    EXPECT_TRUE(has(v, "Avg..." + count(2, 5) + amount(450_kr, 10)));
    EXPECT_TRUE(has(v, "Att betala" + amount(450_kr, 10)));
    EXPECT_TRUE(has(v, "Avgiften faktureras klubbadressen"));
    EXPECT_TRUE(has(v, "Antal...Anmavg."));
    EXPECT_EQ(totals.toPay, 450_kr);
}

TEST(PaymentText, TheOrganiserInvoicesWhenTheGiroSaysSoOrThereIsNone) {
    struct Case {
        int kind;
        const char* postgiro;
        const char* bankgiro;
        const char* text;
    };
    // Kind 0 names the postgiro, kinds 1 and 2 the bankgiro. A word like "faktura" in the chosen
    // number, in any mix of cases and also after other text, means an invoice, and so does a
    // record with neither number.
    const Case cases[] = {
        {0, "12 34 56-7", "", "Avgiften betalas till postgiro \"12 34 56-7\""},
        {1, "12 34 56-7", "5050-1055", "Avgiften betalas till bankgiro \"5050-1055\""},
        {2, "", "5050-1055", "Avgiften betalas till bankgiro \"5050-1055\""},
        {0, "mot fAkTuRa", "5050-1055", "Avgiften faktureras klubbadressen"},
        {1, "", "Faktureras", "Avgiften faktureras klubbadressen"},
        {0, "", "", "Avgiften faktureras klubbadressen"},
        {0, "", "5050-1055", "Avgiften betalas till postgiro \"\""},
    };
    for (const auto& c : cases) {
        AnmRec a{};
        a.setOrgGiroKind(c.kind);
        a.setOrgPostgiro(c.postgiro);
        a.setOrgBankgiro(c.bankgiro);
        EXPECT_EQ(U(reports::PaymentText(a)), c.text) << c.postgiro << "/" << c.bankgiro;
    }
}

// Seven equal signs come first, then " SLUT " at places 8 to 13, then equal signs up to the width.
// A width of 10 cuts the line after "SL".
TEST(EndLine, SlutStandsAtCharactersEightToThirteen) {
    EXPECT_EQ(U(reports::EndLine(20)), "======= SLUT =======");
    EXPECT_EQ(U(reports::EndLine(10)), "======= SL");
}

TEST_F(EntryLetterTest, EachPickedCompetitionIsAPrintJobOfItsOwnAndCancelStopsTheNext) {
    for (const char* d : {"24-05-23", "24-05-02", "24-06-16"}) storeCompetition(invitation(d, "OK Linné"));
    auto comps = competitionSource();
    auto mem = memberSource();
    test::ScriptedPicks picks;
    std::string caption;
    // Plays the user: notes the caption, marks every line and accepts, so all three competitions
    // are printed.
    picks.multi = [&](MultiPick& p) {
        caption = U(p.caption());
        for (int i = 0; i < p.lineCount(); ++i) p.setMarked(i, true);
        return true;
    };
    EXPECT_EQ(reports::EntryLetter(*engine, test::CourierSettings(), ui, picks, s->club, comps, mem), 3);
    EXPECT_EQ(caption, "Välj tävling(ar)");
    ASSERT_EQ(host.opened.size(), 3u);
    for (const auto& o : host.opened) EXPECT_EQ(U(o.second), "TALLUX:anmälan");
    // The last job is the competition of 16 June, with its footer.
    const auto v = allLines(out());
    EXPECT_TRUE(has(v, "24-06-16"));
    EXPECT_TRUE(has(v, "Fottext"));

    host.opened.clear();
    // The first run has already advanced the pump count, so it is set back to zero for the cancel
    // to come in the first job. That job has been opened by then; the other two must not be.
    host.cancelAtPump = 1;
    host.pumps = 0;
    reports::EntryLetter(*engine, test::CourierSettings(), ui, picks, s->club, comps, mem);
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(EntryLetterTest, AYearWithoutCompetitionsSaysSoAndPrintsNothing) {
    auto comps = competitionSource();
    auto mem = memberSource();
    test::ScriptedPicks picks;
    // -1 tells that there was nothing to choose from. The picker is not even shown, and the user
    // gets the reason as a status text.
    EXPECT_EQ(reports::EntryLetter(*engine, test::CourierSettings(), ui, picks, s->club, comps, mem), -1);
    EXPECT_EQ(U(ui.lastStatus()), "Inga tävlingsinbjudningar inmatade!");
    EXPECT_EQ(picks.multiRuns, 0);
    EXPECT_TRUE(host.opened.empty());
}

}  // namespace
