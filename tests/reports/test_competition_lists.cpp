/*
 * Prints competition lists and checks what reached the recorded pages: text lines, horizontal
 * rules and rectangles. The fixture keeps one member and a store of competitions; its tests add
 * competitions, hand their record numbers to PrintCompetitionList with 2024-03-09 as the date, and
 * read the pages back. Records must therefore be added before printing. The texts for placings and
 * running times are checked directly, without the fixture.
 */
#include <gtest/gtest.h>

#include "../members/test_sorting_ui.h"
#include "../print/print_fixture.h"
#include "competitions/competition_source.h"
#include "members/member_source.h"
#include "reports/competition_lists.h"
#include "store/text.h"

using namespace tallux;
using test::A;
using test::U;
using Op = RecordingSurface::Op;

namespace {

struct CompetitionLists : test::PrintFixture {
    tallux::MemberList members;
    CompetitionList comps;
    InfoRec club{};
    int32_t asa = 0;

    void SetUp() override {
        PrintFixture::SetUp();
        BlankClub(club);
        club.setKlubbnamn(A("OK Tälje"));
        MedlRec m;
        BlankMember(m);
        m.setEfternamn(A("Åkesson"));
        m.setFörnamn(A("Åsa"));
        asa = members.Add(m);
    }
    // Stores a competition with the fixture's member in slot 1 and returns its record number. The
    // date is also part of the name, so that a test can find the printed block; the entry deadline
    // is the same for all, while the local one comes from the caller.
    int32_t add(const std::string& date, const std::string& local, int placing, bool watchdog = false) {
        AnmRec a{};
        a.setCompDate(date);
        a.setCompName(A("Vårsprinten ") + date);
        a.setOrganiser(A("OK Linné"));
        a.setCompWeekday(A("Söndag"));
        a.setEntryDeadline("Fredag 2024-05-01");
        a.setLocalEntryDeadline(local);
        a.setWatchdog(watchdog ? 1 : 0);
        EntrySlot e{};
        e.setMemberRecNo(asa);
        e.setEntryClass("D21");
        e.setPlacing(placing);
        e.setStarters(40);
        // Times are in seconds: 3725 is 62:05 and the winner's 3600 is 60:00. The result line then
        // shows 125 seconds behind as 002:05, and 3600 / 3725 as 96.64 per cent.
        e.setRunTime(3725);
        e.setWinnerTime(3600);
        e.setBadge(3);
        a.setEntry(1, e);
        return comps.Add(a);
    }
    std::vector<std::string> lines() {
        std::vector<std::string> v;
        for (int p = 0; p < out().pages(); ++p)
            for (const auto& l : out().pageLines(p)) v.push_back(U(l));
        return v;
    }
    int rulesBetween(const std::string& a, const std::string& b) {
        // The horizontal lines drawn between the texts a and b on page 0.
        int ya = -1, yb = -1;
        // The first occurrence of each text sets its bound. y grows down the page, so a must be
        // printed above b.
        for (const Op* op : out().pageOps(0, Op::Text)) {
            if (U(op->text).find(a) != std::string::npos && ya < 0) ya = op->y;
            if (U(op->text).find(b) != std::string::npos && yb < 0) yb = op->y;
        }
        int n = 0;
        // Counts horizontal lines strictly between the two texts that run from right to left (x2
        // below x) over more than 1000 units. Shorter lines and those drawn the other way are
        // passed over.
        for (const Op* op : out().pageOps(0, Op::Line))
            if (op->y == op->y2 && op->y > ya && op->y < yb && op->x2 - op->x < -1000) ++n;
        return n;
    }
};

// A real placing such as 3 gives no status text. Minutes are padded to three digits, and seconds
// are dropped when they are zero: 3600 gives "060", not "060:00".
TEST(CompetitionListTexts, PlacingsAndTimes) {
    EXPECT_EQ(U(reports::PlacingStatusText(0)), "resultat saknas");
    EXPECT_EQ(U(reports::PlacingStatusText(-1)), "felstämplat");
    EXPECT_EQ(U(reports::PlacingStatusText(-5)), "fullföljt");
    EXPECT_EQ(U(reports::PlacingStatusText(3)), "");
    EXPECT_EQ(U(reports::RunTimeText(3725)), "062:05");
    EXPECT_EQ(U(reports::RunTimeText(3600)), "060");
}

// The date 2024-03-09 divides the three: 1 March and 1 February are held, 1 June is coming. The
// coming one has placing 1 stored and must still print without a result.
TEST_F(CompetitionLists, ResultsOfHeldCompetitionsAndEntrantsOfComingOnes) {
    const std::vector<int32_t> recs = {add("24-03-01", "2024-02-20", 2), add("24-06-01", "2024-05-20", 1),
                                       add("24-02-01", "2024-01-20", 0)};
    AnmRec none{};
    none.setCompDate("24-01-05");
    none.setEntryDeadline("Fredag 2024-01-01");
    std::vector<int32_t> withEmpty = recs;
    withEmpty.push_back(comps.Add(none));
    ASSERT_TRUE(reports::PrintCompetitionList(*engine, test::CourierSettings(), club, comps, members, withEmpty,
                                              reports::kResults, "2024-03-09"));
    const auto v = lines();
    EXPECT_EQ(v[0], "tävlingsresultat");
    // An empty result means that no line holds the text, which is how the last check shows that a
    // competition is absent.
    auto line = [&](const std::string& needle) {
        for (const auto& l : v)
            if (l.find(needle) != std::string::npos) return l;
        return std::string();
    };
    // Held: the result text with starters, time, badge, winner, behind and the percentage.
    EXPECT_EQ(line("Anmälda:D21 Åsa Åkesson  "),
              "Anmälda:D21 Åsa Åkesson" + std::string(17, ' ') + "  2 [ 40] 062:05 G [060][!002:05] P96.64");
    EXPECT_NE(line("resultat saknas"), "");
    // Coming: only the entrant.
    bool coming = false;
    // The entrant stands four lines below the competition's name. Comparing the whole line shows
    // that no result follows the entrant, and the bound i + 4 keeps the index inside v.
    for (std::size_t i = 0; i + 4 < v.size(); ++i)
        if (v[i].find("Vårsprinten 24-06-01") != std::string::npos) coming = v[i + 4] == "Anmälda:D21 Åsa Åkesson";
    EXPECT_TRUE(coming) << testing::PrintToString(v);
    // A competition without entrants is left out of the results.
    EXPECT_EQ(line("24-01-05"), "");
}

TEST_F(CompetitionLists, CompetitionsOfOneLocalDeadlineFollowEachOtherWithoutTheDoubleRule) {
    const std::vector<int32_t> recs = {add("24-05-01", "2024-04-20", 1), add("24-05-02", "2024-04-20", 1),
                                       add("24-05-09", "2024-04-27", 1, true)};
    ASSERT_TRUE(reports::PrintCompetitionList(*engine, test::CourierSettings(), club, comps, members, recs,
                                              reports::kInvitations, "2024-03-09"));
    // One rule closes each block; a new deadline adds two.
    EXPECT_EQ(rulesBetween("Vårsprinten 24-05-01", "Vårsprinten 24-05-02"), 1);
    // One closing rule plus the two for the step from 2024-04-20 to 2024-04-27 makes 3.
    EXPECT_EQ(rulesBetween("Vårsprinten 24-05-02", "Vårsprinten 24-05-09"), 3);
    EXPECT_EQ(lines()[0], "tävlingsinbjudningar");
    // The watchdog's box and cross at position 71 of the third block only.
    const auto rects = out().pageOps(0, Op::Rect);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->x, engine->leftMargin() + 71 * engine->fontMetrics().avgCharWidth);
}

// The organiser's entry address prints the lines that hold text: an empty
// address prints nothing, never ", , , ".
TEST_F(CompetitionLists, TheEntryAddressPrintsOnlyItsLinesWithText) {
    const int32_t empty = add("24-03-01", "2024-02-20", 2);
    AnmRec a;
    ASSERT_TRUE(comps.ReadCompetitionByNumber(add("24-03-02", "2024-02-20", 2), a));
    a.setEntryAddress(1, A("OK Linné"));
    a.setEntryAddress(3, A("123 45 Öby"));
    const int32_t some = comps.Add(a);
    for (auto kind : {reports::kInvitations, reports::kEntries, reports::kResults}) {
        host.opened.clear();
        ASSERT_TRUE(reports::PrintCompetitionList(*engine, test::CourierSettings(), club, comps, members,
                                                  {empty, some}, kind, "2024-03-09"));
        int full = 0;
        for (const auto& l : lines()) {
            EXPECT_EQ(l.find(", ,"), std::string::npos) << l;
            EXPECT_NE(l.substr(0, 2), ", ") << l;
            // Adds 1 for a line that equals the joined address, so the expected total of 1 means
            // that it is printed once for each kind of list.
            full += l == "OK Linné, 123 45 Öby";
        }
        EXPECT_EQ(full, 1) << kind;
    }
}

}  // namespace
