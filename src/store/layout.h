// Field layout tables: every stored record is its byte image, and its fields
// are reached only through one table per record type. A table lists every
// byte of the record, reserved areas included, so a record read, changed and
// written back keeps whatever no field owns.
//
// Repeated parts of a record (the fee-category rows, the entry slots, the
// giro text lines) are a Repeat: instance i of element layout E starts at
// base + stride × i for i in first..last.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/ansi.h"
#include "store/money.h"

namespace tallux {

enum class FieldKind : uint8_t {
    Int16,       // little-endian, signed
    Int32,       // little-endian, signed
    Byte,        // unsigned
    SignedByte,
    String,      // string[N]: a length byte and N character bytes (width = N)
    Real,        // the 6-byte real
    Bytes,       // fixed bytes with a meaning of their own (width bytes)
    ZText,       // zero-terminated text in width bytes
    Reserved,    // width bytes that no code reads or writes
};

struct Field {
    std::string_view name;
    uint32_t offset = 0;
    FieldKind kind = FieldKind::Reserved;
    uint32_t width = 0;      // N for String; byte count for Bytes, ZText, Reserved
    bool converted = false;  // text held in ANSI in memory and OEM on disk

    // Bytes the field occupies in the record.
    constexpr uint32_t size() const {
        switch (kind) {
            case FieldKind::Int16: return 2;
            case FieldKind::Int32: return 4;
            case FieldKind::Byte:
            case FieldKind::SignedByte: return 1;
            case FieldKind::String: return width + 1;
            case FieldKind::Real: return 6;
            default: return width;
        }
    }
    constexpr uint32_t end() const { return offset + size(); }
    // The same field moved by base bytes (a field of a repeated part).
    constexpr Field at(uint32_t base) const { return Field{name, offset + base, kind, width, converted}; }
};

constexpr Field Int16Field(std::string_view n, uint32_t off) { return {n, off, FieldKind::Int16, 0, false}; }
constexpr Field Int32Field(std::string_view n, uint32_t off) { return {n, off, FieldKind::Int32, 0, false}; }
constexpr Field ByteField(std::string_view n, uint32_t off) { return {n, off, FieldKind::Byte, 0, false}; }
constexpr Field SignedByteField(std::string_view n, uint32_t off) { return {n, off, FieldKind::SignedByte, 0, false}; }
constexpr Field RealField(std::string_view n, uint32_t off) { return {n, off, FieldKind::Real, 0, false}; }
// A string[N] that is converted between ANSI and OEM (conv) or kept as it is.
constexpr Field StringField(std::string_view n, uint32_t off, uint32_t len, bool conv) {
    return {n, off, FieldKind::String, len, conv};
}
constexpr Field ZTextField(std::string_view n, uint32_t off, uint32_t bytes, bool conv) {
    return {n, off, FieldKind::ZText, bytes, conv};
}
constexpr Field BytesField(std::string_view n, uint32_t off, uint32_t bytes) { return {n, off, FieldKind::Bytes, bytes, false}; }
constexpr Field ReservedField(std::string_view n, uint32_t off, uint32_t bytes) {
    return {n, off, FieldKind::Reserved, bytes, false};
}

struct Layout;

struct Repeat {
    std::string_view name;
    uint32_t base = 0;
    uint32_t stride = 0;
    int first = 0;
    int last = 0;
    const Layout* element = nullptr;
    bool skipEmpty = false;  // the dump leaves out instances whose bytes are all zero

    constexpr uint32_t offsetOf(int i) const { return base + stride * static_cast<uint32_t>(i); }
};

struct Layout {
    std::string_view name;
    uint32_t size = 0;
    std::span<const Field> fields;
    std::span<const Repeat> repeats;

    // The field of that name at the top level, or nullptr.
    const Field* find(std::string_view fieldName) const;
};

// Generic accessors. rec points at the record's first byte; the field's
// offset is taken from there (use Field::at for a field of a repeated part).
// Integer and byte fields of any of the four kinds.
int32_t GetInt(const uint8_t* rec, const Field& f);
void SetInt(uint8_t* rec, const Field& f, int32_t v);  // cut to the field's width
double GetReal(const uint8_t* rec, const Field& f);
void SetReal(uint8_t* rec, const Field& f, double v);
// A real field that holds an amount of money: converted to the nearest öre
// on reading, back to the real on writing.
Money GetMoney(const uint8_t* rec, const Field& f);
void SetMoney(uint8_t* rec, const Field& f, Money v);
// string[N]: the text as stored, at most N bytes (a length byte above N
// reads as N). Writing cuts to N and zeroes the bytes after the text.
// ZText: the bytes before the first zero (at most width − 1 are written, so
// the terminator always fits).
Text GetText(const uint8_t* rec, const Field& f);
// The same text as a view into the record's bytes, for reading in place.
std::string_view TextView(const uint8_t* rec, const Field& f);
void SetText(uint8_t* rec, const Field& f, std::string_view v);

// Code-page conversion, in place, of every converted field of the layout
// (repeated parts included). Only a text's own bytes are converted; the bytes
// after it and every other field keep their values.
void ConvertToOem(const Layout& l, uint8_t* rec);
void ConvertToAnsi(const Layout& l, uint8_t* rec);

// The record field by field as "name=value" lines for reading by people:
// numbers in decimal, reals with up to 11 significant digits, texts in UTF-8
// (converted fields taken as OEM when storedForm is true, as ANSI otherwise;
// the other texts are ANSI), control characters as \r, \n, \t or \xHH,
// backslashes doubled. Fixed bytes in hex; a reserved area only when it holds
// something other than zeros. Repeated parts are named "Name[i].Field".
std::vector<std::string> DecodeRecord(const Layout& l, const uint8_t* rec, bool storedForm);

// Every field of the layout with its offset from the record's start,
// repeated parts expanded and named "Name[i].Field" (or "Name[i]" for an
// element of one unnamed field), in offset order.
struct PlacedField {
    std::string name;
    Field field;
};
std::vector<PlacedField> FlattenLayout(const Layout& l);

// Checks that the table covers the record exactly, field after field without
// gap or overlap, repeated parts included. Empty when it does, else what is wrong.
std::string CheckCoverage(const Layout& l);

}  // namespace tallux
