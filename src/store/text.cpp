// Filling, aligning, numbers, case, HTML and tagged text.
#include "store/text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tallux {
namespace {

Text cut(Text s, std::size_t max = kMaxText) {
    if (s.size() > max) s.resize(max);
    return s;
}

constexpr std::size_t kMaxNumberText = 32;

int clampWidth(int w) { return w < 0 ? 0 : (w > static_cast<int>(kMaxText) ? static_cast<int>(kMaxText) : w); }

// Decimal digits of |v| with the sign in front, and at least w characters in
// all: zeros or spaces go between the sign and the digits (zeros) or in
// front of everything (spaces).
Text padNumber(int32_t v, int w, char fill) {
    const bool negative = v < 0;
    const uint32_t mag = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    Text digits = std::to_string(mag);
    const int len = static_cast<int>(digits.size()) + (negative ? 1 : 0);
    // A number text holds 32 characters; padding never pushes the digits out.
    const int width = w > static_cast<int>(kMaxNumberText) ? static_cast<int>(kMaxNumberText) : w;
    const int pad = width > len ? width - len : 0;
    Text out;
    if (fill == '0') {
        if (negative) out.push_back('-');
        out.append(static_cast<std::size_t>(pad), '0');
    } else {
        out.append(static_cast<std::size_t>(pad), fill);
        if (negative) out.push_back('-');
    }
    out += digits;
    return cut(std::move(out), kMaxNumberText);
}

}  // namespace

Text FillChars(char ch, int n) {
    if (n <= 0) return {};
    return Text(static_cast<std::size_t>(n % 255), ch);
}

Text PadRight(std::string_view s, char fill, int w) {
    Text out(s.substr(0, kMaxText));
    const int width = clampWidth(w);
    if (static_cast<int>(out.size()) < width) out.append(static_cast<std::size_t>(width) - out.size(), fill);
    return out;
}

Text PadLeft(std::string_view s, char fill, int w) {
    Text body(s.substr(0, kMaxText));
    const int width = clampWidth(w);
    if (static_cast<int>(body.size()) >= width) return body;
    Text out(static_cast<std::size_t>(width) - body.size(), fill);
    out += body;
    return out;
}

Text PadSpaces(std::string_view s, int w) { return PadRight(s, ' ', w); }

Text TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return cut(Text(s.substr(0, n)));
}

Text RemoveSpaces(std::string_view s) {
    Text out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ') out.push_back(c);
    return cut(std::move(out));
}

Text IntZeroPad(int32_t v, int w) { return padNumber(v, w, '0'); }
Text IntRight(int32_t v, int w) { return padNumber(v, w, ' '); }

namespace {
Text rightAligned(Text body, int w) {
    const int width = w > static_cast<int>(kMaxNumberText) ? static_cast<int>(kMaxNumberText) : w;
    if (static_cast<int>(body.size()) < width) body.insert(0, static_cast<std::size_t>(width) - body.size(), ' ');
    return cut(std::move(body), kMaxNumberText);
}
}  // namespace

Text AmountRight(Money m, int w) { return rightAligned(m.text(), w); }

Text AmountRight(double x, int w) {
    if (std::isfinite(x) && std::fabs(x) < 1e15) {
        // Round the decimal value half away from zero: 2.675 is 2.68 even
        // though its binary value lies a hair below.
        const double micro = std::round(x * 1e6);
        return AmountRight(Money::Ore(std::llround(micro / 1e4)), w);
    }
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::isfinite(x) ? x : 0.0, std::chars_format::fixed, 2);
    return rightAligned(Text(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0), w);
}

unsigned char UpCaseChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 228: return 196;  // ä
        case 229: return 197;  // å
        case 246: return 214;  // ö
        case 230: return 198;  // æ
        case 233: return 201;  // é
        case 252: return 220;  // ü
        case 231: return 199;  // ç
        case 241: return 209;  // ñ
        case 224: case 225: case 226: return 'A';            // à á â
        case 232: case 234: case 235: return 'E';            // è ê ë
        case 236: case 237: case 238: case 239: return 'I';  // ì í î ï
        case 242: case 243: case 244: return 'O';            // ò ó ô
        case 249: case 250: case 251: return 'U';            // ù ú û
        case 255: return 'Y';                                // ÿ
        default: return c;
    }
}

unsigned char LowCaseChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 196: return 228;  // Ä
        case 197: return 229;  // Å
        case 198: return 230;  // Æ
        case 199: return 231;  // Ç
        case 201: return 233;  // É
        case 209: return 241;  // Ñ
        case 214: return 246;  // Ö
        case 220: return 252;  // Ü
        default: return c;
    }
}

Text UpperText(std::string_view ansi) {
    Text out(ansi.substr(0, kMaxText));
    for (char& c : out) c = static_cast<char>(UpCaseChar(static_cast<unsigned char>(c)));
    return out;
}

Text CapitalizeWords(std::string_view ansi) {
    Text out = UpperText(ansi);
    auto separator = [](char c) { return c == ' ' || c == ',' || c == '-' || c == '.' || c == '/'; };
    bool inWord = false;
    for (char& c : out) {
        if (separator(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;  // the first letter of a word stays upper case
        } else {
            c = static_cast<char>(LowCaseChar(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

Text HtmlText(std::string_view ansi) {
    Text out;
    for (unsigned char c : ansi) {
        const char* entity = nullptr;
        switch (c) {
            case 196: entity = "&Auml;"; break;
            case 197: entity = "&Aring;"; break;
            case 198: entity = "&AElig;"; break;
            case 201: entity = "&Eacute;"; break;
            case 214: entity = "&Ouml;"; break;
            case 220: entity = "&Uuml;"; break;
            case 228: entity = "&auml;"; break;
            case 229: entity = "&aring;"; break;
            case 230: entity = "&aelig;"; break;
            case 233: entity = "&eacute;"; break;
            case 246: entity = "&ouml;"; break;
            case 252: entity = "&uuml;"; break;
            default: break;
        }
        if (entity) out += entity;
        else out.push_back(static_cast<char>(c));
        if (out.size() >= kMaxText) break;
    }
    return cut(std::move(out));
}

Text VenturaChar(unsigned char oem) {
    switch (oem) {
        case 10: return {};
        case 13: return "<R>\r\n";
        case '<': return "<<";
        case '>': return ">>";
        case 129: case 130: case 132: case 134: case 142: case 143:
        case 144: case 145: case 146: case 148: case 153: case 154:
            return "<" + std::to_string(oem) + ">";
        case 255: return "\r\n\r\n";
        default: return Text(1, static_cast<char>(oem));
    }
}

namespace {

bool replaceFirst(Text& s, std::string_view what, std::string_view with) {
    const auto at = s.find(what);
    if (at == Text::npos) return false;
    s.replace(at, what.size(), with);
    return true;
}

// A line break directly in front of a paragraph break goes, and doubled
// doubled angle brackets (a tag the user typed as "<<B>>") become single ones.
void cleanTagged(Text& s) {
    for (;;) {
        bool found = false;
        const auto at = s.find("<R>\r\n\r\n");
        if (at != Text::npos) {
            s.erase(at, 3);
            found = true;
        }
        found = replaceFirst(s, "<<<<", "<") || found;
        found = replaceFirst(s, ">>>>", ">") || found;
        if (!found) break;
    }
}

}  // namespace

void VenturaText(std::string_view oem, Text& first, Text& second) {
    constexpr std::size_t kHalf = 200;
    Text s(oem.substr(0, kMaxText));
    // The first blank line becomes a paragraph break; its last line feed
    // stays and converts to nothing.
    const auto blank = s.find("\r\n\r\n");
    if (blank != Text::npos) s.replace(blank, 3, 1, '\xFF');
    // A filler line (one character repeated) carries nothing to print.
    if (s.size() > 30 && s.compare(1, 15, s, 15, 15) == 0) s.clear();

    first.clear();
    second.clear();
    for (unsigned char c : s) {
        if (first.size() < kHalf) first += VenturaChar(c);
        else if (second.size() < kHalf) second += VenturaChar(c);
        else break;
    }
    if (second.size() > kHalf) second += " TAPPADE TECKEN!!!";
    cleanTagged(first);
    cleanTagged(second);
}

}  // namespace tallux
