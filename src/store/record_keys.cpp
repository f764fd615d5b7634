/*
 * One table ties a record length to its layout, its key and the function that makes the key from
 * stored bytes; lookups by length hand out pointers into that table, so callers share its entries
 * and own nothing.
 */
#include "store/record_keys.h"

#include <array>

#include "store/anmrec.h"
#include "store/lagrec.h"
#include "store/girorec.h"
#include "store/feerec.h"
#include "store/records.h"

namespace tallux {

namespace {

// Shorter texts pass unchanged, without padding.
std::string cut30(std::string s) {
    if (s.size() > kMaxKeyLength) s.resize(kMaxKeyLength);
    return s;
}

std::string memberKey(const uint8_t* rec) { return cut30(GetText(rec, medl::SortKey)); }
std::string competitionKey(const uint8_t* rec) { return cut30(GetText(rec, anm::CompDate)); }
std::string giroKey(const uint8_t* rec) {
    return GiroKey(GetText(rec, giro::Recipient), GetText(rec, giro::Littera));
}

const std::array<BlockKind, 6>& kinds() {
    // Built at the first call, so the layout functions aren't run during static initialisation,
    // and kept until exit, which keeps spans and pointers to it valid. Entries are positional and
    // must follow BlockKind's member order.
    static const std::array<BlockKind, 6> list = {{
        {"medlemsfil", static_cast<int32_t>(medl::kSize), &MedlRecLayout(), 1, KeyDescr{30, true}, true, &memberKey},
        {"anmälningsfil"_ansi, static_cast<int32_t>(anm::kSize), &AnmRecLayout(), 1, KeyDescr{18, true}, true,
         &competitionKey},
        {"lagfil", static_cast<int32_t>(lag::kSize), &LagRecLayout(), 0, KeyDescr{}, true, nullptr},
        {"klubbdatabas", static_cast<int32_t>(info::kSize), &InfoRecLayout(), 0, KeyDescr{}, true, nullptr},
        {"girofil", static_cast<int32_t>(giro::kSize), &GiroRecLayout(), 1, KeyDescr{30, false}, false, &giroKey},
        {"avgiftsreskontra", static_cast<int32_t>(fee::kSize), &FeeRecLayout(), 1, KeyDescr{fee::kKeyLength, false},
         false, &FeeRecordKey},
    }};
    return list;
}

}  // namespace

std::span<const BlockKind> BlockKinds() { return kinds(); }

const BlockKind* BlockKindForLength(int32_t recordLength) {
    // The first match wins, so record lengths must stay distinct: 1113 gives the member file, 1112
    // nullptr.
    for (const auto& k : kinds())
        if (k.recordLength == recordLength) return &k;
    return nullptr;
}

}  // namespace tallux
