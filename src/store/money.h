// Amounts of money: whole öre in a 64-bit integer. The data files keep an
// amount as a 6-byte real; it becomes a Money when a record field is read and
// a real again when the field is written, and nowhere else. Parsing and
// formatting never go through the C library's locale: a Swedish desktop runs
// with a decimal comma, the files and reports always write a full stop.
//
// Arithmetic saturates at the largest amount instead of overflowing.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string_view>

#include "store/ansi.h"

namespace tallux {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money Ore(int64_t ore) {
        Money m;
        m.ore_ = ore;
        return m;
    }
    static constexpr Money Kronor(int64_t kronor) { return Ore(kronor) * 100; }
    static constexpr Money Max() { return Ore(std::numeric_limits<int64_t>::max()); }
    static constexpr Money Min() { return Ore(-std::numeric_limits<int64_t>::max()); }

    constexpr int64_t inOre() const { return ore_; }
    constexpr bool isZero() const { return ore_ == 0; }

    // The stored real to the nearest öre (halves away from zero); a real
    // beyond the range is held at Max() or Min().
    static Money FromReal48(const uint8_t* six);
    // The real nearest to the amount, as the files have always held it.
    void toReal48(uint8_t* six) const;
    // A floating-point value to the nearest öre; NaN is 0, beyond the range
    // it is held at Max() or Min().
    static Money FromDouble(double x);
    double toDouble() const { return static_cast<double>(ore_) / 100.0; }

    // num / den of this amount, rounded to whole öre (halves away from zero);
    // den must be positive.
    Money scaled(int64_t num, int64_t den) const;
    // This amount plus num / den kronor, rounded to whole öre.
    Money plusFraction(int64_t num, int64_t den) const;

    // "150.00", "-0.50": two decimals, a full stop, no thousands separator.
    Text text() const;

    friend constexpr Money operator+(Money a, Money b) { return Ore(saturate(static_cast<__int128>(a.ore_) + b.ore_)); }
    friend constexpr Money operator-(Money a, Money b) { return Ore(saturate(static_cast<__int128>(a.ore_) - b.ore_)); }
    friend constexpr Money operator-(Money a) { return Ore(saturate(-static_cast<__int128>(a.ore_))); }
    friend constexpr Money operator*(Money a, int64_t count) {
        return Ore(saturate(static_cast<__int128>(a.ore_) * count));
    }
    friend constexpr Money operator*(int64_t count, Money a) { return a * count; }
    constexpr Money& operator+=(Money b) { return *this = *this + b; }
    constexpr Money& operator-=(Money b) { return *this = *this - b; }
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    static constexpr int64_t saturate(__int128 v) {
        constexpr int64_t hi = std::numeric_limits<int64_t>::max();
        return v > hi ? hi : v < -hi ? -hi : static_cast<int64_t>(v);
    }

    int64_t ore_ = 0;
};

// The text() form, for test reports and logs.
std::ostream& operator<<(std::ostream& os, Money m);

// What a person types into an amount field: blanks around it, an optional
// sign ('-' only where negative amounts are allowed), kronor digits, and a
// decimal comma or point with at most two öre digits ("150", "150,5",
// "150,50", "150.50", ".5"). An empty text is 0. Anything else, and an
// amount of 10^15 kronor or more, is not an amount.
std::optional<Money> ParseAmount(std::string_view text, bool allowNegative = true);

namespace money_literal {
// The digits of a literal such as 150.50 read exactly, at compile time.
template <char... Cs>
consteval Money parse() {
    constexpr char s[] = {Cs..., '\0'};
    int64_t kronor = 0, ore = 0;
    int decimals = -1;
    for (const char* p = s; *p; ++p) {
        if (*p == '\'') continue;
        if (*p == '.') {
            decimals = 0;
            continue;
        }
        if (*p < '0' || *p > '9') throw "an amount literal holds only digits and one point";
        if (decimals < 0) {
            kronor = kronor * 10 + (*p - '0');
        } else {
            if (++decimals > 2) throw "an amount literal has at most two decimals";
            ore = ore * 10 + (*p - '0');
        }
    }
    if (decimals == 1) ore *= 10;
    return Money::Ore(kronor * 100 + ore);
}
}  // namespace money_literal

// 150.50_kr is 150 kronor 50 öre.
template <char... Cs>
consteval Money operator""_kr() {
    return money_literal::parse<Cs...>();
}

}  // namespace tallux
