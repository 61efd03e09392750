// Carlson's symmetric elliptic integral of the first kind and the incomplete integral F:
//   RF(x, y, z) = 1/2 * integral_0^inf dt / sqrt((t + x)(t + y)(t + z)),
//   F(phi, k)   = integral_0^phi dtheta / sqrt(1 - k^2 sin^2 theta)
//               = sin(phi) * RF(cos^2 phi, 1 - k^2 sin^2 phi, 1).
// Reference: B. C. Carlson, "Numerical computation of real or complex elliptic integrals",
// Numerical Algorithms 10 (1995), duplication algorithm with the fifth-order series.
#pragma once

namespace vantrel {

/// RF(x, y, z) by duplication. Arguments outside the domain (a negative one, two that sum
/// below 1.5e-238, one above 3e237) end the program through fatal_numeric_error.
double rf(double x, double y, double z);

/// F(phi, k) with modulus k; |k sin phi| > 1 is outside the domain of rf.
double elliptic_f(double phi, double k);

/// Writes the run-time error text with `message` to standard error and exits with status 1
/// through std::exit, so that open files are flushed and closed.
[[noreturn]] void fatal_numeric_error(const char* message);

}  // namespace vantrel
