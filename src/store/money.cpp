/*
 * Turns stored reals, doubles and typed text into whole öre, and öre back into reals and printed
 * text. Scaling and fractions are worked out in 128 bits, rounded once and then clamped, so no
 * intermediate product overflows. Reading a stored real is integer work throughout; writing one
 * goes through a double.
 */
#include "store/money.h"

#include <cmath>
#include <ostream>

#include "store/real48.h"

namespace tallux {

namespace {

constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();

int64_t held(__int128 v) { return v > kLargest ? kLargest : v < -kLargest ? -kLargest : static_cast<int64_t>(v); }

// num / den rounded to the nearest integer, halves away from zero (den > 0).
__int128 roundedQuotient(__int128 num, __int128 den) {
    // Division truncates towards zero, so the rounding is done on the magnitude and the sign put
    // back: -5 / 2 gives (5 + 1) / 2 = 3, then -3.
    const bool negative = num < 0;
    const __int128 mag = negative ? -num : num;
    const __int128 q = (mag + den / 2) / den;
    return negative ? -q : q;
}

}  // namespace

Money Money::FromReal48(const uint8_t* six) {
    const int exponent = six[0];
    if (exponent == 0) return Money{};
    uint64_t mantissa = 0;
    for (int i = 0; i < 5; ++i) mantissa |= uint64_t{six[1 + i]} << (8 * i);
    const bool negative = (mantissa >> 39) & 1;
    mantissa &= (uint64_t{1} << 39) - 1;
    // value = (2^39 + m) × 2^(exponent − 129 − 39); in öre that is the
    // integer (2^39 + m) × 100 shifted by exponent − 168 bits.
    const uint64_t scaled = ((uint64_t{1} << 39) + mantissa) * 100;  // below 2^47
    // For 1.0 the exponent is 129 and m is 0: shift is -39, and 2^39 × 100 shifted down 39 bits is
    // 100 öre.
    const int shift = exponent - 168;
    int64_t ore = 0;
    if (shift >= 0) {
        // The limit is shifted down instead of the value up, so overflow is seen beforehand. The
        // test against 62 comes first because shift can reach 87, too far for 64 bits.
        ore = shift > 62 || scaled > (static_cast<uint64_t>(kLargest) >> shift) ? kLargest
                                                                                 : static_cast<int64_t>(scaled << shift);
    } else if (-shift <= 48) {
        // Half a unit is added before the shift to round. A value needing more than 48 bits is
        // under half an öre and stays 0.
        const int down = -shift;
        ore = static_cast<int64_t>((scaled + (uint64_t{1} << (down - 1))) >> down);
    }
    return Ore(negative ? -ore : ore);
}

void Money::toReal48(uint8_t* six) const { WriteReal48(six, toDouble()); }

Money Money::FromDouble(double x) {
    if (std::isnan(x)) return Money{};
    const double ore = std::round(x * 100.0);
    // The bounds lie just inside the 64-bit range, so the cast below is defined; infinities end
    // here too.
    if (ore >= 9.2e18) return Max();
    if (ore <= -9.2e18) return Min();
    return Ore(static_cast<int64_t>(ore));
}

Money Money::scaled(int64_t num, int64_t den) const {
    if (den <= 0) return *this;
    return Ore(held(roundedQuotient(static_cast<__int128>(ore_) * num, den)));
}

Money Money::plusFraction(int64_t num, int64_t den) const {
    if (den <= 0) return *this;
    // Both terms are brought over den and rounded once: 1.00 plus 1/3 krona is (300 + 100) / 3, so
    // 133 öre.
    return Ore(held(roundedQuotient(static_cast<__int128>(ore_) * den + static_cast<__int128>(num) * 100, den)));
}

Text Money::text() const {
    // Digits by hand: whole kronor, a full stop and two öre digits.
    const bool negative = ore_ < 0;
    // Adding one before negating keeps the lowest int64_t value, which Ore() accepts, from
    // overflowing.
    uint64_t mag = negative ? static_cast<uint64_t>(-(ore_ + 1)) + 1 : static_cast<uint64_t>(ore_);
    char buf[32];
    char* p = buf + sizeof buf;
    *--p = static_cast<char>('0' + mag % 10);
    mag /= 10;
    *--p = static_cast<char>('0' + mag % 10);
    mag /= 10;
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (negative) *--p = '-';
    return Text(p, static_cast<std::size_t>(buf + sizeof buf - p));
}

std::ostream& operator<<(std::ostream& os, Money m) { return os << m.text(); }

std::optional<Money> ParseAmount(std::string_view t, bool allowNegative) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty()) return Money{};
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        if (negative && !allowNegative) return std::nullopt;
        t.remove_prefix(1);
    }
    constexpr int kMaxKronorDigits = 15;  // below 10^15 kronor
    int64_t kronor = 0, ore = 0;
    int kronorDigits = 0, decimals = -1;
    bool digits = false;
    for (char c : t) {
        if (c == ',' || c == '.') {
            if (decimals >= 0) return std::nullopt;
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (decimals < 0) {
                kronor = kronor * 10 + (c - '0');
                if (kronor != 0 && ++kronorDigits > kMaxKronorDigits) return std::nullopt;
            } else {
                if (++decimals > 2) return std::nullopt;
                ore = ore * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    // In "150,5" the 5 has been read as 5 but means 50 öre.
    if (decimals == 1) ore *= 10;
    const int64_t total = kronor * 100 + ore;
    return Money::Ore(negative ? -total : total);
}

}  // namespace tallux
