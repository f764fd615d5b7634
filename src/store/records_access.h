// Named accessors over a record's byte image. Each record type keeps its
// field table in a namespace (medl::Efternamn ...); these macros write the
// getter and setter pair of one field so that every accessor goes through
// the same table entry the tests check against the published layout.
#pragma once

#include <array>
#include <cstdint>

#include "store/layout.h"

namespace tallux {

// The byte image of a record of N bytes.
template <std::size_t N>
struct RecordImage {
    static constexpr std::size_t kSize = N;
    std::array<uint8_t, N> bytes{};

    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
    static constexpr std::size_t size() { return N; }
    bool operator==(const RecordImage&) const = default;
};

}  // namespace tallux

#define TALLUX_INT_FIELD(NS, F)                                            \
    int32_t F() const { return ::tallux::GetInt(data(), NS::F); }          \
    void set##F(int32_t v) { ::tallux::SetInt(data(), NS::F, v); }
// A real field holding an amount of money.
#define TALLUX_MONEY_FIELD(NS, F)                                          \
    ::tallux::Money F() const { return ::tallux::GetMoney(data(), NS::F); } \
    void set##F(::tallux::Money v) { ::tallux::SetMoney(data(), NS::F, v); }
#define TALLUX_TEXT_FIELD(NS, F)                                           \
    ::tallux::Text F() const { return ::tallux::GetText(data(), NS::F); }  \
    void set##F(std::string_view v) { ::tallux::SetText(data(), NS::F, v); }
