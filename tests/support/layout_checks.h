// Checks shared by the record layout tests: a published layout table held
// against a record's field table, and the converted-field set.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "store/layout.h"

namespace tallux::test {

struct Published {
    std::string name;  // as FlattenLayout names it
    uint32_t offset;
    uint32_t bytes;    // bytes the field occupies
};

// Every published field is in the table at its offset and width, and the
// table covers the record exactly.
inline void ExpectLayout(const Layout& l, uint32_t size, const std::vector<Published>& published) {
    EXPECT_EQ(l.size, size);
    EXPECT_EQ(CheckCoverage(l), "");
    std::map<std::string, Field> byName;
    for (const auto& p : FlattenLayout(l)) byName.emplace(p.name, p.field);
    for (const auto& p : published) {
        auto it = byName.find(p.name);
        if (it == byName.end()) {
            ADD_FAILURE() << l.name << ": no field " << p.name;
            continue;
        }
        EXPECT_EQ(it->second.offset, p.offset) << l.name << "." << p.name;
        EXPECT_EQ(it->second.size(), p.bytes) << l.name << "." << p.name;
    }
}

// The names of the converted fields are exactly the given ones.
inline void ExpectConverted(const Layout& l, const std::set<std::string>& expected) {
    std::set<std::string> got;
    for (const auto& p : FlattenLayout(l))
        if (p.field.converted) got.insert(p.name);
    EXPECT_EQ(got, expected) << l.name;
}

// A record image of random bytes whose texts are random ANSI letters and
// whose length bytes are valid.
inline std::vector<uint8_t> RandomImage(const Layout& l, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> img(l.size);
    for (auto& b : img) b = static_cast<uint8_t>(rng());
    const std::string letters = "abcXYZ\xE5\xE4\xF6\xC5\xC4\xD6\xE9\xFC";  // with å ä ö Å Ä Ö é ü
    for (const auto& p : FlattenLayout(l)) {
        if (p.field.kind == FieldKind::String) {
            uint32_t n = rng() % (p.field.width + 1);
            img[p.field.offset] = static_cast<uint8_t>(n);
            for (uint32_t i = 0; i < n; ++i) img[p.field.offset + 1 + i] = static_cast<uint8_t>(letters[rng() % letters.size()]);
        } else if (p.field.kind == FieldKind::ZText) {
            uint32_t n = rng() % p.field.width;
            for (uint32_t i = 0; i < n; ++i) img[p.field.offset + i] = static_cast<uint8_t>(letters[rng() % letters.size()]);
            img[p.field.offset + n] = 0;
        }
    }
    return img;
}

// Converting to OEM changes only the text bytes of converted fields, and
// back to ANSI restores the whole image.
inline void ExpectConversionRoundTrip(const Layout& l, void (*toOem)(uint8_t*), void (*toAnsi)(uint8_t*)) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        auto ansi = RandomImage(l, seed);
        auto oem = ansi;
        toOem(oem.data());
        std::vector<bool> mayChange(l.size, false);
        for (const auto& p : FlattenLayout(l)) {
            if (!p.field.converted) continue;
            uint32_t first = p.field.kind == FieldKind::String ? p.field.offset + 1 : p.field.offset;
            uint32_t n = p.field.kind == FieldKind::String ? ansi[p.field.offset] : p.field.width;
            for (uint32_t i = 0; i < n; ++i) mayChange[first + i] = true;
        }
        std::size_t changed = 0;
        for (uint32_t i = 0; i < l.size; ++i) {
            if (oem[i] != ansi[i]) {
                ++changed;
                EXPECT_TRUE(mayChange[i]) << l.name << ": byte " << i << " changed by the conversion";
            }
        }
        EXPECT_GT(changed, 0u) << l.name;
        toAnsi(oem.data());
        EXPECT_EQ(oem, ansi) << l.name << ": round trip";
    }
}

}  // namespace tallux::test
