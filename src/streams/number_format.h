// The one number format of every file and message: general notation with P significant digits,
// exact ties rounded away from zero, exponents of at least three digits, trailing zeros removed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

/// Between the values of a line in the data, trace and free-surface files and in the report's
/// tables.
inline constexpr std::string_view column_separator = "   ";

/// Longest text format_real can produce, without the terminating zero.
inline constexpr std::size_t max_real_text = 24;

/// Writes v with `precision` significant digits (at most 15) into out, which must hold
/// max_real_text + 1 characters; returns the length written (not counting the terminating zero).
std::size_t format_real(double v, int precision, char* out);

/// Convenience form of format_real for tests and messages.
std::string format_real(double v, int precision);

/// Two reals as a row of a table writes them: a, the column separator, b.
std::string pair_text(double a, double b, int precision);

}  // namespace vantrel
