// The parts of the layout tables that work on texts: code-page conversion
// and the decoded view for people.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "store/layout.h"
#include "store/text.h"

namespace tallux {

namespace {

// Finds the length of each text flagged as converted and hands just those bytes to convert, then
// recurses into the repeated parts with rec moved to the instance, so that the element's offsets
// fit. Nothing in the record marks which code page it is in, so the caller must keep track: a
// second run would convert bytes that are already converted.
template <typename Fn>
void convertAll(const Layout& l, uint8_t* rec, Fn convert) {
    for (const auto& f : l.fields) {
        if (!f.converted) continue;
        uint8_t* p = rec + f.offset;
        if (f.kind == FieldKind::String) {
            // The same cap as in TextView: a length byte above the width must not let the
            // conversion reach into the next field.
            std::size_t n = std::min<std::size_t>(p[0], f.width);
            convert(reinterpret_cast<char*>(p + 1), n);
        } else if (f.kind == FieldKind::ZText) {
            const void* z = std::memchr(p, 0, f.width);
            std::size_t n = z ? static_cast<std::size_t>(static_cast<const uint8_t*>(z) - p) : f.width;
            convert(reinterpret_cast<char*>(p), n);
        }
    }
    for (const auto& r : l.repeats)
        for (int i = r.first; i <= r.last; ++i) convertAll(*r.element, rec + r.offsetOf(i), convert);
}

std::string escaped(const std::string& utf8) {
    std::string out;
    // The loop variable is unsigned so that the bytes of a multi-byte UTF-8 character, 0x80 and
    // up, do not compare as below 0x20 and pass through unchanged.
    for (unsigned char c : utf8) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\x%02X", c);
                    out += b;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::string hex(const uint8_t* p, std::size_t n) {
    std::string out;
    // Room for a space, two digits and the closing zero. The space goes before each byte but the
    // first, so the result has none at either end, as in "0A FF".
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
        out += b;
    }
    return out;
}

bool allZero(const uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// Up to 11 significant digits, the shortest of the fixed and the exponent
// form, as the C library writes them in its own "C" locale.
std::string realText(double v) {
    char b[40];
    auto [end, ec] = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 11);
    // to_chars writes no closing zero, so the string is built from the range. 2.5 comes out as 2.5
    // without padding, 1e15 as 1e+15.
    return ec == std::errc() ? std::string(b, end) : std::string();
}

void decode(const Layout& l, const uint8_t* rec, bool storedForm, const std::string& prefix,
            std::vector<std::string>& out) {
    // Fields and repeated parts in offset order, as they lie in the record.
    std::size_t fi = 0, ri = 0;
    while (fi < l.fields.size() || ri < l.repeats.size()) {
        bool takeField = ri >= l.repeats.size() ||
                         (fi < l.fields.size() && l.fields[fi].offset < l.repeats[ri].offsetOf(l.repeats[ri].first));
        if (takeField) {
            const Field& f = l.fields[fi++];
            std::string name = prefix.empty() ? std::string(f.name)
                               : f.name.empty() ? prefix
                                                : prefix + "." + std::string(f.name);
            std::string value;
            switch (f.kind) {
                case FieldKind::Int16:
                case FieldKind::Int32:
                case FieldKind::Byte:
                case FieldKind::SignedByte: value = std::to_string(GetInt(rec, f)); break;
                case FieldKind::Real: value = realText(GetReal(rec, f)); break;
                case FieldKind::String:
                case FieldKind::ZText: {
                    Text t = GetText(rec, f);
                    // Brings stored text to ANSI first, because the next step reads its input as
                    // ANSI; the record's own bytes stay as they are.
                    if (f.converted && storedForm) t = OemToAnsiText(t);
                    value = escaped(ansiToUtf8(t));
                    break;
                }
                case FieldKind::Bytes: value = hex(rec + f.offset, f.width); break;
                case FieldKind::Reserved:
                    // This continue belongs to the while loop, so no line is added for the area;
                    // fi has already moved on, so the loop still advances.
                    if (allZero(rec + f.offset, f.width)) continue;
                    value = hex(rec + f.offset, f.width);
                    break;
            }
            out.push_back(name + "=" + value);
        } else {
            const Repeat& r = l.repeats[ri++];
            for (int i = r.first; i <= r.last; ++i) {
                const uint8_t* p = rec + r.offsetOf(i);
                if (r.skipEmpty && allZero(p, r.stride)) continue;
                std::string name = (prefix.empty() ? std::string() : prefix + ".") + std::string(r.name) + "[" +
                                   std::to_string(i) + "]";
                decode(*r.element, p, storedForm, name, out);
            }
        }
    }
}

}  // namespace

void ConvertToOem(const Layout& l, uint8_t* rec) { convertAll(l, rec, AnsiToOemBytes); }

void ConvertToAnsi(const Layout& l, uint8_t* rec) { convertAll(l, rec, OemToAnsiBytes); }

std::vector<std::string> DecodeRecord(const Layout& l, const uint8_t* rec, bool storedForm) {
    std::vector<std::string> out;
    decode(l, rec, storedForm, {}, out);
    return out;
}

}  // namespace tallux
