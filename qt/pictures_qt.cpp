/*
 * Converts pictures between QImage and Bitmap, whose pixels are 32-bit ARGB values stored row
 * after row without gaps. The decoder reads a BMP file held in memory and passes the image through
 * the same conversion, so a file that cannot be read ends as an empty Bitmap.
 */
#include "pictures_qt.h"

#include <QImage>

namespace tallux {

Bitmap BitmapFromImage(const QImage& image) {
    Bitmap b;
    if (image.isNull()) return b;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    b.width = argb.width();
    b.height = argb.height();
    b.argb.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
    for (int y = 0; y < b.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        std::copy(row, row + b.width, b.argb.begin() + static_cast<std::ptrdiff_t>(y) * b.width);
    }
    return b;
}

QImage ImageFromBitmap(const Bitmap& b) {
    // A pixel array shorter than width times height gives a null image, because the row copies
    // below would read past its end.
    if (b.empty() || b.argb.size() < static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height)) return {};
    QImage image(b.width, b.height, QImage::Format_ARGB32);
    for (int y = 0; y < b.height; ++y)
        std::copy(b.argb.begin() + static_cast<std::ptrdiff_t>(y) * b.width,
                  b.argb.begin() + static_cast<std::ptrdiff_t>(y + 1) * b.width,
                  reinterpret_cast<uint32_t*>(image.scanLine(y)));
    return image;
}

Bitmap QtBitmapDecoder::decode(std::span<const uint8_t> file) {
    QImage image;
    if (!image.loadFromData(file.data(), static_cast<int>(file.size()), "BMP")) return {};
    return BitmapFromImage(image);
}

}  // namespace tallux
