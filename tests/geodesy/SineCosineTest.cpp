// The extended-precision sines and cosines and their inverses against the C
// library's long double functions (glibc's are within an ulp), in ulps of the
// C library's result, over many random arguments.
#include "geodesy/SineCosine.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kestrane {
namespace {

// |got − want| in units of the last place of want.
long double UlpsApart(long double got, long double want) {
  const long double size = std::fabs(want);
  const long double ulp = size == 0 ? std::numeric_limits<long double>::denorm_min()
                                    : nextafterl(size, INFINITY) - size;
  return std::fabs(got - want) / ulp;
}

struct TWorstUlps {
  long double Ulps = 0, Argument = 0;
  void Take(long double ulps, long double argument) {
    if (!(ulps <= Ulps)) *this = {ulps, argument};
  }
  std::string Where() const {
    std::ostringstream s;
    s.precision(21);
    s << static_cast<double>(Ulps) << " ulps at " << Argument;
    return s.str();
  }
};

// Arguments spread over [−limit, limit], a quarter of them tiny (to 2^-40 of the
// limit), where a relative error shows first.
long double RandomArgument(std::mt19937_64& random, long double limit) {
  std::uniform_real_distribution<long double> unit(-1, 1);
  std::uniform_int_distribution<int> scale(0, 40);
  const long double x = unit(random) * limit;
  return random() % 4 == 0 ? ldexpl(x, -scale(random)) : x;
}

struct TFunctionCase {
  const char* Name;
  long double Limit;  // arguments in [−Limit, Limit]
  std::function<long double(long double)> Ours, Library;
  double MaxUlps;
};

TEST(SineCosine, EachFunctionIsWithinItsUlpsOfTheCLibrary) {
  const TFunctionCase cases[] = {
      // The kernel itself, out to the 0.93 that a miscounted quarter turn can leave.
      {"kernel's sin", 0.93L, [](long double x) { return SinCosKernel(x).Sin; }, sinl, 1},
      {"kernel's cos", 0.93L, [](long double x) { return SinCosKernel(x).Cos; }, cosl, 1},
      {"sin of radians", 20, [](long double x) { return SinCosRadians(x).Sin; }, sinl, 1},
      {"cos of radians", 20, [](long double x) { return SinCosRadians(x).Cos; }, cosl, 1},
      // Within 45°, where the C library's sine of x·π/180 is itself within an ulp.
      {"sin of degrees", 45, [](long double x) { return SinCosDegrees(x).Sin; },
       [](long double x) { return sinl(x * 0.0174532925199432957692369076848861271344L); }, 1},
      {"cos of degrees", 45, [](long double x) { return SinCosDegrees(x).Cos; },
       [](long double x) { return cosl(x * 0.0174532925199432957692369076848861271344L); }, 1},
      {"sinh", 1.5, [](long double x) { return SinhCosh(x).Sinh; }, sinhl, 4},
      {"cosh", 1.5, [](long double x) { return SinhCosh(x).Cosh; }, coshl, 2},
      // The inverses are given the C library's sine and cosine of the angle. The
      // area's error is mostly that of the cosh it is given, each ulp of which
      // moves it by sinh ηk/cosh ηk ulps.
      {"angle of sin and cos", 3.14159L,
       [](long double x) { return AngleOf({sinl(x), cosl(x)}); },
       [](long double x) { return atan2l(sinl(x), cosl(x)); }, 1},
      {"area of sinh and cosh", 3, [](long double x) { return AreaOf({sinhl(x), coshl(x)}); },
       [](long double x) { return asinhl(sinhl(x)); }, 5},
      // atan2 of (cos, sin) scaled by a random factor: the angle in any quadrant.
      {"atan2", 3.14159L,
       [](long double x) { return Atan2(sinl(x) * 1e-3L * (2 + x), cosl(x) * 1e-3L * (2 + x)); },
       [](long double x) { return atan2l(sinl(x) * 1e-3L * (2 + x), cosl(x) * 1e-3L * (2 + x)); }, 3},
  };
  std::mt19937_64 random(9);
  for (const TFunctionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWorstUlps worst;
    for (int i = 0; i < 200000; ++i) {
      const long double x = RandomArgument(random, c.Limit);
      worst.Take(UlpsApart(c.Ours(x), c.Library(x)), x);
    }
    EXPECT_LE(worst.Ulps, c.MaxUlps) << worst.Where();
  }
}

// Whole quarter turns come off exactly in degrees: sin 180° is 0, and an angle
// and the same angle turned k times 90° have the same sine and cosine, up to the
// quadrant's swap and signs.
TEST(SineCosine, DegreesLoseNothingToWholeQuarterTurns) {
  EXPECT_EQ(SinCosDegrees(180).Sin, 0.0L);
  EXPECT_EQ(SinCosDegrees(-540).Sin, 0.0L);
  EXPECT_EQ(SinCosDegrees(90).Cos, 0.0L);
  EXPECT_EQ(SinCosDegrees(270).Sin, -1.0L);
  std::mt19937_64 random(90);
  std::uniform_real_distribution<long double> angle(-45, 45);
  for (int i = 0; i < 10000; ++i) {
    const long double x = angle(random);
    const TSinCos base = SinCosDegrees(x);
    for (long double turns : {1.0L, 2.0L, -3.0L, 4.0L, 1e6L}) {
      const TSinCos turned = SinCosDegrees(x + 90 * turns);
      if (x + 90 * turns - 90 * turns != x) continue;  // the sum itself rounded
      const long long q = static_cast<long long>(turns) & 3;
      const TSinCos want = q == 0 ? base
                           : q == 1 ? TSinCos{base.Cos, -base.Sin}
                           : q == 2 ? TSinCos{-base.Sin, -base.Cos}
                                    : TSinCos{-base.Cos, base.Sin};
      ASSERT_EQ(turned.Sin, want.Sin) << static_cast<double>(x) << " + " << static_cast<double>(turns) << " quarter turns";
      ASSERT_EQ(turned.Cos, want.Cos);
    }
  }
}

TEST(SineCosine, InversesGiveTheQuadrantsAndSignedZerosAsAtan2Does) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const struct {
    long double Sin, Cos;
  } cases[] = {{0, 1}, {-0.0L, 1}, {1, 0}, {-1, 0}, {0, -1}, {-0.0L, -1}, {1, -0.0L},
               {0.6L, 0.8L}, {-0.6L, -0.8L}, {0.8L, -0.6L}, {0, 0}, {-0.0L, -0.0L},
               {inf, 1}, {1e-4000L, 1}, {3e4000L, -1e4000L}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.Sin)) + ", " +
                 std::to_string(static_cast<double>(c.Cos)));
    const long double want = atan2l(c.Sin, c.Cos);
    const long double got = Atan2(c.Sin, c.Cos);
    EXPECT_LE(UlpsApart(got, want), 1) << static_cast<double>(got);
    EXPECT_EQ(std::signbit(got), std::signbit(want));
    if (std::fabs(c.Sin * c.Sin + c.Cos * c.Cos - 1) < 1e-18L) {
      EXPECT_LE(UlpsApart(AngleOf({c.Sin, c.Cos}), want), 1);
    }
  }
  EXPECT_EQ(AngleOf({1, 0}), atan2l(1, 0));
  EXPECT_EQ(AngleOf({0, 1}), 0.0L);
  EXPECT_EQ(AreaOf({0, 1}), 0.0L);
}

// The arctangent of small angles by its series, and the rest by Atan2.
TEST(SineCosine, TheSmallAngleArctangentIsWithinAnUlpOfAtan2) {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<long double> ratio(-1.0L / 60, 1.0L / 60), scale(-40, 40);
  TWorstUlps worst;
  for (int i = 0; i < 100000; ++i) {
    const long double t = ratio(random), x = exp2l(scale(random));
    worst.Take(UlpsApart(Atan2OfSmall(t * x, x), atan2l(t * x, x)), t);
  }
  EXPECT_LE(worst.Ulps, 1) << worst.Where();
  double worstDouble = 0;  // in ulps of double
  for (int i = 0; i < 100000; ++i) {
    const double t = static_cast<double>(ratio(random));
    const double x = std::exp2(static_cast<double>(scale(random)));
    const double want = std::atan2(t * x, x), size = std::fabs(want);
    const double ulp = std::nextafter(size, INFINITY) - size;
    worstDouble = std::max(worstDouble, std::fabs(Atan2OfSmallDouble(t * x, x) - want) / ulp);
  }
  EXPECT_LE(worstDouble, 1);
  EXPECT_TRUE(std::signbit(Atan2OfSmallDouble(-0.0, 1)));
  for (const auto& [y, x] : {std::pair{0.0L, 1.0L}, {-0.0L, 1.0L}, {1.0L, 1.0L}, {1.0L, -1.0L},
                             {-1e-3L, -1.0L}, {0.0L, 0.0L}, {1.0L, 0.0L}}) {
    EXPECT_LE(UlpsApart(Atan2OfSmall(y, x), atan2l(y, x)), 1) << static_cast<double>(y) << ", "
                                                               << static_cast<double>(x);
    EXPECT_EQ(std::signbit(Atan2OfSmall(y, x)), std::signbit(atan2l(y, x)));
  }
}

// The double-precision angle of a vector, against the C library's atan2.
TEST(SineCosine, TheDoubleAngleIsWithinTwoUlpsOfAtan2) {
  const auto ulps = [](double got, double want) {
    const double size = std::fabs(want);
    const double ulp = size == 0 ? std::numeric_limits<double>::denorm_min()
                                 : std::nextafter(size, INFINITY) - size;
    return std::fabs(got - want) / ulp;
  };
  std::mt19937_64 random(64);
  std::uniform_real_distribution<double> angle(-3.2, 3.2), scale(-30, 30);
  double worst = 0;
  for (int i = 0; i < 200000; ++i) {
    const double a = angle(random), r = std::exp2(scale(random));
    const double y = std::sin(a) * r, x = std::cos(a) * r;
    const double want = std::atan2(y, x);
    worst = std::max(worst, ulps(Atan2Double(y, x), want));
    const double s = std::sin(a), c = std::cos(a);
    worst = std::max(worst, ulps(AngleOfDouble(s, c), std::atan2(s, c)));
  }
  EXPECT_LE(worst, 2);
  for (const auto& [y, x] : {std::pair{0.0, 1.0}, {-0.0, 1.0}, {1.0, 0.0}, {0.0, -1.0},
                             {-0.0, -1.0}, {-1.0, -0.0}, {0.0, 0.0}, {1e-300, 1.0},
                             {1e300, -1e300}}) {
    EXPECT_EQ(Atan2Double(y, x), std::atan2(y, x)) << y << ", " << x;
    EXPECT_EQ(std::signbit(Atan2Double(y, x)), std::signbit(std::atan2(y, x)));
  }
}

// The double-precision functions of four lanes give each lane what the lone
// value gets, to the last bit, built for every processor and for AVX alike:
// random angles of every octant, vectors of any size, the small angles of
// the series and those beyond it, and the special values (±0, the axes, 0 and
// the extremes that atan2 takes), which go to the C library lane by lane.
struct TLanesOf4 {
  TDoubleLanes AngleOf, Atan2, Atan2OfSmall;
  TSinCosOf<TDoubleLanes> Turned;
};
TLanesOf4 LanesOf4(const double* y, const double* x, const double* d) {
  const TDoubleLanes ys = LoadLanes(y), xs = LoadLanes(x), ds = LoadLanes(d);
  return {AngleOfDouble(ys, xs), Atan2Double(ys, xs), Atan2OfSmallDouble(ys, xs),
          RotateBySmallDouble<TDoubleLanes>({ys, xs}, ds)};
}
KESTRANE_AVX_KERNEL TLanesOf4 LanesOf4Avx(const double* y, const double* x, const double* d) {
  return LanesOf4(y, x, d);
}

TEST(SineCosine, TheDoubleFunctionsOfLanesAreEachLanesAlone) {
  std::mt19937_64 random(44);
  std::uniform_real_distribution<double> angle(-3.2, 3.2), scale(-30, 30), small(-0.03, 0.03);
  std::vector<std::pair<double, double>> points = {
      {0.0, 1.0}, {-0.0, 1.0}, {1.0, 0.0},    {0.0, -1.0},     {-0.0, -1.0},
      {-1.0, -0.0}, {0.0, 0.0}, {1e-300, 1.0}, {1e300, -1e300}, {1e-3, 1.0}};
  for (int i = 0; i < 40000; ++i) {
    const double a = angle(random), r = i % 2 ? 1 : std::exp2(scale(random));
    points.push_back({std::sin(a) * r, std::cos(a) * r});
    if (i % 4 == 0) points.push_back({small(random), 1});  // the series of Atan2OfSmallDouble
  }
  while (points.size() % kDoubleLanes) points.push_back({0.5, 0.5});
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const bool avx : {false, true}) {
    if (avx && !UseAvx()) continue;  // no AVX here
    for (std::size_t i = 0; i < points.size(); i += kDoubleLanes) {
      double y[kDoubleLanes], x[kDoubleLanes], d[kDoubleLanes];
      for (int l = 0; l < kDoubleLanes; ++l)
        y[l] = points[i + l].first, x[l] = points[i + l].second, d[l] = y[l] * 0.03;
      const TLanesOf4 lanes = avx ? LanesOf4Avx(y, x, d) : LanesOf4(y, x, d);
      for (int l = 0; l < kDoubleLanes; ++l) {
        SCOPED_TRACE(std::to_string(y[l]) + ", " + std::to_string(x[l]) + (avx ? " (AVX)" : ""));
        const TSinCosDouble turned = RotateBySmallDouble({y[l], x[l]}, d[l]);
        ASSERT_TRUE(same(Lane(lanes.AngleOf, l), AngleOfDouble(y[l], x[l])));
        ASSERT_TRUE(same(Lane(lanes.Atan2, l), Atan2Double(y[l], x[l])));
        ASSERT_TRUE(same(Lane(lanes.Atan2OfSmall, l), Atan2OfSmallDouble(y[l], x[l])));
        ASSERT_TRUE(same(Lane(lanes.Turned.Sin, l), turned.Sin));
        ASSERT_TRUE(same(Lane(lanes.Turned.Cos, l), turned.Cos));
      }
    }
  }
}

TEST(SineCosine, ExactArgumentsRaiseNoFault) {
  std::feclearexcept(FE_ALL_EXCEPT);
  for (long double x : {0.0L, 1e-4000L, 0.5L, 2.0L, 1e30L, -5000.0L, -1e4000L}) {
    SinCosRadians(x);
    SinCosDegrees(x);
    Atan2(x, 1);
    Atan2(1, -x);
    AngleOf(SinCosRadians(x));
  }
  for (long double x : {0.0L, 1e-4000L, 0.5L, 2.0L, 20.0L}) AreaOf(SinhCosh(x));
  EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW));
}

}  // namespace
}  // namespace kestrane
