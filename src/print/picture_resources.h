// The picture resources built into the program (resources/pictures/*.bmp,
// turned into a table when the program is built).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tallux {

struct EmbeddedPicture {
    const char* name;  // the file name without ".bmp"
    const uint8_t* data;
    std::size_t size;
};

std::span<const EmbeddedPicture> EmbeddedPictures();

}  // namespace tallux
