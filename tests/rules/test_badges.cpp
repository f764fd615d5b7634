#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "rules/badges.h"

using namespace tallux;

namespace {

std::string A(std::string_view utf8) { return utf8ToAnsi(utf8); }

struct Run {
    int16_t table;
    std::string cls;
    int32_t w;
    int32_t t;
    const char* want;
};

void expectRuns(std::initializer_list<Run> runs, std::string_view current = "  ") {
    for (const auto& r : runs)
        EXPECT_EQ(BadgeFor(current, r.t, r.w, r.cls, r.table), r.want)
            << "table " << r.table << " class " << r.cls << " W " << r.w << " T " << r.t;
}

}  // namespace

TEST(BadgeCategories, ListInDialogOrder) {
    const auto& list = BadgeCategories();
    const int16_t codes[] = {0, 11, 12, 13, 14, 21, 22, 23};
    const char* texts[] = {"Ingen märkesredovisning",          "1.1 VM,NOM,SM,SSM,NM,landskamper",
                           "1.2 Internation.,nordisk,nationell", "1.3 Kretstävling",
                           "1.4 När-, klubbmatch, föreningstäv", "2.1 RM (godkänd SOFT), militärmäst",
                           "2.2 Militära distrikts-, korpmäst.", "2.3 Skol-, korp-, lokala militärt."};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(list[i].code, codes[i]);
        EXPECT_EQ(list[i].text, A(texts[i]));
        EXPECT_EQ(BadgeCategoryItem(codes[i]), static_cast<int>(i));
        EXPECT_EQ(BadgeCategoryText(codes[i]), A(texts[i]));
    }
    EXPECT_EQ(static_cast<unsigned char>(list[3].text[10]), 0xE4);  // ä as a Windows-1252 byte
    EXPECT_EQ(BadgeCategoryItem(15), -1);
    EXPECT_EQ(BadgeCategoryText(1), "");
}

TEST(BadgeCodes, TextsAndBack) {
    const char* texts[] = {"  ", " B", " S", " G", "uJ", "uB", "uS", "uG", "uE", "uM"};
    for (int c = 0; c <= 9; ++c) {
        EXPECT_EQ(BadgeText(c), texts[c]);
        EXPECT_EQ(BadgeCode(texts[c]), c);
    }
    EXPECT_EQ(BadgeText(10), "  ");
    EXPECT_EQ(BadgeText(-1), "  ");
    EXPECT_EQ(BadgeCode("B"), 0);
    EXPECT_EQ(BadgeCode(""), 0);
    EXPECT_EQ(BadgeCode("ub"), 0);
}

TEST(RoundUpToMinute, Boundaries) {
    struct Case { int32_t t, want; };
    const Case cases[] = {
        {0, 0},     {1, 60},   {59, 60}, {60, 60}, {61, 120}, {2710, 2760}, {2760, 2760},
        {2147483640, 2147483640}, {2147483641, INT32_MAX}, {INT32_MAX, INT32_MAX},  // held, never wrapped
        {-30, 0},   {-60, -60},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundUpToMinute(c.t), c.want) << c.t;
}

TEST(BadgeFor, AdultThresholdsCategory12) {
    // W 45:10 becomes 46:00; gold 3036 → 3060, silver 3864 → 3900, bronze 4140.
    expectRuns({{12, "H21", 2710, 1, " G"},     {12, "H21", 2710, 3060, " G"}, {12, "H21", 2710, 3061, " S"},
                {12, "H21", 2710, 3900, " S"},  {12, "H21", 2710, 3901, " B"}, {12, "H21", 2710, 4140, " B"},
                {12, "H21", 2710, 4141, "  "},  {21, "H21", 2710, 3060, " G"}, {21, "H21", 2710, 4141, "  "},
                // a winner's time of a whole minute is not rounded further; 2761 s becomes 47:00
                {12, "D21", 2760, 3036, " G"},  {12, "D21", 2760, 3060, " G"}, {12, "D21", 2759, 3060, " G"},
                {12, "D21", 2761, 3120, " G"},  {12, "D21", 2761, 3121, " S"}});
}

TEST(BadgeFor, AdultClassRulesPerCategory) {
    // W 1800: 11/10 1980, 12/10 2160, 13/10 2340, 14/10 2520, 15/10 2700.
    expectRuns({
        // 11: gold 12/10, silver 14/10, bronze 15/10 unless the class is a B, C, A, M, LÄTT or youth class
        {11, "H21E", 1800, 2160, " G"}, {11, "H21E", 1800, 2161, " S"}, {11, "H21E", 1800, 2520, " S"},
        {11, "H21E", 1800, 2521, " B"}, {11, "H21E", 1800, 2700, " B"}, {11, "H21E", 1800, 2701, "  "},
        {11, "H21A", 1800, 1, "  "},    {11, "D21B", 1800, 1, "  "},    {11, "H21C", 1800, 1, "  "},
        {11, "H21M", 1800, 1, "  "},    {11, A("H21LÄTT"), 1800, 1, "  "},
        {11, "H21L", 1800, 1, " G"},    // a plain L is no easy class among the adults
        {11, "D21INS", 1800, 1, "  "},
        // 12 and 21: C only bronze 13/10; B or M silver 12/10 and bronze 15/10
        {12, "H21C", 1800, 1, " B"},    {12, "H21C", 1800, 2340, " B"}, {12, "H21C", 1800, 2341, "  "},
        {21, "H21BC", 1800, 2341, "  "}, {12, "D21B", 1800, 1, " S"},   {12, "D21B", 1800, 2160, " S"},
        {12, "D21B", 1800, 2161, " B"}, {21, "D21M", 1800, 2700, " B"}, {21, "D21M", 1800, 2701, "  "},
        // 13 and 22: no gold
        {13, "H21", 1800, 1, " S"},     {13, "H21", 1800, 2520, " S"},  {13, "H21", 1800, 2521, " B"},
        {22, "H21", 1800, 2700, " B"},  {22, "H21", 1800, 2701, "  "},  {13, "H21C", 1800, 2340, " B"},
        {22, "H21B", 1800, 2160, " S"},
        // 14 and 23: only bronze at 13/10
        {14, "H21", 1800, 1, " B"},     {14, "H21E", 1800, 2340, " B"}, {14, "H21", 1800, 2341, "  "},
        {23, "D21C", 1800, 2340, " B"}, {23, "D45", 1800, 2341, "  "},
        // an unknown category gives no adult badge
        {5, "H21", 1800, 1, "  "},      {-1, "H21", 1800, 1, "  "},
    });
}

TEST(BadgeFor, YouthThresholds) {
    expectRuns({
        // 12, H14, W 1800: E 1980, G 2160, S 2700, B 3150 → 3180, J 3600
        {12, "H14", 1800, 1900, "uE"}, {12, "H14", 1800, 1980, "uE"}, {12, "H14", 1800, 1981, "uG"},
        {12, "H14", 1800, 2160, "uG"}, {12, "H14", 1800, 2161, "uS"}, {12, "H14", 1800, 2700, "uS"},
        {12, "H14", 1800, 2701, "uB"}, {12, "H14", 1800, 3180, "uB"}, {12, "H14", 1800, 3181, "uJ"},
        {12, "H14", 1800, 3600, "uJ"}, {12, "H14", 1800, 3601, "  "},
        // 11, H16, W 1800: M 2340, E 2700, G 3150 → 3180, S = B = J 3600
        {11, "H16", 1800, 2340, "uM"}, {11, "H16", 1800, 2341, "uE"}, {11, "H16", 1800, 2700, "uE"},
        {11, "H16", 1800, 2701, "uG"}, {11, "H16", 1800, 3180, "uG"}, {11, "H16", 1800, 3181, "uS"},
        {11, "H16", 1800, 3500, "uS"}, {11, "H16", 1800, 3600, "uS"}, {11, "H16", 1800, 3601, "  "},
        // 11 gives youth badges only to classes without a level or course letter
        {11, "D14B", 1800, 1, "  "},   {11, "HU", 1800, 1, "  "},     {11, "INSKOL", 1800, 1, "  "},
        {11, "H12A", 1800, 1, "  "},   {11, "D16L", 1800, 1, "  "},
        // other categories: 16 has a master badge at 110 %
        {13, "H16", 1800, 1980, "uM"}, {13, "H16", 1800, 1981, "uE"}, {13, "H16", 1800, 3180, "uB"},
        {13, "H16", 1800, 3181, "uJ"}, {13, "H16", 1800, 3601, "  "},
        // 12: gold 110 %, silver 130 %, bronze 150 %, iron 200 %
        {14, "D12", 1800, 1, "uG"},    {14, "D12", 1800, 1980, "uG"}, {14, "D12", 1800, 1981, "uS"},
        {14, "D12", 1800, 2340, "uS"}, {14, "D12", 1800, 2341, "uB"}, {14, "D12", 1800, 2700, "uB"},
        {14, "D12", 1800, 2701, "uJ"}, {14, "D12", 1800, 3601, "  "},
        // 10: bronze 150 %, iron 200 %
        {23, "H10", 1800, 1, "uB"},    {23, "H10", 1800, 2700, "uB"}, {23, "H10", 1800, 2701, "uJ"},
        {23, "H10", 1800, 3600, "uJ"}, {23, "H10", 1800, 3601, "  "},
        // an unknown category judges youth classes like the others
        {5, "H14", 1800, 1980, "uE"},
    });
}

TEST(BadgeFor, YouthClassesWhereTakingPartIsEnough) {
    expectRuns({
        {13, "D12B", 60, 99999, "uJ"}, {13, "H14L", 60, 99999, "uJ"}, {12, "HU", 60, 99999, "uJ"},
        {12, "DU", 60, 1, "uJ"},       {21, "U3", 60, 99999, "uJ"},   {14, "INSKOL", 60, 99999, "uJ"},
        {13, "H16L", 60, 99999, "uB"}, {13, "H16B", 60, 1, "uB"},     {22, "D16B", 60, 99999, "uB"},
    });
}

TEST(BadgeFor, ClassesThatNeverEarnABadge) {
    // Even a badge set by hand is cleared for these classes once the run is judged.
    expectRuns({{12, "HD21", 1800, 1, "  "}, {12, "H21P", 1800, 1, "  "}, {11, "H08", 1800, 1, "  "},
                {12, "N1", 1800, 1, "  "},   {12, "D14N3", 1800, 1, "  "}, {13, "N9", 1800, 1, "  "},
                {14, "PREM", 1800, 1, "  "}, {11, "H16P", 1800, 1, "  "}},
               " G");
}

TEST(BadgeFor, RunsThatAreNotJudgedKeepTheCurrentBadge) {
    for (std::string_view current : {"  ", " G", "uM", "xy"}) {
        expectRuns({{0, "H21", 1800, 1800, current.data()},   {12, "H21", 1800, 0, current.data()},
                    {12, "H21", 0, 1800, current.data()},     {12, "H21", -60, 1800, current.data()},
                    {12, "H21", 1800, -1, current.data()},    {12, A("ÖM5"), 1800, 1800, current.data()},
                    {12, A("ÖP"), 1800, 1800, current.data()}, {0, "HD21", 1800, 1, current.data()}},
                   current);
    }
    // an Ö later in the class does not stop the judging
    expectRuns({{12, A("HÖ"), 1800, 1800, " G"}}, "uM");
}

TEST(BadgeFor, LargeTimesStayExactIn32Bits) {
    // W 1 000 000 000 s becomes 1 000 000 020; 11/10 of it (1 100 000 022 → 1 100 000 040)
    // and 200 % of it (2 000 000 040) would overflow a plain 32-bit product.
    const int32_t w = 1000000000;
    expectRuns({
        {12, "H21", w, 1100000040, " G"}, {12, "H21", w, 1100000041, " S"},
        {12, "H21", w, 1500000060, " B"}, {12, "H21", w, 1500000061, "  "},
        {11, "H16", w, 1300000080, "uM"}, {11, "H16", w, 1300000081, "uE"},
        {11, "H16", w, 2000000040, "uS"}, {11, "H16", w, 2000000041, "  "},
        // thresholds past the largest time are held there, so the longest run still gets them
        {11, "H16", 1500000000, 1950000000, "uM"}, {11, "H16", 1500000000, 1950000001, "uE"},
        {11, "H16", 1500000000, INT32_MAX, "uE"},  {14, "H21", INT32_MAX, INT32_MAX, " B"},
        {12, "H21", INT32_MAX, INT32_MAX, " G"},   {12, "H14", INT32_MAX, INT32_MAX, "uE"},
        {12, "H21", INT32_MAX, 1, " G"},
    });
}
