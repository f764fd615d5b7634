/*
 * Converts between a double and the six-byte real by arithmetic on exponent and fraction, not by
 * moving the double's bits. Encoding splits the value with frexp, rounds the fraction to 39 bits
 * and ends in pack or in six zero bytes; decoding rebuilds the fraction and scales it with ldexp.
 * The pointer forms copy through memcpy, so a real may lie at an unaligned offset in a record.
 */
#include "store/real48.h"

#include <cmath>
#include <cstring>

namespace tallux {

namespace {
constexpr int kBias = 129;
constexpr int kMantissaBits = 39;
constexpr uint64_t kMantissaLimit = uint64_t{1} << kMantissaBits;
constexpr uint64_t kMantissaMask = kMantissaLimit - 1;

// The mantissa must be below 2^39: its bit 39 would land on the top bit of r[5], where the sign
// goes.
Real48 pack(bool negative, int exponent, uint64_t mantissa) {
    Real48 r{};
    r[0] = static_cast<uint8_t>(exponent);
    for (int i = 0; i < 5; ++i) r[static_cast<std::size_t>(1 + i)] = static_cast<uint8_t>(mantissa >> (8 * i));
    if (negative) r[5] |= 0x80;
    return r;
}
}  // namespace

const double kReal48Max = std::ldexp(2.0 - std::ldexp(1.0, -kMantissaBits), 255 - kBias);
const double kReal48Min = std::ldexp(1.0, 1 - kBias);

Real48 EncodeReal48(double x) {
    // Zero must leave here, since frexp gives it a fraction of 0 and not one in [0.5, 1). Negative
    // zero loses its sign.
    if (std::isnan(x) || x == 0.0) return Real48{};
    const bool negative = std::signbit(x);
    double a = std::fabs(x);
    if (std::isinf(a) || a >= kReal48Max) return pack(negative, 255, kMantissaMask);
    int e2 = 0;
    double f = std::frexp(a, &e2);  // a = f × 2^e2, 0.5 <= f < 1
    // For 100.0 frexp gives 0.78125 and 7, so the exponent is 7 − 1 + 129 = 135 and the fraction
    // 2f − 1 is 0.5625.
    int exponent = e2 - 1 + kBias;  // a = (2f) × 2^(e2 − 1)
    // The fraction of 2f scaled to 39 bits is exact in a double; round it.
    double scaled = (2.0 * f - 1.0) * static_cast<double>(kMantissaLimit);
    auto mantissa = static_cast<uint64_t>(std::llround(scaled));
    // Just below 2.0 the fraction rounds to 2^39, which would spill into the sign bit; mantissa 0
    // with exponent 130 is 2.0 itself.
    if (mantissa == kMantissaLimit) {  // rounded up to the next power of two
        mantissa = 0;
        ++exponent;
    }
    if (exponent > 255) return pack(negative, 255, kMantissaMask);
    if (exponent < 1) {
        // Below 2^−128: the nearest real is 0 or the smallest real.
        return a >= kReal48Min / 2.0 ? pack(negative, 1, 0) : Real48{};
    }
    return pack(negative, exponent, mantissa);
}

double DecodeReal48(const Real48& r) {
    if (r[0] == 0) return 0.0;
    uint64_t mantissa = 0;
    for (int i = 0; i < 5; ++i) mantissa |= uint64_t{r[static_cast<std::size_t>(1 + i)]} << (8 * i);
    // Bit 39 is the sign, not part of the fraction, so it is read first and then masked off.
    const bool negative = (mantissa >> kMantissaBits) & 1;
    mantissa &= kMantissaMask;
    double v = std::ldexp(1.0 + static_cast<double>(mantissa) / static_cast<double>(kMantissaLimit), r[0] - kBias);
    return negative ? -v : v;
}

void WriteReal48(uint8_t* p, double x) {
    Real48 r = EncodeReal48(x);
    std::memcpy(p, r.data(), r.size());
}

double ReadReal48(const uint8_t* p) {
    Real48 r;
    std::memcpy(r.data(), p, r.size());
    return DecodeReal48(r);
}

}  // namespace tallux
