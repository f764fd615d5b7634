// Pictures: the program's own picture resources (Windows bitmaps built into
// the program, looked up by name without regard to case), Windows bitmap
// files, and the two picture tables: the closing pictures of reports and
// those of label sheets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "print/bitmap.h"
#include "store/ansi.h"

namespace tallux {

class Ui;

// Decodes the pixel data of the bitmap kinds this program does not decode
// itself (run-length and embedded compressions); the desktop gives one.
class BitmapDecoder {
public:
    virtual ~BitmapDecoder() = default;
    // The whole file image; an empty bitmap when it cannot be decoded.
    virtual Bitmap decode(std::span<const uint8_t> file) = 0;
};

// The bitmap in a Windows bitmap file image (file header, 40-byte info
// header, colour table, pixels). Uncompressed 1, 4, 8, 16, 24 and 32 bits a
// pixel and bit fields are decoded here, other kinds through the decoder.
// An empty bitmap when the image is not such a file or its data are short.
Bitmap DecodeBmp(std::span<const uint8_t> file, BitmapDecoder* decoder = nullptr);

// Reads a Windows bitmap file (the path as the user wrote it, ANSI). Shows
// "Läser bitmapfilen " + path on the status line, and there also what went
// wrong: "Kan ej läsa filen ", "Fel filtyp \"*.BMP\" ", "Bitmap: Minnesbrist "
// or "Kan ej läsa fildata ", each followed by the path. An empty bitmap
// when it could not be read.
Bitmap ReadBmpFile(std::string_view path, Ui& ui, BitmapDecoder* decoder = nullptr);

// The bytes of the picture resource of that name (case ignored); empty when
// the program has no such picture.
std::span<const uint8_t> PictureResource(std::string_view name);
bool HasPictureResource(std::string_view name);
// The names of every picture resource.
std::span<const char* const> PictureResourceNames();

// A picture by name: the resource of that name, otherwise the bitmap file
// the name gives (read with ReadBmpFile and its messages).
Bitmap LoadPicture(std::string_view name, Ui& ui, BitmapDecoder* decoder = nullptr);

// The closing pictures of reports: index, resource name, the label of its
// check box in the print settings (201 + index - 1) and pictures across.
struct ReportPicture {
    int index;
    const char* name;
    const char* label;  // UTF-8; empty: no check box of its own
    int across;
};
std::span<const ReportPicture> ReportPictures();  // indexes -1..21 in order
// The label of check box 200 + i (i = 1..21), UTF-8.
std::string_view ClosingPictureLabel(int i);

// The closing pictures of label sheets: 22 names, index 0..21 (entry 0
// always printed, the others after Avslutningsbild [i]).
inline constexpr int kLabelSheetPictures = 22;
std::string_view LabelSheetPicture(int index);

}  // namespace tallux
