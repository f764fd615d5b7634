/*
 * Pins down the byte layout of the label sheet settings that buildPreset makes for presets 1 to
 * 10. The wanted numbers stand in kRows, and the first test compares them with the raw record at
 * fixed offsets, so a field that moves or is left unset shows up. The second test builds without a
 * default printer and checks that layout and paper are still there.
 */
#include <gtest/gtest.h>

#include "../print/fixed_printers.h"
#include "giro/etikettinst.h"
#include "scripted_ui.h"

using namespace tallux;
using tallux::test::FixedPrinters;
using tallux::test::le16;
using tallux::test::ScriptedUi;
using tallux::test::zText;

namespace {

struct Row {
    const char* name;  // UTF-8
    // In the order of the record: v[i] is the 16-bit value at byte 2 * i.
    int v[9];          // Vänster, Höjd, DelnY, DelnX, Bredd, Topp, [12], across, down
    int bilder;
    int font[6];       // large h, w, medium h, w, small h, w
};

// Row k - 1 belongs to preset k. Lengths are in tenths of a millimetre, so a height of 300 is 30
// mm, and margins may be negative. The count in a name is not a measure of the last number:
// "Löpande 2x12 I" has 11 rows.
const Row kRows[10] = {
    {"Laser 2x7", {20, 300, 380, 990, 900, 110, 110, 2, 7}, 1, {-56, 700, -48, 700, -38, 700}},
    {"Laser 3x8", {-50, 320, 360, 703, 600, -20, 30, 3, 8}, 1, {-32, 700, -30, 700, -24, 400}},
    {"Laser 2x8", {-30, 300, 356, 1060, 900, -10, 30, 2, 8}, 1, {-56, 700, -46, 700, -36, 400}},
    {"Löpande 2x12 I", {-50, 230, 254, 1040, 900, 0, 0, 2, 11}, 0, {-20, 700, -20, 700, -20, 400}},
    {"Löpande 2x12 II", {-100, 230, 254, 930, 750, 0, 0, 2, 11}, 0, {-20, 700, -20, 700, 20, 400}},
    {"Löpande 3x12", {-100, 200, 254, 918, 800, 0, 0, 3, 11}, 0, {-48, 700, -38, 700, -28, 400}},
    {"Löpande 1x8", {80, 300, 380, 1810, 1790, -30, 0, 1, 8}, 0, {150, 700, 100, 700, 48, 700}},
    {"Löpande 1x12 I", {190, 240, 254, 1800, 1750, -40, 0, 1, 12}, 0, {130, 700, 90, 700, 48, 700}},
    {"Löpande 1x12 II", {70, 220, 254, 1910, 1850, -30, 0, 1, 12}, 0, {120, 700, 90, 700, 48, 700}},
    {"Giroblanketter", {-150, 1018, 1018, 1850, 1850, -20, 0, 1, 3}, 0, {-66, 700, -54, 700, -35, 400}},
};

}  // namespace

TEST(EtikettInst, EveryPresetHasItsBytesAtTheirOffsets) {
    auto printers = FixedPrinters::withDefault("Etiketter");
    ScriptedUi ui;
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const Row& r = kRows[k - 1];
        EtikettInst e;
        e.bytes().fill(0xEE);  // a preset starts from nothing
        Text name = EtikettInst::buildPreset(k, e, printers, ui);
        EXPECT_EQ(name, utf8ToAnsi(r.name));
        EXPECT_EQ(EtikettInst::presetName(k), name);
        const uint8_t* b = e.bytes().data();
        ASSERT_EQ(e.bytes().size(), 1646u);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(le16(b + 2 * i), r.v[i]) << "field at " << 2 * i;
        EXPECT_EQ(le16(b + 18), 10);
        EXPECT_EQ(le16(b + 20), 10);
        EXPECT_EQ(b[22], 0);
        // The printer block starts at byte 23 and the offsets below count from there; p[1491], for
        // example, is byte 1514, just before the value at 1515.
        const uint8_t* p = b + 23;
        // Three zero-terminated texts of 81 bytes each fill the block up to 243, where the fonts
        // begin.
        EXPECT_EQ(zText(p + 81, 81), "Etiketter");
        EXPECT_EQ(zText(p + 0, 81), "CUPS");
        EXPECT_EQ(zText(p + 162, 81), "CUPS");
        const bool cpi = (k == 4 || k == 5);
        const char* faces[3] = {cpi ? "Courier 5cpi" : "Courier New", cpi ? "Courier 10cpi" : "Courier New",
                                cpi ? "Courier 17cpi" : "Courier New"};
        for (int f = 0; f < 3; ++f) {
            // Each font takes 50 bytes: height at 0, weight at 8 (700 is bold, 400 normal), the
            // italic flag at 10 and the face name in the last 32.
            const uint8_t* font = p + 243 + 50 * f;
            EXPECT_EQ(le16(font), r.font[2 * f]);
            EXPECT_EQ(le16(font + 8), r.font[2 * f + 1]);
            EXPECT_EQ(font[10], 0);  // not italic
            EXPECT_EQ(zText(font + 18, 32), faces[f]);
        }
        EXPECT_EQ(le16(p + 1489), 1);  // columns
        EXPECT_EQ(p[1491], 0);
        EXPECT_EQ(le16(p + 400 + 44), 1);  // orientation: portrait
        if (k == 10) {
            // The giro sheet's paper: 12-inch fanfold, 215.9 x 304.8 mm.
            EXPECT_EQ(p[399], 1);
            EXPECT_EQ(le16(p + 400 + 46), 40);
            // Length comes before width here, both in tenths of a millimetre: 3048 is 304.8 mm.
            EXPECT_EQ(le16(p + 400 + 48), 3048);
            EXPECT_EQ(le16(p + 400 + 50), 2159);
            EXPECT_EQ(zText(p + 400 + 173, 41), "FanFoldGerman");
        }
        EXPECT_EQ(le16(b + 1515), 1);
        EXPECT_EQ(b[1517], r.bilder);
        // The last 128 bytes must be zero. As the record was filled with 0xEE, this shows that the
        // preset clears what it does not set.
        for (int i = 1518; i < 1646; ++i) ASSERT_EQ(b[i], 0) << i;
    }
}

TEST(EtikettInst, PresetsWithoutADefaultPrinterStillCarryTheirLayout) {
    FixedPrinters none;
    ScriptedUi ui;
    EtikettInst e;
    EtikettInst::buildPreset(10, e, none, ui);
    // Without a default printer the names are filled with fixed words, while orientation and row
    // count are still those of the preset.
    EXPECT_EQ(e.printer().device(), "device");
    EXPECT_EQ(e.printer().driver(), "driver");
    EXPECT_EQ(e.printer().utenhet(), "output");
    EXPECT_EQ(e.printer().orientation(), DriverSettings::kPortrait);
    EXPECT_EQ(e.antalIHojdled(), 3);
    // Without a driver's settings the preset still says its paper.
    DriverSettings s;
    // Asserted first, because the settings decoded on the next line exist only if the block
    // carries them.
    ASSERT_TRUE(e.printer().harDevMode());
    ASSERT_TRUE(DecodeDriverSettings(e.printer().devMode(), PrinterBlock::kDevModeSize, s));
    EXPECT_EQ(s.paperCode, kPaperFanfoldGerman);
    EXPECT_EQ(s.paperWidth, 2159);
    EXPECT_EQ(s.paperLength, 3048);
    // Presets end at 10; a number beyond gives an empty name.
    EXPECT_EQ(EtikettInst::buildPreset(11, e, none, ui), "");
}
