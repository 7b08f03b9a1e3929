// The double-precision Krüger kernels with AVX2 and FMA: four points at a
// time, with the same bits as SSE2's two. Built with -mavx2 -mfma (src/geodesy/CMakeLists.txt); called only on
// a processor that has both (TransverseMercatorArrays.cpp). Everything here
// stays inside this file (an anonymous namespace, no inline function of a
// header used), so that no AVX2 copy of a shared inline function can stand in
// for the plain one elsewhere in the library.

#include <immintrin.h>
#include <sleef.h>

#include "geodesy/projection/DoubleKrueger.h"

namespace kestrane {
namespace avx2 {
namespace {

struct V {
  __m256d v;
};
using M = __m256d;
constexpr int kLanes = 4;

inline V Set(double x) { return {_mm256_set1_pd(x)}; }
inline V Load(const double* p) { return {_mm256_loadu_pd(p)}; }
inline void Store(double* p, V x) { _mm256_storeu_pd(p, x.v); }
inline V operator+(V a, V b) { return {_mm256_add_pd(a.v, b.v)}; }
inline V operator-(V a, V b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline V operator*(V a, V b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline V operator/(V a, V b) { return {_mm256_div_pd(a.v, b.v)}; }
inline V Sqrt(V a) { return {_mm256_sqrt_pd(a.v)}; }
inline V Abs(V a) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)}; }
inline V Round(V a) { return {_mm256_round_pd(a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)}; }
// A multiply-add rounds twice, as SSE2's must, so that the two levels give the
// same bits; the fused multiply-add is used where it is exact, for the
// product's rounding error, which SSE2 gets exactly by Dekker's product.
inline V Fma(V a, V b, V c) { return {_mm256_add_pd(_mm256_mul_pd(a.v, b.v), c.v)}; }
inline V Fnma(V a, V b, V c) { return {_mm256_sub_pd(c.v, _mm256_mul_pd(a.v, b.v))}; }
inline V ProductError(V a, V b, V p) { return {_mm256_fmsub_pd(a.v, b.v, p.v)}; }
inline M Lt(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ); }
inline M Le(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ); }
inline M Gt(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ); }
inline M Eq(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ); }
inline M And(M a, M b) { return _mm256_and_pd(a, b); }
inline M Or(M a, M b) { return _mm256_or_pd(a, b); }
inline M Not(M a) { return _mm256_xor_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(-1))); }
inline V Select(M m, V a, V b) { return {_mm256_blendv_pd(b.v, a.v, m)}; }
inline int Bits(M m) { return _mm256_movemask_pd(m); }
// SLEEF's AVX functions, which use no fused multiply-add: bit for bit its SSE2
// functions' results (its AVX2 functions differ from them by an ulp here and
// there).
inline V Atan2(V y, V x) { return {Sleef_atan2d4_u10avx(y.v, x.v)}; }
inline V Atan2Coarse(V y, V x) { return {Sleef_atan2d4_u35avx(y.v, x.v)}; }
inline V AtanCoarse(V x) { return {Sleef_atand4_u35avx(x.v)}; }
inline V Asinh(V x) { return {Sleef_asinhd4_u10avx(x.v)}; }
inline V Expm1(V x) { return {Sleef_expm1d4_u10avx(x.v)}; }

#include "geodesy/projection/DoubleKruegerKernel.h"

}  // namespace
}  // namespace avx2

const TDoubleKruegerKernels& DoubleKruegerKernelsAvx2() {
  static constexpr TDoubleKruegerKernels kernels = {avx2::ForwardKernel, avx2::ReverseKernel,
                                                    avx2::kLanes};
  return kernels;
}

}  // namespace kestrane
