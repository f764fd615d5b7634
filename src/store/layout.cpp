/*
 * Reads and writes single fields of a record's byte image, guided by the kind, offset and width in
 * a table entry, and walks whole tables to list or check them. An accessor called for a kind it
 * does not handle reads as zero or empty and writes nothing. The list and the check both recurse
 * through repeated parts: the first expands each instance, the second checks the element once and
 * then takes its instances as one block.
 */
#include "store/layout.h"

#include <algorithm>
#include <cstring>

#include "store/real48.h"

namespace tallux {

const Field* Layout::find(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

int32_t GetInt(const uint8_t* rec, const Field& f) {
    const uint8_t* p = rec + f.offset;
    switch (f.kind) {
        // The bytes are joined unsigned and then cast to the signed 16-bit type, which carries the
        // sign into the wider result: FE FF gives 0xFFFE and reads as -2, not 65534.
        case FieldKind::Int16: return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
        case FieldKind::Int32:
            return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                                        (uint32_t{p[3]} << 24));
        case FieldKind::Byte: return p[0];
        case FieldKind::SignedByte: return static_cast<int8_t>(p[0]);
        default: return 0;
    }
}

void SetInt(uint8_t* rec, const Field& f, int32_t v) {
    uint8_t* p = rec + f.offset;
    const auto u = static_cast<uint32_t>(v);
    // The cases run from the high bytes down and fall through, so each kind writes just its own
    // width. An Int16 field given 65537 (0x00010001) stores 01 00 and reads back as 1.
    switch (f.kind) {
        case FieldKind::Int32:
            p[3] = static_cast<uint8_t>(u >> 24);
            p[2] = static_cast<uint8_t>(u >> 16);
            [[fallthrough]];
        case FieldKind::Int16: p[1] = static_cast<uint8_t>(u >> 8); [[fallthrough]];
        case FieldKind::Byte:
        case FieldKind::SignedByte: p[0] = static_cast<uint8_t>(u); break;
        default: break;
    }
}

double GetReal(const uint8_t* rec, const Field& f) {
    return f.kind == FieldKind::Real ? ReadReal48(rec + f.offset) : 0.0;
}

void SetReal(uint8_t* rec, const Field& f, double v) {
    if (f.kind == FieldKind::Real) WriteReal48(rec + f.offset, v);
}

Money GetMoney(const uint8_t* rec, const Field& f) {
    return f.kind == FieldKind::Real ? Money::FromReal48(rec + f.offset) : Money{};
}

void SetMoney(uint8_t* rec, const Field& f, Money v) {
    if (f.kind == FieldKind::Real) v.toReal48(rec + f.offset);
}

std::string_view TextView(const uint8_t* rec, const Field& f) {
    const uint8_t* p = rec + f.offset;
    if (f.kind == FieldKind::String) {
        // The cap keeps the view from running into the next field: with width 30, a stored length
        // of 200 gives 30 characters.
        std::size_t n = std::min<std::size_t>(p[0], f.width);
        return {reinterpret_cast<const char*>(p + 1), n};
    }
    if (f.kind == FieldKind::ZText) {
        const void* z = std::memchr(p, 0, f.width);
        std::size_t n = z ? static_cast<std::size_t>(static_cast<const uint8_t*>(z) - p) : f.width;
        return {reinterpret_cast<const char*>(p), n};
    }
    return {};
}

Text GetText(const uint8_t* rec, const Field& f) { return Text(TextView(rec, f)); }

void SetText(uint8_t* rec, const Field& f, std::string_view v) {
    uint8_t* p = rec + f.offset;
    if (f.kind == FieldKind::String) {
        std::size_t n = std::min<std::size_t>(v.size(), f.width);
        p[0] = static_cast<uint8_t>(n);
        if (n > 0) std::memcpy(p + 1, v.data(), n);  // an empty view may carry no pointer
        // Clearing the rest removes the tail of a longer earlier text, so equal texts give equal
        // bytes.
        std::memset(p + 1 + n, 0, f.width - n);
    } else if (f.kind == FieldKind::ZText && f.width > 0) {
        // One byte is kept back for the terminator: width 8 takes at most 7 characters, and the
        // clearing below then writes at least one zero.
        std::size_t n = std::min<std::size_t>(v.size(), f.width - 1);
        // A text never holds a zero byte: it would end the text there.
        if (const void* z = std::memchr(v.data(), 0, n)) n = static_cast<std::size_t>(static_cast<const char*>(z) - v.data());
        if (n > 0) std::memcpy(p, v.data(), n);
        std::memset(p + n, 0, f.width - n);
    }
}

namespace {

void flatten(const Layout& l, uint32_t base, const std::string& prefix, std::vector<PlacedField>& out) {
    for (const auto& f : l.fields) {
        std::string name = prefix.empty() ? std::string(f.name)
                           : f.name.empty() ? prefix
                                            : prefix + "." + std::string(f.name);
        out.push_back({std::move(name), f.at(base)});
    }
    for (const auto& r : l.repeats)
        for (int i = r.first; i <= r.last; ++i)
            flatten(*r.element, base + r.offsetOf(i),
                    (prefix.empty() ? std::string() : prefix + ".") + std::string(r.name) + "[" + std::to_string(i) + "]",
                    out);
}

}  // namespace

std::vector<PlacedField> FlattenLayout(const Layout& l) {
    std::vector<PlacedField> out;
    flatten(l, 0, {}, out);
    // flatten puts the fields of a table before its repeated parts, so a field lying behind a
    // repeated part is out of place until this sort.
    std::stable_sort(out.begin(), out.end(),
                     [](const PlacedField& a, const PlacedField& b) { return a.field.offset < b.field.offset; });
    return out;
}

namespace {

struct Span {
    uint32_t begin, end;
    std::string what;
};

// Appends one span per field and one per usable repeated part, and adds problems to err without
// stopping, so one run reports them together.
void collect(const Layout& l, uint32_t base, const std::string& prefix, std::vector<Span>& out, std::string& err) {
    // The decoded view walks fields and repeated parts in table order, so
    // each list must be in offset order.
    for (std::size_t i = 1; i < l.fields.size(); ++i)
        if (l.fields[i].offset <= l.fields[i - 1].offset)
            err += prefix + std::string(l.fields[i].name) + ": not in offset order\n";
    for (std::size_t i = 1; i < l.repeats.size(); ++i)
        if (l.repeats[i].offsetOf(l.repeats[i].first) <= l.repeats[i - 1].offsetOf(l.repeats[i - 1].first))
            err += prefix + std::string(l.repeats[i].name) + ": not in offset order\n";
    for (const auto& f : l.fields) {
        if (f.size() == 0) err += prefix + std::string(f.name) + ": width 0\n";
        out.push_back({base + f.offset, base + f.end(), prefix + std::string(f.name)});
    }
    for (const auto& r : l.repeats) {
        if (!r.element || r.last < r.first) {
            err += prefix + std::string(r.name) + ": no instances\n";
            continue;
        }
        if (r.element->size != r.stride) err += prefix + std::string(r.name) + ": element size is not the stride\n";
        // Check the element's own tiling once, then take the instances as blocks.
        std::vector<Span> inner;
        // Base 0 and an empty prefix make these spans relative to the element, so they can be
        // compared with its own size.
        collect(*r.element, 0, {}, inner, err);
        std::sort(inner.begin(), inner.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
        uint32_t at = 0;
        for (const auto& s : inner) {
            if (s.begin != at) err += prefix + std::string(r.name) + "." + s.what + ": gap or overlap\n";
            at = s.end;
        }
        if (at != r.element->size) err += prefix + std::string(r.name) + ": element not covered to its end\n";
        out.push_back({base + r.offsetOf(r.first), base + r.offsetOf(r.last + 1), prefix + std::string(r.name)});
    }
}

}  // namespace

std::string CheckCoverage(const Layout& l) {
    std::vector<Span> spans;
    std::string err;
    collect(l, 0, {}, spans, err);
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    uint32_t at = 0;
    for (const auto& s : spans) {
        if (s.begin != at)
            err += s.what + " starts at " + std::to_string(s.begin) + ", expected " + std::to_string(at) + "\n";
        // The maximum keeps a span lying inside an earlier one from pulling the covered end back:
        // after 0..10 and 2..4 the next span is still expected at 10.
        at = std::max(at, s.end);
    }
    if (at != l.size) err += "covered to " + std::to_string(at) + " of " + std::to_string(l.size) + "\n";
    return err;
}

}  // namespace tallux
