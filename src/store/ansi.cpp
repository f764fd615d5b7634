/*
 * Converts text between Windows-1252 bytes and UTF-8 at run time, one character per loop step,
 * with the header's table for bytes 0x80..0x9F and its reverse lookup.
 */
#include "store/ansi.h"

namespace tallux {

std::string ansiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 4);
    for (unsigned char c : ansi) {
        char32_t cp = c;
        // Only 0x80..0x9F differ from Unicode here. Byte 0x80 becomes U+20AC, which leaves below
        // as E2 82 AC.
        if (c >= 0x80 && c < 0xA0) {
            cp = detail::kCp1252High[c - 0x80];
            if (cp == 0) cp = c;  // undefined bytes pass as the C1 control of the same value
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string utf8ToAnsi(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int extra = 0;
        if (b < 0x80) { cp = b; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
        else { out.push_back('?'); ++i; continue; }
        // From here i stands on the first byte after the lead byte, so a broken sequence still
        // moves forward and the loop ends.
        ++i;
        bool bad = false;
        for (int k = 0; k < extra; ++k) {
            // The byte that breaks a sequence is not consumed but read again as the start of the
            // next character: C3 followed by 'A' gives "?A".
            if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) { bad = true; break; }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
            ++i;
        }
        int a = bad ? -1 : detail::unicodeTo1252(cp);
        out.push_back(a < 0 ? '?' : static_cast<char>(a));
    }
    return out;
}

}  // namespace tallux
