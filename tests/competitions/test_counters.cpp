/*
 * Checks the arithmetic that turns competition entries into fees, counts and yearly club
 * statistics. The first tests call the free functions on records built in memory: a fee table is
 * built from the competition's fees, and an entry is then added with sign +1 or taken out with -1.
 * The CountersTest cases run the same work over a whole competition through Counters, which also
 * needs the member behind an entry to find its statistics row. Counting out and in again must give
 * back identical records, so most comparisons take whole records.
 */
#include <gtest/gtest.h>

#include "competition_fixture.h"
#include "competitions/counters.h"
#include "store/text.h"

using namespace tallux;

namespace {

// The extra fees 20, 7 and 3 give a different sum for each combination, so a wrong total shows
// which of them was added or missed.
AnmRec feesCompetition() {
    AnmRec a{};
    a.setFeeElite(100_kr);
    a.setFeeYouth(50_kr);
    a.setFeeOther(80_kr);
    a.setLateFactor("*1.5");
    a.setExtraFee1(20_kr);
    a.setExtraFee2(7_kr);
    a.setExtraFee3(3_kr);
    return a;
}

}  // namespace

// Row 0 of the fee table holds the ordinary fees and row 1 the late ones. The columns are the
// categories: 0 none, 1 elite, 2 youth, 3 other. An entry without category pays the same as other,
// here 80.
TEST(FeeTable, TheFeeDependsOnlyOnLateFlagAndCategoryAndYouthTakesTheSurcharge) {
    struct Case {
        const char* factor;
        int ord[4];
        int late[4];
    };
    // Late fees traced from 80, 100 and 50: "*1.5" multiplies to 120, 150 and 75, "+50" adds to
    // 130, 150 and 100, and "*0" falls back to doubling, 160, 200 and 100.
    const Case cases[] = {
        {"*1.5", {80, 100, 50, 80}, {120, 150, 75, 120}},
        {"+50", {80, 100, 50, 80}, {130, 150, 100, 130}},
        {"*0", {80, 100, 50, 80}, {160, 200, 100, 160}},  // a factor outside 0..10 doubles
    };
    for (const auto& c : cases) {
        AnmRec a = feesCompetition();
        // The factor has to be in the record before BuildFeeTable runs, because the late row is
        // worked out from it there.
        a.setLateFactor(c.factor);
        FeeTable t = BuildFeeTable(a);
        for (int cat = 0; cat < 4; ++cat) {
            EXPECT_EQ(t.at(0, cat), Money::Kronor(c.ord[cat])) << c.factor << " cat " << cat;
            EXPECT_EQ(t.at(1, cat), Money::Kronor(c.late[cat])) << c.factor << " cat " << cat;
        }
    }
}

TEST(EntryContribution, EachEntryGoesIntoItsOwnFieldsAndCategoryZeroOnlyIntoTheTotals) {
    struct Case {
        // total includes the extra fees, while ord, lateSum and catSum hold the base fee alone.
        // The late youth entry shows it: 50 * 1.5 = 75 in the late sums, and 75 + 7 + 3 = 85 in
        // the total.
        int late, cat, e1, e2, e3;
        int total, ord, lateSum, catSum;  // kronor
        int cntOrd, cntLate, catCnt;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 0, 120, 100, 0, 100, 1, 0, 1},  // elite with extra fee 1
        {1, 2, 0, 1, 1, 85, 0, 75, 75, 0, 1, 1},     // late youth with extra fees 2 and 3
        {0, 3, 0, 0, 0, 80, 80, 0, 80, 1, 0, 1},
        {1, 3, 0, 0, 0, 120, 0, 120, 120, 0, 1, 1},
        {0, 0, 1, 1, 1, 110, 80, 0, 0, 1, 0, 0},     // no category: totals only
    };
    for (const auto& c : cases) {
        AnmRec a = feesCompetition();
        // Record number 1 needs no member behind it, since AddEntryToCompetition gets only the
        // competition, the entry and the fees.
        EntrySlot e = test::CompetitionFixture::entry(1, c.late, c.cat);
        e.setExtra1(c.e1);
        e.setExtra2(c.e2);
        e.setExtra3(c.e3);
        AddEntryToCompetition(a, e, BuildFeeTable(a), +1);
        SCOPED_TRACE(testing::Message() << "late " << c.late << " cat " << c.cat);
        EXPECT_EQ(a.SumTotal(), Money::Kronor(c.total));
        EXPECT_EQ(a.SumOrd(), Money::Kronor(c.ord));
        EXPECT_EQ(a.SumLate(), Money::Kronor(c.lateSum));
        EXPECT_EQ(a.CntOrd(), c.cntOrd);
        EXPECT_EQ(a.CntLate(), c.cntLate);
        // Index 0 is a fixed zero because category 0 has no fields of its own. The lookup by late
        // and cat then also works for the entry without category, whose expected catSum is 0.
        Money catSums[2][4] = {{Money{}, a.SumOrdElite(), a.SumOrdYouth(), a.SumOrdOther()},
                                {Money{}, a.SumLateElite(), a.SumLateYouth(), a.SumLateOther()}};
        int catCnts[2][4] = {{0, a.CntOrdElite(), a.CntOrdYouth(), a.CntOrdOther()},
                             {0, a.CntLateElite(), a.CntLateYouth(), a.CntLateOther()}};
        Money allSums;
        int allCnts = 0;
        for (int r = 0; r < 2; ++r)
            for (int k = 1; k < 4; ++k) {
                allSums += catSums[r][k];
                allCnts += catCnts[r][k];
            }
        EXPECT_EQ(catSums[c.late][c.cat], Money::Kronor(c.catSum));
        EXPECT_EQ(allSums, Money::Kronor(c.catSum));  // no other category field moved
        EXPECT_EQ(allCnts, c.catCnt);
        // Taking it out again leaves every counter byte at zero.
        AddEntryToCompetition(a, e, BuildFeeTable(a), -1);
        // The comparison covers the whole record, fees included, so it needs a fresh record with
        // the same fees and not a blank one.
        AnmRec zero = feesCompetition();
        EXPECT_EQ(a, zero);
    }
}

// The arguments 3 and 2 are the year and the row. An entry is booked both in its own row and in
// row 0, the totals row. The first entry carries extra fee 1, yet its sum stays 100 and not 120.
TEST(EntryContribution, StatisticsGoToTheMembersRowAndTheTotalsRowWithoutExtraFees) {
    InfoRec club{};
    club.setKategoriKod(1, "A");
    club.setKategoriKod(2, "B");
    EXPECT_EQ(StatisticsRow(club, "B"), 2);
    EXPECT_EQ(StatisticsRow(club, "ZZ"), 5);  // no row has the code
    AnmRec a = feesCompetition();
    FeeTable t = BuildFeeTable(a);
    AddEntryToStatistics(club, 3, 2, test::CompetitionFixture::entry(1, 0, 1, "H21", 0, 1), t, +1);
    AddEntryToStatistics(club, 3, 2, test::CompetitionFixture::entry(1, 1, 2), t, +1);
    for (int row : {0, 2}) {
        EXPECT_EQ(club.StatAntalOrdinarie(3, row), 1);
        EXPECT_EQ(club.StatAntalEfteranm(3, row), 1);
        EXPECT_EQ(club.StatAvgiftOrdinarie(3, row), 100_kr);
        EXPECT_EQ(club.StatAvgiftEfteranm(3, row), 75_kr);
    }
    EXPECT_EQ(club.StatAntalOrdinarie(3, 1), 0);
    EXPECT_EQ(club.StatAntalOrdinarie(2, 0), 0);  // other years untouched
}

// The number comes first and is padded to four digits, so comparing keys as text orders by number,
// then class, then start. Seconds are dropped (86399 gives 23:59), and so are whole days (86400 +
// 3720 gives 01:02). "12a" reads as 0, not as 12.
TEST(NumberClassKey, NumberPaddedClassAndStartTime) {
    EXPECT_EQ(NumberClassKey(12, "H21", 36000), "0012H2110:00");
    EXPECT_EQ(NumberClassKey(9999, "zzzzzzzz", 86399), "9999zzzzzzzz23:59");
    EXPECT_EQ(StartTimeText(86400 + 3600 + 120), "01:02");
    EXPECT_EQ(MemberNumberValue("0012"), 12);
    EXPECT_EQ(MemberNumberValue("12a"), 0);
    EXPECT_EQ(MemberNumberValue(""), 0);
}

using CountersTest = test::CompetitionFixture;

// The elite entry (100) and the one without category (80) are ordinary, 180 together, and the late
// youth entry gives 50 * 1.5 = 75. Extra fee 1 on the elite entry adds 20 to the total only: 180 +
// 75 + 20 = 275.
TEST_F(CountersTest, TheRecountScenarioEndToEnd) {
    int32_t elite = addMember("Ek", "0001", "A");
    int32_t youth = addMember("Al", "0002", "B");
    int32_t other = addMember("Ask", "0003", "Q");  // takes the free row 3
    comps->current = feesCompetition();
    comps->current.setEntry(1, entry(elite, 0, 1, "H21E", 0, 1));
    comps->current.setEntry(2, entry(youth, 1, 2, "H12"));
    comps->current.setEntry(3, entry(other, 0, 0, "Ö5"));
    Counters c(*s, *comps, *members);
    ASSERT_TRUE(c.RecountEntries(+1));
    const AnmRec& a = comps->current;
    EXPECT_EQ(a.CntOrdElite(), 1);
    EXPECT_EQ(a.SumOrdElite(), 100_kr);
    EXPECT_EQ(a.CntLateYouth(), 1);
    EXPECT_EQ(a.SumLateYouth(), 75_kr);
    EXPECT_EQ(a.CntOrd(), 2);
    EXPECT_EQ(a.SumOrd(), 180_kr);
    EXPECT_EQ(a.CntLate(), 1);
    EXPECT_EQ(a.SumLate(), 75_kr);
    EXPECT_EQ(a.SumTotal(), 275_kr);
    EXPECT_EQ(comps->CountedEntries(), 2);  // category 0 is not counted
    // The club's statistics of year 1.
    EXPECT_EQ(s->club.StatAntalOrdinarie(1, 0), 2);
    EXPECT_EQ(s->club.StatAntalEfteranm(1, 0), 1);
    EXPECT_EQ(s->club.StatAvgiftOrdinarie(1, 0), 180_kr);  // extra fees are not in them
    EXPECT_EQ(s->club.StatAvgiftEfteranm(1, 0), 75_kr);
    EXPECT_EQ(s->club.StatAvgiftOrdinarie(1, 1), 100_kr);
    EXPECT_EQ(s->club.StatAvgiftEfteranm(1, 2), 75_kr);
    EXPECT_EQ(s->club.StatAvgiftOrdinarie(1, 3), 80_kr);
    EXPECT_EQ(ui.progressLines.front(), "Vänta! Ordnar räknare.."_ansi);
    EXPECT_EQ(ui.progressDepth, 0);

    // −1 then +1 without changes gives back every total, in both records.
    const AnmRec before = comps->current;
    const InfoRec clubBefore = s->club;
    // Counting out must use the same fees and entries as the counting in before it. If either
    // changed in between, other amounts would be taken out and a remainder would stay in the
    // totals.
    c.RecountFees(-1);
    EXPECT_EQ(comps->current.SumTotal(), 0_kr);
    EXPECT_EQ(s->club.StatAntalOrdinarie(1, 0), 0);
    EXPECT_EQ(s->club.StatAvgiftEfteranm(1, 0), 0_kr);
    c.RecountFees(+1);
    EXPECT_EQ(comps->current, before);
    EXPECT_EQ(s->club, clubBefore);
    ASSERT_TRUE(c.RecountEntries(-1));
    // A +1 recount also sorts the slots. The copy in before was taken after the first sort, so
    // sorting again must not move anything, or this comparison fails.
    ASSERT_TRUE(c.RecountEntries(+1));
    EXPECT_EQ(comps->current, before);
    EXPECT_EQ(s->club, clubBefore);
}

// Record 77 belongs to no member here, so there is no category to choose a statistics row by. The
// competition needs only the entry and still books its 100 kronor.
TEST_F(CountersTest, AnEntryWhoseMemberCannotBeReadCountsOnlyInTheCompetition) {
    comps->current = feesCompetition();
    comps->current.setEntry(1, entry(77, 0, 1));
    Counters c(*s, *comps, *members);
    c.RecountFees(+1);
    EXPECT_EQ(comps->current.SumOrdElite(), 100_kr);
    EXPECT_EQ(s->club.StatAntalOrdinarie(1, 0), 0);
}

TEST_F(CountersTest, FeesInOreAddUpExactlyOverManyRecounts) {
    int32_t m = addMember("Ek", "0001", "A");
    comps->current = feesCompetition();
    // 0.1 has no exact binary form, so sums kept as floating point could drift. Here 125 * 0.1
    // must be exactly 12.5, and still the same after twenty rounds out and in.
    comps->current.setFeeElite(0.1_kr);
    for (int i = 1; i <= 125; ++i) comps->current.setEntry(i, entry(m, 0, 1));
    Counters c(*s, *comps, *members);
    c.RecountFees(+1);
    const AnmRec once = comps->current;
    EXPECT_EQ(once.SumOrdElite(), 12.5_kr);
    for (int k = 0; k < 20; ++k) {
        c.RecountFees(-1);
        c.RecountFees(+1);
    }
    EXPECT_EQ(comps->current, once);
    EXPECT_EQ(s->club.StatAvgiftOrdinarie(1, 0), 12.5_kr);
}

TEST_F(CountersTest, EntriesAreSortedInNumberClassOrderBehindKnownMembers) {
    int32_t a = addMember("Ek", "0012", "A");
    int32_t b = addMember("Al", "0003", "A");
    // The key of this member starts with 0000, which puts the entry ahead of number 0003.
    int32_t z = addMember("Ask", "x", "A");  // not a number: 0
    comps->current = feesCompetition();
    // Holes where entries were deleted; an unknown member in slot 2.
    comps->current.setEntry(2, entry(900, 0, 1, "A1"));
    comps->current.setEntry(4, entry(a, 0, 1, "H21", 36000));
    comps->current.setEntry(5, entry(b, 0, 1, "H50", 0));
    comps->current.setEntry(7, entry(a, 0, 1, "D21", 32400));
    comps->current.setEntry(9, entry(z, 0, 3, "H21", 0));
    Counters c(*s, *comps, *members);
    ASSERT_TRUE(c.RecountEntries(+1));
    // The class is kept beside the record number because member a has two entries, which only the
    // class tells apart: D21 sorts before H21 although both have number 0012.
    std::vector<std::pair<int32_t, Text>> got;
    int unknownAt = 0;
    for (int i = 1; i <= 125; ++i) {
        EntrySlot e = comps->current.Entry(i);
        if (i <= 4) {
            ASSERT_TRUE(e.used()) << i;
            got.emplace_back(e.MemberRecNo(), e.EntryClass());
        } else if (e.used()) {
            // Just one used slot may turn up behind the first four, so a copied entry would fail
            // here.
            EXPECT_EQ(unknownAt, 0);
            unknownAt = i;
        }
    }
    std::vector<std::pair<int32_t, Text>> want = {{z, "H21"}, {b, "H50"}, {a, "D21"}, {a, "H21"}};
    EXPECT_EQ(got, want);
    // The entry of the unknown member keeps the key of an empty slot: behind
    // the known ones, among the slots up to the last one used before.
    EXPECT_GT(unknownAt, 4);
    EXPECT_LE(unknownAt, 9);
    EXPECT_EQ(comps->current.Entry(unknownAt).MemberRecNo(), 900);
    EXPECT_NE(std::find(ui.progressLines.begin(), ui.progressLines.end(),
                        Text("Vänta! Sorterar i nummerklassordning!"_ansi)),
              ui.progressLines.end());
    // A −1 recount counts out but leaves the order alone.
    AnmRec sorted = comps->current;
    ASSERT_TRUE(c.RecountEntries(-1));
    for (int i = 1; i <= 125; ++i) EXPECT_EQ(comps->current.Entry(i), sorted.Entry(i));
    EXPECT_EQ(comps->current.CntOrd(), 0);
}
