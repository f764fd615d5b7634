/*
 * Parses a MODE-style port setting into a LineSettings and refuses whatever it cannot read
 * completely. BuildLineSettings cuts off the port name, splits the rest at the commas and checks
 * the parts in order: baud rate, parity, data bits, stop bits. The helpers do the numeric work and
 * report failure as nullopt, which ends the parsing at once.
 */
#include "comm/serial_port.h"

#include <charconv>
#include <vector>

namespace tallux {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be one integer: from_chars stops at the first character it cannot
// use, so "8x" leaves p short of the end and is refused, as is a value too large for int. A minus
// sign gets through, so callers check the range.
std::optional<int> number(std::string_view s) {
    s = trim(s);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// The MODE command's two-digit baud abbreviations; anything else is taken as
// the full rate.
std::optional<std::int32_t> baudRate(std::string_view s) {
    auto v = number(s);
    if (!v) return std::nullopt;
    switch (*v) {
        case 11: return 110;
        case 15: return 150;
        case 30: return 300;
        case 60: return 600;
        case 12: return 1200;
        case 24: return 2400;
        case 48: return 4800;
        case 96: return 9600;
        case 19: return 19200;
        default: break;
    }
    static constexpr std::int32_t kRates[] = {110,   150,   300,   600,    1200,   2400,  4800,
                                              9600,  19200, 38400, 57600,  115200};
    for (auto r : kRates)
        if (r == *v) return r;
    return std::nullopt;
}

}  // namespace

std::optional<LineSettings> BuildLineSettings(std::string_view mode) {
    if (auto colon = mode.find(':'); colon != std::string_view::npos) mode.remove_prefix(colon + 1);
    std::vector<std::string_view> parts;
    while (true) {
        auto comma = mode.find(',');
        // Empty parts are kept because they hold their place: "96,,8" gives three parts, and the
        // parity stays even.
        parts.push_back(trim(mode.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        mode.remove_prefix(comma + 1);
    }
    if (parts.empty() || parts.size() > 4) return std::nullopt;

    // What MODE takes when a part is left out: even parity, 7 data bits, and
    // 2 stop bits at 110 baud, 1 otherwise.
    LineSettings s;
    auto baud = baudRate(parts[0]);
    if (!baud) return std::nullopt;
    s.baud = *baud;
    s.parity = Parity::Even;
    s.dataBits = 7;
    // Set before the fourth part is read, so that an explicit count wins: "110" gives 2 stop bits,
    // "110,n,8,1" gives 1.
    s.stopBits = s.baud == 110 ? 2 : 1;
    if (parts.size() > 1 && !parts[1].empty()) {
        if (parts[1].size() != 1) return std::nullopt;
        switch (parts[1][0]) {
            case 'n': case 'N': s.parity = Parity::None; break;
            case 'e': case 'E': s.parity = Parity::Even; break;
            case 'o': case 'O': s.parity = Parity::Odd; break;
            case 'm': case 'M': s.parity = Parity::Mark; break;
            case 's': case 'S': s.parity = Parity::Space; break;
            default: return std::nullopt;
        }
    }
    if (parts.size() > 2 && !parts[2].empty()) {
        auto bits = number(parts[2]);
        if (!bits || *bits < 5 || *bits > 8) return std::nullopt;
        s.dataBits = *bits;
    }
    if (parts.size() > 3 && !parts[3].empty()) {
        auto stop = number(parts[3]);
        if (!stop || (*stop != 1 && *stop != 2)) return std::nullopt;
        s.stopBits = *stop;
    }
    return s;
}

}  // namespace tallux
