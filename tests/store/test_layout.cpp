/*
 * Checks the field tables that describe a record: integers written and read through a field,
 * tables tested for holes, and a record decoded into text lines. One sample table of nine fields
 * serves the three tests. The write and decode tests start from a zeroed record, so whatever else
 * they find comes from their own writes.
 */
#include <gtest/gtest.h>

#include <array>

#include "store/layout.h"

using namespace tallux;

namespace {
// Each field starts where the one before ends: 4+2+1+1+6+4+5+2+3 = 28. T takes 4 bytes for 3
// characters, as a length byte comes first.
constexpr std::array kFields = {Int32Field("I32", 0),       Int16Field("I16", 4),  ByteField("B", 6),
                                SignedByteField("S", 7),    RealField("R", 8),     StringField("T", 14, 3, true),
                                ZTextField("Z", 18, 5, false), BytesField("X", 23, 2), ReservedField("Res", 25, 3)};
constexpr Layout kLayout{"Prov", 28, kFields, {}};
}  // namespace

TEST(Layout, IntegersAreLittleEndianAndSigned) {
    std::array<uint8_t, 28> r{};
    SetInt(r.data(), kFields[0], -2);
    SetInt(r.data(), kFields[1], 0x1234);
    SetInt(r.data(), kFields[2], 200);
    SetInt(r.data(), kFields[3], -100);
    // -2 is FE FF FF FF, low byte first; -100 is held as 256 - 100 = 156.
    EXPECT_EQ((std::array<uint8_t, 8>{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 200, 156}),
              (std::array<uint8_t, 8>{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]}));
    EXPECT_EQ(GetInt(r.data(), kFields[0]), -2);
    EXPECT_EQ(GetInt(r.data(), kFields[2]), 200);
    EXPECT_EQ(GetInt(r.data(), kFields[3]), -100);
    SetInt(r.data(), kFields[1], -1);
    EXPECT_EQ(GetInt(r.data(), kFields[1]), -1);
    EXPECT_EQ(r[6], 200);  // a neighbour is untouched
    SetInt(r.data(), kFields[1], 70000);  // cut to 16 bits
    EXPECT_EQ(GetInt(r.data(), kFields[1]), 70000 - 65536);
}

TEST(Layout, CoverageFindsGapsOverlapsAndDisorder) {
    EXPECT_EQ(CheckCoverage(kLayout), "");
    // A ends at 4 and B starts at 5, so byte 4 belongs to no field.
    constexpr std::array gap = {Int32Field("A", 0), Int16Field("B", 5)};
    EXPECT_NE(CheckCoverage(Layout{"Gap", 7, gap, {}}), "");
    constexpr std::array overlap = {Int32Field("A", 0), Int16Field("B", 3)};
    EXPECT_NE(CheckCoverage(Layout{"Overlap", 5, overlap, {}}), "");
    constexpr std::array disorder = {Int16Field("B", 4), Int32Field("A", 0)};
    EXPECT_NE(CheckCoverage(Layout{"Order", 6, disorder, {}}), "");
    EXPECT_NE(CheckCoverage(Layout{"Short", 29, kFields, {}}), "");
    static constexpr std::array one = {Int16Field("V", 0)};
    static constexpr Layout elem{"E", 2, one, {}};
    constexpr std::array head = {Int16Field("N", 0)};
    // Element n starts at 2 * n for n = 1 to 3: at 2, 4 and 6, right behind the head. Stride 3
    // below leaves bytes 2, 5 and 8 uncovered.
    const std::array rep = {Repeat{"Rad", 0, 2, 1, 3, &elem}};
    EXPECT_EQ(CheckCoverage(Layout{"Rep", 8, head, rep}), "");
    const std::array badStride = {Repeat{"Rad", 0, 3, 1, 3, &elem}};
    EXPECT_NE(CheckCoverage(Layout{"Rep", 11, head, badStride}), "");
}

TEST(Layout, DecodeShowsEveryKindAndEscapes) {
    std::array<uint8_t, 28> r{};
    SetInt(r.data(), kFields[1], -7);
    SetReal(r.data(), kFields[4], 1234.5);
    SetText(r.data(), kFields[5], "\x94ga");  // OEM ö
    SetText(r.data(), kFields[6], "a\tb\x01");
    r[23] = 0xAB;
    // The all-zero reserved field gives no line. The last argument chooses how T is read: true as
    // OEM, false as ANSI.
    auto lines = DecodeRecord(kLayout, r.data(), true);
    EXPECT_EQ(lines, (std::vector<std::string>{"I32=0", "I16=-7", "B=0", "S=0", "R=1234.5", "T=öga",
                                               "Z=a\\tb\\x01", "X=AB 00"}));
    r[26] = 1;  // a reserved area shows only when it holds something
    lines = DecodeRecord(kLayout, r.data(), false);
    EXPECT_EQ(lines.back(), "Res=00 01 00");
    EXPECT_EQ(lines[5], "T=\xE2\x80\x9Dga");  // the same byte read as ANSI
}
