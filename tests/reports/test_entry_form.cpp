/*
 * Checks two jobs on the member list: giving picked members new numbers, and printing the entry
 * form. Members are saved to the store first; numbering is steered by a scripted pick and a queued
 * answer and then verified by reading the records back, while the form is verified by the lines on
 * the recording surface.
 */
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "reports/entry_form.h"

using namespace tallux;
using test::A;
using test::U;

namespace {

struct EntryFormTest : test::ReportFixture {
    test::ScriptedPicks picks;
    std::vector<int32_t> added;

    // Takes at most 12, the number of names. Names and numbers (900, 901 and so on) rise together,
    // and added keeps the record numbers in that same order.
    void addMembers(int n) {
        const char* names[] = {"Ahl", "Berg", "Ceder", "Dahl", "Ek", "Falk", "Gran", "Hed", "Ivarsson", "Jarl",
                               "Kvist", "Lind"};
        for (int i = 0; i < n; ++i) added.push_back(addRunner(names[i], "Bo", std::to_string(900 + i), "H21"));
    }
};

TEST_F(EntryFormTest, NumberingGivesThePickedMembersTheirNumbersInThePicksOrderAsOneBatch) {
    addMembers(12);
    std::vector<int32_t> order;
    picks.multi = [&](MultiPick& p) {
        for (int i = 0; i < p.lineCount(); ++i) p.setMarked(i, true);
        return true;
    };
    const InfoRec before = s->club;
    // The answer has to be queued before the call, which asks for confirmation. A No makes the
    // same call return -1 instead of the number of members.
    ui.boxAnswers.push_back(BoxAnswer::Yes);
    EXPECT_EQ(reports::NumberMembers(workspace, picks), 12);
    EXPECT_EQ(s->club.Sortering(1), before.Sortering(1));  // the club's settings are kept
    EXPECT_EQ(s->club.FilterAktiva(), before.FilterAktiva());
    // Read back from disk: each member has a number 0001..0012, all different,
    // and the numbers follow the pick's order (the entry numbers, then the keys).
    auto src = memberSource();
    std::vector<std::string> numbers;
    for (int32_t r : added) {
        MedlRec m;
        ASSERT_TRUE(src.ReadMemberByNumber(r, m));
        numbers.push_back(m.Lnr());
    }
    // The members went in with rising numbers, so position i in added must now hold i + 1 padded
    // to four digits: 900 became 0001 and 911 became 0012.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(numbers[static_cast<std::size_t>(i)], U(IntZeroPad(i + 1, 4)));
    EXPECT_FALSE(store.InBatch(s->memberBlock()));

    // Answered no: nothing changes.
    ui.boxAnswers.push_back(BoxAnswer::No);
    EXPECT_EQ(reports::NumberMembers(workspace, picks), -1);
}

TEST_F(EntryFormTest, TheFormSplitsTheMembersIntoTwoColumnsAndShowsNumbersUpTo998) {
    addMembers(5);

    auto src = memberSource();
    MedlRec m;
    ASSERT_TRUE(src.ReadMemberByNumber(added[4], m));
    // Five members give three rows, the left column taking the odd one: positions 0 to 2 stand on
    // the left, 3 and 4 beside the first two.
    ASSERT_EQ(reports::PrintEntryForm(*engine, test::CourierSettings(), s->club, src, added, 5, 2024), 5);
    const auto v = allLines(out());
    EXPECT_EQ(v[0], "anmälningslista 2024");
    // Rows: Ahl | Dahl, Berg | Ek, Ceder alone.
    EXPECT_EQ(find(v, "Bo Ahl"), " 900O  Bo AhlH21 903O  Bo DahlH21");
    EXPECT_EQ(find(v, "Bo Berg"), " 901O  Bo BergH21 904O  Bo EkH21");
    EXPECT_EQ(find(v, "Bo Ceder"), " 902O  Bo CederH21");
    EXPECT_TRUE(has(v, "Antal aktiva medlemmar:  5"));

    // 999 and above show no number.
    std::vector<int32_t> one = {addRunner("Mo", "Li", "999", "D21")};
    ASSERT_EQ(reports::PrintEntryForm(*engine, test::CourierSettings(), s->club, src, one, 6, 2024), 1);
    EXPECT_EQ(find(allLines(out()), "Li Mo"), "O  Li MoD21");
}

}  // namespace
