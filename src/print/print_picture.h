// A named picture drawn stretched into a label cell: the program's picture
// resource of that name, or else the picture file the name gives.
#pragma once

#include <string_view>

#include "print/engine.h"

namespace tallux {

class BitmapDecoder;
class Surface;
class Ui;

// The program's pictures for the report engine: its picture resources by
// name, and picture files read with their status-line messages.
PictureSource ProgramPictures(Ui& ui, BitmapDecoder* decoder = nullptr);

// The cell is left, top, right, bottom in the surface's units (y growing
// downwards). The picture covers the whole cell moved one unit right and
// one unit down; its proportions are not kept. Without a picture the
// status line says "Kan ej ladda bitmapfile" and the name in quotes.
// True when a picture was drawn.
bool PrintPicture(Surface& surface, int left, int top, int right, int bottom, std::string_view name,
                  const PictureSource& pictures, Ui& ui);

}  // namespace tallux
