/*
 * Checks the byte record that printer settings are packed into, by encoding, sometimes damaging
 * the bytes, and decoding again. The record has a public part of 68 bytes followed by an extension
 * holding the remaining settings and a list of named options. Fields of the public part are also
 * read directly at their offsets, so an error shared by encoder and decoder would still show. The
 * last test covers the lookup from paper size to paper code.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fixed_printers.h"
#include "print/devmode.h"

using namespace tallux;
using tallux::test::le16;
using tallux::test::zText;

TEST(DevMode, EverySettingComesBack) {
    DriverSettings s;
    s.fields = DriverSettings::kDmOrientation | DriverSettings::kDmPaperSize | DriverSettings::kDmCopies |
               DriverSettings::kDmDuplex | DriverSettings::kDmColor;
    s.device = "Kansliets skrivare med ett långt namn";
    s.orientation = 2;
    s.paperCode = kPaperA5;
    s.paperWidth = 1480;
    s.paperLength = 2100;
    s.copies = 3;
    s.resolution = 600;
    s.colour = DriverSettings::kColour;
    s.duplex = DriverSettings::kDuplexShortEdge;
    s.collate = true;
    s.hasMargins = true;
    s.margins[0] = 1000;
    // A negative value shows that the margins keep their sign.
    s.margins[3] = -5;
    s.paperName = "A5";
    // A comma inside a value and an empty value must both survive, so neither can serve as a
    // separator or as the end of the list.
    s.options = {{"Resolution", "600dpi"}, {"job-sheets", "none,none"}, {"MediaType", ""}};

    // Filled with 0xEE so that bytes the encoder leaves untouched would show up after the used
    // part.
    std::vector<uint8_t> dm(kDevModeMax, 0xEE);
    const std::size_t used = EncodeDriverSettings(s, dm.data(), dm.size());
    EXPECT_EQ(used, EncodedSize(s));
    // The public part reads as the classic record does.
    EXPECT_EQ(zText(dm.data(), 32), "Kansliets skrivare med ett lån");
    EXPECT_EQ(le16(dm.data() + 36), 68);
    // The two lengths add up to the bytes used: 68 for the public part and the rest for the
    // extension.
    EXPECT_EQ(le16(dm.data() + 38), static_cast<int>(used - 68));
    EXPECT_EQ(le16(dm.data() + 44), 2);
    EXPECT_EQ(le16(dm.data() + 46), 11);
    EXPECT_EQ(le16(dm.data() + 54), 3);
    EXPECT_EQ(dm[used], 0);  // the rest is cleared

    DriverSettings back;
    ASSERT_TRUE(DecodeDriverSettings(dm.data(), dm.size(), back));
    EXPECT_TRUE(back.extended);
    EXPECT_EQ(back.device, s.device);
    EXPECT_EQ(back.fields, s.fields);
    EXPECT_EQ(back.orientation, 2);
    EXPECT_EQ(back.paperWidth, 1480);
    EXPECT_EQ(back.paperLength, 2100);
    EXPECT_EQ(back.resolution, 600);
    EXPECT_EQ(back.duplex, DriverSettings::kDuplexShortEdge);
    EXPECT_TRUE(back.collate);
    EXPECT_EQ(back.margins[0], 1000);
    EXPECT_EQ(back.margins[3], -5);
    EXPECT_EQ(back.paperName, "A5");
    EXPECT_EQ(back.options, s.options);
}

TEST(DevMode, OptionsThatDoNotFitAreLeftOutAndTheRestStaysReadable) {
    DriverSettings s;
    for (int i = 0; i < 100; ++i) s.options.push_back({"Option" + std::to_string(i), std::string(10, 'v')});
    // Guards the test itself: without more data than the buffer holds, nothing would have to be
    // left out.
    ASSERT_GT(EncodedSize(s), kDevModeMax);
    std::vector<uint8_t> dm(kDevModeMax);
    EXPECT_LE(EncodeDriverSettings(s, dm.data(), dm.size()), kDevModeMax);
    DriverSettings back;
    ASSERT_TRUE(DecodeDriverSettings(dm.data(), dm.size(), back));
    ASSERT_FALSE(back.options.empty());
    EXPECT_LT(back.options.size(), s.options.size());
    // Options are kept from the front, so the first one has to be intact.
    EXPECT_EQ(back.options.front(), s.options.front());
}

TEST(DevMode, ForeignOrDamagedBytes) {
    std::vector<uint8_t> dm(kDevModeMax, 0);
    DriverSettings out;
    // A marker value: a failed decode must leave the caller's settings as they were.
    out.copies = 9;
    EXPECT_FALSE(DecodeDriverSettings(dm.data(), dm.size(), out));  // no public part
    EXPECT_EQ(out.copies, 9);

    DriverSettings s;
    s.fields = DriverSettings::kDmOrientation;
    s.orientation = 2;
    s.options = {{"Resolution", "600dpi"}};
    EncodeDriverSettings(s, dm.data(), dm.size());
    // One byte short of the 68 in the public part, so there is nothing complete to read.
    EXPECT_FALSE(DecodeDriverSettings(dm.data(), 67, out));

    dm[68] = 'X';  // another layout's extension: the public part still counts
    ASSERT_TRUE(DecodeDriverSettings(dm.data(), dm.size(), out));
    EXPECT_FALSE(out.extended);
    EXPECT_EQ(out.orientation, 2);
    EXPECT_TRUE(out.options.empty());

    EncodeDriverSettings(s, dm.data(), dm.size());
    // The options start at byte 216 and "Resolution" has 10 letters, so its closing zero is at
    // 226. The fill on the next line removes the later zeros too, and the reader must stop at the
    // buffer's end.
    dm[216 + 10] = 'x';  // the terminator of the option's name is gone: the list ends there
    std::fill(dm.begin() + 216, dm.end(), 'x');
    ASSERT_TRUE(DecodeDriverSettings(dm.data(), dm.size(), out));
    // The fixed part of the extension lies before byte 216 and is untouched, so it still counts as
    // read.
    EXPECT_TRUE(out.extended);
    EXPECT_TRUE(out.options.empty());
}

TEST(DevMode, PaperCodesBySize) {
    // Sizes are in tenths of a millimetre. The two sides may come in either order, and an unknown
    // size gives 0.
    EXPECT_EQ(PaperCodeForSize(2100, 2970), kPaperA4);
    EXPECT_EQ(PaperCodeForSize(2970, 2100), kPaperA4);  // landscape
    EXPECT_EQ(PaperCodeForSize(2159, 2794), kPaperLetter);
    EXPECT_EQ(PaperCodeForSize(1000, 1500), 0);
}
