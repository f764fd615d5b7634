/*
 * Draws giro payment forms on a recording surface and checks where each text lands, how large it
 * is and what it says. GiroForms sets up a sheet with three forms down; its tests fill a GiroRec,
 * print it between StartSheet and EndSheet, and then pick the recorded texts out by the box they
 * were drawn in. Series adds a club, members and competitions, and mostly checks the record that
 * is filled from them before anything is drawn. The letters P, B and N choose the form's layout,
 * and with it the boxes and the shape of the message. Box coordinates are tenths of a millimetre
 * from the form's corner and become device units only for the comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "competitions/competition_source.h"
#include "giro/giro_forms.h"
#include "members/member_source.h"
#include "sheet_fixture.h"
#include "store/ansi.h"
#include "store/money.h"
#include "store/text.h"

using namespace tallux;
using Op = RecordingSurface::Op;

namespace {

// Records hold one-byte ANSI text while this source is UTF-8, so literals with å, ä or ö must pass
// through here. Otherwise such a letter would count as two characters and upset the padded widths.
Text A(std::string_view utf8) { return utf8ToAnsi(utf8); }

// Empty lines inside the text are kept, but a final line break adds none: "a\r\n\r\nb\r\n" gives
// "a", "" and "b". An empty string gives no lines at all. The line counts below rely on this.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> v;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t j = s.find("\r\n", i);
        if (j == std::string::npos) {
            v.push_back(s.substr(i));
            break;
        }
        v.push_back(s.substr(i, j - i));
        i = j + 2;
    }
    return v;
}

struct GiroForms : test::SheetFixture {
    void SetUp() override {
        // The base must run first: it creates the sheet printer and loads preset 2 into setup,
        // which would overwrite the giro preset if it came after.
        SheetFixture::SetUp();
        usePreset(10);  // Giroblanketter: one across, three down
    }
    // The drawn texts of page 0 whose character cell lies in the box of the
    // form at row 1 (box in form units).
    std::vector<const Op*> in(const SheetRect& box) {
        // The box is moved by the form's corner before it is converted to device units. Only a
        // text's starting point is tested, so a text that begins in the box and runs out of it
        // still counts. The order of the recording is kept, and tests index into it.
        const SheetRect cell = LabelCell(setup, 1, 1);
        const SheetRect d = device({cell.left + box.left, cell.top + box.top, cell.left + box.right,
                                    cell.top + box.bottom});
        std::vector<const Op*> v;
        for (const Op* op : out().pageOps(0, Op::Text))
            if (inside(*op, d)) v.push_back(op);
        return v;
    }
    // Whether a one-character text is centred across the box (within a unit).
    bool centred(const Op& op, int boxLeft, int boxRight) {
        const SheetRect cell = LabelCell(setup, 1, 1);
        const int l = SheetToDevice(cell.left + boxLeft), r = SheetToDevice(cell.left + boxRight);
        // The recorded font is taken as fixed pitch with characters half as wide as the height, so
        // a digit at height 66 is 33 wide. The tolerance of one unit absorbs rounding in the
        // conversion and the halving.
        const int w = static_cast<int>(op.text.size()) * (op.fontHeight / 2);
        return std::abs((op.x + w / 2) - (l + r) / 2) <= 1;
    }
};

TEST_F(GiroForms, APostgiroAmountFillsTheKronorAndOreBoxes) {
    GiroRec g{};
    g.setRecipient("Klubben");
    g.setAmount(AmountRight(*ParseAmount("150,00"), 0));
    g.setToAccount("12345-6");
    g.setReference("77");
    // The amount is typed with a decimal comma but stored with a point and no padding; the printer
    // deals out its digits from this form.
    ASSERT_EQ(g.Amount(), "150.00");
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    giro::PrintGiroForm(*sheet, g, 'P');
    sheet->EndSheet();

    // The amount: öre in the boxes at 1850 and 1786, a gap of 36, then the
    // kronor at 1686, 1622 and 1558, all in the large font.
    const auto amount = in({1500, 670, 1900, 750});
    ASSERT_EQ(amount.size(), 5u);
    // Drawing goes from right to left, so the digits of 150.00 come out reversed. Boxes are 50
    // wide and 64 apart, and the gap comes on top between öre and kronor: 1786 - 64 - 36 = 1686.
    const int lefts[5] = {1850, 1786, 1686, 1622, 1558};
    const char* digits[5] = {"0", "0", "0", "5", "1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(amount[static_cast<std::size_t>(i)]->text, digits[i]) << i;
        EXPECT_TRUE(centred(*amount[static_cast<std::size_t>(i)], lefts[i], lefts[i] + 50)) << i;
        EXPECT_EQ(amount[static_cast<std::size_t>(i)]->fontHeight, 66);
    }
    // The account number from its last character leftwards, 64 apart.
    const auto account = in({1300, 130, 1835, 210});
    // The hyphen of 12345-6 takes a box of its own, which makes seven; the first digit stands six
    // steps left of the last box, at 1785 - 384 = 1401.
    ASSERT_EQ(account.size(), 7u);
    EXPECT_EQ(account[0]->text, "6");
    EXPECT_TRUE(centred(*account[0], 1785, 1835));
    EXPECT_EQ(account[6]->text, "1");
    EXPECT_TRUE(centred(*account[6], 1785 - 6 * 64, 1835 - 6 * 64));
    const auto reference = in({800, 130, 1075, 210});
    ASSERT_EQ(reference.size(), 2u);
    EXPECT_TRUE(centred(*reference[0], 1025, 1075));
    EXPECT_TRUE(centred(*reference[1], 961, 1011));
    // Unlike the amount and the accounts, the recipient is drawn as one text and not one character
    // to a box.
    ASSERT_EQ(in({1150, 260, 1950, 340}).size(), 1u);
    EXPECT_EQ(in({1150, 260, 1950, 340})[0]->text, "Klubben");
}

TEST_F(GiroForms, AnEmptyAmountPrintsTheOreBoxesOnly) {
    GiroRec g{};
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    giro::PrintGiroForm(*sheet, g, 'P');
    sheet->EndSheet();
    // The box reaches further left than in the test before, so that a stray digit in the kronor
    // boxes would be counted too.
    const auto amount = in({1000, 670, 1900, 750});
    ASSERT_EQ(amount.size(), 2u);
    EXPECT_TRUE(centred(*amount[0], 1850, 1900));
    EXPECT_TRUE(centred(*amount[1], 1786, 1836));
}

TEST_F(GiroForms, BankgiroAmountsAreRightAlignedAndTextBlocksCentred) {
    GiroRec g{};
    g.setAmount("150.00");
    g.setMessage("rad ett\r\nrad tv\xE5");
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    giro::PrintGiroForm(*sheet, g, 'B');
    sheet->EndSheet();
    const SheetRect cell = LabelCell(setup, 1, 1);
    const auto amount = in({1670, 430, 2030, 485});
    ASSERT_EQ(amount.size(), 1u);
    const int right = SheetToDevice(cell.left + 2030);
    // The text is "150.00", six characters, so its start plus six character widths must meet the
    // box's right edge exactly.
    EXPECT_EQ(amount[0]->x + 6 * (amount[0]->fontHeight / 2), right);
    std::vector<const Op*> message;  // the amount's box lies inside the message's
    for (const Op* op : in({200, 80, 2050, 490}))
        if (op->text.rfind("rad", 0) == 0) message.push_back(op);
    ASSERT_EQ(message.size(), 2u);
    EXPECT_EQ(message[0]->x, message[1]->x);  // lines left-aligned among themselves
    // The line step equals the font height of 66: the lines follow each other with no extra space.
    EXPECT_EQ(message[1]->y - message[0]->y, 66);
}

TEST_F(GiroForms, TheSendersFinalLineBreakIsNoLineOfItsOwn) {
    // Three lines and a final break: measured as three, the large font fits
    // every box (measured as four it took the medium font on P and B and the
    // small one on N).
    for (const auto& [kind, box, height] : {std::tuple{'P', SheetRect{1150, 380, 1930, 600}, 66},
                                            std::tuple{'B', SheetRect{200, 540, 1100, 760}, 66},
                                            std::tuple{'N', SheetRect{110, 420, 1110, 600}, 66}}) {
        // Each kind needs a new sheet printer, since the texts are looked up on page 0 in the
        // first form only.
        SetUp();
        GiroRec g{};
        g.setSender(A("Per Åberg\r\nGatan 1\r\n123 45 Orten\r\n"));
        ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
        giro::PrintGiroForm(*sheet, g, kind);
        sheet->EndSheet();
        const auto lines = in(box);
        ASSERT_EQ(lines.size(), 3u) << kind;
        for (const Op* op : lines) EXPECT_EQ(op->fontHeight, height) << kind << " " << op->text;
        // Centred as three lines: as much room above the first as below the last.
        const SheetRect cell = LabelCell(setup, 1, 1);
        const int top = SheetToDevice(cell.top + box.top), bottom = SheetToDevice(cell.top + box.bottom);
        EXPECT_LE(std::abs((lines[0]->y - top) - (bottom - (lines[2]->y + height))), 1) << kind;
    }
}

// "###" in the message is the copy's running number: three copies print
// 001, 002 and 003, and a message without it prints as typed.
TEST_F(GiroForms, TheCopiesOfAFormNumberTheirHashes) {
    GiroRec g{};
    g.setRecipient("Klubben");
    g.setMessage("Lott nr ###\r\nserie ###-A");
    // One copy of each label, so the three copies come from the last argument of PrintSingleGiro
    // alone.
    setup.setKopiorAvVarje(1);
    ASSERT_TRUE(giro::PrintSingleGiro(*sheet, setup, printSetting, g, 'P', 3));
    std::vector<std::string> lott;
    // The texts are gathered over all pages in drawing order, so the test doesn't depend on how
    // the copies are spread over the sheets.
    for (int p = 0; p < out().pages(); ++p)
        for (const Op* op : out().pageOps(p, Op::Text))
            if (op->text.rfind("Lott", 0) == 0 || op->text.rfind("serie", 0) == 0) lott.push_back(op->text);
    EXPECT_EQ(lott, (std::vector<std::string>{"Lott nr 001", "serie 001-A", "Lott nr 002", "serie 002-A",
                                              "Lott nr 003", "serie 003-A"}));
    EXPECT_EQ(g.Message(), "Lott nr ###\r\nserie ###-A");  // the record keeps what was typed
    EXPECT_EQ(giro::NumberedMessage("utan nummer", 2), "utan nummer");
    // Only three hashes make up the number, filled with zeros to three digits; a fourth one stays
    // as typed.
    EXPECT_EQ(giro::NumberedMessage("####", 12), "012#");
}

struct Series : GiroForms {
    tallux::MemberList members;
    CompetitionList competitions;
    InfoRec club{};
    void SetUp() override {
        GiroForms::SetUp();
        BlankClub(club);
        club.setKlubbnamn(A("OK Tälje"));
        club.setPostgiro("11 22 33-4");
        club.setBankgiro("555-6666");
        // The two categories, with the unknown code XX used below, cover the three outcomes of the
        // fee lookup: a fee of 150, a fee of 0 and no category found.
        club.setKategoriKod(1, "SE");
        club.setKategoriAvgift(1, *ParseAmount("150"));
        club.setKategoriKod(2, "JU");
        club.setKategoriAvgift(2, Money{});
        // Each giro text carries its own number, so a test can tell which one landed on which
        // message line.
        for (int k = 1; k <= 9; ++k) club.setGirotext(k, "Text " + std::to_string(k));
    }
    // Members differ only in the fee category code given here, so a difference between two forms
    // comes from the fee or the kind.
    MedlRec member(std::string_view av) {
        MedlRec m;
        BlankMember(m);
        m.setFörnamn("Per");
        m.setEfternamn(A("Åberg"));
        m.setAdress("Gatan 1");
        m.setPostnr("123 45");
        m.setAdrort("Orten");
        m.setAv(av);
        m.setSortKey(A("Åberg"));
        return m;
    }
};

TEST_F(Series, MemberFeeFormsByKind) {
    // One record is filled three times on purpose: the 150.00 from the first form must be gone
    // when the later ones have no amount to print.
    GiroRec g{};
    giro::FillMemberFeeForm(club, member("SE"), 'P', "2024-03-09", g);
    auto lines = split(g.Message());
    // Kind P stacks everything: five lines of 80 characters for the club and the fee, then the
    // nine giro texts, 5 + 9 = 14.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], PadSpaces(A("OK Tälje 2024-03-09"), 80));
    EXPECT_EQ(lines[1], PadSpaces("PG:11 22 33-4, BG:555-6666", 80));
    EXPECT_EQ(lines[2], std::string(80, ' '));
    EXPECT_EQ(lines[3], PadSpaces("Medlavg: 150.00", 80));
    EXPECT_EQ(lines[5], "Text 1");
    EXPECT_EQ(lines[13], "Text 9");
    EXPECT_EQ(g.Amount(), "150.00");
    EXPECT_EQ(g.Sender(), A("Per Åberg\r\nGatan 1\r\n123 45 Orten\r\n"));

    giro::FillMemberFeeForm(club, member("XX"), 'N', "2024-03-09", g);
    lines = split(g.Message());
    // Kind N has room for only seven lines, so the 80 characters are split into halves of 40: the
    // fee part on the left and giro texts on the right. Texts 1 and 2 go to the left of the last
    // two lines.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3].substr(0, 40), PadSpaces(A("Medlavg: Okänd avgiftskategori"), 40));
    EXPECT_EQ(g.Amount(), "");
    // Giro text lines 3 to 9 in the right half of message lines 1 to 7.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)].substr(40, 6), "Text " + std::to_string(i + 3));
    EXPECT_EQ(lines[5].substr(0, 6), "Text 1");
    EXPECT_EQ(lines[6].substr(0, 6), "Text 2");

    giro::FillMemberFeeForm(club, member("JU"), 'B', "2024-03-09", g);
    lines = split(g.Message());
    // Kind B has ten lines and puts only texts 6 to 9 on the right, beside the first four; from
    // the fifth line the right half is blank.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].substr(40, 6), "Text 6");
    EXPECT_EQ(lines[3].substr(40, 6), "Text 9");
    EXPECT_EQ(lines[4].substr(40), std::string(40, ' '));
    EXPECT_EQ(g.Amount(), "");  // a fee of 0 is no amount
}

TEST_F(Series, AnEntryChargedOnlyTheSecondExtraFee) {
    AnmRec a{};
    a.setOrganiser("OK Ravinen");
    a.setCompName("Natt-OL");
    a.setCompDate("24-05-01");
    // Only the second extra fee has a price and is ticked in the entry. The 120 handed in is
    // printed as the entry fee as it stands; the 45 gets a line of its own and is not added to it.
    a.setExtraFee2(*ParseAmount("45"));
    EntrySlot e{};
    e.setMemberRecNo(1);
    e.setEntryClass("H21");
    e.setExtra2(1);
    e.setLate(1);
    const auto lines = split(giro::EntryFormMessage(club, a, e, *ParseAmount("120")));
    EXPECT_EQ(lines, (std::vector<std::string>{"\"OK Ravinen\"/ Natt-OL 24-05-01", "PG:11 22 33-4, BG:555-6666", "",
                                               "Klass : \"H21\"", "Anmavg:  120.00", "", "Extra2 :  45.00", "",
                                               "Extra4 :", A("Efteranmäld")}));
}

TEST_F(Series, MemberEntrySummariesSkipMembersWithoutEntriesAndEndWithTheTotals) {
    const int32_t entered = members.Add(member("SE"));
    const int32_t idle = members.Add(member("SE"));
    AnmRec a{};
    a.setOrganiser("OK Ravinen");
    a.setCompDate("24-05-01");
    a.setExtraFee1(*ParseAmount("100"));
    EntrySlot e{};
    e.setMemberRecNo(static_cast<int16_t>(entered));
    e.setEntryClass("H21");
    e.setExtra1(1);
    // A negative placing counts as not started, which gives the 1 on the "ej start" line of the
    // totals.
    e.setPlacing(-3);
    a.setEntry(1, e);
    const int32_t k = competitions.Add(a);
    GiroRec g{};
    char kind = 'P';
    ASSERT_TRUE(giro::SeriesPayee(ui, club, g, kind));
    EXPECT_EQ(g.Recipient(), A("OK Tälje"));
    EXPECT_EQ(g.ToAccount(), "11 22 33-4");
    // The result counts members with a form, not the totals form: the idle member is passed over
    // and gives no form. The record is shared by the whole series and holds the totals afterwards,
    // which is what the checks below read.
    EXPECT_EQ(giro::PrintMemberEntryGiros(*sheet, setup, printSetting, kind, club, competitions, members,
                                          {entered, idle}, {k}, g),
              1);
    EXPECT_EQ(g.Sender(), "Sammanlagt \r\n\r\n\r\n");
    const auto lines = split(g.Message());
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[3].substr(0, 20), A("Antal anmälningar : "));
    EXPECT_EQ(lines[3].substr(20), "   1");
    // The first extra fee of the competition, 100, is summed as lodging.
    EXPECT_EQ(lines[5], "Logi mm           :  100.00");
    EXPECT_EQ(lines[7], "Antal \"ej start\"  :    1");
    EXPECT_EQ(lines[11], "Antal efteranm... :    0");
    // Two forms: the member's and the totals, in the first two cells.
    EXPECT_EQ(sheet->row(), 2);

    giro::MemberEntrySums s;
    // The fields are number, fee and lodging, in the order of the columns in the table's heading.
    s.all = {2, *ParseAmount("240"), *ParseAmount("100")};
    const auto table = split(giro::EntrySummaryMessage(club, 'N', s));
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[2], std::string(17, ' ') + " antal............ avgift........... logi.............");
    EXPECT_EQ(table[3].substr(0, 18), A("anmälningar       "));
    // A label of 17 characters and three columns of 18 make 17 + 3 * 18 = 71.
    EXPECT_EQ(table[3].size(), 71u);
}

TEST_F(Series, AMissingPayeeAsksAndYesEndsTheSeries) {
    club.setPostgiro("");
    GiroRec g{};
    char kind = 'P';
    // The question is whether to cancel, so Yes makes SeriesPayee return false and the caller must
    // not print. The answer has to be queued before the call.
    ui.boxAnswers.push_back(BoxAnswer::Yes);
    EXPECT_FALSE(giro::SeriesPayee(ui, club, g, kind));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Betalningsmottagare/GiroNr ej angivna. Avbryta ");
    club.setGiroTyp(2);
    EXPECT_TRUE(giro::SeriesPayee(ui, club, g, kind));
    // kind is also an output: giro type 2 turns P into N and takes the account from the bankgiro,
    // so the empty postgiro no longer matters.
    EXPECT_EQ(kind, 'N');
    EXPECT_EQ(g.ToAccount(), "555-6666");
}

}  // namespace
