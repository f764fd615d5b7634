/*
 * Checks the member record (1113 bytes) and the club record (7892 bytes), both held as raw bytes
 * and reached through accessors at fixed offsets. The layout tests pin those offsets, and the
 * accessor tests look at the bytes behind each call. The rest covers blank records, the sort key,
 * the change between ANSI and OEM text, and the counting of members per fee category. Text is ANSI
 * when set; MemberToOem must run before the sort key is built, and MemberFromOem before names are
 * read again as ANSI.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "layout_checks.h"
#include "store/real48.h"
#include "store/records.h"
#include "store/text.h"

using namespace tallux;
using tallux::test::Published;

namespace {

// Expands an address block into its four lines, numbered from 1, each 23 bytes with the length
// byte. Klubbadress at 1221 has its fourth line at 1221 + 69 = 1290 and ends at 1313, where the
// next block starts.
std::vector<Published> addressBlock(const std::string& name, uint32_t at) {
    std::vector<Published> out;
    for (int i = 1; i <= 4; ++i)
        out.push_back({name + "[" + std::to_string(i) + "]", at + 23 * static_cast<uint32_t>(i - 1), 23});
    return out;
}

}  // namespace

// Text widths include the length byte, so Lnr with 5 bytes holds 4 characters. The last field ends
// at 993 + 120 = 1113, the record's length.
TEST(MedlRecLayout, FieldsAtThePublishedOffsets) {
    tallux::test::ExpectLayout(MedlRecLayout(), 1113,
                               {
                                   {"DeletedMark", 0, 4}, {"Lnr", 4, 5},        {"RecNo", 9, 4},
                                   {"SortKey", 13, 31},   {"Efternamn", 44, 19}, {"Förnamn", 63, 15},
                                   {"Adress", 78, 23},    {"Postnr", 101, 8},   {"Adrort", 109, 13},
                                   {"Telefon", 122, 15},  {"Persnr", 137, 12},  {"Ut", 149, 3},
                                   {"Av", 152, 3},        {"Funkt", 155, 9},    {"Klass", 164, 9},
                                   {"Ranking", 173, 4},   {"Extra1", 177, 2},   {"Extra2", 179, 2},
                                   {"AnmMark", 181, 4},   {"Reserv185", 185, 800}, {"BrickSI", 985, 4},
                                   {"BrickEM", 989, 4},   {"Reserv993", 993, 120},
                               });
    static_assert(sizeof(MedlRec) == 1113);
}

TEST(InfoRecLayout, FieldsAtThePublishedOffsets) {
    // Long tables are sampled near their ends. Category rows 0 to 5 take 18 bytes each from 134,
    // so row 5 is at 224. Statistics years count from 1 and start at 146 + 96 * year, with six
    // rows of 16 bytes: year 1 is at 242, and the last fee of year 10 ends at 1202, where
    // FilterAktiva begins.
    std::vector<Published> t = {
        {"DeletedMark", 0, 4},          {"KlubbNr", 4, 3},
        {"Klubbnamn", 7, 31},           {"GiroTyp", 38, 1},
        {"KopiaBibliotek", 39, 65},     {"Postgiro", 104, 15},
        {"Bankgiro", 119, 15},          {"Avgiftskategori[0].Kod", 134, 3},
        {"Avgiftskategori[0].Antal", 137, 2}, {"Avgiftskategori[0].Avgift", 139, 6},
        {"Avgiftskategori[0].Summa", 145, 6}, {"Avgiftskategori[0].Filter", 151, 1},
        {"Avgiftskategori[5].Kod", 224, 3},   {"Avgiftskategori[5].Filter", 241, 1},
        {"Årsstatistik[1].Rad[0].AntalOrdinarie", 242, 2},
        {"Årsstatistik[1].Rad[0].AntalEfteranm", 244, 2},
        {"Årsstatistik[1].Rad[0].AvgiftOrdinarie", 246, 6},
        {"Årsstatistik[1].Rad[0].AvgiftEfteranm", 252, 6},
        {"Årsstatistik[3].Rad[2].AntalOrdinarie", 146 + 96 * 3 + 16 * 2, 2},
        {"Årsstatistik[10].Rad[5].AvgiftEfteranm", 146 + 960 + 80 + 10, 6},
        {"FilterAktiva", 1202, 1},      {"FilterFunktionärer", 1203, 1},
        {"Reserv1204", 1204, 3},        {"FilterFödelseår", 1207, 4},
        {"ReservText1211", 1211, 4},    {"Reserv1215", 1215, 6},
        {"Girotext[1]", 1497, 31},      {"Girotext[9]", 1497 + 8 * 31, 31},
        {"Sortering[1]", 1776, 1},      {"Sortering[10]", 1785, 1},
        {"Reserv1786", 1786, 1},        {"Tävlingsår", 1879, 2},
        {"AnmAvgiftElit", 1881, 6},     {"AnmAvgiftUngdom", 1887, 6},
        {"AnmAvgiftÖvriga", 1893, 6},   {"Licenserade", 1899, 1},
        {"Märkestabell", 1900, 2},      {"Reserv1902", 1902, 5604},
        {"Startlisteavgift", 7506, 6},  {"Resultatlisteavgift", 7512, 6},
        {"Reserv7518", 7518, 374},
    };
    for (auto [name, at] : {std::pair<const char*, uint32_t>{"Klubbadress", 1221}, {"Startlistemottagare", 1313},
                            {"Resultatlistemottagare", 1405}, {"Klubbkassör", 1787}})
        for (const auto& p : addressBlock(name, at)) t.push_back(p);
    tallux::test::ExpectLayout(InfoRecLayout(), 7892, t);
    // The size has to match the layout exactly: padding or an extra member would make the type
    // longer than the record it stands for.
    static_assert(sizeof(InfoRec) == 7892);
}

TEST(InfoRecLayout, IndexedAccessorsReachTheirBytes) {
    InfoRec c;
    c.setKategoriAntal(3, 0x1234);
    // Row 3 starts at 134 + 3 * 18, and its count lies 3 bytes in, after the code; the low byte
    // comes first.
    EXPECT_EQ(c.bytes[134 + 54 + 3], 0x34);
    EXPECT_EQ(c.bytes[134 + 54 + 4], 0x12);
    c.setStatAntalEfteranm(10, 5, -2);
    EXPECT_EQ(c.bytes[146 + 960 + 80 + 2], 0xFE);
    EXPECT_EQ(c.bytes[146 + 960 + 80 + 3], 0xFF);
    c.setStatAvgiftOrdinarie(1, 0, 100.0_kr);
    EXPECT_EQ(ReadReal48(c.data() + 246), 100.0);
    c.setKlubbkassör(4, "Box 12");
    EXPECT_EQ(c.bytes[1787 + 69], 6);
    EXPECT_EQ(std::memcmp(c.data() + 1787 + 70, "Box 12", 6), 0);
    c.setGirotext(9, "Tack!");
    EXPECT_EQ(c.bytes[1745], 5);
    c.setSortering(10, -3);
    EXPECT_EQ(c.bytes[1785], 0xFD);
    EXPECT_EQ(c.Sortering(10), -3);
    // Indices outside the tables neither read nor write.
    const InfoRec before = c;
    // The tables differ in their first index: categories run from 0 to 5, years from 1 to 10, and
    // the text lines and sort settings start at 1. Each call here is just outside its table, and
    // comparing the whole record shows that no neighbouring byte was written either.
    c.setKategoriAntal(6, 1);
    c.setStatAntalOrdinarie(0, 0, 1);
    c.setStatAntalOrdinarie(11, 0, 1);
    c.setGirotext(10, "x");
    c.setSortering(0, 1);
    c.setKlubbadress(5, "x");
    EXPECT_EQ(c, before);
    // Clearing a year must stop at its own 96 bytes: year 10 loses its counts while the fee set in
    // year 1 stays.
    c.clearYearStatistics(10);
    EXPECT_EQ(c.StatAntalEfteranm(10, 5), 0);
    EXPECT_EQ(c.StatAvgiftOrdinarie(1, 0), 100.0_kr);
}

TEST(MedlRec, TextFieldsAreCutAndTheirTailZeroed) {
    MedlRec m;
    // The filler makes stale bytes visible: a tail that is not zeroed, or a write into the next
    // field, shows up as a wrong value.
    m.bytes.fill(0xAA);
    m.setEfternamn("Lindqvist-Andersson-Berg");  // 24 > 18
    EXPECT_EQ(m.Efternamn(), "Lindqvist-Andersso");
    m.setEfternamn("Ek");
    EXPECT_EQ(m.bytes[44], 2);
    // The length is at 44 and \"Ek\" at 45 and 46, so the tail runs from 47 to 62. Without the
    // zeroing, letters of the longer name set before would stay in the record.
    for (int i = 47; i < 63; ++i) EXPECT_EQ(m.bytes[static_cast<std::size_t>(i)], 0) << i;
    EXPECT_EQ(m.bytes[63], 0xAA);  // the next field is untouched
    m.bytes[44] = 200;             // a damaged length byte reads as the full width
    // The length is limited to 18 on reading; taken as it stands, 200 would run on through the
    // fields behind.
    EXPECT_EQ(m.Efternamn().size(), 18u);
}

TEST(BlankRecords, Defaults) {
    MedlRec m;
    // Starting from 0x55 shows that BlankMember sets every byte itself and does not count on a
    // record that is already zero.
    m.bytes.fill(0x55);
    BlankMember(m);
    MedlRec expected;
    // Only two fields of a blank member are not zero: Lnr \"9999\" and the category code \"ZZ\".
    const uint8_t lnr[] = {4, '9', '9', '9', '9'}, av[] = {2, 'Z', 'Z'};
    std::memcpy(expected.data() + 4, lnr, 5);
    std::memcpy(expected.data() + 152, av, 3);
    EXPECT_EQ(m, expected);

    InfoRec c;
    c.bytes.fill(0x55);
    BlankClub(c);
    // Row 5 carries \"ZZ\", the code a blank member has, so new members are counted there until
    // the club defines other categories.
    EXPECT_EQ(c.KategoriKod(5), "ZZ");
    for (int r = 0; r < 5; ++r) EXPECT_EQ(c.KategoriKod(r), "") << r;
    EXPECT_EQ(c.AnmAvgiftElit(), 100.0_kr);
    EXPECT_EQ(c.AnmAvgiftUngdom(), 30.0_kr);
    EXPECT_EQ(c.AnmAvgiftÖvriga(), 65.0_kr);
    EXPECT_EQ(c.Startlisteavgift(), 10.0_kr);
    EXPECT_EQ(c.Resultatlisteavgift(), 20.0_kr);
    EXPECT_EQ(c.Tävlingsår(), 1);
    EXPECT_EQ(c.Märkestabell(), 12);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(c.bytes[static_cast<std::size_t>(1775 + k)], k);
    // Everything else is zero.
    InfoRec rest = c;
    // The ranges are those of the defaults checked above: the code of row 5, the ten sort
    // settings, the year, three fees, the badge table number and the last two fees. With them
    // cleared, any other byte that is set makes the comparison fail.
    const std::pair<uint32_t, uint32_t> set[] = {{224, 3}, {1776, 10}, {1879, 2}, {1881, 18}, {1900, 2}, {7506, 12}};
    for (auto [at, n] : set) std::memset(rest.data() + at, 0, n);
    EXPECT_EQ(rest, InfoRec{});
}

// The key is 18 characters of the surname, 5 of the first name, 5 of the address and 2 of Persnr,
// each part cut or filled with blanks to its width. A capital follows the start of a name, a
// blank, a hyphen or a point, as in \"Von Sydow\", \"Lindqvist-Andersso\" and \"Per.O\".
TEST(BuildSortKey, CapitalisesTheNamesAndBuildsThirtyCharacters) {
    struct Case {
        const char* efternamn;
        const char* fornamn;
        const char* adress;
        const char* persnr;
        const char* key;
        const char* efternamnAfter;
    };
    const Case cases[] = {
        {"ANDERSSON", "anna-karin", "storgatan 12", "551231-1234", "Andersson         Anna-Storg55", "Andersson"},
        // An empty first name leaves blanks in positions 19..23.
        {"ek", "", "", "", "Ek                            ", "Ek"},
        {"von sydow", "Per.olof", "Box 5", "7", "Von Sydow         Per.OBox 57 ", "Von Sydow"},
        {"LINDQVIST-ANDERSSON", "Eva", "Åsgatan", "60", "Lindqvist-AnderssoEva  Åsgat60", "Lindqvist-Andersso"},
    };
    for (const auto& c : cases) {
        MedlRec m;
        BlankMember(m);
        m.setEfternamn(utf8ToAnsi(c.efternamn));
        m.setFörnamn(utf8ToAnsi(c.fornamn));
        m.setAdress(utf8ToAnsi(c.adress));
        m.setPersnr(c.persnr);
        // BuildSortKey works on OEM text, so the conversion comes first; the letters in
        // \"Åsgatan\" would otherwise be taken for other characters.
        MemberToOem(m);
        Text key = BuildSortKey(m);
        EXPECT_EQ(key.size(), 30u);
        // The key is both returned and stored in the record, and the two must agree.
        EXPECT_EQ(key, m.SortKey());
        EXPECT_EQ(ansiToUtf8(OemToAnsiText(key)), c.key);
        MemberFromOem(m);
        // Building the key also rewrites the name in the record itself, so the new capitals are
        // there after the conversion back.
        EXPECT_EQ(ansiToUtf8(m.Efternamn()), c.efternamnAfter);
    }
}

TEST(BuildSortKey, SwedishAndGermanLettersSurviveTheCaseRewrite) {
    MedlRec m;
    BlankMember(m);
    // Ö inside a word has to become ö, and å at the start Å, though neither is ASCII; ß stays as
    // it is.
    m.setEfternamn(utf8ToAnsi("BJÖRK-STRAUß"));
    m.setFörnamn(utf8ToAnsi("åsa"));
    m.setAdress(utf8ToAnsi("ÄNGSVÄGEN 3"));
    MemberToOem(m);
    BuildSortKey(m);
    MemberFromOem(m);
    EXPECT_EQ(ansiToUtf8(m.Efternamn()), "Björk-Strauß");
    EXPECT_EQ(ansiToUtf8(m.Förnamn()), "Åsa");
    EXPECT_EQ(ansiToUtf8(m.Adress()), "Ängsvägen 3");
    // The blank Persnr gives the two blanks at the end. MemberFromOem converts the stored key
    // along with the other texts.
    EXPECT_EQ(ansiToUtf8(m.SortKey()), "Björk-Strauß      Åsa  Ängsv  ");
}

TEST(Conversions, ExactlyTheListedFields) {
    // Lnr is a text but not in the list, so its bytes stay the same in both directions.
    tallux::test::ExpectConverted(MedlRecLayout(), {"SortKey", "Efternamn", "Förnamn", "Adress", "Postnr", "Adrort",
                                                    "Telefon", "Persnr", "Ut", "Av", "Funkt", "Klass"});
    // KlubbNr and KopiaBibliotek are left out on purpose of the comparison: a path such as
    // KopiaBibliotek has to keep its bytes, or it would name another directory.
    std::set<std::string> club = {"Klubbnamn", "Postgiro", "Bankgiro", "FilterFödelseår", "ReservText1211"};
    for (int r = 0; r <= 5; ++r) club.insert("Avgiftskategori[" + std::to_string(r) + "].Kod");
    for (const char* block : {"Klubbadress", "Startlistemottagare", "Resultatlistemottagare", "Klubbkassör"})
        for (int i = 1; i <= 4; ++i) club.insert(std::string(block) + "[" + std::to_string(i) + "]");
    for (int i = 1; i <= 9; ++i) club.insert("Girotext[" + std::to_string(i) + "]");
    tallux::test::ExpectConverted(InfoRecLayout(), club);
}

TEST(Conversions, TouchOnlyConvertedTextsAndRoundTrip) {
    tallux::test::ExpectConversionRoundTrip(
        MedlRecLayout(), [](uint8_t* p) { ConvertToOem(MedlRecLayout(), p); },
        [](uint8_t* p) { ConvertToAnsi(MedlRecLayout(), p); });
    tallux::test::ExpectConversionRoundTrip(
        InfoRecLayout(), [](uint8_t* p) { ConvertToOem(InfoRecLayout(), p); },
        [](uint8_t* p) { ConvertToAnsi(InfoRecLayout(), p); });

    MedlRec m;
    BlankMember(m);
    m.setLnr(utf8ToAnsi("ä123"));  // not converted even when it holds a letter
    m.setEfternamn(utf8ToAnsi("Sjöberg"));
    MemberToOem(m);
    // Byte 4 is the length of Lnr, so byte 5 is its first character, still the ANSI ä.
    EXPECT_EQ(m.bytes[5], 0xE4);
    EXPECT_EQ(m.bytes[47], 0x94);  // ö in code page 850
    InfoRec c;
    BlankClub(c);
    c.setKopiaBibliotek(utf8ToAnsi("/hem/säkerhet"));
    c.setKlubbNr("01");
    c.setKlubbnamn(utf8ToAnsi("OK Älgen"));
    const InfoRec before = c;
    ClubToOem(c);
    EXPECT_EQ(c.KopiaBibliotek(), before.KopiaBibliotek());
    EXPECT_EQ(c.Klubbnamn()[3], '\x8E');  // Ä in code page 850
    ClubFromOem(c);
    // Comparing whole records shows that the way there and back restores the converted texts and
    // leaves the rest alone.
    EXPECT_EQ(c, before);
}

TEST(CategoryCounting, MembersInAndOut) {
    InfoRec c;
    BlankClub(c);
    // The first entry only fills index 0, so that an index equals its row; rows 1 to 5 hold
    // categories and row 0 the totals. Rows 3 and 4 are left without a code.
    const char* codes[] = {"", "A", "B", "", "", "ZZ"};
    for (int r = 1; r <= 5; ++r) c.setKategoriKod(r, codes[r]);
    c.setKategoriAvgift(1, 100.0_kr);
    c.setKategoriAvgift(3, 50.0_kr);
    c.setKategoriAvgift(5, 20.0_kr);
    EXPECT_EQ(FindCategoryRow(c, "B"), 2);
    // 0 can mean \"not found\" because row 0 holds the totals and is never a category.
    EXPECT_EQ(FindCategoryRow(c, "Q"), 0);

    EXPECT_EQ(CountMemberIn(c, "A"), 1);
    EXPECT_EQ(CountMemberIn(c, "A"), 1);
    EXPECT_EQ(c.KategoriAntal(1), 2);
    EXPECT_EQ(c.KategoriSumma(1), 200.0_kr);
    // An unknown code takes the first unused row, which gets the code.
    EXPECT_EQ(CountMemberIn(c, "Q"), 3);
    EXPECT_EQ(c.KategoriKod(3), "Q");
    // The fee of 50 was set while the row had no code, and it applies as soon as \"Q\" takes the
    // row.
    EXPECT_EQ(c.KategoriSumma(3), 50.0_kr);
    EXPECT_EQ(CountMemberIn(c, "ZZ"), 5);
    EXPECT_EQ(c.KategoriAntal(0), 4);
    // Two members at 100, one at 50 and one at 20 make 270.
    EXPECT_EQ(c.KategoriSumma(0), 270.0_kr);

    // A fee change moves the row sum and the total with it.
    SetCategoryFee(c, 1, 150.0_kr);
    EXPECT_EQ(c.KategoriSumma(1), 300.0_kr);
    // The row goes from 200 to 300, so the total rises by the same 100, from 270 to 370.
    EXPECT_EQ(c.KategoriSumma(0), 370.0_kr);

    // Leaving: no search for an unused row; an unknown code leaves row 5.
    EXPECT_EQ(CountMemberOut(c, "A"), 1);
    EXPECT_EQ(c.KategoriAntal(1), 1);
    EXPECT_EQ(c.KategoriSumma(1), 150.0_kr);
    // Row 4 is unused here and would have taken \"X\" on the way in; on the way out it must stay
    // without a code.
    EXPECT_EQ(CountMemberOut(c, "X"), 5);
    EXPECT_EQ(c.KategoriAntal(5), 0);
    EXPECT_EQ(c.KategoriKod(4), "");
    EXPECT_EQ(c.KategoriAntal(0), 2);
    // What remains is one member at 150 and one at 50.
    EXPECT_EQ(c.KategoriSumma(0), 200.0_kr);
}

TEST(CategoryCounting, NoMatchAndAllFiveCodesInUseCountsInRowFive) {
    InfoRec c;
    BlankClub(c);
    const char* codes[] = {"", "A", "B", "C", "D", "E"};
    for (int r = 1; r <= 5; ++r) c.setKategoriKod(r, codes[r]);
    c.setKategoriAvgift(5, 75.0_kr);
    // With no \"ZZ\" row and no unused row left, row 5 takes the member but keeps its own code and
    // fee.
    EXPECT_EQ(CountMemberIn(c, "ZZ"), 5);
    EXPECT_EQ(c.KategoriKod(5), "E");
    EXPECT_EQ(c.KategoriAntal(5), 1);
    EXPECT_EQ(c.KategoriSumma(5), 75.0_kr);
    EXPECT_EQ(c.KategoriSumma(0), 75.0_kr);
    // A new member of a blank club falls into the "ZZ" row 5.
    InfoRec blank;
    BlankClub(blank);
    MedlRec m;
    BlankMember(m);
    // Rows 1 to 4 are unused, yet the member goes to row 5: a matching code is looked for before
    // an unused row. In the other order row 1 would get the code \"ZZ\".
    EXPECT_EQ(CountMemberIn(blank, m.Av()), 5);
    EXPECT_EQ(blank.KategoriKod(1), "");
}
