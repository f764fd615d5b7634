// Little helpers for the byte images of the settings file: little-endian
// integers, length-prefixed texts (string[N]: a length byte and N bytes) and
// zero-terminated character arrays. Every accessor works on a fixed offset of
// a byte image, so bytes no accessor knows about survive a read-modify-write.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tallux::layout {

inline int16_t getI16(const uint8_t* p, std::size_t off) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[off] | (p[off + 1] << 8)));
}
inline void putI16(uint8_t* p, std::size_t off, int16_t v) {
    auto u = static_cast<uint16_t>(v);
    p[off] = static_cast<uint8_t>(u & 0xFF);
    p[off + 1] = static_cast<uint8_t>(u >> 8);
}
inline uint32_t getU32(const uint8_t* p, std::size_t off) {
    return static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8) |
           (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
}
inline void putU32(uint8_t* p, std::size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[off + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// string[n]: byte off holds the length (a stored length above n counts as n),
// the characters follow. Setting a text longer than n keeps its first n
// bytes; the bytes after the text are cleared so no old text lingers.
inline std::string getStr(const uint8_t* p, std::size_t off, std::size_t n) {
    std::size_t len = std::min<std::size_t>(p[off], n);
    return std::string(reinterpret_cast<const char*>(p + off + 1), len);
}
inline void putStr(uint8_t* p, std::size_t off, std::size_t n, std::string_view s) {
    std::size_t len = std::min(s.size(), n);
    p[off] = static_cast<uint8_t>(len);
    std::memset(p + off + 1, 0, n);
    if (len) std::memcpy(p + off + 1, s.data(), len);
}

// A zero-terminated text in a field of width bytes: at most width - 1
// characters; the rest of the field is zero.
inline std::string getZ(const uint8_t* p, std::size_t off, std::size_t width) {
    const char* c = reinterpret_cast<const char*>(p + off);
    std::size_t len = 0;
    while (len < width && c[len] != '\0') ++len;
    return std::string(c, len);
}
inline void putZ(uint8_t* p, std::size_t off, std::size_t width, std::string_view s) {
    std::size_t len = std::min(s.size(), width - 1);
    std::memset(p + off, 0, width);
    if (len) std::memcpy(p + off, s.data(), len);
}

}  // namespace tallux::layout
