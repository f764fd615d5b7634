// print/: what printing needs below the registers: the print settings block
// here and the printer catalogue (printer_catalogue.h).
//
// The print settings block UtskrInst (1596 bytes) and the printer part that
// it shares with the label setup and the default-printer record (its first
// 1492 bytes, up to and including Förhandstitt). All integers little-endian,
// text fields zero-terminated.
//
//   offset  width  field
//        0     81  Driver
//       81     81  Device
//      162     81  Utenhet (output)
//      243     50  StorFont   (font kind 'B')
//      293     50  MellanFont (font kind 'N')
//      343     50  LitenFont  (font kind 'S')
//      393      2  StorPt
//      395      2  MellanPt
//      397      2  LitenPt
//      399      1  HarDevMode
//      400   1089  DevMode (the driver settings, layout below)
//     1489      2  Kolumner
//     1491      1  Förhandstitt
//     ---- end of the printer block (1492 bytes) ----
//     1492     21  Avslutningsbild 1..21 (index i at 1491 + i)
//     1513     80  Bildfil (zero-terminated, up to 59 characters)
//     1593      1  BildAktiv
//     1594      2  BildSkala
//     1596         end
//
// Font description (50 bytes): height 0, width 2, escapement 4, orientation 6,
// weight 8 (int16 each), italic 10, underline 11, strike-out 12, character
// set 13, output precision 14, clip precision 15, quality 16, pitch and
// family 17 (one byte each), face name 18 (32 bytes, zero-terminated).
//
// DevMode holds the driver settings; their layout is given in devmode.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/ansi.h"

namespace tallux {

struct DriverSettings;

// A view of one 50-byte font description inside a byte image.
class FontDesc {
public:
    static constexpr std::size_t kSize = 50;
    static constexpr std::size_t kFaceOffset = 18;
    static constexpr std::size_t kFaceWidth = 32;

    explicit FontDesc(uint8_t* p) : p_(p) {}
    int16_t height() const;
    void setHeight(int16_t v);
    int16_t width() const;
    void setWidth(int16_t v);
    int16_t weight() const;
    void setWeight(int16_t v);
    bool italic() const;
    void setItalic(bool v);
    bool underline() const;
    void setUnderline(bool v);
    bool strikeOut() const;
    void setStrikeOut(bool v);
    uint8_t charSet() const;
    Text faceName() const;
    void setFaceName(std::string_view ansi);
    uint8_t* bytes() { return p_; }

private:
    uint8_t* p_;
};

// A view of the 1492-byte printer block at the start of a UtskrInst image
// (also inside the label setup and the default-printer record).
class PrinterBlock {
public:
    static constexpr std::size_t kSize = 1492;
    static constexpr std::size_t kDriver = 0, kDevice = 81, kUtenhet = 162, kTextWidth = 81;
    static constexpr std::size_t kStorFont = 243, kMellanFont = 293, kLitenFont = 343;
    static constexpr std::size_t kStorPt = 393, kMellanPt = 395, kLitenPt = 397;
    static constexpr std::size_t kHarDevMode = 399, kDevMode = 400, kDevModeSize = 1089;
    static constexpr std::size_t kKolumner = 1489, kForhandstitt = 1491;

    explicit PrinterBlock(uint8_t* p) : p_(p) {}

    Text driver() const;
    void setDriver(std::string_view ansi);
    Text device() const;
    void setDevice(std::string_view ansi);
    Text utenhet() const;
    void setUtenhet(std::string_view ansi);

    FontDesc storFont() { return FontDesc(p_ + kStorFont); }
    FontDesc mellanFont() { return FontDesc(p_ + kMellanFont); }
    FontDesc litenFont() { return FontDesc(p_ + kLitenFont); }
    // 'B' large, 'N' medium, 'S' small; any other kind gives the medium font.
    FontDesc font(char kind);

    int16_t storPt() const;
    void setStorPt(int16_t v);
    int16_t mellanPt() const;
    void setMellanPt(int16_t v);
    int16_t litenPt() const;
    void setLitenPt(int16_t v);

    bool harDevMode() const;
    void setHarDevMode(bool v);
    uint8_t* devMode() { return p_ + kDevMode; }
    const uint8_t* devMode() const { return p_ + kDevMode; }
    int16_t orientation() const;  // DevMode orientation, 0 when not set
    void setOrientation(int16_t v);  // also marks the field as set
    // Fill DevMode for a device: portrait, A4, one copy.
    void fillDevMode(std::string_view device);
    // DevMode := the settings (options that do not fit are left out).
    void setDriverSettings(const DriverSettings& s);

    int16_t kolumner() const;
    void setKolumner(int16_t v);
    bool forhandstitt() const;
    void setForhandstitt(bool v);

    // "device,driver,output": the printer text of this block.
    Text printerText() const;

    uint8_t* bytes() { return p_; }

private:
    uint8_t* p_;
};

class UtskrInst {
public:
    static constexpr std::size_t kSize = 1596;
    static constexpr std::size_t kAvslutningsbild = 1491;  // + index 1..21
    static constexpr std::size_t kBildfil = 1513, kBildfilWidth = 80, kBildfilMax = 59;
    static constexpr std::size_t kBildAktiv = 1593, kBildSkala = 1594;

    UtskrInst() { bytes_.fill(0); }

    PrinterBlock printer() { return PrinterBlock(bytes_.data()); }
    PrinterBlock printer() const { return PrinterBlock(const_cast<uint8_t*>(bytes_.data())); }

    bool avslutningsbild(int i) const;  // i = 1..21; false outside
    void setAvslutningsbild(int i, bool on);
    Text bildfil() const;
    void setBildfil(std::string_view ansi);  // at most 59 characters
    bool bildAktiv() const;
    void setBildAktiv(bool v);
    int16_t bildSkala() const;
    void setBildSkala(int16_t v);

    std::array<uint8_t, kSize>& bytes() { return bytes_; }
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_;
};

// The printer record of the system's default printer, filled at start.
class PrinterRecord {
public:
    static constexpr std::size_t kSize = PrinterBlock::kSize;
    PrinterRecord() { bytes_.fill(0); }
    PrinterBlock printer() { return PrinterBlock(bytes_.data()); }
    PrinterBlock printer() const { return PrinterBlock(const_cast<uint8_t*>(bytes_.data())); }
    std::array<uint8_t, kSize>& bytes() { return bytes_; }
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_;
};

}  // namespace tallux
