// The double-precision Krüger kernels with SSE2 alone: two points at a time,
// for every x86-64 processor. Each Fma rounds twice, as the AVX2 kernels' do,
// and ProductError splits its factors (Dekker's product) where AVX2 has the
// exact fused multiply-subtract: the two levels give the same bits.

#include <emmintrin.h>
#include <sleef.h>

#include "geodesy/projection/DoubleKrueger.h"

namespace kestrane {
namespace sse2 {
namespace {

struct V {
  __m128d v;
};
using M = __m128d;
constexpr int kLanes = 2;

inline V Set(double x) { return {_mm_set1_pd(x)}; }
inline V Load(const double* p) { return {_mm_loadu_pd(p)}; }
inline void Store(double* p, V x) { _mm_storeu_pd(p, x.v); }
inline V operator+(V a, V b) { return {_mm_add_pd(a.v, b.v)}; }
inline V operator-(V a, V b) { return {_mm_sub_pd(a.v, b.v)}; }
inline V operator*(V a, V b) { return {_mm_mul_pd(a.v, b.v)}; }
inline V operator/(V a, V b) { return {_mm_div_pd(a.v, b.v)}; }
inline V Sqrt(V a) { return {_mm_sqrt_pd(a.v)}; }
inline V Abs(V a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }
inline M Lt(V a, V b) { return _mm_cmplt_pd(a.v, b.v); }
inline M Le(V a, V b) { return _mm_cmple_pd(a.v, b.v); }
inline M Gt(V a, V b) { return _mm_cmpgt_pd(a.v, b.v); }
inline M Eq(V a, V b) { return _mm_cmpeq_pd(a.v, b.v); }
inline M And(M a, M b) { return _mm_and_pd(a, b); }
inline M Or(M a, M b) { return _mm_or_pd(a, b); }
inline M Not(M a) { return _mm_xor_pd(a, _mm_castsi128_pd(_mm_set1_epi64x(-1))); }
inline V Select(M m, V a, V b) { return {_mm_or_pd(_mm_and_pd(m, a.v), _mm_andnot_pd(m, b.v))}; }
inline int Bits(M m) { return _mm_movemask_pd(m); }
// The integer nearest x for |x| < 2^51 (adding 1.5·2^52 leaves no fraction
// bits); a larger x is an integer already and is kept.
inline V Round(V a) {
  const V magic = Set(0x1.8p52);
  const V rounded = (a + magic) - magic;
  return Select(Lt(Abs(a), Set(0x1p51)), rounded, a);
}
inline V Fma(V a, V b, V c) { return a * b + c; }
inline V Fnma(V a, V b, V c) { return c - a * b; }
// Dekker's exact product: a·b − p for p = a·b rounded, from the halves of each
// factor split by Veltkamp's 2^27 + 1.
inline V ProductError(V a, V b, V p) {
  const V split = Set(134217729.0);
  const V ta = split * a, tb = split * b;
  const V aHigh = ta - (ta - a), aLow = a - aHigh;
  const V bHigh = tb - (tb - b), bLow = b - bHigh;
  return ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}
inline V Atan2(V y, V x) { return {Sleef_atan2d2_u10sse2(y.v, x.v)}; }
inline V Atan2Coarse(V y, V x) { return {Sleef_atan2d2_u35sse2(y.v, x.v)}; }
inline V AtanCoarse(V x) { return {Sleef_atand2_u35sse2(x.v)}; }
inline V Asinh(V x) { return {Sleef_asinhd2_u10sse2(x.v)}; }
inline V Expm1(V x) { return {Sleef_expm1d2_u10sse2(x.v)}; }

#include "geodesy/projection/DoubleKruegerKernel.h"

}  // namespace
}  // namespace sse2

const TDoubleKruegerKernels& DoubleKruegerKernelsSse2() {
  static constexpr TDoubleKruegerKernels kernels = {sse2::ForwardKernel, sse2::ReverseKernel,
                                                    sse2::kLanes};
  return kernels;
}

}  // namespace kestrane
