#include <gtest/gtest.h>

#include <string>

#include "rules/classes.h"
#include "rules/classes_member.h"

using namespace tallux;

namespace {

std::string A(std::string_view utf8) { return utf8ToAnsi(utf8); }

CompetitionFees fees(std::string_view lateFactor = "*1.5") {
    CompetitionFees f;
    f.elite = 100_kr;
    f.youth = 50_kr;
    f.other = 80_kr;
    f.lateFactor = Text(lateFactor);
    return f;
}

}  // namespace

TEST(AgeNumber, TakesAllDigitsInOrder) {
    struct Case { const char* d; int16_t want; };
    const Case cases[] = {
        {"H21E", 21}, {"D16B", 16}, {"U2", 2},   {"H", 0},      {"", 0},
        {"D21-2", 212}, {"17N", 17}, {"H08", 8}, {"**", 0},
        {"99999999", INT16_MAX},  // digits past a 16-bit number are held, never wrapped
        {"H32767", 32767}, {"H32768", INT16_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(AgeNumber(c.d), c.want) << c.d;
}

TEST(FeeCategory, TextsAndBack) {
    EXPECT_EQ(FeeCategoryText(0), "");
    EXPECT_EQ(FeeCategoryText(1), "elit");
    EXPECT_EQ(FeeCategoryText(2), "ungd");
    EXPECT_EQ(FeeCategoryText(3), A("övr."));
    EXPECT_EQ(FeeCategoryText(4), "");
    EXPECT_EQ(FeeCategoryText(-1), "");
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(FeeCategoryFromText(FeeCategoryText(c)), c);
    EXPECT_EQ(FeeCategoryFromText(""), 0);
    EXPECT_EQ(FeeCategoryFromText("ELIT"), 0);
    EXPECT_EQ(FeeCategoryFromText("ovr."), 0);
}

TEST(ClassFee, CategoryAndFeeOfOrdinaryEntries) {
    struct Case { std::string d; std::string alt; double fee; int cat; };
    const Case cases[] = {
        {"H21E", "H21E", 100, 1}, {"HE", "HE", 100, 1},      {"D16", "D16", 50, 2},
        {"H16", "", 50, 2},       {"H1", "", 50, 2},         {"H17", "H17", 80, 3},
        {"H60", "H60", 80, 3},    {"H", "H", 80, 3},         {"", "", 80, 3},
        {" ", " ", 80, 3},        {"U3", "", 50, 2},         {"INSKOL", "", 50, 2},
        {"HU", "", 50, 2},        {"DU", "", 50, 2},         {"U5", "", 50, 2},
        {"h21e", "", 80, 3},      // case matters: a lower-case e is no elite mark
        {"D21-2", "", 80, 3},     // the digits read together: 212
        {"H99999999", "", 80, 3}, // a huge age number is simply above 16
        // open classes pay as the alternative class
        {A("ÖM5"), "D21", 80, 3}, {A("ÖM5"), A("ÖM5"), 80, 3}, {A("ÖM5"), "D14", 50, 2},
        {"OL", "H21E", 100, 1},   {"OL", "", 80, 3},         {A("ÖM5"), "OPEN", 80, 3},
        // only the first 8 characters of the alternative count: the "O" beyond them does not
        {A("ÖM5"), "D14xxxxxO", 50, 2},
    };
    for (const auto& c : cases) {
        auto r = ClassFee(' ', c.d, c.alt, fees());
        EXPECT_EQ(r.fee, Money::FromDouble(c.fee)) << c.d << " / " << c.alt;
        EXPECT_EQ(r.category, c.cat) << c.d << " / " << c.alt;
    }
}

TEST(ClassFee, LateEntrySurchargeByCategory) {
    struct Case { char mark; std::string d; std::string alt; double fee; int cat; };
    const Case cases[] = {
        {'E', "H21E", "", 150, 1}, {'e', "H21E", "", 150, 1}, {' ', "H21E", "", 100, 1},
        {'X', "H21E", "", 100, 1},  // only E marks a late entry
        {'E', "H16", "", 75, 2},   {'E', "H60", "", 120, 3},  {'E', "H", "", 120, 3},
        // youth and training classes never pay the surcharge
        {'E', "U3", "", 50, 2},    {'E', "INSK", "", 50, 2},  {'E', "HU", "", 50, 2},
        // an open class pays the surcharge of its alternative
        {'E', A("ÖM5"), "D21", 120, 3}, {'E', A("ÖM5"), "H21E", 150, 1}, {'E', A("ÖM5"), "U2", 50, 2},
        {'E', A("ÖM5"), A("ÖM5"), 120, 3},
    };
    for (const auto& c : cases) {
        auto r = ClassFee(c.mark, c.d, c.alt, fees("*1.5"));
        EXPECT_EQ(r.fee, Money::FromDouble(c.fee)) << c.mark << c.d << " / " << c.alt;
        EXPECT_EQ(r.category, c.cat) << c.mark << c.d << " / " << c.alt;
    }
}

TEST(ClassFee, LateFactorTexts) {
    struct Case { const char* factor; double want; };
    const Case cases[] = {
        {"*1.5", 150}, {"*2", 200},   {"*0", 200},    {"*15", 200},  {"*12", 200},  {"*10", 200},
        {"*9.9", 990}, {"*-1", 200},  {"*", 200},     {"*abc", 200}, {"* 1.5", 150}, {"x*3", 300},
        {"+50", 150},  {"50", 150},   {" +50", 150},  {"+999", 1099}, {"+1000", 100}, {"+2000", 100},
        {"", 100},     {"-50", 100},  {"abc", 100},   {"+5.5", 105.5}, {"+50 ", 150},
        {"*1,5", 200},  // a decimal comma does not read as a number: the factor falls back to 2
    };
    for (const auto& c : cases) {
        auto r = ClassFee('E', "H21E", "H21E", fees(c.factor));
        EXPECT_EQ(r.fee, Money::FromDouble(c.want)) << '"' << c.factor << '"';
        EXPECT_EQ(r.category, 1);
    }
}

TEST(ClassFee, LateFeeIsWholeOre) {
    // 30 × 1.1 in binary floating point is 33.000000000000004; the fee is 33.00 exactly.
    EXPECT_EQ(LateFee(30_kr, "*1.1"), 33_kr);
    EXPECT_EQ(LateFee(45_kr, "*1.3"), 58.5_kr);
    EXPECT_EQ(LateFee(0_kr, "*1.5"), 0_kr);
    EXPECT_EQ(LateFee(0.1_kr, "+0.2"), 0.3_kr);
    // Halves of an öre go away from zero, on the exact decimal product:
    // 33.33 × 1.5 is 49.995, which binary floating point puts below the half.
    EXPECT_EQ(LateFee(33.33_kr, "*1.5"), 50_kr);
    EXPECT_EQ(LateFee(0.01_kr, "*1.5"), 0.02_kr);
    EXPECT_EQ(LateFee(-0.01_kr, "*1.5"), -0.02_kr);
    EXPECT_EQ(LateFee(10_kr, "+0.005"), 10.01_kr);
    EXPECT_EQ(LateFee(10_kr, "+0.004"), 10_kr);
    EXPECT_EQ(LateFee(150.5_kr, "*1.5"), 225.75_kr);
}

TEST(ClassFee, FeeTableDesignationsGiveEachCategory) {
    // The entry counters build their fee table from these fixed classes; the
    // youth row there does take the surcharge.
    CompetitionFees f = fees("*1.5");
    EXPECT_EQ(ClassFee('E', "H10", "H10", f).fee, 75.0_kr);
    EXPECT_EQ(ClassFee(' ', "H10", "H10", f).category, 2);
    EXPECT_EQ(ClassFee('E', "H60", "H60", f).fee, 120.0_kr);
    EXPECT_EQ(ClassFee(' ', "H21E", "H21E", f).fee, 100.0_kr);
}

TEST(ClassFee, EmptyFeeFieldsCountAsZero) {
    CompetitionFees f;
    auto r = ClassFee('E', "H21E", "", f);
    EXPECT_EQ(r.fee, 0_kr);
    EXPECT_EQ(r.category, 1);
}

TEST(BirthYear, ReadsTwoDigitsOrSaysWhy) {
    const std::string missing = A("Födelseår saknas!!");
    const std::string bad = A("Fel tecken i personnumret, endast numerer tillåtna");
    struct Case { std::string persnr; int16_t ref; int16_t year; std::string msg; };
    const Case cases[] = {
        {"851231-1234", 99, 85, ""}, {"85", 99, 85, ""},        {"01", 99, 1, ""},
        {" 5", 99, 5, ""},           {"", 99, 0, missing},      {"8", 99, 0, missing},
        {"00", 99, 0, bad},          {"000101-1234", 99, 0, bad}, {"ab1212", 99, 0, bad},
        {"8a", 99, 0, bad},          {"-5", 99, 0, bad},        {"+5", 99, 0, bad},
        {"  ", 99, 0, bad},          {"5 ", 99, 0, bad},
        // from 2000 on "00" is a member born in 2000
        {"000101-1234", 124, 0, ""}, {"00", 100, 0, ""},        {"", 124, 0, missing},
        {"x0", 124, 0, bad},
    };
    for (const auto& c : cases) {
        auto r = BirthYear(c.persnr, c.ref);
        EXPECT_EQ(r.message, c.msg) << c.persnr << " in " << c.ref;
        EXPECT_EQ(r.ok(), c.msg.empty()) << c.persnr;
        if (r.ok()) {
            EXPECT_EQ(r.year, c.year) << c.persnr;
        }
    }
}

TEST(ReferenceYear, IsYearSince1900) {
    EXPECT_EQ(ReferenceYear(1999), 99);
    EXPECT_EQ(ReferenceYear(2000), 100);
    EXPECT_EQ(ReferenceYear(2024), 124);
}

TEST(ClassCheck, AgeAgainstClassIn1999) {
    const std::string fits;
    const std::string wrong = A("Fel ålder i klassbeteckningen");
    const std::string young = A("Åldern mindre än sex år");
    const std::string noGroup = A("Fel klassbetecking! Ingen åldersgrupp angiven");
    const std::string deflt = "Default klass angiven";
    struct Case { std::string d; int16_t birth; std::string msg; };
    const Case cases[] = {
        // 6..20: a - 1 and a
        {"H16", 83, fits}, {"H16", 84, fits}, {"H16", 82, wrong}, {"H16", 85, wrong},
        {"D10", 89, fits}, {"D10", 90, fits}, {"D10", 88, wrong}, {"D10", 91, wrong},
        {"H6", 93, fits},  {"H6", 94, young}, {"H20", 79, fits}, {"H20", 78, wrong},
        {"H16E", 83, fits}, {"16", 83, fits},  // a leading digit is part of the age number
        // 21: 21..34
        {"D21", 78, fits}, {"D21", 65, fits}, {"D21", 64, wrong}, {"D21", 79, wrong},
        {"H21E", 70, fits},
        // 35..90: a..a+4
        {"H35", 64, fits}, {"H35", 60, fits}, {"H35", 65, wrong}, {"H35", 59, wrong},
        {"D90", 9, fits},  {"D90", 5, fits},  {"D90", 10, wrong}, {"D90", 4, wrong},
        // under six wins over the class range
        {"H10", 95, young}, {"H21", 95, young}, {"H10", 94, young}, {"H10", 90, fits},
        // default class and missing age group
        {"**", 83, deflt}, {"**", 98, deflt}, {"H", 70, noGroup}, {"HE", 70, noGroup},
        {"H0", 70, noGroup}, {"HU", 85, noGroup}, {"H-16", 83, noGroup},
        // only the run of digits right after the leading letter counts
        {"D21-2", 78, fits},
        // beginner classes
        {"N2", 87, fits}, {"N9", 82, fits}, {"N2", 81, wrong}, {"H17N", 79, fits},
        {"H17N", 82, fits}, {"H17N", 83, fits}, {"H17N", 84, wrong}, {"17N", 70, fits},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassCheck(99, c.birth, c.d), c.msg) << c.d << " born " << c.birth;
}

TEST(ClassCheck, AgeNumbersOutsideTheTable) {
    const std::string fits;
    const std::string wrong = A("Fel ålder i klassbeteckningen");
    struct Case { std::string d; int16_t birth; std::string msg; };
    const Case cases[] = {
        // level classes U1..U5: from the level number up to 20
        {"U2", 89, fits}, {"U2", 79, fits}, {"U2", 78, wrong}, {"U5", 90, fits},
        // an adult in a beginner class
        {"N3", 70, wrong}, {"N3", 81, wrong}, {"N3", 82, fits}, {"N7", 81, wrong},
        // 22..34: from the number up to 34
        {"H25", 74, fits}, {"H25", 75, wrong}, {"H25", 65, fits}, {"H25", 64, wrong},
        // above 90: a..a+4 like the other veteran classes
        {"H95", 4, fits}, {"H95", 0, fits}, {"H95", 5, wrong},
        // a number past 16 bits is held at 32767 and fits nobody
        {"H99999999", 50, wrong},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassCheck(99, c.birth, c.d), c.msg) << c.d << " born " << c.birth;
}

TEST(ClassCheck, EmptyClassIsReported) {
    EXPECT_EQ(ClassCheck(99, 70, ""), "Ingen klass angiven");
}

TEST(ClassCheck, BirthYearsAfter1999) {
    const std::string fits;
    const std::string wrong = A("Fel ålder i klassbeteckningen");
    const std::string young = A("Åldern mindre än sex år");
    // In 2024: born 2008 runs H16, born 1985 runs H35 (age 39), born 2000 runs H21.
    EXPECT_EQ(ClassCheck(124, 8, "H16"), fits);
    EXPECT_EQ(ClassCheck(124, 9, "H16"), fits);
    EXPECT_EQ(ClassCheck(124, 7, "H16"), wrong);
    EXPECT_EQ(ClassCheck(124, 85, "H35"), fits);
    EXPECT_EQ(ClassCheck(124, 0, "H21"), fits);
    EXPECT_EQ(ClassCheck(124, 20, "H10"), young);
    EXPECT_EQ(ClassCheck(124, 24, "H10"), young);
    // The full chain from a personal number.
    auto by = BirthYear("000101-1234", 124);
    ASSERT_TRUE(by.ok());
    EXPECT_EQ(ClassCheck(124, by.year, "D21"), fits);
}

TEST(MemberClassCheck, PersonalNumberFirstThenClass) {
    struct Case { const char* persnr; const char* klass; std::string msg; };
    const Case cases[] = {
        {"", "H16", A("Födelseår saknas!!")},
        {"00", "H16", A("Fel tecken i personnumret, endast numerer tillåtna")},
        {"ab0101-1234", "**", A("Fel tecken i personnumret, endast numerer tillåtna")},
        {"830101-1234", "**", "Default klass angiven"},
        {"830101-1234", "H16", ""},
        {"830101-1234", "H14", A("Fel ålder i klassbeteckningen")},
    };
    for (const auto& c : cases) {
        MedlRec m;
        m.setPersnr(c.persnr);
        m.setKlass(c.klass);
        EXPECT_EQ(MemberClassCheck(m, 99), c.msg) << c.persnr << " " << c.klass;
    }
}
