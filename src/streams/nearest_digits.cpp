#include "streams/nearest_digits.h"

#include <cstdint>
#include <cstring>

namespace vantrel {
namespace {

// Both compilers of the builds (GCC, Clang) have it, in ISO C++ an extension.
__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t kLow = 10000000000000000ULL;  // 10^16, the least N

constexpr std::uint64_t power_of_ten(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

/// 10^s for s up to 22 (10^22 * 2^53 < 2^128), as 128-bit integers: 10^20 and above exceed 64
/// bits.
u128 ten_to(int s) {
  static const u128 kPowers[] = {power_of_ten(0),
                                 power_of_ten(1),
                                 power_of_ten(2),
                                 power_of_ten(3),
                                 power_of_ten(4),
                                 power_of_ten(5),
                                 power_of_ten(6),
                                 power_of_ten(7),
                                 power_of_ten(8),
                                 power_of_ten(9),
                                 power_of_ten(10),
                                 power_of_ten(11),
                                 power_of_ten(12),
                                 power_of_ten(13),
                                 power_of_ten(14),
                                 power_of_ten(15),
                                 power_of_ten(16),
                                 power_of_ten(17),
                                 power_of_ten(18),
                                 power_of_ten(19),
                                 u128(power_of_ten(19)) * 10,
                                 u128(power_of_ten(19)) * 100,
                                 u128(power_of_ten(19)) * 1000};
  return kPowers[s];
}

}  // namespace

bool nearest_digits(double magnitude, char* digits, int& exponent) {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  const int e2 = biased - 1023;  // x lies in [2^e2, 2^(e2 + 1))
  if (e2 < -19 || e2 > 52) return false;
  const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
  const int shift = 52 - e2;  // x = m / 2^shift, shift from 0 to 71
  // k0 = floor(e2 * log10(2)), so that 10^k0 <= x; k is k0 or k0 + 1.
  int k = e2 >= 0 ? (e2 * 78913) >> 18 : -((((-e2) * 78913) >> 18) + 1);
  u128 product = u128(m) * ten_to(16 - k);
  if ((product >> shift) >= u128(kLow) * 10) {
    ++k;
    product = u128(m) * ten_to(16 - k);
  }
  std::uint64_t n = static_cast<std::uint64_t>(product >> shift);
  if (shift > 0) {
    const u128 rest = product & ((u128(1) << shift) - 1);
    const u128 half = u128(1) << (shift - 1);
    if (rest > half || (rest == half && (n & 1) != 0)) ++n;
  }
  if (n == kLow * 10) {  // 9.99...95 and above rounded up to 10.00...0
    n = kLow;
    ++k;
  }
  for (int i = nearest_digit_count - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  exponent = k;
  return true;
}

}  // namespace vantrel
