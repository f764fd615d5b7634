// The 6-byte real of the data files, the format every amount of money is
// stored in:
//   byte 0      biased exponent; 0 means the value 0 whatever the other bytes
//   bytes 1..5  39-bit mantissa, little-endian, with an implicit leading 1;
//               the top bit of byte 5 is the sign
//   value = ±(1 + m / 2^39) × 2^(exponent − 129)
// A real holds 40 significant bits, so every stored value is exact in a double.
#pragma once

#include <array>
#include <cstdint>

namespace tallux {

using Real48 = std::array<uint8_t, 6>;

// Largest magnitude a real can hold: (2 − 2^−39) × 2^126, about 1.7e38.
// Smallest non-zero magnitude: 2^−128, about 2.9e−39.
extern const double kReal48Max;
extern const double kReal48Min;

// Rounds to the nearest real (ties away from zero). A magnitude above the
// largest real, and an infinity, is stored as the largest real with its sign;
// a magnitude that rounds below the smallest real, and NaN, is stored as 0.
Real48 EncodeReal48(double x);
double DecodeReal48(const Real48& r);

// The same on six bytes inside a record.
void WriteReal48(uint8_t* p, double x);
double ReadReal48(const uint8_t* p);

}  // namespace tallux
