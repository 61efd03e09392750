// Reals for the machine-read outputs: the shortest text that reads back to the same double.
#pragma once

#include <cstddef>
#include <string>

namespace vantrel {

/// Longest text shortest_real can produce, without the terminating zero
/// ("-2.2250738585072014e-308", or an integer of 22 digits and its sign).
inline constexpr std::size_t max_shortest_text = 24;

/// Writes v as C++17's std::to_chars(first, last, v) writes it: the fewest significant digits
/// that read back to v (the nearest such decimal when there are several), in fixed notation
/// when that is no longer than the scientific one (1e-05, 0.001, 20, 1e+05, 0.348193267936892),
/// an integer beyond its digits in full; "inf", "-inf", "nan" and "-nan" for the others. Where
/// the library has no shortest floating-point to_chars (the WebAssembly build's), it is
/// shortest_real_by_precision, so every build writes the same text. out must hold
/// max_shortest_text + 1 characters; returns the length (not counting the terminating zero).
std::size_t shortest_real(double v, char* out);

/// The same text, built on exact conversions at a given precision only.
std::size_t shortest_real_by_precision(double v, char* out);

std::string shortest_real(double v);

}  // namespace vantrel
