// A decoded picture in memory: what the picture files give and the surfaces draw.
#pragma once
#include <cstdint>
#include <vector>

namespace tallux {

// Row-major, top row first, one 0xAARRGGBB value a pixel.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace tallux
