/*
 * Checks amounts of money, held as whole öre in 64 bits, on their way between typed text, printed
 * text and the six-byte real of the files. Typed text is parsed strictly, while arithmetic and
 * conversions from reals round to the nearest öre and stop at the limits instead of wrapping. Two
 * tests switch the process-wide numeric locale and must put it back, since later tests in the same
 * process share it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "store/layout.h"
#include "store/money.h"
#include "store/real48.h"
#include "store/records.h"
#include "store/text.h"

using namespace tallux;

namespace {

// Gives the six bytes an amount would have in a file, so that they can be compared whole.
Real48 stored(Money m) {
    Real48 r{};
    m.toReal48(r.data());
    return r;
}

// Rounds twice, as a value from a file has been: first to the 40 bits of the stored real, then to
// whole öre.
Money fromStored(double x) {
    Real48 r = EncodeReal48(x);
    return Money::FromReal48(r.data());
}

}  // namespace

// Empty or blank text is a valid zero, whereas text that is no amount gives nullopt; a caller has
// to keep the two apart. At most one separator and two decimals are taken, and a separator needs a
// digit on at least one side: \",5\" and \"5.\" pass, \",\" does not.
TEST(Money, WhatAPersonTypesIsReadWithACommaOrAPoint) {
    struct Case {
        const char* text;
        std::optional<Money> want;
    };
    const Case cases[] = {
        {"150", 150_kr},          {"150,5", 150.5_kr},     {"150,50", 150.5_kr},  {"150.50", 150.5_kr},
        {" 150,50 ", 150.5_kr},   {"0,01", 0.01_kr},       {",5", 0.5_kr},        {"5.", 5_kr},
        {"+3", 3_kr},             {"-5,25", -5.25_kr},     {"", 0_kr},            {"   ", 0_kr},
        {"007,10", 7.1_kr},       {"999999999999999,99", Money::Ore(99'999'999'999'999'999)},
        // not amounts: the fields refuse them with "Ogiltigt nummer"
        {"150,505", std::nullopt}, {"1.2.3", std::nullopt},  {"1,2.3", std::nullopt}, {"abc", std::nullopt},
        {"15O", std::nullopt},     {"1e5", std::nullopt},    {"-", std::nullopt},     {",", std::nullopt},
        {"1 000", std::nullopt},   {"--5", std::nullopt},    {"0x10", std::nullopt},  {"inf", std::nullopt},
        {"1000000000000000", std::nullopt},  // 10^15 kronor and more
    };
    for (const auto& c : cases) EXPECT_EQ(ParseAmount(c.text), c.want) << '"' << c.text << '"';
    // With false as the second argument a minus sign is refused, but a plus sign is still read.
    EXPECT_EQ(ParseAmount("-5,25", false), std::nullopt);
    EXPECT_EQ(ParseAmount("+5,25", false), 5.25_kr);
}

TEST(Money, ParsingAndFormattingIgnoreTheCLibrarysLocale) {
    // The desktop runs with the user's numeric locale; where sv_SE is missing
    // the test still runs under whatever the environment gives.
    const char* was = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because the string setlocale returns may be overwritten by the next call.
    const std::string before = was ? was : "C";
    const bool swedish = std::setlocale(LC_NUMERIC, "sv_SE.UTF-8") != nullptr;
    EXPECT_EQ(ParseAmount("150.50"), 150.5_kr);
    EXPECT_EQ(ParseAmount("150,50"), 150.5_kr);
    EXPECT_EQ((150.5_kr).text(), "150.50");
    EXPECT_EQ(AmountRight(150.5, 7), " 150.50");
    // 10^20 kronor does not fit in 64 bits of öre, so this text has to come from the double
    // itself.
    EXPECT_EQ(AmountRight(1e20, 0), "100000000000000000000.00");
    // The locale goes back before the skip, because GTEST_SKIP returns from the test at once.
    std::setlocale(LC_NUMERIC, before.c_str());
    if (!swedish) GTEST_SKIP() << "sv_SE.UTF-8 is not installed";
}

TEST(Money, TextHasTwoDecimalsAFullStopAndNoSeparators) {
    struct Case {
        Money m;
        const char* want;
    };
    // Between -1 and 0 kronor the whole part is 0 and carries no sign, so the minus has to be
    // written separately: -50 öre is \"-0.50\". Min is the exact negative of Max, so negating
    // either limit stays in range.
    const Case cases[] = {
        {0_kr, "0.00"},          {0.01_kr, "0.01"},         {-0.01_kr, "-0.01"},   {-0.5_kr, "-0.50"},
        {150.5_kr, "150.50"},    {1234567.89_kr, "1234567.89"}, {-100_kr, "-100.00"},
        {Money::Max(), "92233720368547758.07"}, {Money::Min(), "-92233720368547758.07"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.m.text(), c.want);
    EXPECT_EQ(AmountRight(150_kr, 7), " 150.00");
    EXPECT_EQ(AmountRight(-2.5_kr, 0), "-2.50");
    EXPECT_EQ(AmountRight(12.5_kr, 40), "                           12.50");  // a number text holds 32
}

TEST(Money, RatiosBeyondTheRangeOfMoneyStillPrintWithTwoDecimals) {
    EXPECT_EQ(AmountRight(-1.5e15, 0), "-1500000000000000.00");
    // NaN and the infinities have no decimal digits to show and print as zero, still padded to the
    // width asked for.
    EXPECT_EQ(AmountRight(NAN, 0), "0.00");
    EXPECT_EQ(AmountRight(INFINITY, 5), " 0.00");
}

TEST(Money, TheStoredRealIsTheOneTheFilesHaveAlwaysHeld) {
    // The bytes of an amount are those of the nearest real to its decimal value.
    for (int64_t ore : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{15050}, int64_t{-550}, int64_t{10},
                        int64_t{3333}, int64_t{99'999'999'999}, int64_t{123'456'789'012}}) {
        const Money m = Money::Ore(ore);
        // Dividing by 100.0 gives the double nearest the decimal amount, and encoding that gives
        // the expected bytes. The way back is exact while half a step of the real is below half an
        // öre: at 1234567890.12 the step is 2^-9, so the error is at most 0.001 kronor.
        EXPECT_EQ(stored(m), EncodeReal48(static_cast<double>(ore) / 100.0)) << ore;
        EXPECT_EQ(Money::FromReal48(stored(m).data()), m) << ore;
    }
    EXPECT_EQ(stored(0_kr), Real48{});
}

TEST(Money, AStoredRealBecomesTheNearestOre) {
    // 0.125 is exact in binary, so this is a true half: 12.5 öre becomes 13, and -12.5 becomes
    // -13.
    EXPECT_EQ(fromStored(0.125), 0.13_kr);  // halves away from zero
    EXPECT_EQ(fromStored(-0.125), -0.13_kr);
    EXPECT_EQ(fromStored(0.124), 0.12_kr);
    EXPECT_EQ(fromStored(0.1 + 0.2), 0.3_kr);
    EXPECT_EQ(fromStored(0.004), 0_kr);
    EXPECT_EQ(fromStored(1e-30), 0_kr);
    EXPECT_EQ(fromStored(kReal48Min), 0_kr);
    EXPECT_EQ(fromStored(4096.0), 4096_kr);
    EXPECT_EQ(fromStored(1e15), 1'000'000'000'000'000_kr);
    EXPECT_EQ(fromStored(6e16), 60'000'000'000'000'000_kr);  // 6e18 öre, still below 2^63
    // 10^17 kronor would be 10^19 öre, above 2^63 (about 9.22 * 10^18), so the result stops at the
    // limit.
    EXPECT_EQ(fromStored(1e17), Money::Max());  // beyond 2^63 öre
    EXPECT_EQ(fromStored(-1e30), Money::Min());
    EXPECT_EQ(fromStored(kReal48Max), Money::Max());
}

TEST(Money, ArithmeticIsExactAndHeldAtTheLimits) {
    // The sums rely on a default Money being zero. A thousand additions of 10 öre give exactly
    // 10000, where adding 0.1 as a double would drift.
    Money sum;
    for (int i = 0; i < 1000; ++i) sum += 0.1_kr;
    EXPECT_EQ(sum, 100_kr);
    for (int i = 0; i < 1000; ++i) sum -= 0.1_kr;
    EXPECT_EQ(sum, 0_kr);
    EXPECT_EQ(33.33_kr * 3, 99.99_kr);
    EXPECT_EQ(-(150.5_kr), -150.5_kr);
    EXPECT_LT(-0.01_kr, 0_kr);
    EXPECT_GT(150.5_kr, 150.49_kr);
    EXPECT_EQ(Money::Max() + 0.01_kr, Money::Max());
    EXPECT_EQ(Money::Min() - 0.01_kr, Money::Min());
    EXPECT_EQ(Money::Max() * 125, Money::Max());
    EXPECT_EQ(Money::Max() * -2, Money::Min());
    // The double written 2.675 lies slightly below that value, but its product with 100 rounds to
    // 267.5 in double arithmetic, and the half goes up to 268 öre.
    EXPECT_EQ(Money::FromDouble(2.675), 2.68_kr);
    EXPECT_EQ(Money::FromDouble(NAN), 0_kr);
    EXPECT_EQ(Money::FromDouble(1e300), Money::Max());
}

TEST(Money, ScalingRoundsTheExactProductToWholeOre) {
    EXPECT_EQ((65_kr).scaled(15, 10), 97.5_kr);
    // 3333 * 15 / 10 = 4999.5 öre, rounded once at the end to 5000; the negative amount mirrors
    // it.
    EXPECT_EQ((33.33_kr).scaled(15, 10), 50_kr);  // 49.995
    EXPECT_EQ((-33.33_kr).scaled(15, 10), -50_kr);
    EXPECT_EQ((0.01_kr).scaled(1, 3), 0_kr);
    EXPECT_EQ((100_kr).plusFraction(505, 100), 105.05_kr);
    // 5/1000 adds 0.005 kronor, half an öre, which rounds up to one.
    EXPECT_EQ((100_kr).plusFraction(5, 1000), 100.01_kr);
    EXPECT_EQ(Money::Max().scaled(2, 1), Money::Max());
}

TEST(Money, TheDumpWritesRealsWithElevenSignificantDigits) {
    // The decoded view of a record writes a real with 11 significant digits,
    // exactly as "%.11g" does in the C locale.
    const char* was = std::setlocale(LC_NUMERIC, nullptr);
    const std::string before = was ? was : "C";
    for (double x : {0.0, 150.5, -2.5, 0.1, 1.0 / 3.0, 123456789012.5, 1e20, -1e-7, 99999999999.5, 1e15,
                     kReal48Max, kReal48Min}) {
        uint8_t row[feerow::kSize] = {};
        WriteReal48(row + feerow::Avgift.offset, x);
        // The expected text is made from the value read back, since writing has already rounded x
        // to 40 bits.
        const double held = ReadReal48(row + feerow::Avgift.offset);
        std::setlocale(LC_NUMERIC, "C");
        char want[64];
        std::snprintf(want, sizeof want, "%.11g", held);
        // snprintf follows the locale, so the expected text was made under \"C\". The decoding
        // runs under the Swedish one, where a decimal comma slipping in would fail the comparison.
        // If that locale is not installed, the call changes nothing and \"C\" stays.
        std::setlocale(LC_NUMERIC, "sv_SE.UTF-8");
        bool found = false;
        for (const auto& line : DecodeRecord(FeeRowLayout(), row, false))
            if (line.rfind("Avgift=", 0) == 0) {
                found = true;
                EXPECT_EQ(line, std::string("Avgift=") + want) << x;
            }
        // Without this a dump lacking the Avgift line would pass, as the comparison above would
        // never run.
        EXPECT_TRUE(found) << x;
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}
