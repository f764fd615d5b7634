/*
 * Follows the results of three stored competitions into a tagged text file, an HTML page and a
 * printed list. The fixture stores placed, unplaced and status-coded entries, one for a missing
 * member, and a relay with teams; results() collects them afresh for each test. The writers all
 * get the same collected lines, so the expectations differ in layout, letter encoding and the
 * marking of winners and badges.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../members/test_sorting_ui.h"
#include "../print/print_fixture.h"
#include "competitions/competition_source.h"
#include "exchange/export.h"
#include "members/member_source.h"
#include "reports/results_exchange.h"
#include "store/text.h"
#include "testsupport.h"

using namespace tallux;
using test::A;
using test::U;

namespace {

// Binary mode keeps each CR LF as written, which crlfLines depends on. A file that cannot be
// opened gives an empty string, so the checks that follow fail.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps empty lines between two line ends, but a CR LF at the very end adds no extra line.
std::vector<std::string> crlfLines(const std::string& b) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < b.size()) {
        std::size_t e = b.find("\r\n", start);
        // A last line without a line end runs to the end of the text. Without this, e + 2 would
        // wrap from npos to 1 and the loop would start over.
        if (e == std::string::npos) e = b.size();
        out.push_back(b.substr(start, e - start));
        start = e + 2;
    }
    return out;
}

struct ResultsExchange : test::PrintFixture {
    tallux::MemberList members;
    CompetitionList comps;
    InfoRec club{};
    test::TempDir dir;
    std::vector<int32_t> recNos;

    void SetUp() override {
        PrintFixture::SetUp();
        BlankClub(club);
        club.setKlubbnamn(A("OK Tälje"));
        const int32_t asa = addMember("Åkesson", "Åsa");
        const int32_t orjan = addMember("Öberg", "Örjan");
        AnmRec a{};
        a.setCompDate("24-05-23");
        a.setOrganiser(A("Berg & Dal OK"));
        a.setCompName(A("Vårsprinten"));
        // The last two arguments are placing and badge: placing 1 is a winner, badge 3 comes out
        // as G and badge 2 as S.
        a.setEntry(1, entry(asa, "D21", 1, 3));
        a.setEntry(2, entry(orjan, "H21", 7, 2));
        a.setEntry(3, entry(orjan, "H35", 0, 0));    // did not start
        a.setEntry(4, entry(orjan, "H40", -2, 0));   // a status code
        a.setEntry(5, entry(99, "H50", 4, 4));       // a member that is gone, a youth badge
        recNos.push_back(comps.Add(a));
        AnmRec none{};
        none.setCompDate("24-05-30");
        none.setOrganiser("IFK Lidingö");
        none.setEntry(1, entry(asa, "D21", 0, 0));
        recNos.push_back(comps.Add(none));
        AnmRec relay{};
        relay.setCompDate("24-09-10");
        relay.setOrganiser("Hellas OK");
        relay.setCompName("Stafetten");
        relay.setEntry(1, entry(asa, "D21", 2, 0));  // not published: the competition has teams
        LagRec l{};
        TeamSlot t{};
        t.setTeams(2);
        t.setTeamClass("H21");
        t.setPlacing(1);
        l.setSlot(1, t);
        // The same slot object is changed and stored again, so the teams value of 2 carries over.
        // Placing 0 keeps D21 from being published.
        t.setTeamClass("D21");
        t.setPlacing(0);
        l.setSlot(2, t);
        l.setTeamTotal(2);
        recNos.push_back(comps.AddTeam(relay, l));
    }
    int32_t addMember(const std::string& efternamn, const std::string& fornamn) {
        MedlRec m;
        BlankMember(m);
        m.setEfternamn(A(efternamn));
        m.setFörnamn(A(fornamn));
        return members.Add(m);
    }
    static EntrySlot entry(int32_t member, const std::string& cls, int placing, int badge) {
        EntrySlot e{};
        e.setMemberRecNo(member);
        e.setEntryClass(cls);
        e.setPlacing(placing);
        e.setBadge(badge);
        return e;
    }
    std::vector<reports::ResultCompetition> results() { return reports::CollectResults(comps, members, recNos); }
};

// A placing above 0 gets an entry published: of 1, 7, 0, -2 and 4 the first competition keeps
// three.
TEST_F(ResultsExchange, OnlyPlacedEntriesArePublishedAndATeamCompetitionOnlyByItsTeams) {
    const auto r = results();
    ASSERT_EQ(r.size(), 3u);
    ASSERT_EQ(r[0].lines.size(), 3u);
    EXPECT_EQ(U(r[0].lines[0].name), "Åsa Åkesson");
    EXPECT_EQ(r[0].lines[1].placing, 7);
    EXPECT_EQ(U(r[0].lines[2].name), "Okänd ev. raderad medlem");
    // A competition without published lines keeps its place in the collected results; the HTML
    // page leaves it out.
    EXPECT_TRUE(r[1].lines.empty());
    ASSERT_EQ(r[2].lines.size(), 1u);
    EXPECT_TRUE(r[2].lines[0].team);
    EXPECT_EQ(U(r[2].lines[0].cls), "H21");
}

TEST_F(ResultsExchange, TheTaggedTextMarksTheWinnersAndWritesTheFixedLettersAsCodes) {
    const std::string path = dir.str() + "/res.txt";
    FixedFileDialog dialog(A(path));
    Text where;
    EXPECT_EQ(reports::WriteResultsTagged(ui, dialog, where, results(), "2024-03-09"), 5);
    const auto v = crlfLines(readFile(path));
    // The paragraph break of code 255 is an empty line before each tag line.
    std::vector<std::string> tags;
    for (const auto& l : v)
        if (!l.empty() && l != "<B>") tags.push_back(l);
    // One heading, three lines from the first competition and one from the relay.
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0], "@Resultat_huvu = Resultatb<148>rs 2024-03-09");
    EXPECT_EQ(v[0], "");
    // Åsa Åkesson reaches the file as code page 850 bytes (143 for Å).
    EXPECT_EQ(tags[1], "@Resultat_entr = D21\t\x8Fsa \x8Fkesson\t1\t G<D>");
    // The literal is split after \x99 because a hex escape takes in all hex digits that follow,
    // and the b and e of "berg" are such digits.
    EXPECT_EQ(tags[2], "@Resultat_entr = H21\t\x99rjan \x99" "berg\t7\t S");
    // "Okänd" is a fixed text of the program: its letter is written as a code too.
    EXPECT_EQ(tags[3], "@Resultat_entr = H50\tOk<132>nd ev. raderad medlem\t4\tuJ");
    EXPECT_EQ(tags[4], "@Resultat_entr = H21\t\t1<D>");
    // A winner's line begins with <B> before its paragraph break.
    int bold = 0;
    // The two winners are Åsa and the relay team in H21.
    for (const auto& l : v) bold += l == "<B>";
    EXPECT_EQ(bold, 2);
}

// The page names no picture: the program writes none beside it.
TEST_F(ResultsExchange, TheHtmlPageIsPlainAsciiWithEntitiesAndBoldWinners) {
    const std::string path = dir.str() + "/res.html";
    FixedFileDialog dialog(A(path));
    Text where;
    ASSERT_GT(reports::WriteResultsHtml(ui, dialog, where, club, results(), "2024-03-09"), 0);
    const std::string bytes = readFile(path);
    // The variable is unsigned because plain char may be signed; a byte such as 0xE5 would then be
    // negative and pass the check.
    for (unsigned char c : bytes) ASSERT_LT(c, 0x80) << "a byte outside ASCII";
    const auto v = crlfLines(bytes);
    // Names are padded with dots to 30 characters, counted before letters become entities: "Åsa
    // Åkesson" has 11 and gets 19 dots, the placeholder name has 24 and gets 6.
    const std::vector<std::string> want = {
        "<!DOCTYPE html>",
        "<HTML lang=\"sv\">",
        "<HEAD><meta charset=\"utf-8\"><title> Resultatb&ouml;rs: OK T&auml;lje  2024-03-09</title></HEAD>",
        "<BODY>",
        "<H1> Resultatb&ouml;rs: OK T&auml;lje  2024-03-09</H1>",
        "<HR><P>",
        "<B>24-05-23 .. Berg &amp; Dal OK, V&aring;rsprinten</B>",
        "</P>",
        "<PRE><B>D21.....&Aring;sa &Aring;kesson" + std::string(19, '.') + "  1</B></PRE>",
        "<PRE>H21.....&Ouml;rjan &Ouml;berg" + std::string(19, '.') + "  7</PRE>",
        "<PRE>H50.....Ok&auml;nd ev. raderad medlem......  4</PRE>",
        "<PRE></PRE>",
        "<HR><P>",
        "<B>24-09-10 .. Hellas OK, Stafetten</B>",
        "</P>",
        "<PRE><B>H21...........................  1</B></PRE>",
        "<PRE></PRE>",
        "</BODY>",
        "</HTML>",
    };
    EXPECT_EQ(v, want);
}

TEST(HtmlEscaped, MarkupCharactersAndLettersBeyondTheNamedOnesBecomeEntities) {
    EXPECT_EQ(U(reports::HtmlEscaped(A("<a> & Ö"))), "&lt;a&gt; &amp; &Ouml;");
    // The numbers are Unicode code points, not Windows-1252 bytes: the euro sign is 8364, although
    // its byte is 128.
    EXPECT_EQ(U(reports::HtmlEscaped(A("Søren Ñúñez €"))), "S&#248;ren &#209;&#250;&#241;ez &#8364;");
}

TEST_F(ResultsExchange, ThePrintedListHasAHeadingPerCompetitionAndTheBadgesAtTheRightEdge) {
    ASSERT_TRUE(reports::PrintResults(*engine, test::CourierSettings(), results(), "2024-03-09"));
    std::vector<std::string> v;
    for (const auto& l : out().pageLines(0)) v.push_back(U(l));
    EXPECT_EQ(v.front(), "resultatbörs 2024-03-09");
    auto has = [&](const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); };
    EXPECT_TRUE(has("Berg & Dal OK24-05-23"));
    // Class and name run together because the recorded line has no spaces for the gap between
    // columns.
    EXPECT_TRUE(has("D21Åsa Åkesson  1 G  "));
    EXPECT_TRUE(has("H21Örjan Öberg  7 S  "));
    EXPECT_TRUE(has("H50Okänd ev. raderad medlem  4    "));  // youth badges are not printed
    EXPECT_TRUE(has("H21" "1"));
    bool lidingo = false;
    // Searches inside each line, because a heading joins organiser and date and would not equal
    // the name alone.
    for (const auto& l : v) lidingo = lidingo || l.find("Lidingö") != std::string::npos;
    EXPECT_FALSE(lidingo);
}

}  // namespace
