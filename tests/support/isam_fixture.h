// Small records for the keyed-engine tests: byte 4 holds the key length, the
// key follows, then a payload that tells the record apart.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "store/isam.h"

namespace tallux::test {

inline std::string makeRecord(int32_t len, const std::string& key, uint32_t payload = 0) {
    std::string r(static_cast<std::size_t>(len), '\0');
    r[4] = static_cast<char>(key.size());
    std::memcpy(r.data() + 5, key.data(), key.size());
    std::memcpy(r.data() + len - 4, &payload, 4);
    return r;
}

inline std::string recordKey(const uint8_t* rec) { return std::string(reinterpret_cast<const char*>(rec) + 5, rec[4]); }

inline uint32_t recordPayload(const std::string& r) {
    uint32_t v;
    std::memcpy(&v, r.data() + r.size() - 4, 4);
    return v;
}

inline KeyDescrs oneKey(int16_t length, bool dups) {
    KeyDescrs k{};
    k[0] = {length, dups};
    return k;
}

}  // namespace tallux::test
