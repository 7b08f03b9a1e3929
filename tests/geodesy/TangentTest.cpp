// The tangent and cotangent kernels of GeographicToGrid against libquadmath's
// tanq (113 bits), in ulps of the extended-precision result: their table, their
// error over the arguments the series give them, and their signs and zeros.
#include <quadmath.h>

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <random>

#include "geodesy/SineCosine.h"

namespace kestrane {
namespace {

// |got − exact| in units of the last place of the exact value rounded to
// extended precision.
double UlpsFromExact(long double got, __float128 exact) {
  const long double rounded = static_cast<long double>(exact);
  const long double size = fabsl(rounded);
  const long double ulp = size == 0 ? LDBL_TRUE_MIN : nextafterl(size, INFINITY) - size;
  return static_cast<double>(fabsq(static_cast<__float128>(got) - exact) /
                             static_cast<__float128>(ulp));
}

// The worst error of a kernel and of glibc's tanl (or 1/tanl) on the same arguments.
struct TWorst {
  double Kernel = 0, Library = 0;
  long double At = 0;
  void Take(double kernel, double library, long double at) {
    if (kernel > Kernel) Kernel = kernel, At = at;
    Library = std::max(Library, library);
  }
};

TEST(Tangent, TheTablesHoldTheTangentAndCotangentOfEachSixtyFourth) {
  using namespace trig_detail;
  ASSERT_EQ(std::size(kTangentTable), 51u);
  ASSERT_EQ(std::size(kCotangentTable), 51u);
  for (int k = 0; k <= 50; ++k) {
    SCOPED_TRACE(k);
    const TTangentEntry& tan = kTangentTable[k];
    if (k < 8) {  // the series alone: tan 0 = 0, nothing to add
      EXPECT_EQ(tan.Value, 0.0L);
      EXPECT_EQ(tan.SquaredPlusOne, 1.0L);
      EXPECT_EQ(tan.Low, 0.0);
      EXPECT_EQ(tan.Angle, 0.0);
      continue;
    }
    const __float128 x = static_cast<__float128>(k) / 64, t = tanq(x), c = 1 / t;
    EXPECT_EQ(tan.Angle, static_cast<double>(x));
    EXPECT_EQ(tan.Value, static_cast<long double>(t));
    EXPECT_EQ(tan.Low, static_cast<double>(t - static_cast<__float128>(tan.Value)));
    EXPECT_EQ(tan.SquaredPlusOne, static_cast<long double>(1 + t * t));
    const TTangentEntry& cot = kCotangentTable[k];
    EXPECT_EQ(cot.Angle, static_cast<double>(x));
    EXPECT_EQ(cot.Value, static_cast<long double>(c));
    EXPECT_EQ(cot.Low, static_cast<double>(c - static_cast<__float128>(cot.Value)));
    EXPECT_EQ(cot.SquaredPlusOne, static_cast<long double>(1 + c * c));
  }
}

// The tangent of φ up to π/4 (and the 0.0037 beyond that the table's last row
// reaches), over random arguments, tiny ones and those at the edges of each
// row (k/64 ± 1/128), where the correction is largest.
TEST(Tangent, TheTangentIsWithinSevenTenthsOfAnUlpAndAsExactAsTanl) {
  std::mt19937_64 random(45);
  std::uniform_real_distribution<long double> unit(-1, 1);
  std::uniform_int_distribution<int> row(0, 50), scale(1, 60);
  TWorst worst;
  const auto take = [&worst](long double x) {
    const __float128 exact = tanq(static_cast<__float128>(x));
    worst.Take(UlpsFromExact(TangentKernel(x), exact), UlpsFromExact(tanl(x), exact), x);
  };
  for (int i = 0; i < 1000000; ++i) {
    take(unit(random) * 0.789L);
    take(ldexpl(unit(random), -scale(random)));
    take(std::min(0.789L, row(random) / 64.0L + unit(random) / 128));
  }
  std::printf("[ tangent ] within %.3f ulp (at %.21Lg); tanl within %.3f on the same points\n",
              worst.Kernel, worst.At, worst.Library);
  EXPECT_LE(worst.Kernel, 0.7);
  EXPECT_LE(worst.Kernel, worst.Library);
}

// The cotangent of π/2 − |φ| as GeographicToGrid forms it above 45°, high +
// low with low the rest of π/2's parts, out to 135° (negative high) and next
// to the pole, where it takes the reciprocal's path.
TEST(Tangent, TheCotangentOfTheReducedLatitudeIsWithinSevenTenthsOfAnUlp) {
  constexpr long double kHalfPi1 = 1.570796326794896619256404L;
  constexpr long double kHalfPi2 = -2.508278806334166011725879e-20L;
  constexpr long double kHalfPi3 = -5.278473996974668265905122e-40L;
  std::mt19937_64 random(135);
  std::uniform_real_distribution<long double> latitude(0.7854L, 2.35L), nearPole(-20, -3);
  TWorst worst;
  const auto take = [&worst](long double size) {
    const long double d = kHalfPi1 - size;
    const long double high = d + kHalfPi2;
    const long double highLessD = high - d;
    const long double low = ((d - (high - highLessD)) + (kHalfPi2 - highLessD)) + kHalfPi3;
    const __float128 exact =
        1 / tanq(static_cast<__float128>(high) + static_cast<__float128>(low));
    const long double cotHigh = 1 / tanl(high);  // the previous evaluation
    worst.Take(UlpsFromExact(CotangentKernel(high, low), exact),
               UlpsFromExact(cotHigh - low * (1 + cotHigh * cotHigh), exact), size);
  };
  for (int i = 0; i < 1000000; ++i) {
    take(latitude(random));
    take(kHalfPi1 - exp2l(nearPole(random)));
  }
  std::printf("[ cotangent ] within %.3f ulp (at %.21Lg); 1/tanl within %.3f on the same points\n",
              worst.Kernel, worst.At, worst.Library);
  EXPECT_LE(worst.Kernel, 0.7);
  EXPECT_LE(worst.Kernel, worst.Library);
}

TEST(Tangent, SignsZerosAndTinyArgumentsAreTheTangentsAndRaiseNoFault) {
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(TangentKernel(0.0L), 0.0L);
  EXPECT_FALSE(std::signbit(TangentKernel(0.0L)));
  EXPECT_TRUE(std::signbit(TangentKernel(-0.0L)));
  for (long double x : {1e-4940L, -3e-4000L, 1e-20L, -2e-10L}) EXPECT_EQ(TangentKernel(x), x);
  std::mt19937_64 random(2);
  std::uniform_real_distribution<long double> argument(1e-3L, 0.789L);
  for (int i = 0; i < 10000; ++i) {
    const long double x = argument(random), low = x * 1e-20L;
    ASSERT_EQ(TangentKernel(-x), -TangentKernel(x));
    ASSERT_EQ(CotangentKernel(-x, -low), -CotangentKernel(x, low));
    ASSERT_EQ(CotangentKernel(x, 0), TangentOrCotangent(x, 0, true));
  }
  EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW));
}

}  // namespace
}  // namespace kestrane
