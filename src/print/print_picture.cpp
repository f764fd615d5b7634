#include "print/print_picture.h"

#include "print/surface.h"
#include "ui/messages.h"

namespace tallux {

bool PrintPicture(Surface& surface, int left, int top, int right, int bottom, std::string_view name,
                  const PictureSource& pictures, Ui& ui) {
    Bitmap b;
    if (pictures.resource) b = pictures.resource(name);
    if (b.empty() && pictures.file) b = pictures.file(name);
    if (b.empty()) {
        ShowAnsiMessage(ui, 0, "Kan ej ladda bitmapfile \"" + Text(name) + "\"");
        return false;
    }
    surface.picture(left + 1, top + 1, right - left, bottom - top, b);
    return true;
}

}  // namespace tallux
