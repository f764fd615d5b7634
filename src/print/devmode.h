// The driver settings of a printer as the print settings keep them (DevMode,
// at most 1089 bytes): what the printer's setup dialog chose, handed back to
// the printer when it is opened. All integers little-endian.
//
// The first 68 bytes are the public part of the classic driver settings
// record, so that the orientation and paper of stored settings stay readable
// by anyone who knows that record:
//
//   offset  width  field
//        0     32  device name (zero-terminated, cut to 31 characters)
//       32      2  format version (0x030A)
//       34      2  driver version (0x0100 for this layout)
//       36      2  size of the public part (68)
//       38      2  size of the extension that follows (driver extra)
//       40      4  fields set (kDm... bits below)
//       44      2  orientation: 1 portrait, 2 landscape
//       46      2  paper code (kPaper... below; 0 = the paper is given by size)
//       48      2  paper length, tenths of a millimetre
//       50      2  paper width, tenths of a millimetre
//       52      2  scale (100)
//       54      2  copies
//       56      2  default source (0)
//       58      2  print quality: the resolution in dots per inch, 0 = printer default
//       60      2  colour: 1 monochrome, 2 colour
//       62      2  duplex: 1 one-sided, 2 long edge, 3 short edge
//       64      2  y resolution (as print quality)
//       66      2  TrueType option (0)
//
// The extension (layout version 1) starts at 68:
//
//       68      4  "TLXD"
//       72      2  layout version (1)
//       74      2  flags: 1 margins given, 2 collate copies, 4 duplex follows the printer
//       76     16  margins left, top, right, bottom (int32, hundredths of a millimetre)
//       92     81  queue the settings were made for (zero-terminated)
//      173     41  the printer's own name of the paper ("A4"), zero-terminated
//      214      2  number of driver options
//      216    ...  the driver options, each "name" NUL "value" NUL, up to byte 1089
//
// A DevMode whose extension is missing or of another layout still gives its
// public part; options that do not fit are left out (the printer then uses
// its own default for them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tallux {

inline constexpr std::size_t kDevModeMax = 1089;

struct DriverSettings {
    // Fields set in the public part.
    static constexpr uint32_t kDmOrientation = 0x0001, kDmPaperSize = 0x0002, kDmPaperLength = 0x0004,
                              kDmPaperWidth = 0x0008, kDmScale = 0x0010, kDmCopies = 0x0100,
                              kDmPrintQuality = 0x0400, kDmColor = 0x0800, kDmDuplex = 0x1000,
                              kDmYResolution = 0x2000;
    static constexpr int16_t kPortrait = 1, kLandscape = 2;
    static constexpr int16_t kMonochrome = 1, kColour = 2;
    static constexpr int16_t kSimplex = 1, kDuplexLongEdge = 2, kDuplexShortEdge = 3;

    uint32_t fields = 0;
    std::string device;       // the queue (Windows-1252 as every text of the settings)
    int16_t orientation = kPortrait;
    int16_t paperCode = 0;    // kPaper..., 0 = by size
    int16_t paperLength = 0;  // tenths of a millimetre (portrait height)
    int16_t paperWidth = 0;
    int16_t copies = 1;
    int16_t resolution = 0;   // dots per inch, 0 = the printer's default
    int16_t colour = 0;       // 0 = not set
    int16_t duplex = 0;       // 0 = not set
    bool collate = false;
    bool duplexAuto = false;  // duplex as the printer's default
    bool hasMargins = false;
    int32_t margins[4] = {0, 0, 0, 0};  // left, top, right, bottom, hundredths of a millimetre
    std::string paperName;    // the printer's own name of the paper, up to 40 characters
    std::vector<std::pair<std::string, std::string>> options;  // the driver's own options
    bool extended = false;    // the extension was present (decoding only)
};

// Paper codes of the public part and their sizes.
struct PaperCode {
    int16_t code;
    const char* name;
    int16_t widthTenthsMm, lengthTenthsMm;
};
// kPaperFanfoldGerman: continuous (fanfold) paper 8.5 x 12 inches, the
// paper of the three-form giro sheet.
inline constexpr int16_t kPaperLetter = 1, kPaperLegal = 5, kPaperExecutive = 7, kPaperA3 = 8, kPaperA4 = 9,
                         kPaperA5 = 11, kPaperB5 = 13, kPaperFanfoldGerman = 40;
const std::vector<PaperCode>& PaperCodes();
// The code of a paper size within 1 mm, 0 when none fits.
int16_t PaperCodeForSize(int widthTenthsMm, int lengthTenthsMm);
const PaperCode* PaperByCode(int16_t code);

// The bytes the settings take when encoded, options included (which may be
// more than kDevModeMax).
std::size_t EncodedSize(const DriverSettings& s);
// Writes the settings into dm (capacity bytes, at least the 68 of the public
// part); the rest of dm is cleared. Options that do not fit are left out.
// Returns the bytes used.
std::size_t EncodeDriverSettings(const DriverSettings& s, uint8_t* dm, std::size_t capacity);
// Reads settings back. False when dm does not hold a public part (its size
// field is not 68, or len is shorter); out is then left as it was.
bool DecodeDriverSettings(const uint8_t* dm, std::size_t len, DriverSettings& out);

}  // namespace tallux
