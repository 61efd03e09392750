// Two samples per WebAssembly SIMD register: the AVX2 path's scheme at half its width. Square
// roots and divisions are correctly rounded in every lane, and the weighted terms are added one
// at a time in sample order, so the results are the plain loop's bits.
#include "solver/integrate_kernels.h"

#if defined(__wasm_simd128__) && !defined(VANTREL_REFERENCE_ONLY)
#include <wasm_simd128.h>

#include <cmath>

namespace vantrel {

bool vector_path_available() {
  return true;  // a WebAssembly engine without SIMD refuses to load the build at all
}

bool integrate_vector(double a, double b, const Integrand& f, double& J1, double& J2) {
  const int n = f.intervals;
  const double h = (b - a) / n;
  const v128_t vh = wasm_f64x2_splat(h), va = wasm_f64x2_splat(a);
  const v128_t one = wasm_f64x2_splat(1.0), step = wasm_f64x2_splat(2.0);
  const v128_t vtc = wasm_f64x2_splat(f.tc), vtg = wasm_f64x2_splat(f.tg);
  const v128_t vti = wasm_f64x2_splat(f.ti);
  const v128_t threshold = wasm_f64x2_splat(warning_threshold);
  // Samples 1..n-1 alternate 4, 2; sample 0 gets 1 (first block), sample n the scalar tail.
  const v128_t weights = wasm_f64x2_make(2.0, 4.0);
  const v128_t first_weights = wasm_f64x2_make(1.0, 4.0);

  double sum1 = 0, sum2 = 0;
  v128_t index = wasm_f64x2_make(0.0, 1.0);
  v128_t small = wasm_f64x2_splat(0.0);
  // Weighted terms of samples 2k and 2k + 1: (w * (1 / d), w * (t / d)) for each.
  auto terms = [&](v128_t w, v128_t& w1, v128_t& w2) {
    const v128_t t = wasm_f64x2_add(wasm_f64x2_mul(index, vh), va);
    v128_t p = wasm_f64x2_mul(wasm_f64x2_sub(one, t), wasm_f64x2_sub(vti, t));
    p = wasm_f64x2_mul(p, wasm_f64x2_sub(vtg, t));
    p = wasm_f64x2_mul(p, wasm_f64x2_sub(vtc, t));
    p = wasm_f64x2_mul(p, t);
    const v128_t d = wasm_f64x2_sqrt(wasm_f64x2_abs(p));
    small = wasm_v128_or(small, wasm_f64x2_lt(d, threshold));
    w1 = wasm_f64x2_mul(w, wasm_f64x2_div(one, d));
    w2 = wasm_f64x2_mul(w, wasm_f64x2_div(t, d));
    index = wasm_f64x2_add(index, step);
  };
  auto add = [&](v128_t w1, v128_t w2) {
    sum1 = sum1 + wasm_f64x2_extract_lane(w1, 0);
    sum2 = sum2 + wasm_f64x2_extract_lane(w2, 0);
    sum1 = sum1 + wasm_f64x2_extract_lane(w1, 1);
    sum2 = sum2 + wasm_f64x2_extract_lane(w2, 1);
  };
  const int blocks = n / 2;
  v128_t a1, a2, b1, b2;
  int k = 0;
  if (blocks > 0) {
    terms(first_weights, a1, a2);
    add(a1, a2);
    k = 1;
  }
  // Two blocks a round: the terms of both are computed before either is added.
  for (; k + 1 < blocks; k += 2) {
    terms(weights, a1, a2);
    terms(weights, b1, b2);
    add(a1, a2);
    add(b1, b2);
  }
  if (k < blocks) {
    terms(weights, a1, a2);
    add(a1, a2);
  }
  if (wasm_v128_any_true(small)) return false;
  if (!add_samples(blocks * 2, a, h, f, sum1, sum2)) return false;
  simpson_results(sum1, sum2, h, J1, J2);
  return true;
}

}  // namespace vantrel

#endif
