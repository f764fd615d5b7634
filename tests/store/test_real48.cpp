/*
 * Checks the conversion between double and the six-byte real: exact byte images, rounding, round
 * trips and the ends of the range. Byte 0 is the exponent plus 129, and 0 there means the value
 * zero. The other five bytes hold 39 fraction bits, low byte first, below a leading 1 that is not
 * stored; the top bit of the last byte is the sign.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "store/real48.h"

using tallux::DecodeReal48;
using tallux::EncodeReal48;
using tallux::Real48;

TEST(Real48, KnownByteImages) {
    struct Case {
        double value;
        Real48 bytes;
    };
    // 100 is 1.5625 * 2^6: the exponent byte is 129 + 6 = 0x87, and 0.5625 * 128 = 72 = 0x48 goes
    // in the last byte. For -150 the last byte is 0x16 with the sign bit set, 0x96.
    const Case cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0}},
        {1.0, {0x81, 0, 0, 0, 0, 0}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {0.5, {0x80, 0, 0, 0, 0, 0}},
        {100.0, {0x87, 0, 0, 0, 0, 0x48}},
        {65.0, {0x87, 0, 0, 0, 0, 0x02}},
        {30.0, {0x85, 0, 0, 0, 0, 0x70}},
        {-150.0, {0x88, 0, 0, 0, 0, 0x96}},
        {0.01, {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeReal48(c.value), c.bytes) << c.value;
        // 0.01 has no finite binary form, so it is checked within a tolerance below.
        if (c.value != 0.01) {
            EXPECT_EQ(DecodeReal48(c.bytes), c.value) << c.value;
        }
    }
    EXPECT_NEAR(DecodeReal48(EncodeReal48(0.01)), 0.01, 1e-14);
}

TEST(Real48, ZeroExponentIsZeroWhateverTheMantissa) {
    EXPECT_EQ(DecodeReal48({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0.0);
    EXPECT_EQ(EncodeReal48(-0.0), Real48{});
}

TEST(Real48, RoundsToNearest) {
    // 1 + 2^-40 lies half-way between two reals and goes up; just below goes down.
    const double half = 1.0 + std::ldexp(1.0, -40);
    // Rounding to even would give 1.0 here, so the test also fixes that halves go up.
    EXPECT_EQ(DecodeReal48(EncodeReal48(half)), 1.0 + std::ldexp(1.0, -39));
    const double below = 1.0 + std::ldexp(1.0, -41);
    EXPECT_EQ(DecodeReal48(EncodeReal48(below)), 1.0);
    // Rounding up past the mantissa carries into the exponent.
    const double almostTwo = 2.0 - std::ldexp(1.0, -45);
    // Losing the carry would leave the fraction zero under the old exponent and give 1.0.
    EXPECT_EQ(EncodeReal48(almostTwo), EncodeReal48(2.0));
}

TEST(Real48, RoundTripKeepsFortyBits) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mant(-1.0, 1.0);
    std::uniform_int_distribution<int> exp(-120, 120);
    for (int i = 0; i < 2000; ++i) {
        double x = std::ldexp(mant(rng), exp(rng));
        if (x == 0.0) continue;
        double y = DecodeReal48(EncodeReal48(x));
        // The step is 2^-39 at 1.0, so rounding to nearest is off by at most 2^-40 of the value.
        EXPECT_LE(std::fabs(y - x), std::fabs(x) * std::ldexp(1.0, -40)) << x;
        // What was decoded encodes to the same bytes again.
        EXPECT_EQ(EncodeReal48(y), EncodeReal48(x));
    }
    for (double money : {1234.5, 0.05, 99999999.99, -0.5, 275.0, 1e12})
        EXPECT_NEAR(DecodeReal48(EncodeReal48(money)), money, std::fabs(money) * 1e-12);
}

TEST(Real48, OutOfRangeClampsOrBecomesZero) {
    EXPECT_NEAR(DecodeReal48(EncodeReal48(1e38)), 1e38, 1e38 * 1e-11);
    const Real48 max = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(EncodeReal48(1e39), max);
    EXPECT_EQ(EncodeReal48(std::numeric_limits<double>::infinity()), max);
    Real48 negMax = max;
    // Only the sign bit differs from the positive limit.
    negMax[5] = 0xFF;
    EXPECT_EQ(EncodeReal48(-1e300), negMax);
    EXPECT_EQ(DecodeReal48(max), tallux::kReal48Max);
    // Too small to hold: 0, or the smallest real when it is nearer.
    EXPECT_EQ(EncodeReal48(1e-40), Real48{});
    EXPECT_EQ(EncodeReal48(std::ldexp(1.0, -130)), Real48{});
    EXPECT_EQ(DecodeReal48(EncodeReal48(std::ldexp(1.0, -128))), std::ldexp(1.0, -128));
    // This is 0.75 of the smallest real, 2^-128, and so nearer to it than to 0; 2^-130 above is
    // only a quarter of it.
    EXPECT_EQ(DecodeReal48(EncodeReal48(std::ldexp(1.5, -129))), std::ldexp(1.0, -128));
    EXPECT_EQ(EncodeReal48(std::numeric_limits<double>::quiet_NaN()), Real48{});
}
