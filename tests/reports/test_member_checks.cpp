/*
 * Checks the badge reports and the class control through what they leave behind: a tagged text
 * file, the lines of a printed page, return values and the status line. The fixture supplies a
 * named club and empty lists. A test with data adds members first, because picked lists and
 * competition entries refer to them by record number. The badge test sends the same members
 * through both file and print, which order the badge groups differently.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../members/test_sorting_ui.h"
#include "../print/print_fixture.h"
#include "competitions/competition_source.h"
#include "exchange/export.h"
#include "members/member_source.h"
#include "reports/member_checks.h"
#include "store/text.h"
#include "testsupport.h"

using namespace tallux;
using test::A;
using test::U;

namespace {

struct MemberChecks : test::PrintFixture {
    tallux::MemberList members;
    CompetitionList comps;
    InfoRec club{};
    test::TempDir dir;

    void SetUp() override {
        PrintFixture::SetUp();
        BlankClub(club);
        club.setKlubbnamn(A("OK Tälje"));
    }
    // The returned record number is used in entries, in picked lists and as the index into the
    // best badges. The badge test leaves persnr and klass empty; the class control reads both.
    int32_t add(const std::string& efternamn, const std::string& fornamn, const std::string& persnr = "",
                const std::string& klass = "") {
        MedlRec m;
        BlankMember(m);
        m.setEfternamn(A(efternamn));
        m.setFörnamn(A(fornamn));
        m.setPersnr(persnr);
        m.setKlass(A(klass));
        m.setSortKey(A(efternamn).substr(0, 8));
        return members.Add(m);
    }
    // Each pair is a member's record number and a badge code: 1 to 3 for bronze, silver and gold,
    // 4 and up for youth badges. Slots count from 1.
    void competition(const std::string& date, const std::vector<std::pair<int32_t, int>>& badges) {
        AnmRec a{};
        a.setCompDate(date);
        int i = 0;
        for (auto [member, badge] : badges) {
            EntrySlot e{};
            e.setMemberRecNo(member);
            e.setBadge(badge);
            a.setEntry(++i, e);
        }
        comps.Add(a);
    }
    std::vector<std::string> lines(int page = 0) {
        std::vector<std::string> v;
        for (const auto& l : out().pageLines(page)) v.push_back(U(l));
        return v;
    }
};

TEST_F(MemberChecks, TheBestBadgeOfTheYearCountsAndYouthBadgesRankAboveGold) {
    const int32_t asa = add("Åkesson", "Åsa"), bo = add("Berg", "Bo"), cia = add("Ceder", "Cia"),
                  dan = add("Dahl", "Dan");
    // Åsa has gold (3) and later youth bronze (5), which wins because the higher code counts. Dan
    // has silver (2) before bronze (1), so a later competition must not replace a better badge.
    competition("24-05-01", {{asa, 3}, {bo, 1}, {cia, 0}, {dan, 2}});
    competition("24-06-01", {{asa, 5}, {bo, 2}, {dan, 1}});
    const auto best = reports::CollectBestBadges(ui, comps);
    EXPECT_EQ(best[static_cast<std::size_t>(asa)], 5);
    EXPECT_EQ(best[static_cast<std::size_t>(bo)], 2);
    EXPECT_EQ(best[static_cast<std::size_t>(cia)], 0);

    const std::string path = dir.str() + "/m.txt";
    FixedFileDialog dialog(A(path));
    Text where;
    const std::vector<int32_t> picked = {asa, bo, cia, dan};
    ASSERT_GT(reports::WriteBadgesTagged(ui, dialog, where, comps, members, picked, "2024-03-09"), 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> tags;
    std::string b = ss.str();
    // Empty pieces between line breaks are dropped. If the last line has no break, e becomes the
    // end of the text, and start then passes it and ends the loop.
    for (std::size_t start = 0; start < b.size();) {
        std::size_t e = b.find("\r\n", start);
        if (e == std::string::npos) e = b.size();
        if (e > start) tags.push_back(U(OemToAnsiText(b.substr(start, e - start))));
        start = e + 2;
    }
    // The file names a badge group even when nobody holds it, adults from gold down and then youth
    // from master down. Fixed words carry their letters as codes, such as 132 for ä, while names
    // hold the letters themselves.
    const std::vector<std::string> want = {
        "@Mark_huvud = Er<148>vrade m<132>rken 2024-03-09",
        "@Mark_value = Guld",
        "@Mark_value = Silver",
        "@Mark_entry = Bo Berg",
        "@Mark_entry = Dan Dahl",
        "@Mark_value = Brons",
        "@Mark_value = ungdomens M<132>starm<132>rke",
        "@Mark_value = ungdomens Elitm<132>rke",
        "@Mark_value = ungdomens Guld",
        "@Mark_value = ungdomens Silver",
        "@Mark_value = ungdomens Brons",
        "@Mark_entry = Åsa Åkesson",
        "@Mark_value = ungdomens J<132>rn",
    };
    EXPECT_EQ(tags, want);

    ASSERT_TRUE(reports::PrintBadges(*engine, test::CourierSettings(), ui, comps, members, picked, "2024-03-09"));
    const auto v = lines();
    EXPECT_EQ(v.front(), "erövrade märken 2024-03-09");
    // The print runs upwards instead, from bronze to youth master. Only the headings are kept
    // here, and rfind from position 0 tests how a line begins.
    std::vector<std::string> groups;
    for (const auto& l : v)
        if (l == "Brons" || l == "Silver" || l == "Guld" || l.rfind("ungdomens", 0) == 0) groups.push_back(l);
    EXPECT_EQ(groups, (std::vector<std::string>{"Brons", "Silver", "Guld", "ungdomens Järn", "ungdomens Brons",
                                                "ungdomens Silver", "ungdomens Guld", "ungdomens Elit",
                                                "ungdomens Mästar"}));
    // Names side by side in fields of 26 characters.
    EXPECT_NE(std::find(v.begin(), v.end(), "Bo BergDan Dahl"), v.end());
    EXPECT_EQ(std::find(v.begin(), v.end(), "Cia Ceder"), v.end());
}

TEST_F(MemberChecks, TheClassControlNamesTheMembersWhoseClassDoesNotFitWithTheReason) {
    // Ada and Bo turn 16 in 1999, which fits H16 but not H14. Cia has no birth year and Dan holds
    // the default class, so three of the four are reported.
    const std::vector<int32_t> picked = {
        add("Ahl", "Ada", "830101-1234", "H16"),  // fits in 1999
        add("Berg", "Bo", "830101-1234", "H14"),
        add("Ceder", "Cia", "", "D21"),
        add("Dahl", "Dan", "700101-1234", "**"),
    };
    EXPECT_EQ(reports::PrintClassControl(*engine, test::CourierSettings(), club, members, picked, 1999), 3);
    const auto v = lines();
    EXPECT_EQ(v[0], "klasskontroll 1999");
    EXPECT_EQ(v[1], "OK Tälje");
    // Whole lines are compared, so Cia's line must keep the space before her empty personal
    // number.
    auto has = [&](const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); };
    EXPECT_FALSE(has("Ada Ahl H16 830101-1234"));
    EXPECT_TRUE(has("Bo Berg H14 830101-1234"));
    EXPECT_TRUE(has("\"Fel ålder i klassbeteckningen\""));
    EXPECT_TRUE(has("Cia Ceder D21 "));
    EXPECT_TRUE(has("\"Födelseår saknas!!\""));
    EXPECT_TRUE(has("\"Default klass angiven\""));
    EXPECT_TRUE(has("Antal:   3 [  4]"));
}

TEST_F(MemberChecks, AnEmptyMemberFileSaysSoAndPicksNothing) {
    test::ScriptedPicks picks;
    // With no members the result is -1 instead of a count, and multiRuns stays at 0 because no
    // selection is started.
    EXPECT_EQ(reports::ClassControl(*engine, test::CourierSettings(), ui, picks, members, club, 2024), -1);
    EXPECT_EQ(U(ui.lastStatus()), "Inga aktiva medlemmar inmatade!");
    EXPECT_EQ(picks.multiRuns, 0);
}

}  // namespace
