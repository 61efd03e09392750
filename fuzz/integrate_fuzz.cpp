// The vector integrator (AVX2, or WebAssembly SIMD in the web build) against the plain loop
// on arbitrary limits, roots and interval counts, NaN, infinities and subnormals included:
// where the vector path completes it must give the plain loop's bits, it must give up exactly
// where the plain loop meets a small denominator, and Integrate must give the plain loop's
// bits, messages and outcome in every case.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_checks.h"
#include "solver/integrate.h"
#include "solver/integrate_kernels.h"

using namespace vantrel;

namespace {

/// Arbitrary bits, or a value where the solver puts one: near 0 and 1, or a few units away.
double value(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: {
      const std::uint64_t bits = input.ConsumeIntegral<std::uint64_t>();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case 1:
      return input.ConsumeFloatingPointInRange(-1.0, 5.0);
    case 2:
      return input.ConsumeBool() ? 1 - input.ConsumeProbability<double>() * 1e-6
                                 : input.ConsumeProbability<double>() * 1e-300;
    default:
      return input.ConsumeFloatingPoint<double>();
  }
}

bool same_bits(double x, double y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

struct Outcome {
  double J1 = -1, J2 = -1;
  bool completed = false;
  std::string messages;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!vector_path_available())
    std::fprintf(stderr, "no vector path: only Integrate is compared\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const double a = value(input), b = value(input);
  const Integrand f{value(input), value(input), value(input),
                    input.ConsumeIntegralInRange(1, 30001)};

  Outcome plain;
  TextStream plain_err;
  plain_err.capture();
  plain.completed = integrate_reference(a, b, f, plain.J1, plain.J2, plain_err);
  plain.messages = plain_err.text();

  if (vector_path_available()) {
    double J1 = -1, J2 = -1;
    const bool completed = integrate_vector(a, b, f, J1, J2);
    require(completed == plain.messages.empty(),
            "the vector path gives up exactly where a denominator is small");
    if (completed) {
      require(same_bits(J1, plain.J1) && same_bits(J2, plain.J2), "the plain loop's bits");
    } else {
      require(J1 == -1 && J2 == -1, "a vector path that gives up leaves its outputs");
    }
  }

  if (f.intervals % 2 == 0) {
    Settings settings;
    settings.points = f.intervals;
    TextStream err;
    err.capture();
    Outcome dispatched;
    dispatched.completed =
        Integrate(a, b, Roots{f.tc, f.tg, f.ti}, settings, dispatched.J1, dispatched.J2, err);
    require(dispatched.completed == plain.completed && err.text() == plain.messages &&
                same_bits(dispatched.J1, plain.J1) && same_bits(dispatched.J2, plain.J2),
            "Integrate gives the plain loop's outcome");
  }
  return 0;
}
