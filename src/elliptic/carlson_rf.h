// Carlson's symmetric elliptic integral of the first kind and the incomplete integral F:
//   RF(x, y, z) = 1/2 * integral_0^inf dt / sqrt((t + x)(t + y)(t + z)),
//   F(phi, k)   = integral_0^phi dtheta / sqrt(1 - k^2 sin^2 theta)
//               = sin(phi) * RF(cos^2 phi, 1 - k^2 sin^2 phi, 1).
// Reference: B. C. Carlson, "Numerical computation of real or complex elliptic integrals",
// Numerical Algorithms 10 (1995), duplication algorithm with the fifth-order series.
#pragma once

namespace vantrel {

/// The run-ending error of the elliptic routines, carried back to the caller instead of ending
/// the process from deep inside a set (a worker thread must never end the process); the solver
/// writes its text (solver/numeric_error.h).
struct NumericError {
  const char* message = nullptr;  // set by the first failing call
  bool failed() const { return message != nullptr; }
};

/// Carlson's symmetric integral RF(x, y, z), by duplication. Arguments outside the domain (a
/// negative one, two that sum below 1.5e-238, one above 3e237) record the fatal numeric error in
/// `error` and give NaN.
double rf(double x, double y, double z, NumericError& error);

/// The incomplete elliptic integral of the first kind F(phi, k), modulus k, through rf;
/// |k sin phi| > 1 is outside the domain of rf.
double elliptic_f(double phi, double k, NumericError& error);

}  // namespace vantrel
