// giro/: giro forms and labels; so far the label setup block, which the
// settings file carries.
//
// The label setup EtikettInst (1646 bytes, lengths in tenths of a
// millimetre). All integers little-endian.
//
//   offset  field
//        0  Vänstermarginal (int16, signed)
//        2  Höjd
//        4  DelningYLed
//        6  DelningXLed
//        8  Bredd
//       10  Toppmarginal (int16, signed)
//       12  reserved int16 (set by the presets, not used)
//       14  AntalIBredd (1..8)
//       16  AntalIHöjdled
//       18  reserved int16 (10)
//       20  reserved int16 (10)
//       22  reserved byte (0)
//       23  printer block, 1492 bytes, laid out as the start of UtskrInst
//     1515  KopiorAvVarje (int16; 0 or less: ask when printing starts)
//     1517  Bilder (byte)
//     1518  reserved, 128 bytes of zero
//     1646  end
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "print/utskrinst.h"
#include "store/ansi.h"

namespace tallux {

class PrinterCatalogue;
class Ui;

class EtikettInst {
public:
    static constexpr std::size_t kSize = 1646;
    static constexpr std::size_t kVanstermarginal = 0, kHojd = 2, kDelningYLed = 4, kDelningXLed = 6;
    static constexpr std::size_t kBredd = 8, kToppmarginal = 10, kReserved12 = 12;
    static constexpr std::size_t kAntalIBredd = 14, kAntalIHojdled = 16, kReserved18 = 18, kReserved20 = 20;
    static constexpr std::size_t kPrinter = 23, kKopiorAvVarje = 1515, kBilder = 1517;
    static constexpr int kPresetCount = 10;

    EtikettInst() { bytes_.fill(0); }

    int16_t vanstermarginal() const { return get(kVanstermarginal); }
    void setVanstermarginal(int16_t v) { put(kVanstermarginal, v); }
    int16_t hojd() const { return get(kHojd); }
    void setHojd(int16_t v) { put(kHojd, v); }
    int16_t delningYLed() const { return get(kDelningYLed); }
    void setDelningYLed(int16_t v) { put(kDelningYLed, v); }
    int16_t delningXLed() const { return get(kDelningXLed); }
    void setDelningXLed(int16_t v) { put(kDelningXLed, v); }
    int16_t bredd() const { return get(kBredd); }
    void setBredd(int16_t v) { put(kBredd, v); }
    int16_t toppmarginal() const { return get(kToppmarginal); }
    void setToppmarginal(int16_t v) { put(kToppmarginal, v); }
    int16_t antalIBredd() const { return get(kAntalIBredd); }
    void setAntalIBredd(int16_t v) { put(kAntalIBredd, v); }
    int16_t antalIHojdled() const { return get(kAntalIHojdled); }
    void setAntalIHojdled(int16_t v) { put(kAntalIHojdled, v); }
    int16_t kopiorAvVarje() const { return get(kKopiorAvVarje); }
    void setKopiorAvVarje(int16_t v) { put(kKopiorAvVarje, v); }
    bool bilder() const { return bytes_[kBilder] != 0; }
    void setBilder(bool v) { bytes_[kBilder] = v ? 1 : 0; }

    PrinterBlock printer() { return PrinterBlock(bytes_.data() + kPrinter); }
    PrinterBlock printer() const { return PrinterBlock(const_cast<uint8_t*>(bytes_.data()) + kPrinter); }

    std::array<uint8_t, kSize>& bytes() { return bytes_; }
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

    // The name of preset k (1..10), ANSI; empty outside 1..10.
    static Text presetName(int k);
    static constexpr int kGiroPreset = 10;  // "Giroblanketter"
    // Label preset k (1..10): the layout, fonts and copies of the preset on
    // the system's default printer. Returns the preset's name.
    static Text buildPreset(int k, EtikettInst& out, PrinterCatalogue& printers, Ui& ui);

private:
    int16_t get(std::size_t off) const;
    void put(std::size_t off, int16_t v);
    std::array<uint8_t, kSize> bytes_;
};

// A setup whose cell holds a whole giro form (185 x 101.8 mm, one across),
// as "Giroblanketter"; the address-label sheets are not.
inline bool IsGiroFormLayout(const EtikettInst& e) {
    return e.antalIBredd() == 1 && e.bredd() >= 1800 && e.hojd() >= 1000;
}

}  // namespace tallux
