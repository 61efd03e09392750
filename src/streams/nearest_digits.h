// The seventeen significant digits nearest a double, by exact integer arithmetic:
//
//   x = m * 2^e (m < 2^53),   N = round(x * 10^(16 - k)),   10^16 <= N < 10^17,
//
// k the decimal exponent of x, ties to even. For x from 2^-19 to 2^53 the product m * 10^(16 - k)
// fits 128 bits and the division by 2^-e is a shift, so N is exact without the C library's
// conversion (under WebAssembly, musl's printf computes in emulated 128-bit floating point).
#pragma once

namespace vantrel {

/// The significant digits kept by nearest_digits.
inline constexpr int nearest_digit_count = 17;

/// Writes the 17 significant digits nearest `magnitude` (positive, finite) into `digits` (no
/// terminating zero) and sets `exponent` to the decimal exponent of the first; returns false,
/// writing nothing, where `magnitude` lies outside [2^-19, 2^53).
bool nearest_digits(double magnitude, char* digits, int& exponent);

}  // namespace vantrel
