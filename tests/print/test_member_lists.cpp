/*
 * Prints member lists and member cards through a print engine onto a recording surface, then
 * compares the recorded text lines, fonts and page breaks with what is expected. The fixture holds
 * an in-memory member list and a club record; records are added first and their record numbers
 * handed to the printing call. Text goes into the records as ANSI and is turned back to UTF-8
 * before it is compared with the literals here. The later cases drive the whole command with
 * scripted pick and sort answers, and cancel a print partway.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../members/test_sorting_ui.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "print_fixture.h"
#include "reports/member_lists.h"
#include "store/text.h"

using namespace tallux;
using test::A;
using test::U;
using Op = RecordingSurface::Op;

namespace {

// Blanks the record before filling it, since blanking afterwards would wipe the fields. The sort
// key is cut from the ANSI form of the surname, so an Å counts as one of the eight characters and
// is not split as its two UTF-8 bytes could be.
MedlRec member(std::string_view efternamn, std::string_view fornamn, std::string_view lnr) {
    MedlRec m;
    BlankMember(m);
    m.setEfternamn(A(efternamn));
    m.setFörnamn(A(fornamn));
    m.setLnr(lnr);
    m.setSortKey(A(efternamn).substr(0, 8));
    return m;
}

struct MemberLists : test::PrintFixture {
    tallux::MemberList members;
    InfoRec club{};

    // The base fixture is set up first. The club is blanked before its fields are set, so category
    // slots not named here keep their blank values, and those show up in the category line of the
    // printout.
    void SetUp() override {
        PrintFixture::SetUp();
        BlankClub(club);
        club.setKlubbNr("07");
        club.setKlubbnamn(A("OK Tälje"));
        club.setKategoriKod(0, "");
        club.setKategoriAntal(0, 3);
        club.setKategoriKod(1, "SE");
        club.setKategoriAntal(1, 2);
        club.setKategoriKod(2, "JU");
        club.setKategoriAntal(2, 1);
    }
    // Adds a member with every printed column filled, except that the second card number is 0,
    // which must come out as blanks and not as a digit. Returns the record number that the print
    // call takes.
    int32_t addFull() {
        MedlRec m = member("Åkesson", "Åsa", "0012");
        m.setAdress(A("Storgatan 1"));
        m.setPostnr("123 45");
        m.setAdrort(A("Täby"));
        m.setTelefon("08-123456");
        m.setPersnr("550101-1234");
        m.setUt("A");
        m.setAv("SE");
        m.setFunkt(A("Kassör"));
        m.setBrickSI(123456);
        m.setBrickEM(0);
        m.setKlass("D21E");
        m.setRanking(42);
        return members.Add(m);
    }
    // The recorded lines of one page, counted from 0, in UTF-8 so that they can be compared with
    // the literals in this file.
    std::vector<std::string> lines(int page = 0) {
        std::vector<std::string> v;
        for (const auto& l : out().pageLines(page)) v.push_back(U(l));
        return v;
    }
    int32_t print(const std::vector<int32_t>& recNos, int mode) {
        return reports::PrintMemberList(*engine, test::CourierSettings(), club, true, members, recNos, mode);
    }
};

// Builds one expected column: the text is padded in ANSI, where each Swedish letter is one byte,
// and only then turned into UTF-8. Padding the UTF-8 text would leave "Åsa" one column short. The
// two blanks added are the gap between columns.
std::string pad(std::string_view utf8, int w) { return U(PadSpaces(A(utf8), w)) + "  "; }
// The same column for a heading, filled with dots instead of blanks: "Ut" in width 2 gets no dots,
// "Lnr" in width 4 gets one.
std::string dots(std::string_view utf8, int w) { return U(PadRight(A(utf8), '.', w)) + "  "; }

}  // namespace

TEST_F(MemberLists, AllDataPrintsTheClubBlockTheHeadingAndBothMemberLines) {
    const int32_t full = addFull();
    const int32_t bare = members.Add(member("Berg", "Bo", "0003"));
    // The return value is the number of members printed, the same figure as in the closing count
    // line.
    EXPECT_EQ(print({full, bare}, reports::kMemberListAll), 2);
    // A blank Av field prints as ZZ, as the second member shows. The ranking 42 is set in five
    // columns inside parentheses, seven in all, which matches the heading's width before the gap.
    const std::vector<std::string> expected = {
        "medlemsrapport",
        "",
        "07OK Tälje",
        "      3,  SE    2,  JU    1,        0,        0,  ZZ    0,  ",
        dots("Lnr", 4) + dots("Efternamn", 18) + dots("Förnamn", 14) + dots("Adress", 22) + dots("Postnr", 7) +
            dots("Adrort", 12),
        dots("Telefon", 14) + dots("Persnr", 11) + dots("Ut", 2) + dots("Av", 2) + dots("Funkt", 8) +
            dots("BrickSI", 8) + dots("BrickEM", 8) + dots("Klass", 8) + dots("Ranking", 7),
        pad("0012", 4) + pad("Åkesson", 18) + pad("Åsa", 14) + pad("Storgatan 1", 22) + pad("123 45", 7) +
            pad("Täby", 12),
        pad("08-123456", 14) + pad("550101-1234", 11) + pad("A", 2) + pad("SE", 2) + pad("Kassör", 8) + "123456 " +
            "        " + pad("D21E", 8) + "(   42)  ",
        pad("0003", 4) + pad("Berg", 18) + pad("Bo", 14) + pad("", 22) + pad("", 7) + pad("", 12),
        // No cards and no ranking: six and two blanks a card, seven and two for the ranking.
        pad("", 14) + pad("", 11) + pad("", 2) + pad("ZZ", 2) + pad("", 8) + std::string(16, ' ') + pad("", 8) +
            std::string(9, ' '),
        "Antal utskrivna medlemmar:  2",
        "",
        "Fottext 2024-03-09 14:05:07",
    };
    EXPECT_EQ(lines(), expected);
    // The heading in the large font, the member lines in the small one.
    auto texts = out().pageOps(0, Op::Text);
    EXPECT_EQ(texts[0]->fontHeight, 60);
    // Every column is drawn as a text of its own, gap included, so the number is looked for as
    // "0012" with its two blanks.
    for (const Op* op : texts)
        if (op->text == "0012  ") EXPECT_EQ(op->fontHeight, 44);
    EXPECT_EQ(host.text(PrintEngine::kStatusLine1), "medlemsrapport");
    // The status field keeps the name of the last member printed, first name before surname.
    EXPECT_EQ(U(host.text(505)), "Bo Berg");
    EXPECT_EQ(host.text(PrintEngine::kProgressText), "   2 [   2]");
    // Every font selected during the print has been given back; a depth above zero would leave the
    // engine in the wrong font for the next report.
    EXPECT_EQ(engine->fontDepth(), 0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MemberLists, ImportantDataLeavesOutNumbersCodesCardsClassAndRanking) {
    const int32_t full = addFull();
    print({full}, reports::kMemberListImportant);
    auto l = lines();
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[4], dots("Efternamn", 18) + dots("Förnamn", 14) + dots("Persnr", 11));
    EXPECT_EQ(l[5], dots("Adress", 22) + dots("Postnr", 7) + dots("Adrort", 12) + dots("Telefon", 14));
    EXPECT_EQ(l[6], pad("Åkesson", 18) + pad("Åsa", 14) + pad("550101-1234", 11));
    EXPECT_EQ(l[7], pad("Storgatan 1", 22) + pad("123 45", 7) + pad("Täby", 12) + pad("08-123456", 14));
    // The shorter selection has room for a larger font: 56 here against 44 in the full list.
    for (const Op* op : out().pageOps(0, Op::Text))
        if (U(op->text).rfind("Åkesson", 0) == 0) EXPECT_EQ(op->fontHeight, 56);
}

TEST_F(MemberLists, NoMemberMarkedStillPrintsHeadingClubAndCountZero) {
    EXPECT_EQ(print({}, reports::kMemberListAll), 0);
    auto l = lines();
    EXPECT_EQ(l[0], "medlemsrapport");
    EXPECT_EQ(l[2], "07OK Tälje");
    // Counted from the end, the count line is third: a blank line and the footer come after it.
    EXPECT_EQ(l[l.size() - 3], "Antal utskrivna medlemmar:  0");
}

TEST_F(MemberLists, AMemberNeverSplitsAcrossPagesAndTheNextPageCarriesTheTitle) {
    std::vector<int32_t> recNos;
    // The number is right-aligned in four columns and followed by the gap of two, so the surname
    // starts at column 6. The search below relies on this.
    for (int i = 0; i < 120; ++i) recNos.push_back(members.Add(member("Berg" + std::to_string(i), "Bo", IntRight(i, 4))));
    print(recNos, reports::kMemberListAll);
    ASSERT_GE(out().pages(), 3);
    // Each member's first line starts with its number; its second line is
    // the next text line on the same page.
    std::map<int, int> lastY;
    for (int page = 0; page < out().pages(); ++page) {
        auto l = out().pageLines(page);
        for (std::size_t k = 0; k < l.size(); ++k)
            if (l[k].rfind("Berg", 6) == 6) {
                // A member line may not be the last on its page. The line after it must start with
                // blanks, because these members have no telephone number; a continuation notice or
                // footer there would mean that the member had been split.
                ASSERT_LT(k + 1, l.size());
                EXPECT_EQ(l[k + 1].rfind("            ", 0), 0u) << page << " " << l[k];
            }
        if (page > 0) EXPECT_EQ(l[0], "forts.. \"medlemsrapport\" sida: " + IntRight(page + 1, 3));
        // On every page but the last, the continuation notice stands just above the footer.
        if (page + 1 < out().pages()) EXPECT_EQ(l[l.size() - 2], "\"medlemsrapport\" forts... ");
    }
    // The count is right-aligned in three columns, so 120 follows the colon with no blank between.
    EXPECT_EQ(lines(out().pages() - 1)[lines(out().pages() - 1).size() - 3], "Antal utskrivna medlemmar:120");
}

TEST_F(MemberLists, AMemberCardMovesWholeToTheNextPage) {
    MedlRec m = member("Berg", "Bo", "0001");
    m.setBrickSI(5);
    ASSERT_TRUE(engine->prinit("kort", test::CourierSettings()));
    // Fills the page with empty lines down to 2700, so that too little height is left for a whole
    // card and it has to start on page 2.
    engine->prmovexy(0, 2700);
    while (engine->usedHeight() < 2700) engine->prlines("", 1);
    reports::PrintMemberCard(*engine, m);
    engine->prexit(false);
    ASSERT_EQ(out().pages(), 2);
    auto l = lines(1);
    ASSERT_GE(l.size(), 14u);
    // The first card line is not at the top: the continuation title and one more line come before
    // it, so the person number is at index 2.
    EXPECT_EQ(l[0], "forts..  sida:   2");
    EXPECT_EQ(l[2], "Personnr    : ");
    EXPECT_EQ(l[3], "Namn        : Bo Berg");
    EXPECT_EQ(l[9], "Funktionär  : ");
    // A card number is right-aligned in six columns. The second card and the ranking are zero on
    // this member and print as blanks.
    EXPECT_EQ(l[10], "Bricknummersi :      5 ");
    EXPECT_EQ(l[11], "Bricknummeremit         ");
    EXPECT_EQ(l[13], "Ranking     :          ");
}

TEST_F(MemberLists, TheCommandPicksSortsAndPrintsOnlyTheMarkedMembers) {
    members.Add(member("Öberg", "Per", "0004"));
    members.Add(member("Andersson", "Eva", "0002"));
    members.Add(member("Berg", "Anna", "0005"));
    test::RecordingUi pickUi;
    test::ScriptedPicks picks;
    // Marks are positions in the sorted pick list, not record numbers. The members were added as
    // Öberg, Andersson, Berg but are shown as Andersson, Berg, Öberg, so 0 and 2 leave out Berg.
    picks.multi = [](MultiPick& p) {
        p.setMarked(0, true);  // Andersson
        p.setMarked(2, true);  // Öberg
        return true;
    };
    // Efternamn descending: Öberg before Andersson.
    picks.sort = [](SortDialog&) { return true; };
    SortSpec spec{};
    spec[0] = -1;
    SetSortSpec(club, spec);
    ASSERT_TRUE(reports::MemberList(reports::kMemberListImportant, *engine, test::CourierSettings(), pickUi, picks,
                                    members, club, true, reports::MemberListPickOptions()));
    EXPECT_EQ(picks.sortRuns, 1);
    auto l = lines();
    // The lengths are bytes of UTF-8: Ö takes two, so "Öberg" is six. Each member fills two lines,
    // which puts the second one at 8 and the count at 10.
    EXPECT_EQ(l[6].substr(0, 6), "Öberg");
    EXPECT_EQ(l[8].substr(0, 9), "Andersson");
    EXPECT_EQ(l[10], "Antal utskrivna medlemmar:  2");

    // A cancelled pick prints nothing.
    host.surface.reset();
    picks.multi = [](MultiPick&) { return false; };
    EXPECT_FALSE(reports::MemberList(reports::kMemberListAll, *engine, test::CourierSettings(), pickUi, picks,
                                     members, club, true, reports::MemberListPickOptions()));
    EXPECT_FALSE(host.surface);
}

TEST_F(MemberLists, ACancelEndsTheListAfterTheCurrentMemberButKeepsTheCountLine) {
    std::vector<int32_t> recNos;
    for (int i = 0; i < 50; ++i) recNos.push_back(members.Add(member("Berg", "Bo", "0001")));
    // The cancel comes partway through the 50 members. The list then ends early, but the count
    // line is still printed and must agree with the returned number.
    host.cancelAtPump = 12;
    const int32_t n = print(recNos, reports::kMemberListAll);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 50);
    auto l = lines(out().pages());
    bool count = false;
    for (int p = 0; p <= out().pages(); ++p)
        for (const auto& s : lines(p)) count = count || s == "Antal utskrivna medlemmar:" + U(IntRight(n, 3));
    EXPECT_TRUE(count);
    EXPECT_EQ(ui.lastStatus(), "Applikationen har avbrutit utskriften");
}
