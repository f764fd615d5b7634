// What the program knows about each kind of file block, chosen by its record
// length: the record layout, the key it is created with and how the key of a
// stored record is made. The check tool, the dump and the automatic index
// rebuild all use this one definition.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "store/isam.h"
#include "store/layout.h"

namespace tallux {

struct BlockKind {
    std::string_view name;   // "medlemsfil", ... (ANSI)
    int32_t recordLength = 0;
    const Layout* layout = nullptr;
    int numberOfKeys = 0;    // 0 or 1; only key 1 is ever used
    KeyDescr key;            // key 1 when numberOfKeys is 1
    bool textsInOem = true;  // converted fields are OEM on disk (not so in the giro files)
    // Key 1 of a record as stored on disk (OEM texts), at most 30 characters;
    // nullptr for a block without keys.
    std::string (*keyOf)(const uint8_t* storedRecord) = nullptr;

    KeyDescrs keyDescrs() const {
        KeyDescrs k{};
        if (numberOfKeys > 0) k[0] = key;
        return k;
    }
};

// Member file (1113), competition file (5318), team file (741), club
// database (7892), giro file (1708) and fee ledger (256).
std::span<const BlockKind> BlockKinds();
// The kind whose records have this length, or nullptr.
const BlockKind* BlockKindForLength(int32_t recordLength);

}  // namespace tallux
