// Four samples per AVX2 register; square roots and divisions are correctly rounded at every
// vector width, so only the order of the additions could change a result, and the weighted
// terms are added one at a time in sample order, a few blocks behind the computation so that
// the divider never waits for the additions.
#include <cmath>

#include "solver/integrate_kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(VANTREL_REFERENCE_ONLY)
#include <immintrin.h>
#define VANTREL_HAVE_VECTOR_PATH 1
#endif

namespace vantrel {

#ifdef VANTREL_HAVE_VECTOR_PATH

namespace {

constexpr int kLag = 4;          // blocks between computing terms and adding them
constexpr int kRing = 2 * kLag;  // ring of blocks, a power of two
static_assert((kRing & (kRing - 1)) == 0, "ring size must be a power of two");

struct alignas(32) Block {
  double w1[4];  // w * (1 / d)
  double w2[4];  // w * (t / d)
};

inline void add_block(const Block& block, double& sum1, double& sum2) {
  sum1 = sum1 + block.w1[0];
  sum2 = sum2 + block.w2[0];
  sum1 = sum1 + block.w1[1];
  sum2 = sum2 + block.w2[1];
  sum1 = sum1 + block.w1[2];
  sum2 = sum2 + block.w2[2];
  sum1 = sum1 + block.w1[3];
  sum2 = sum2 + block.w2[3];
}

}  // namespace

[[gnu::target("avx2")]] static bool integrate_avx2(double a, double b, const Integrand& f,
                                                   double& J1, double& J2) {
  const int n = f.intervals;
  const double h = (b - a) / n;
  const __m256d vh = _mm256_set1_pd(h), va = _mm256_set1_pd(a);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d vtc = _mm256_set1_pd(f.tc), vtg = _mm256_set1_pd(f.tg), vti = _mm256_set1_pd(f.ti);
  const __m256d sign_mask = _mm256_set1_pd(-0.0);
  const __m256d threshold = _mm256_set1_pd(warning_threshold);
  const __m256d step = _mm256_set1_pd(4.0);
  // Samples 1..n-1 alternate 4, 2; sample 0 gets 1 (first block), sample n the scalar tail.
  const __m256d weights = _mm256_setr_pd(2.0, 4.0, 2.0, 4.0);

  Block ring[kRing];
  double sum1 = 0, sum2 = 0;
  __m256d index = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
  __m256d small = _mm256_setzero_pd();
  // Full blocks of samples 0..n-1; sample n (weight 1) and any rest follow in the tail.
  const int blocks = n / 4;
  for (int k = 0; k < blocks; ++k) {
    const __m256d t = _mm256_add_pd(_mm256_mul_pd(index, vh), va);
    __m256d p = _mm256_mul_pd(_mm256_sub_pd(one, t), _mm256_sub_pd(vti, t));
    p = _mm256_mul_pd(p, _mm256_sub_pd(vtg, t));
    p = _mm256_mul_pd(p, _mm256_sub_pd(vtc, t));
    p = _mm256_mul_pd(p, t);
    const __m256d d = _mm256_sqrt_pd(_mm256_andnot_pd(sign_mask, p));
    small = _mm256_or_pd(small, _mm256_cmp_pd(d, threshold, _CMP_LT_OQ));
    __m256d w = weights;
    if (k == 0) w = _mm256_blend_pd(w, one, 0x1);
    Block& block = ring[k & (kRing - 1)];
    _mm256_store_pd(block.w1, _mm256_mul_pd(w, _mm256_div_pd(one, d)));
    _mm256_store_pd(block.w2, _mm256_mul_pd(w, _mm256_div_pd(t, d)));
    if (k >= kLag) add_block(ring[(k - kLag) & (kRing - 1)], sum1, sum2);
    index = _mm256_add_pd(index, step);
  }
  if (_mm256_movemask_pd(small) != 0) return false;
  for (int k = blocks > kLag ? blocks - kLag : 0; k < blocks; ++k) {
    add_block(ring[k & (kRing - 1)], sum1, sum2);
  }
  if (!add_samples(blocks * 4, a, h, f, sum1, sum2)) return false;
  simpson_results(sum1, sum2, h, J1, J2);
  return true;
}

bool vector_path_available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

bool integrate_vector(double a, double b, const Integrand& f, double& J1, double& J2) {
  return vector_path_available() && integrate_avx2(a, b, f, J1, J2);
}

#elif !defined(__wasm_simd128__) || defined(VANTREL_REFERENCE_ONLY)
// (WebAssembly with SIMD: integrate_vector_wasm.cpp)

bool vector_path_available() {
  return false;
}
bool integrate_vector(double, double, const Integrand&, double&, double&) {
  return false;
}

#endif

}  // namespace vantrel
