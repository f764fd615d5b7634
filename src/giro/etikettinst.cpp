/*
 * Builds ready-made label setups from a table of ten presets. A preset's measurements go into the
 * fixed byte block at the offsets given in the class, then its printer part is filled through a
 * PrinterBlock that points into the same bytes, so nothing is copied back at the end. The printer
 * must be set before the giro preset adjusts the paper, because that step starts from the
 * printer's own settings.
 */
#include "giro/etikettinst.h"

#include "print/devmode.h"
#include "print/printer_catalogue.h"
#include "print/utskrinst_layout.h"

namespace tallux {

// All integers pass through these two. Some offsets are odd, such as 1515 for KopiorAvVarje, so
// the bytes cannot simply be read through an int16_t pointer.
int16_t EtikettInst::get(std::size_t off) const { return layout::getI16(bytes_.data(), off); }
void EtikettInst::put(std::size_t off, int16_t v) { layout::putI16(bytes_.data(), off, v); }

namespace {

struct LabelPreset {
    std::string_view name;
    int16_t vanster, hojd, delnY, delnX, bredd, topp, res12, across, down;
    bool bilder;
    int16_t largeH, largeW, mediumH, mediumW, smallH, smallW;
};

// k counts from 1 and is not checked here; callers test the range first. In "Laser 2x7" the row
// pitch 380 is 38.0 mm and the height 300 is 30.0 mm, which leaves 8 mm between labels.
const LabelPreset& preset(int k) {
    static const LabelPreset kPresets[EtikettInst::kPresetCount] = {
        {"Laser 2x7"_ansi, 20, 300, 380, 990, 900, 110, 110, 2, 7, true, -56, 700, -48, 700, -38, 700},
        {"Laser 3x8"_ansi, -50, 320, 360, 703, 600, -20, 30, 3, 8, true, -32, 700, -30, 700, -24, 400},
        {"Laser 2x8"_ansi, -30, 300, 356, 1060, 900, -10, 30, 2, 8, true, -56, 700, -46, 700, -36, 400},
        {"Löpande 2x12 I"_ansi, -50, 230, 254, 1040, 900, 0, 0, 2, 11, false, -20, 700, -20, 700, -20, 400},
        {"Löpande 2x12 II"_ansi, -100, 230, 254, 930, 750, 0, 0, 2, 11, false, -20, 700, -20, 700, 20, 400},
        {"Löpande 3x12"_ansi, -100, 200, 254, 918, 800, 0, 0, 3, 11, false, -48, 700, -38, 700, -28, 400},
        {"Löpande 1x8"_ansi, 80, 300, 380, 1810, 1790, -30, 0, 1, 8, false, 150, 700, 100, 700, 48, 700},
        {"Löpande 1x12 I"_ansi, 190, 240, 254, 1800, 1750, -40, 0, 1, 12, false, 130, 700, 90, 700, 48, 700},
        {"Löpande 1x12 II"_ansi, 70, 220, 254, 1910, 1850, -30, 0, 1, 12, false, 120, 700, 90, 700, 48, 700},
        {"Giroblanketter"_ansi, -150, 1018, 1018, 1850, 1850, -20, 0, 1, 3, false, -66, 700, -54, 700, -35, 400},
    };
    return kPresets[k - 1];
}

// The three-form giro sheet is made for upright 12-inch fanfold paper:
// three forms of 101.8 mm go down it. The printer's other settings stay as
// its driver gave them.
void fanfoldPortrait(PrinterBlock pb) {
    DriverSettings s;
    // Settings that are absent or cannot be decoded are fetched anew for the block's device and
    // decoded again, so that the changes below start from the driver's values.
    if (!pb.harDevMode() || !DecodeDriverSettings(pb.devMode(), PrinterBlock::kDevModeSize, s)) {
        pb.fillDevMode(pb.device());
        DecodeDriverSettings(pb.devMode(), PrinterBlock::kDevModeSize, s);
    }
    const PaperCode* paper = PaperByCode(kPaperFanfoldGerman);
    // A driver heeds a setting only when its bit is set in the field mask, so the four bits go
    // with the values below.
    s.fields |= DriverSettings::kDmOrientation | DriverSettings::kDmPaperSize | DriverSettings::kDmPaperLength |
                DriverSettings::kDmPaperWidth;
    s.orientation = DriverSettings::kPortrait;
    s.paperCode = paper->code;
    s.paperWidth = paper->widthTenthsMm;
    s.paperLength = paper->lengthTenthsMm;
    s.paperName = paper->name;
    pb.setDriverSettings(s);
    // Without this mark the block would count as having no settings, and the next call would fetch
    // the driver's over these.
    pb.setHarDevMode(true);
}

}  // namespace

Text EtikettInst::presetName(int k) {
    if (k < 1 || k > kPresetCount) return {};
    return Text(preset(k).name);
}

Text EtikettInst::buildPreset(int k, EtikettInst& out, PrinterCatalogue& printers, Ui& ui) {
    // A number outside 1 to 10 returns an empty name and leaves out untouched.
    if (k < 1 || k > kPresetCount) return {};
    const LabelPreset& p = preset(k);
    // Clearing first also zeroes the reserved bytes and whatever an earlier preset left.
    out.bytes_.fill(0);
    out.setVanstermarginal(p.vanster);
    out.setHojd(p.hojd);
    out.setDelningYLed(p.delnY);
    out.setDelningXLed(p.delnX);
    out.setBredd(p.bredd);
    out.setToppmarginal(p.topp);
    out.put(kReserved12, p.res12);
    out.setAntalIBredd(p.across);
    out.setAntalIHojdled(p.down);
    out.put(kReserved18, 10);
    out.put(kReserved20, 10);
    out.setKopiorAvVarje(1);
    out.setBilder(p.bilder);

    PrinterBlock pb = out.printer();
    SetPrinter("", pb, printers, ui);
    pb.setKolumner(1);
    // Presets 4 and 5 take Courier faces of a fixed pitch, one for each size; the others use
    // Courier New throughout.
    const bool cpi = (k == 4 || k == 5);
    struct F { FontDesc font; int16_t h, w; std::string_view face; };
    F fonts[3] = {{pb.storFont(), p.largeH, p.largeW, cpi ? "Courier 5cpi" : "Courier New"},
                  {pb.mellanFont(), p.mediumH, p.mediumW, cpi ? "Courier 10cpi" : "Courier New"},
                  {pb.litenFont(), p.smallH, p.smallW, cpi ? "Courier 17cpi" : "Courier New"}};
    for (auto& f : fonts) {
        f.font.setHeight(f.h);
        f.font.setWeight(f.w);
        f.font.setItalic(false);
        f.font.setFaceName(f.face);
    }
    if (k == 10) fanfoldPortrait(pb);
    return Text(p.name);
}

}  // namespace tallux
