/*
 * Reads and writes print settings as raw bytes at fixed offsets, so fields are never copied into a
 * separate structure. FontDesc and PrinterBlock own nothing: they point into an image held
 * elsewhere, and a setter changes that image at once. UtskrInst owns its bytes and hands out such
 * views. The driver settings take a longer way, being decoded from or encoded into the DevMode
 * area as a whole.
 */
#include "print/utskrinst.h"

#include <algorithm>
#include <cstring>

#include "print/devmode.h"
#include "print/utskrinst_layout.h"

namespace tallux {

using namespace layout;

int16_t FontDesc::height() const { return getI16(p_, 0); }
void FontDesc::setHeight(int16_t v) { putI16(p_, 0, v); }
int16_t FontDesc::width() const { return getI16(p_, 2); }
void FontDesc::setWidth(int16_t v) { putI16(p_, 2, v); }
int16_t FontDesc::weight() const { return getI16(p_, 8); }
void FontDesc::setWeight(int16_t v) { putI16(p_, 8, v); }
bool FontDesc::italic() const { return p_[10] != 0; }
void FontDesc::setItalic(bool v) { p_[10] = v ? 1 : 0; }
bool FontDesc::underline() const { return p_[11] != 0; }
void FontDesc::setUnderline(bool v) { p_[11] = v ? 1 : 0; }
bool FontDesc::strikeOut() const { return p_[12] != 0; }
void FontDesc::setStrikeOut(bool v) { p_[12] = v ? 1 : 0; }
uint8_t FontDesc::charSet() const { return p_[13]; }
Text FontDesc::faceName() const { return getZ(p_, kFaceOffset, kFaceWidth); }
void FontDesc::setFaceName(std::string_view ansi) { putZ(p_, kFaceOffset, kFaceWidth, ansi); }

Text PrinterBlock::driver() const { return getZ(p_, kDriver, kTextWidth); }
void PrinterBlock::setDriver(std::string_view ansi) { putZ(p_, kDriver, kTextWidth, ansi); }
Text PrinterBlock::device() const { return getZ(p_, kDevice, kTextWidth); }
void PrinterBlock::setDevice(std::string_view ansi) { putZ(p_, kDevice, kTextWidth, ansi); }
Text PrinterBlock::utenhet() const { return getZ(p_, kUtenhet, kTextWidth); }
void PrinterBlock::setUtenhet(std::string_view ansi) { putZ(p_, kUtenhet, kTextWidth, ansi); }

// The match is on the exact capital letter, so 's' gives the medium font just as 'N' does. The
// result points into this block, and changes made through it land here.
FontDesc PrinterBlock::font(char kind) {
    if (kind == 'B') return storFont();
    if (kind == 'S') return litenFont();
    return mellanFont();
}

int16_t PrinterBlock::storPt() const { return getI16(p_, kStorPt); }
void PrinterBlock::setStorPt(int16_t v) { putI16(p_, kStorPt, v); }
int16_t PrinterBlock::mellanPt() const { return getI16(p_, kMellanPt); }
void PrinterBlock::setMellanPt(int16_t v) { putI16(p_, kMellanPt, v); }
int16_t PrinterBlock::litenPt() const { return getI16(p_, kLitenPt); }
void PrinterBlock::setLitenPt(int16_t v) { putI16(p_, kLitenPt, v); }

bool PrinterBlock::harDevMode() const { return p_[kHarDevMode] != 0; }
void PrinterBlock::setHarDevMode(bool v) { p_[kHarDevMode] = v ? 1 : 0; }

// Gives 0 both when the driver settings cannot be decoded and when the orientation bit in fields
// is clear; a stored value without its bit does not count.
int16_t PrinterBlock::orientation() const {
    DriverSettings s;
    if (!DecodeDriverSettings(devMode(), kDevModeSize, s) || !(s.fields & DriverSettings::kDmOrientation)) return 0;
    return s.orientation;
}

void PrinterBlock::setOrientation(int16_t v) {
    DriverSettings s;
    // Working from the decoded settings lets the other decoded fields carry over. After a failed
    // decode s is reset, since it may be half filled.
    if (!DecodeDriverSettings(devMode(), kDevModeSize, s)) s = DriverSettings{};
    s.fields |= DriverSettings::kDmOrientation;
    s.orientation = v;
    setDriverSettings(s);
}

void PrinterBlock::fillDevMode(std::string_view device) {
    // s starts fresh, so nothing of the former DevMode is taken over. Width and length are in
    // tenths of a millimetre: A4 is 210 by 297 mm, hence 2100 and 2970. The HarDevMode byte stays
    // as it was.
    DriverSettings s;
    s.device = Text(device);
    s.fields = DriverSettings::kDmOrientation | DriverSettings::kDmPaperSize | DriverSettings::kDmCopies;
    s.orientation = DriverSettings::kPortrait;
    s.paperCode = kPaperA4;
    s.paperWidth = 2100;
    s.paperLength = 2970;
    s.paperName = "A4";
    s.copies = 1;
    setDriverSettings(s);
}

void PrinterBlock::setDriverSettings(const DriverSettings& s) { EncodeDriverSettings(s, devMode(), kDevModeSize); }

int16_t PrinterBlock::kolumner() const { return getI16(p_, kKolumner); }
void PrinterBlock::setKolumner(int16_t v) { putI16(p_, kKolumner, v); }
bool PrinterBlock::forhandstitt() const { return p_[kForhandstitt] != 0; }
void PrinterBlock::setForhandstitt(bool v) { p_[kForhandstitt] = v ? 1 : 0; }

Text PrinterBlock::printerText() const { return device() + "," + driver() + "," + utenhet(); }

bool UtskrInst::avslutningsbild(int i) const {
    // Index 1 lies at byte 1492 and index 21 at 1512. Index 0 would hit Förhandstitt at 1491 and
    // index 22 the first byte of Bildfil.
    if (i < 1 || i > 21) return false;
    return bytes_[kAvslutningsbild + static_cast<std::size_t>(i)] != 0;
}
void UtskrInst::setAvslutningsbild(int i, bool on) {
    if (i < 1 || i > 21) return;
    bytes_[kAvslutningsbild + static_cast<std::size_t>(i)] = on ? 1 : 0;
}
Text UtskrInst::bildfil() const { return getZ(bytes_.data(), kBildfil, kBildfilWidth); }
void UtskrInst::setBildfil(std::string_view ansi) {
    // The cut to 59 must come first, because putZ alone would let 79 characters into this field.
    putZ(bytes_.data(), kBildfil, kBildfilWidth, ansi.substr(0, kBildfilMax));
}
bool UtskrInst::bildAktiv() const { return bytes_[kBildAktiv] != 0; }
void UtskrInst::setBildAktiv(bool v) { bytes_[kBildAktiv] = v ? 1 : 0; }
int16_t UtskrInst::bildSkala() const { return getI16(bytes_.data(), kBildSkala); }
void UtskrInst::setBildSkala(int16_t v) { putI16(bytes_.data(), kBildSkala, v); }

}  // namespace tallux
