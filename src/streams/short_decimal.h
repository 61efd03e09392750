// Decimals of few digits converted by arithmetic: exact where the conversion of their text is
// slow (the C library's strtod under WebAssembly).
#pragma once

#include <cstdint>

namespace vantrel {

/// Sets `value` to the double nearest digits times ten to `power` where both factors are
/// doubles exactly (digits up to 2^53, power from -22 to 22): one correctly rounded product or
/// quotient is the nearest double, as an exact conversion of the decimal gives. Returns false,
/// leaving `value`, otherwise.
inline bool short_decimal(std::uint64_t digits, long long power, double& value) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits > (std::uint64_t(1) << 53) || power < -22 || power > 22) return false;
  const double whole = static_cast<double>(digits);
  value = power >= 0 ? whole * kPowersOfTen[power] : whole / kPowersOfTen[-power];
  return true;
}

}  // namespace vantrel
