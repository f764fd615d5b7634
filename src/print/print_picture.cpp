/*
 * Draws a named picture into a cell, trying the built-in resource first and the bitmap file only
 * when that gives an empty bitmap; the PictureSource made here refers to ui and the decoder, so
 * both must outlive it.
 */
#include "print/print_picture.h"

#include "print/pictures.h"
#include "print/surface.h"
#include "ui/messages.h"

namespace tallux {

PictureSource ProgramPictures(Ui& ui, BitmapDecoder* decoder) {
    PictureSource p;
    p.resource = [decoder](std::string_view name) {
        return HasPictureResource(name) ? DecodeBmp(PictureResource(name), decoder) : Bitmap{};
    };
    p.file = [&ui, decoder](std::string_view path) { return ReadBmpFile(path, ui, decoder); };
    return p;
}

bool PrintPicture(Surface& surface, int left, int top, int right, int bottom, std::string_view name,
                  const PictureSource& pictures, Ui& ui) {
    Bitmap b;
    if (pictures.resource) b = pictures.resource(name);
    if (b.empty() && pictures.file) b = pictures.file(name);
    if (b.empty()) {
        ShowAnsiMessage(ui, 0, "Kan ej ladda bitmapfile \"" + Text(name) + "\"");
        return false;
    }
    // The surface takes a width and height, so a cell from 10 to 50 is drawn at 11, still 40 units
    // wide.
    surface.picture(left + 1, top + 1, right - left, bottom - top, b);
    return true;
}

}  // namespace tallux
