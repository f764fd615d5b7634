// Texts inside the system are Windows-1252 ("ANSI") bytes in memory and code
// page 850 ("OEM") bytes in files. Source files are UTF-8, so literals are
// written as "Filerna öppna...."_ansi and converted to Windows-1252 while
// compiling; a character that Windows-1252 cannot hold stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallux {

// A short text: a byte string of 0..255 bytes. Which code page its bytes are
// in is said where it is used (ANSI in memory, OEM on disk).
using Text = std::string;

namespace detail {

// Windows-1252 bytes 0x80..0x9F and the Unicode code points they stand for
// (0 where the code page leaves the byte undefined).
inline constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr int unicodeTo1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[static_cast<std::size_t>(i)] == cp && cp != 0) return 0x80 + i;
    return -1;
}

template <std::size_t N>
struct Utf8Literal {
    char chars[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
    }
};

template <std::size_t N>
struct AnsiBytes {
    char bytes[N]{};
    std::size_t size = 0;
};

template <std::size_t N>
constexpr AnsiBytes<N> utf8ToAnsi(const char (&s)[N]) {
    AnsiBytes<N> out;
    std::size_t i = 0;
    while (i + 1 < N) {  // the last byte is the terminating zero
        auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int extra = 0;
        if (b < 0x80) { cp = b; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
        else throw "invalid UTF-8 in an _ansi literal";
        ++i;
        for (int k = 0; k < extra; ++k, ++i) {
            if (i + 1 >= N) throw "truncated UTF-8 in an _ansi literal";
            auto c = static_cast<unsigned char>(s[i]);
            if ((c & 0xC0) != 0x80) throw "invalid UTF-8 in an _ansi literal";
            cp = (cp << 6) | (c & 0x3F);
        }
        int ansi = unicodeTo1252(cp);
        if (ansi < 0) throw "character not in Windows-1252 in an _ansi literal";
        out.bytes[out.size++] = static_cast<char>(ansi);
    }
    return out;
}

template <Utf8Literal L>
struct AnsiLiteralStore {
    static constexpr AnsiBytes<sizeof(L.chars)> value = utf8ToAnsi(L.chars);
};

}  // namespace detail

inline namespace literals {
// "Tävlingsår:"_ansi is a std::string_view of Windows-1252 bytes.
template <detail::Utf8Literal L>
constexpr std::string_view operator""_ansi() {
    return {detail::AnsiLiteralStore<L>::value.bytes, detail::AnsiLiteralStore<L>::value.size};
}
}  // namespace literals

// UTF-8 (what the command line and the Qt layer speak) to and from
// Windows-1252. Characters that Windows-1252 lacks become '?'.
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8);

}  // namespace tallux
