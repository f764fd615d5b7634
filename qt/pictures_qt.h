// The decoding of the Windows bitmap kinds that the system does not decode
// itself (run-length compressed and embedded pictures), through QImage.
#pragma once

#include "print/pictures.h"

class QImage;

namespace tallux {

class QtBitmapDecoder : public BitmapDecoder {
public:
    Bitmap decode(std::span<const uint8_t> file) override;
};

// A decoded picture as a QImage (a deep copy), and back.
QImage ImageFromBitmap(const Bitmap& b);
Bitmap BitmapFromImage(const QImage& image);

}  // namespace tallux
