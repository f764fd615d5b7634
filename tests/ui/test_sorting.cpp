/*
 * Checks how members are put in order for printed lists, from single sort fields to a finished
 * run. ClassKey and SortFieldText give the raw pieces, SortText joins those chosen by a SortSpec
 * into one byte string, and Sort orders such strings paired with a number that leads back to the
 * record. Sort is used in a fixed order: SortOpen with the count, SortAdd, SortRun, then SortNext
 * per element. The number of open sorts is shared by all Sort objects, so the limit test measures
 * it against the value found at its start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "ui/sorting.h"
#include "store/records.h"
#include "../members/test_sorting_ui.h"

namespace tallux {
namespace {

using test::A;
using test::U;

// BlankMember runs first so that fields the caller leaves out hold a defined blank value, since
// several tests compare padded texts byte by byte.
MedlRec member(std::string_view efternamn, std::string_view fornamn = "", std::string_view klass = "") {
    MedlRec m;
    BlankMember(m);
    m.setEfternamn(A(efternamn));
    m.setFörnamn(A(fornamn));
    m.setKlass(A(klass));
    return m;
}

// Sorts members by their output sort text and answers their surnames.
std::vector<std::string> ordered(const std::vector<MedlRec>& ms, const SortSpec& spec) {
    test::RecordingUi ui;
    Sort s(ui);
    EXPECT_TRUE(s.SortOpen(static_cast<int32_t>(ms.size())));
    // The element's number is the index into ms, which is how SortNext leads back to the member
    // after the texts have been reordered.
    for (std::size_t i = 0; i < ms.size(); ++i) s.SortAdd({static_cast<int16_t>(i), SortText(ms[i], spec)});
    s.SortRun();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ms.size(); ++i) out.push_back(U(ms[static_cast<std::size_t>(s.SortNext().number)].Efternamn()));
    return out;
}

// The field number k counts from 1 while the array counts from 0. The size of v is the priority
// and its sign the direction, so only(1, -1) is surname alone, descending.
SortSpec only(int k, int v) {
    SortSpec s{};
    s[static_cast<std::size_t>(k - 1)] = static_cast<int8_t>(v);
    return s;
}

// A numbered class gives a digit for elite (0) or not (1), a digit for the leading letter (H 0, D
// 1, Ö 4), 100 minus the age in three digits, the suffix or 0, then the class itself, cut at 8
// characters. So D16 gives 1, 1, 084, 0, D16, which is cut to 110840D1. The suffixes AL and AK
// change places in the key, which puts AL ahead of AK. Classes without an age start with 3 (DIR)
// or 9, and an empty class gets a key of z's that sorts behind the others here.
TEST(ClassKey, BuildsTheKeyOfEachKindOfClass) {
    struct Case { const char* klass; const char* key; };
    const Case cases[] = {
        {"H21E", "00079EH2"}, {"D16", "110840D1"}, {"H10", "100900H1"}, {"", "9zzzzzzz"},
        {"D21E", "01079ED2"}, {"N", "9NN"},           {"DIR", "3DIRDIR"},  {"H21AL", "10079AKH"},
        {"D21AK", "11079ALD"}, {"H35K", "10065KH3"},  {"Ö10", "140900Ö1"}, {"Inskolning", "9Inskoln"},
        {"HD14", "100860HD"},  {"ÖM", "9ÖMÖM"},
    };
    for (const Case& c : cases) EXPECT_EQ(U(ClassKey(A(c.klass))), c.key) << c.klass;
}

TEST(ClassKey, ElitePrecedesYouthPrecedesOthersAndOldPrecedesYoung) {
    // Elite classes first, then men before women, then older age groups before younger;
    // classes without sex, then the direction classes.
    std::vector<std::string> classes = {"D10", "H12", "D21E", "H21E", "H21", "Ö5", "DIR1", "H40"};
    std::sort(classes.begin(), classes.end(),
              [](const auto& a, const auto& b) { return CompareSortTexts(ClassKey(A(a)), ClassKey(A(b))) < 0; });
    // Subtracting the age from 100 is what puts older groups first in an ascending sort: H40 gives
    // 060, H21 gives 079 and H12 gives 088. The sex digit stands before the age, so D10 follows
    // H12 whatever the ages are.
    EXPECT_EQ(classes, (std::vector<std::string>{"H21E", "D21E", "H40", "H21", "H12", "D10", "Ö5", "DIR1"}));
}

// The source is not always copied as it stands: the postal code loses its inner space before
// padding (123 45 becomes 12345 and two blanks), the birth year is the first two digits of the
// personal number, and the class field is the ClassKey.
TEST(SortFields, EachFieldGivesItsSourceCutAndPaddedToItsWidth) {
    MedlRec m = member("Andersson", "Eva", "H21E");
    m.setAdress(A("Storgatan 12"));
    m.setPostnr(A("123 45"));
    m.setPersnr(A("551231-1234"));
    m.setUt("A");
    m.setAv("SE");
    m.setFunkt(A("Kassör"));
    m.setLnr("0042");
    struct Case { int k; const char* name; const char* text; };
    const Case cases[] = {
        {1, "efternamn ", "Andersso"}, {2, "förnamn   ", "Ev"},  {3, "adress    ", "Storgatan 12        "},
        {4, "postnummer", "12345  "},  {5, "födelseår ", "55"},  {6, "utdelnkod ", "A "},
        {7, "avg.kateg.", "SE"},       {8, "funktionär", "Kassör  "}, {9, "tävl.klass", "00079EH2"},
        {10, "anm.nummer", "0042"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U(SortFieldName(c.k)), c.name) << c.k;
        EXPECT_EQ(U(SortFieldText(m, c.k)), c.text) << c.k;
        EXPECT_EQ(SortFieldText(m, c.k).size(), static_cast<std::size_t>(SortFieldWidth(c.k)));
    }
    // An empty surname still fills its 8 positions; otherwise the fields joined after it would
    // shift and be compared against the wrong columns.
    EXPECT_EQ(SortFieldText(member(""), 1), "        ");
}

TEST(SortText, SwedishSurnamesComeInAlphabeticalOrder) {
    const std::vector<MedlRec> ms = {member("Öberg"), member("Ärlig"), member("Åberg"), member("Zetterberg"),
                                     member("Andersson"), member("Wahlström"), member("Vik")};
    // Raw bytes would put Ä (0xC4) before Å (0xC5), so this order depends on the Swedish weights.
    // Vik before Wahlström also shows that V and W count as separate letters; as one letter, Wa
    // would precede Vi.
    EXPECT_EQ(ordered(ms, only(1, 1)),
              (std::vector<std::string>{"Andersson", "Vik", "Wahlström", "Zetterberg", "Åberg", "Ärlig", "Öberg"}));
}

TEST(SortText, SmallSwedishLettersAndAccentsSortWithTheirLetters) {
    // å ä ö after z, in that order, as capitals and small letters alike;
    // é with e, ü with y, ø with ö.
    const std::vector<MedlRec> ms = {member("Bö"), member("Bä"), member("Bå"), member("Bz"), member("Bé"),
                                     member("Bf"), member("BÅ"), member("Bü"), member("Bø")};
    const auto got = ordered(ms, only(1, 1));
    // Positions are compared instead of the whole list because some names, such as Bå and BÅ, have
    // equal weights, and their mutual order is not part of what is checked.
    auto pos = [&](const char* n) { return std::find(got.begin(), got.end(), n) - got.begin(); };
    EXPECT_LT(pos("Bé"), pos("Bf"));
    EXPECT_LT(pos("Bf"), pos("Bü"));
    EXPECT_LT(pos("Bü"), pos("Bz"));
    EXPECT_LT(pos("Bz"), pos("Bå"));
    EXPECT_LT(pos("BÅ"), pos("Bä"));
    EXPECT_LT(pos("Bå"), pos("Bä"));
    EXPECT_LT(pos("Bä"), pos("Bö"));
    EXPECT_LT(pos("Bä"), pos("Bø"));
    // The three weights follow directly on Z (0x5A), which gives å, ä, ö their places at the end
    // of the alphabet.
    for (unsigned char c : {0xE5, 0xC5}) EXPECT_EQ(SwedishWeight(c), 0x5B);
    for (unsigned char c : {0xE4, 0xC4}) EXPECT_EQ(SwedishWeight(c), 0x5C);
    for (unsigned char c : {0xF6, 0xD6}) EXPECT_EQ(SwedishWeight(c), 0x5D);
    // Blank must weigh less than digits and letters, because short names are padded with blanks:
    // Berg then comes before Bergman.
    EXPECT_LT(SwedishWeight(' '), SwedishWeight('0'));
    EXPECT_LT(SwedishWeight('9'), SwedishWeight('A'));
}

// Complementing lets one ascending comparison serve both directions, even when they are mixed
// within a text. Ö weighs 0x5D and becomes 0xA2, Å weighs 0x5B and becomes 0xA4, so Ö now comes
// first. The padding is complemented too.
TEST(SortText, DescendingFieldsAreComplementedByteByByte) {
    const MedlRec a = member("Andersson");
    const Text asc = SortText(a, only(1, 1));
    const Text desc = SortText(a, only(1, -1));
    ASSERT_EQ(asc.size(), 8u);
    ASSERT_EQ(desc.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(static_cast<unsigned char>(desc[i]), 255 - static_cast<unsigned char>(asc[i]));
    EXPECT_EQ(ordered({member("Andersson"), member("Öberg"), member("Berg")}, only(1, -1)),
              (std::vector<std::string>{"Öberg", "Berg", "Andersson"}));
}

TEST(SortText, FieldsJoinInPriorityOrderNotFieldOrder) {
    SortSpec spec{};
    spec[8] = 1;   // tävl.klass first
    spec[0] = -2;  // then efternamn descending
    spec[1] = 3;   // then förnamn
    const std::vector<MedlRec> ms = {member("Berg", "Bo", "H10"), member("Alm", "Åsa", "H21E"),
                                     member("Berg", "Al", "H10"), member("Öst", "Ulf", "H10")};
    EXPECT_EQ(U(SortText(ms[0], spec).substr(0, 8)), "100900H1");
    // Class 8, surname 8 and first name 2 make 18; unused fields add nothing.
    EXPECT_EQ(SortText(ms[0], spec).size(), 18u);
    const auto got = ordered(ms, spec);
    // Alm leads through the elite class. The other three share the key for H10, so the descending
    // surname puts Öst before the Bergs.
    EXPECT_EQ(got, (std::vector<std::string>{"Alm", "Öst", "Berg", "Berg"}));
    // The two Bergs are told apart by the first name at priority 3.
    EXPECT_LT(CompareSortTexts(SortText(ms[2], spec), SortText(ms[0], spec)), 0);
}

TEST(SortText, NoFieldUsedFallsBackToTheMembersSortKeyAndTextsStopAt40) {
    MedlRec m = member("Berg");
    m.setSortKey(A("Berg              Bo   Stora55"));
    EXPECT_EQ(SortText(m, SortSpec{}), SwedishCollation(m.SortKey()));
    SortSpec all{};
    for (int k = 0; k < kSortFields; ++k) all[static_cast<std::size_t>(k)] = static_cast<int8_t>(k + 1);
    // All ten fields together are 63 wide. The first five take 39, so a single character of the
    // sixth fits and the later ones have no influence on the order.
    EXPECT_EQ(SortText(m, all).size(), kSortTextWidth);
}

// Zero means unused, and the sizes of the others must be 1, 2, 3 and so on, once each. A 3 and a 1
// without a 2 fail, and so do 1 and -1, since the sign does not make a priority distinct. A spec
// of zeros is valid and leads to the fallback on the member's own sort key.
TEST(SortSpec, PrioritiesMustRunWithoutGaps) {
    EXPECT_TRUE(SortSpecValid(SortSpec{}));
    EXPECT_TRUE(SortSpecValid({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(SortSpecValid({0, -2, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(SortSpecValid({0, 3, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(SortSpecValid({1, -1, 0, 0, 0, 0, 0, 0, 0, 0}));
    InfoRec club;
    BlankClub(club);
    EXPECT_EQ(SortSpecOf(club), (SortSpec{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(SortFacility, SortsByteByByteWithPrefixesFirstLikeAReferenceSort) {
    test::RecordingUi ui;
    Sort s(ui);
    std::mt19937 rng(7);
    std::vector<Text> texts = {"", "a", "ab", "abc", "b", "\xFF", "\x80", "ab"};
    for (int i = 0; i < 1500; ++i) {
        Text t(rng() % 6, ' ');
        for (char& c : t) c = static_cast<char>("aAb\xE5\xFF\x01"[rng() % 6]);
        texts.push_back(t);
    }
    ASSERT_TRUE(s.SortOpen(static_cast<int32_t>(texts.size())));
    for (std::size_t i = 0; i < texts.size(); ++i) s.SortAdd({static_cast<int16_t>(i), texts[i]});
    s.SortRun();
    std::vector<Text> got;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SortElement e = s.SortNext();
        // Number and text must move together; a sort that swapped one without the other would
        // still give ordered texts but point at the wrong records.
        EXPECT_EQ(e.text, texts[static_cast<std::size_t>(e.number)]);
        got.push_back(e.text);
    }
    std::vector<Text> want = texts;
    // The reference uses the same CompareSortTexts, so this tests the sorting procedure and not
    // the comparison.
    std::sort(want.begin(), want.end(), [](const Text& a, const Text& b) { return CompareSortTexts(a, b) < 0; });
    EXPECT_EQ(got, want);
    // Reading past the end gives number 0 and an empty text. Since 0 is also a valid number here,
    // a caller has to count its reads instead of looking for an end mark.
    const SortElement end = s.SortNext();
    EXPECT_EQ(end.number, 0);
    EXPECT_EQ(end.text, "");
}

TEST(SortFacility, HoldsAtMostTheAnnouncedNumberAndCutsTextsTo40) {
    test::RecordingUi ui;
    Sort s(ui);
    ASSERT_TRUE(s.SortOpen(2));
    s.SortAdd({1, "b"});
    s.SortAdd({2, Text(50, 'a')});
    s.SortAdd({3, "a"});  // ignored: two were announced
    EXPECT_EQ(s.held(), 2);
    s.SortRun();
    // Had the third element been kept, its single a would come out first, as a prefix of the
    // forty.
    EXPECT_EQ(s.SortNext().text, Text(40, 'a'));
    EXPECT_EQ(s.SortNext().number, 1);
}

TEST(SortFacility, RefusesTooManyElementsTooManyOpenSortsAndShortMemory) {
    test::RecordingUi ui;
    const int before = Sort::OpenSorts();
    {
        Sort big(ui);
        EXPECT_TRUE(big.SortOpen(8192));
        big.SortClose();
        EXPECT_FALSE(big.SortOpen(8193));
        EXPECT_FALSE(big.isOpen());
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], "info: Antal element för stort! Max: 8192");

    std::vector<std::unique_ptr<Sort>> nested;
    // Starting from the count already in use fills exactly the places that remain, so the next
    // open is the one refused.
    for (int i = before; i < kMaxOpenSorts; ++i) {
        nested.push_back(std::make_unique<Sort>(ui));
        EXPECT_TRUE(nested.back()->SortOpen(10));
    }
    EXPECT_EQ(Sort::OpenSorts(), kMaxOpenSorts);
    Sort sixth(ui);
    EXPECT_FALSE(sixth.SortOpen(10));
    EXPECT_EQ(ui.boxes.back(), "info: För många olika sorteringar pågående under samma tid. Max: 5");
    nested.pop_back();  // a sort released with its owner frees its place
    EXPECT_TRUE(sixth.SortOpen(10));
    sixth.SortClose();
    nested.clear();
    EXPECT_EQ(Sort::OpenSorts(), before);

    std::vector<int32_t> asked;
    // The callback stands in for the memory check, and a result other than 0 means refusal.
    // SortOpen asks for 32768 bytes first and then for 43 per element: 900 elements need 38700 and
    // pass, 1000 need 43000 and are refused.
    Sort poor(ui, [&](int32_t bytes) { asked.push_back(bytes); return bytes > 40000 ? 4 : 0; });
    EXPECT_TRUE(poor.SortOpen(900));
    poor.SortClose();
    EXPECT_FALSE(poor.SortOpen(1000));
    EXPECT_EQ(ui.boxes.back(), "info: Minnet räcker inte för sortering");
    EXPECT_EQ(asked, (std::vector<int32_t>{32768, 43 * 900, 32768, 43 * 1000}));
    // A refused open must not keep a place in the shared count, or later sorts would run into the
    // limit too early.
    EXPECT_EQ(Sort::OpenSorts(), before);
}

TEST(SortFacility, SwedishComparisonOrdersDisplayTexts) {
    test::RecordingUi ui;
    Sort s(ui);
    const std::vector<std::string> names = {"Öberg Per", "Åberg Eva", "Ärlig Bo", "Berg Anna", "berg Anna"};
    ASSERT_TRUE(s.SortOpen(5));
    for (std::size_t i = 0; i < names.size(); ++i) s.SortAdd({static_cast<int16_t>(i), A(names[i])});
    // Here the texts are added as they are and the weighting happens in the comparison, so
    // SortNext returns them fit for display. Berg and berg weigh the same, and the byte tie-break
    // puts the capital first.
    s.SortRun(SortCompare::Swedish);
    std::vector<std::string> got;
    for (int i = 0; i < 5; ++i) got.push_back(U(s.SortNext().text));
    EXPECT_EQ(got, (std::vector<std::string>{"Berg Anna", "berg Anna", "Åberg Eva", "Ärlig Bo", "Öberg Per"}));
}

// Random texts of the letters that collate alike or apart (prefixes of each
// other, equal but for case or accent) come out in the order of their
// collations, ties by their bytes.
TEST(SortFacility, SwedishComparisonIsTheOrderOfTheCollations) {
    test::RecordingUi ui;
    Sort s(ui);
    std::mt19937 rng(29);
    const std::string letters = A("aAåÅäÄöÖoOeÉé -z");
    std::vector<Text> texts;
    for (int i = 0; i < 400; ++i) {
        Text t;
        for (int n = static_cast<int>(rng() % 5); n > 0; --n) t += letters[rng() % letters.size()];
        texts.push_back(t);
    }
    ASSERT_TRUE(s.SortOpen(static_cast<int32_t>(texts.size())));
    for (std::size_t i = 0; i < texts.size(); ++i) s.SortAdd({static_cast<int16_t>(i), texts[i]});
    s.SortRun(SortCompare::Swedish);
    std::vector<Text> got;
    for (std::size_t i = 0; i < texts.size(); ++i) got.push_back(s.SortNext().text);
    std::vector<Text> want = texts;
    // The tie-break by bytes leaves only identical texts equal, so there is one correct result and
    // it does not matter whether the sort under test is stable. Without it, a and A could come out
    // either way.
    std::stable_sort(want.begin(), want.end(), [](const Text& a, const Text& b) {
        const int c = CompareSortTexts(SwedishCollation(a), SwedishCollation(b));
        return c != 0 ? c < 0 : CompareSortTexts(a, b) < 0;
    });
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tallux
