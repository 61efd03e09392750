/*
 * Holds the integration that may run on AVX2 to the plain loop, down to the bits of both sums, the
 * failure flag and the error text. Two wrappers turn integrate_reference and Integrate into the
 * same Outcome, which expect_same compares, over random intervals and over chosen ones with roots
 * or tiny denominators on samples. The vector kernel is also called directly, where it may decline
 * by returning false.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "solver/integrate.h"
#include "solver/integrate_kernels.h"

namespace vantrel {
namespace {

struct Outcome {
  double J1, J2;
  bool failed;
  std::string err;
};

Outcome run_reference(double a, double b, const Integrand& f) {
  TextStream err;
  err.capture();
  Outcome o{-1, -1, false, ""};
  o.failed = !integrate_reference(a, b, f, o.J1, o.J2, err);
  o.err = err.text();
  return o;
}

/// Through Integrate, which takes the vector path where it can.
Outcome run_dispatched(double a, double b, const Integrand& f) {
  Settings settings;
  // The tests here use even counts, which Integrate does not raise, so both paths run over the
  // same samples.
  settings.points = f.intervals;
  TextStream err;
  err.capture();
  Outcome o{-1, -1, false, ""};
  o.failed = !Integrate(a, b, Roots{f.tc, f.tg, f.ti}, settings, o.J1, o.J2, err);
  o.err = err.text();
  return o;
}

void expect_same(const Outcome& x, const Outcome& y, const char* what) {
  EXPECT_EQ(std::memcmp(&x.J1, &y.J1, sizeof(double)), 0) << what << " " << x.J1 << " " << y.J1;
  EXPECT_EQ(std::memcmp(&x.J2, &y.J2, sizeof(double)), 0) << what << " " << x.J2 << " " << y.J2;
  EXPECT_EQ(x.failed, y.failed) << what;
  EXPECT_EQ(x.err, y.err) << what;
}

TEST(IntegrateVector, SameBitsAsThePlainLoop) {
  if (!vector_path_available()) GTEST_SKIP() << "no AVX2 on this CPU";
  // The seed fixes the generator's sequence, but the distributions may differ between standard
  // libraries, so a trial number names the same case only with the same library.
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> counts(2, 15000);
  for (int trial = 0; trial < 3000; ++trial) {
    // Realistic roots (0 < tc < 1 < tg < ti) and, every fourth trial, arbitrary ones.
    Integrand f;
    if (trial % 4 == 3) {
      f = {unit(random) * 8 - 4, unit(random) * 8 - 4, unit(random) * 8 - 4, 0};
    } else {
      f.tc = unit(random) * 0.5;
      f.tg = 1 + unit(random) * 2;
      f.ti = f.tg + unit(random) * 3;
    }
    // The first 20 trials take each even count from 4 to 42, so short loops are covered with
    // different remainders; later ones draw even counts from 4 to 30000.
    f.intervals = trial < 20 ? 4 + 2 * trial : 2 * counts(random);
    const double roots[] = {0, 1, f.tc, f.tg, f.ti};
    double a = unit(random) * 4 - 0.5, b = unit(random) * 4 - 0.5;
    if (trial % 5 == 0) {
      // A piece close to a root, as the refining driver makes them.
      const double r = roots[trial % 5 == 0 ? (trial / 5) % 5 : 0];
      // As trial is a multiple of 5 here, the lengths are 1, 2^-5, ..., 2^-45. Trial 35 takes root
      // (35 / 5) % 5 = 2, which is tc, with length 2^-35, giving [tc + 2^-35, tc + 2^-34] up to
      // rounding.
      const double length = std::ldexp(1.0, -(trial % 50));
      a = r + length;
      b = r + 2 * length;
    }
    std::string what = "trial " + std::to_string(trial);
    expect_same(run_reference(a, b, f), run_dispatched(a, b, f), what.c_str());
    double J1 = 0, J2 = 0;
    // Declining is no failure: the comparison above has already covered this trial through
    // Integrate.
    if (!integrate_vector(a, b, f, J1, J2)) continue;
    Outcome reference = run_reference(a, b, f);
    EXPECT_EQ(std::memcmp(&J1, &reference.J1, sizeof J1), 0) << what;
    EXPECT_EQ(std::memcmp(&J2, &reference.J2, sizeof J2), 0) << what;
  }
}

TEST(IntegrateVector, RootsOnSamplesAndSmallDenominators) {
  if (!vector_path_available()) GTEST_SKIP() << "no AVX2 on this CPU";
  const Integrand f{0.25, 1.5, 3, 30000};
  const struct {
    const char* what;
    double a, b;
  } cases[] = {
      {"root at the first sample", 0.25, 0.5},
      {"root at the last sample", 0.0625, 0.25},
      {"root at a middle sample", 0.125, 0.375},
      {"root in the scalar tail", 1.5 - 30000 * 0.0001, 1.5},
      {"only warnings", 1e-90, 2e-90},
      {"empty at a root", 1, 1},
      {"empty off a root", 0.5, 0.5},
      {"reversed", 0.9, 0.3},
  };
  // With 4 intervals on [0.125, 0.375], h is 0.0625 and sample 2 is exactly the root 0.25. With 6,
  // h is rounded and the sample may just miss it; both paths must still agree.
  for (int intervals : {4, 6, 500, 30000}) {
    Integrand g = f;
    g.intervals = intervals;
    for (const auto& c : cases) {
      expect_same(run_reference(c.a, c.b, g), run_dispatched(c.a, c.b, g), c.what);
    }
  }
  double J1 = 0, J2 = 0;
  // The kernel takes no stream, so it must decline a zero denominator and also one that merely
  // calls for a warning.
  EXPECT_FALSE(integrate_vector(0.25, 0.5, f, J1, J2));
  EXPECT_FALSE(integrate_vector(1e-90, 2e-90, f, J1, J2));
}

}  // namespace
}  // namespace vantrel
