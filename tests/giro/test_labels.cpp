/*
 * Builds a club, members and competitions in memory, prints address labels to a recording surface
 * and compares the text drawn, in order. Member labels are printed straight from a list of record
 * numbers. Entry labels take two steps: a collection turns competitions into one list, where a
 * negative number stands for a competition and a positive one for a member, and the printing then
 * walks that list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "competitions/competition_source.h"
#include "giro/labels.h"
#include "members/member_source.h"
#include "sheet_fixture.h"
#include "store/ansi.h"

using namespace tallux;
using Op = RecordingSurface::Op;

namespace {

Text A(std::string_view utf8) { return utf8ToAnsi(utf8); }

struct Labels : test::SheetFixture {
    tallux::MemberList members;
    CompetitionList competitions;
    InfoRec club{};

    // The base fixture is set up first, since the grid is changed on what it prepares. Of the
    // three categories only SE and FA have their filter set, which is why the heading reads "SE FA
    // " without JU.
    void SetUp() override {
        SheetFixture::SetUp();
        useGrid(3, 8);
        BlankClub(club);
        club.setKlubbnamn(A("OK Tälje"));
        club.setKategoriKod(1, "SE");
        club.setKategoriFilter(1, 1);
        club.setKategoriKod(2, "JU");
        club.setKategoriKod(3, "FA");
        club.setKategoriFilter(3, 1);
        club.setStartlistemottagare(1, "Start Mottagare");
        club.setResultatlistemottagare(1, "Resultat Mottagare");
        club.setKlubbkassör(1, A("Kassören"));
    }
    // First name and postcode are the same for everyone, so surname, street and town are what tell
    // members apart. Returns the record number that the lists use.
    int32_t member(std::string_view efternamn, std::string_view adress, std::string_view ort = "Orten") {
        MedlRec m;
        BlankMember(m);
        m.setEfternamn(A(efternamn));
        m.setFörnamn("Per");
        m.setAdress(A(adress));
        m.setPostnr("123 45");
        m.setAdrort(A(ort));
        m.setSortKey(A(efternamn));
        return members.Add(m);
    }
    // Entry slots are numbered from 1, so the vector's element 0 goes into slot 1 and the order of
    // entry is kept.
    int32_t competition(std::string_view organiser, std::string_view date, std::vector<int32_t> entered) {
        AnmRec a{};
        a.setOrganiser(A(organiser));
        a.setCompDate(date);
        a.setEntryAddress(1, "Anm Adress");
        for (std::size_t i = 0; i < entered.size(); ++i) {
            EntrySlot e{};
            e.setMemberRecNo(entered[i]);
            a.setEntry(static_cast<int>(i + 1), e);
        }
        return competitions.Add(a);
    }
    // The first line of every label drawn, in order.
    std::vector<std::string> firstLines() {
        // Collects every text operation, so a label of three lines gives three elements. The loop
        // runs one index past the page count, to take in text on a page not yet counted.
        std::vector<std::string> v;
        for (int page = 0; page < out().pages() + 1; ++page)
            for (const Op* op : out().pageOps(page, Op::Text)) {
                v.push_back(ansiToUtf8(op->text));
            }
        return v;
    }
};

// Berg is in the member list but not selected, so no label is drawn. The returned 2 counts members
// only, while the sheet counts 4 labels with the heading and the closing count.
TEST_F(Labels, MemberLabelsHaveAHeadingAndACount) {
    const int32_t a = member("Andersson", "Storgatan 1");
    member("Berg", "Lillgatan 2");
    const int32_t c = member("Ceder", "Bygatan 3");
    const int32_t printed = giro::PrintMemberLabels(*sheet, setup, printSetting, club, members, {a, c}, false);
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(firstLines(), (std::vector<std::string>{
                                "Adresser. .. Urval.", "OK Tälje ", "SE FA ",                 // heading
                                "Andersson Per", "Storgatan 1", "123 45 Orten",            // a
                                "Ceder Per", "Bygatan 3", "123 45 Orten",                  // c
                                "Utskrivna etiketter:  2 [  2]", "Urval."}));
    EXPECT_EQ(sheet->labelsPrinted(), 4);
}

TEST_F(Labels, EntryLabelsOnePerMemberAndHousehold) {
    const int32_t a = member("Andersson", "Storgatan 1");
    const int32_t b = member("Andersson", "Storgatan 1");  // same household as a
    const int32_t c = member("Ceder", "Bygatan 3");
    const int32_t d = member("Dahl", "", "Byn");  // the household is street and town together
    const int32_t e = member("Ek", "", "Staden");
    const int32_t k1 = competition("OK Ravinen", "24-05-01", {c, a, b, d});
    const int32_t k2 = competition("IFK Mora", "24-06-01", {a, e, c});
    const std::vector<int32_t> list = giro::CollectEntryLabels(ui, competitions, members, {k1, k2});
    // In the first competition b falls away as a's household. In the second a and c fall away too,
    // because they already have a label from the first, which leaves only e.
    EXPECT_EQ(list, (std::vector<int32_t>{-k1, c, a, d, -k2, e}));

    const int32_t printed = giro::PrintEntryLabels(*sheet, setup, printSetting, club, competitions, members, list);
    // Counts the member labels c, a, d and e, not the heading, club or organiser labels.
    EXPECT_EQ(printed, 4);
    const std::vector<std::string> lines = firstLines();
    // An empty street takes no line, so Dahl and Ek have two lines where the others have three.
    const std::vector<std::string> expected = {
        "Adresser. ..", "OK Tälje ", "Anmälning",
        "OK Ravinen 24-05-01", "IFK Mora 24-06-01",
        "OK Tälje", "Start Mottagare",
        "OK Tälje", "Resultat Mottagare",
        "OK Tälje", "Kassören",
        "OK Ravinen", "Anm Adress",
        "Ceder Per", "Bygatan 3", "123 45 Orten",
        "Andersson Per", "Storgatan 1", "123 45 Orten",
        "Dahl Per", "123 45 Byn",
        "IFK Mora", "Anm Adress",
        "Ek Per", "123 45 Staden"};
    EXPECT_EQ(lines, expected);
}

// A cancel gives an empty list rather than a partial one, so nothing is left to hand on to the
// printing.
TEST_F(Labels, ACancelledCollectionPrintsNothing) {
    const int32_t a = member("Andersson", "Storgatan 1");
    const int32_t k = competition("OK Ravinen", "24-05-01", {a});
    ui.cancelAfterLines = 1;
    EXPECT_TRUE(giro::CollectEntryLabels(ui, competitions, members, {k}).empty());
}

}  // namespace
