// The projection over arrays: each point refused as TTransverseMercator
// refuses it, with the same message, whatever the precision and the
// instruction set; the instruction sets agree; strides, partial blocks and
// the caller's floating-point flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kestrane/Errors.h"
#include "kestrane/NumberText.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/TransverseMercatorArrays.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TTransverseMercator Mga56(TProjectionMethod method) {
  return TTransverseMercator(TEllipsoid::FromInverseFlattening(6378137, 298.257222101L), 0.9996L,
                             153, 500000, 10000000, method);
}

// Every way of running the arrays: the 80-bit path by each method, and the
// double path at every instruction set this processor has.
struct TWay {
  std::string Name;
  TProjectionMethod Method;
  TArrayPrecision Precision;
  TSimdLevel Level;
};
std::vector<TWay> Ways() {
  std::vector<TWay> ways = {{"extended, Redfearn", pmRedfearn, apExtended, slBest},
                            {"extended, Krueger", pmKrueger, apExtended, slBest},
                            {"double, SSE2", pmKrueger, apDouble, slSse2}};
  if (BestSimdLevel() == slAvx2) ways.push_back({"double, AVX2+FMA", pmKrueger, apDouble, slAvx2});
  return ways;
}

// The message a call throws, or "" when it throws none.
template <class F>
std::string MessageOf(F call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

TEST(TransverseMercatorArrays, NamesTheInstructionSetItRunsOn) {
  std::printf("[ dispatch ] the double path runs on %s\n", SimdLevelName(BestSimdLevel()));
  EXPECT_EQ(TTransverseMercatorArrays(Mga56(pmKrueger)).Level(), BestSimdLevel());
  EXPECT_STREQ(SimdLevelName(slSse2), "SSE2");
  EXPECT_STREQ(SimdLevelName(slAvx2), "AVX2+FMA");
  if (BestSimdLevel() != slAvx2) {
    EXPECT_THROW(TTransverseMercatorArrays(Mga56(pmKrueger), apDouble, slAvx2), EConvertError);
  }
}

// Redfearn's refusal of a longitude beyond its metre (kRedfearnForwardReach).
std::string BeyondRedfearn(double longitude) {
  return "longitude " + FixedPointText(longitude, 9) +
         " lies 16.88 degrees or more from the central meridian, where Redfearn's series are off "
         "by a metre or more: use Krueger's series";
}

// Geographic points among ordinary ones, each refused alone and with the
// 80-bit path's message; the poles, the equator and −0 convert, and so do
// longitudes a whole turn or more away from ones that convert. The 80-bit
// path by Redfearn's series refuses what lies beyond their metre; the double
// path, Krüger's series whatever the method, converts it.
TEST(TransverseMercatorArrays, ForwardRefusesEachPointAsTheProjectionDoesAndConvertsTheRest) {
  InitFloatEnvironment();
  struct TCase {
    double Latitude, Longitude;
    const char* Expected;  // the refusal, or nullptr
  };
  const TCase cases[] = {
      {-33.6618513917, 151.31908, nullptr},
      {-33.6618513917, 151.31908 + 360, nullptr},
      {-33.6618513917, 151.31908 - 720, nullptr},
      {10, 153 - 360 + 89.5, nullptr},
      {0, 243 - 360, "longitude -117.000000000 lies 90 degrees or more from the central meridian"},
      {0, 63 + 720, "longitude 783.000000000 lies 90 degrees or more from the central meridian"},
      {kNan, 151, "latitude NAN is not a finite number"},
      {-30, kNan, "longitude NAN is not a finite number"},
      {kInf, 151, "latitude INF is not a finite number"},
      {-30, -kInf, "longitude -INF is not a finite number"},
      {90.5, 150, "latitude 90.500000000 lies beyond 90 degrees"},
      {-95, 150, "latitude -95.000000000 lies beyond 90 degrees"},
      {std::nextafter(90.0, 91.0), 150, "latitude 90.000000000 lies beyond 90 degrees"},
      {0, 243, "longitude 243.000000000 lies 90 degrees or more from the central meridian"},
      {-10, 63, "longitude 63.000000000 lies 90 degrees or more from the central meridian"},
      {45, 300, "longitude 300.000000000 lies 90 degrees or more from the central meridian"},
      {30, std::nextafter(243.0, 0.0), nullptr},
      {89.5, 242.9999, nullptr},
      {90, 153, nullptr},
      {-90, 140, nullptr},
      {90, 242.5, nullptr},
      {0, 153, nullptr},
      {-0.0, 150, nullptr},
      {-0.0, 153, nullptr},
      {1e-310, 156, nullptr},
      {-80, 120, nullptr},
  };
  const std::size_t n = std::size(cases);
  for (const TWay& way : Ways()) {
    SCOPED_TRACE(way.Name);
    const TTransverseMercator projection = Mga56(way.Method);
    const TTransverseMercatorArrays arrays(projection, way.Precision, way.Level);
    std::vector<double> latitude, longitude, out[4];
    for (const TCase& c : cases) latitude.push_back(c.Latitude), longitude.push_back(c.Longitude);
    for (auto& o : out) o.assign(n, 0);
    std::vector<TPointStatus> status(n, psOverflow);
    const TArrayOutcome outcome =
        arrays.Forward(n, {latitude.data()}, {longitude.data()}, {out[0].data()}, {out[1].data()},
                       {out[2].data()}, {out[3].data()}, {status.data()});
    std::size_t refused = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const TCase& c = cases[i];
      SCOPED_TRACE(std::to_string(c.Latitude) + ", " + std::to_string(c.Longitude));
      const double difference = std::remainder(c.Longitude - 153, 360.0);
      const bool beyondRedfearn = way.Method == pmRedfearn && way.Precision == apExtended &&
                                  std::fabs(difference) >= 16.88 && std::fabs(c.Latitude) <= 90;
      const std::string expected =
          c.Expected ? c.Expected : beyondRedfearn ? BeyondRedfearn(c.Longitude) : "";
      if (!expected.empty()) {
        if (refused++ == 0) {
          EXPECT_EQ(outcome.First, i);
          EXPECT_EQ(outcome.FirstStatus, psOutsideProjection);
        }
        EXPECT_EQ(status[i], psOutsideProjection);
        EXPECT_EQ(MessageOf([&] { arrays.ThrowForward(status[i], c.Latitude, c.Longitude); }),
                  expected);
        // The 80-bit call refuses the same points with the same words.
        EXPECT_EQ(MessageOf([&] { projection.Forward(c.Latitude, c.Longitude); }), expected);
        for (auto& o : out) EXPECT_TRUE(std::isnan(o[i]));
        continue;
      }
      EXPECT_EQ(status[i], psConverted);
      // The projection reduces λ − λ0: the point a whole turn away is the one within.
      const TGridCoordinates g = Mga56(pmKrueger).Forward(c.Latitude, 153 + difference);
      // Beyond 35° from the central meridian the double path's n⁶ parts from
      // the 80-bit n⁸ (by 17 µm at 90°); Redfearn's series part from Krüger's
      // by a millimetre from 6.73°.
      const bool far = std::fabs(difference) > 35;
      if (way.Method == pmRedfearn && way.Precision == apExtended) {
        const TGridCoordinates r = projection.Forward(c.Latitude, 153 + difference);
        EXPECT_NEAR(out[0][i], static_cast<double>(r.Easting), 1e-8);
        EXPECT_NEAR(out[1][i], static_cast<double>(r.Northing), 1e-8);
        EXPECT_NEAR(out[2][i], static_cast<double>(r.Convergence), 1e-10);
        EXPECT_NEAR(out[3][i], static_cast<double>(r.Scale), 1e-14);
        EXPECT_NEAR(out[0][i], static_cast<double>(g.Easting), 1e-3);
        EXPECT_NEAR(out[1][i], static_cast<double>(g.Northing), 1e-3);
        continue;
      }
      EXPECT_NEAR(out[0][i], static_cast<double>(g.Easting), far ? 1e-4 : 1e-8);
      EXPECT_NEAR(out[1][i], static_cast<double>(g.Northing), far ? 1e-4 : 1e-8);
      EXPECT_NEAR(out[2][i], static_cast<double>(g.Convergence), far ? 1e-9 : 1e-10);
      EXPECT_NEAR(out[3][i], static_cast<double>(g.Scale), far ? 1e-9 : 1e-14);
      if (way.Method == pmKrueger) {
        // The sign of a zero convergence on the central meridian.
        if (c.Longitude == 153) {
          EXPECT_EQ(std::signbit(out[2][i]), std::signbit(static_cast<double>(g.Convergence)))
              << out[2][i];
        }
      }
    }
    EXPECT_EQ(outcome.Refused, refused);
    EXPECT_THROW(arrays.ThrowForward(psConverted, 0, 153), std::invalid_argument);
    EXPECT_THROW(arrays.ThrowForward(psOutsideProjection, 0, 153), std::invalid_argument);
    EXPECT_THROW(arrays.ThrowForward(psOverflow, 0, 153), EOverflow);
  }
}

TEST(TransverseMercatorArrays, ReverseRefusesEachPointAsTheProjectionDoesAndConvertsTheRest) {
  InitFloatEnvironment();
  struct TCase {
    double Easting, Northing;
    bool Refused;
  };
  const double pole = static_cast<double>(Mga56(pmKrueger).Forward(90, 153).Northing);
  const TCase cases[] = {
      {344149.613, 6274068.836, false},
      {kNan, 6000000, true},
      {500000, -kInf, true},
      {kInf, kNan, true},
      {500000, 30000000, true},
      {500000, -20000000, true},
      {34414961.6, 6274068.836, true},  // Krüger: beyond the series' reach; Redfearn: outside
      {-1e8, 6274068.836, true},
      {500000, pole, false},
      {500000, 20000000 - pole, false},
      {510000, 19997964.9, false},  // 89.99975° from the central meridian, over the pole
      {500001, 19997964.9, false},
      {500000, 10000000, false},
      {-0.0, 10000000, false},
      {400000, 6000000, false},
      // 30° east of the central meridian, across 180°: Redfearn's series
      // refuse it, Krüger's give its longitude within ±180°.
      {static_cast<double>(Mga56(pmKrueger).Forward(-20, -177).Easting),
       static_cast<double>(Mga56(pmKrueger).Forward(-20, -177).Northing), false},
  };
  const std::size_t n = std::size(cases);
  for (const TWay& way : Ways()) {
    SCOPED_TRACE(way.Name);
    const TTransverseMercator projection = Mga56(way.Method);
    const TTransverseMercatorArrays arrays(projection, way.Precision, way.Level);
    std::vector<double> easting, northing, out[4];
    for (const TCase& c : cases) easting.push_back(c.Easting), northing.push_back(c.Northing);
    for (auto& o : out) o.assign(n, 0);
    std::vector<TPointStatus> status(n, psOverflow);
    const TArrayOutcome outcome =
        arrays.Reverse(n, {easting.data()}, {northing.data()}, {out[0].data()}, {out[1].data()},
                       {out[2].data()}, {out[3].data()}, {status.data()});
    std::size_t refused = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const TCase& c = cases[i];
      SCOPED_TRACE(std::to_string(c.Easting) + ", " + std::to_string(c.Northing));
      const std::string expected = MessageOf([&] { projection.Reverse(c.Easting, c.Northing); });
      // Redfearn's refusals are its own; the double path refuses as Krüger does.
      const bool refusedHere = !expected.empty();
      if (way.Method == pmKrueger) {
        EXPECT_EQ(refusedHere, c.Refused) << expected;
      }
      if (refusedHere) {
        ++refused;
        EXPECT_EQ(status[i], psOutsideProjection);
        EXPECT_EQ(MessageOf([&] { arrays.ThrowReverse(status[i], c.Easting, c.Northing); }),
                  expected);
        for (auto& o : out) EXPECT_TRUE(std::isnan(o[i]));
        continue;
      }
      EXPECT_EQ(status[i], psConverted);
      const TGeographicCoordinates g = projection.Reverse(c.Easting, c.Northing);
      EXPECT_NEAR(out[0][i], static_cast<double>(g.Latitude), 1e-12);
      EXPECT_GT(out[1][i], -180);
      EXPECT_LE(out[1][i], 180);
      // At a pole every longitude is the same point.
      if (std::fabs(g.Latitude) < 89.99999L) {
        EXPECT_NEAR(out[1][i], static_cast<double>(g.Longitude), 1e-9);
        EXPECT_NEAR(out[2][i], static_cast<double>(g.Convergence), 1e-9);
      }
      EXPECT_NEAR(out[3][i], static_cast<double>(g.Scale), 1e-14);
    }
    EXPECT_EQ(outcome.Refused, refused);
    EXPECT_EQ(outcome.First, 1u);
  }
}

// Points of the whole band within 35° of the central meridian (or `band`).
struct TPoints {
  std::vector<double> Latitude, Longitude, Easting, Northing;
};
TPoints RandomPoints(std::size_t n, double band = 35) {
  std::mt19937_64 random(35);
  std::uniform_real_distribution<double> latitude(-90, 90), longitude(153 - band, 153 + band);
  const TTransverseMercator projection = Mga56(pmKrueger);
  TPoints p;
  for (std::size_t i = 0; i < n; ++i) {
    p.Latitude.push_back(latitude(random));
    p.Longitude.push_back(longitude(random));
    const TGridCoordinates g = projection.Forward(p.Latitude.back(), p.Longitude.back());
    p.Easting.push_back(static_cast<double>(g.Easting));
    p.Northing.push_back(static_cast<double>(g.Northing));
  }
  return p;
}

// How many units in the last place a and b differ by, on the scale of the
// larger of them and of the larger less `origin` (an easting or northing is
// computed from the projection's origin before the false origin is added: near
// it the last place of the sum is not what the arithmetic could keep), 0 for
// equal values.
double UlpsApart(double a, double b, double origin = 0) {
  if (a == b) return 0;
  const double size = std::max({std::fabs(a), std::fabs(b), std::fabs(a - origin)});
  return std::fabs(a - b) / (std::nextafter(size, kInf) - size);
}

// The two instruction sets take the same operations in the same order (a
// fused multiply-add only where it is exact) and SLEEF's same functions, so
// they give the same bits: on points of the band within 35° of the central
// meridian and on points out to 89° from it and next to the poles, where the
// kernels take their other paths.
TEST(TransverseMercatorArrays, TheInstructionSetsGiveTheSameBits) {
  if (BestSimdLevel() != slAvx2) GTEST_SKIP() << "only SSE2 on this processor";
  const std::size_t band = 20000, n = 24000;
  TPoints p = RandomPoints(band);
  std::mt19937_64 random(89);
  std::uniform_real_distribution<double> latitude(-90, 90), longitude(153 - 89, 153 + 89),
      polar(89.99, 90);
  const TTransverseMercator projection = Mga56(pmKrueger);
  for (std::size_t i = band; i < n; ++i) {
    p.Latitude.push_back(i % 2 ? latitude(random) : (i % 4 ? 1 : -1) * polar(random));
    p.Longitude.push_back(longitude(random));
    const TGridCoordinates g = projection.Forward(p.Latitude.back(), p.Longitude.back());
    p.Easting.push_back(static_cast<double>(g.Easting));
    p.Northing.push_back(static_cast<double>(g.Northing));
  }
  std::vector<double> results[2][8];
  std::vector<TPointStatus> statuses[2][2];
  for (int level = 0; level < 2; ++level) {
    const TTransverseMercatorArrays arrays(projection, apDouble, level ? slAvx2 : slSse2);
    for (auto& r : results[level]) r.assign(n, 0);
    for (auto& s : statuses[level]) s.assign(n, psConverted);
    auto* r = results[level];
    arrays.Forward(n, {p.Latitude.data()}, {p.Longitude.data()}, {r[0].data()}, {r[1].data()},
                   {r[2].data()}, {r[3].data()}, {statuses[level][0].data()});
    arrays.Reverse(n, {p.Easting.data()}, {p.Northing.data()}, {r[4].data()}, {r[5].data()},
                   {r[6].data()}, {r[7].data()}, {statuses[level][1].data()});
  }
  const char* names[8] = {"easting",  "northing",  "convergence", "scale",
                          "latitude", "longitude", "reverse convergence", "reverse scale"};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(names[k]);
    long differ = 0;
    double worst = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (std::memcmp(&results[0][k][i], &results[1][k][i], sizeof(double)) == 0) continue;
      ++differ;
      worst = std::max(worst, UlpsApart(results[0][k][i], results[1][k][i],
                                        k == 0 ? 500000 : k == 1 ? 10000000 : 0));
    }
    std::printf("[ SSE2 and AVX2+FMA ] %s: %ld of %zu differ, within %.2f ulps\n", names[k],
                differ, n, worst);
    EXPECT_EQ(differ, 0);
  }
  EXPECT_EQ(statuses[0][0], statuses[1][0]);
  EXPECT_EQ(statuses[0][1], statuses[1][1]);
}

// Strided runs (interleaved, backwards), counts that end inside a block and
// inside a vector, and outputs left out give what the contiguous call gives.
TEST(TransverseMercatorArrays, StridesAndPartialBlocksGiveTheContiguousResults) {
  const std::size_t n = 1003;
  for (const TWay& way : Ways()) {
    SCOPED_TRACE(way.Name);
    // Redfearn's series within their reach, the others over the whole band.
    const TPoints p = RandomPoints(n, way.Method == pmRedfearn ? 16 : 35);
    const TTransverseMercatorArrays arrays(Mga56(way.Method), way.Precision, way.Level);
    std::vector<double> plain[4];
    for (auto& o : plain) o.assign(n, 0);
    arrays.Forward(n, {p.Latitude.data()}, {p.Longitude.data()}, {plain[0].data()},
                   {plain[1].data()}, {plain[2].data()}, {plain[3].data()});
    // Latitude and longitude interleaved; the longitudes read backwards.
    std::vector<double> interleaved(2 * n), backwards(n);
    for (std::size_t i = 0; i < n; ++i) {
      interleaved[2 * i] = p.Latitude[i];
      backwards[n - 1 - i] = p.Longitude[i];
    }
    const std::ptrdiff_t four = 4 * sizeof(double);
    for (std::size_t count : {n, std::size_t{1}, std::size_t{257}}) {
      std::vector<double> out(4 * n, -1);
      std::vector<unsigned char> status(3 * n, 7);
      arrays.Forward(count, {interleaved.data(), 2 * sizeof(double)},
                     {backwards.data() + n - 1, -static_cast<std::ptrdiff_t>(sizeof(double))},
                     {out.data(), four}, {nullptr}, {out.data() + 2, four}, {out.data() + 3, four},
                     {reinterpret_cast<TPointStatus*>(status.data()), 3});
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(out[4 * i], plain[0][i]) << i;
        ASSERT_EQ(out[4 * i + 1], -1) << i;  // the northing was left out
        ASSERT_EQ(out[4 * i + 2], plain[2][i]) << i;
        ASSERT_EQ(out[4 * i + 3], plain[3][i]) << i;
        ASSERT_EQ(status[3 * i], psConverted) << i;
        ASSERT_EQ(status[3 * i + 1], 7) << i;
      }
      if (count < n) {
        EXPECT_EQ(out[4 * count], -1);  // nothing past the count
        EXPECT_EQ(status[3 * count], 7);
      }
    }
  }
}

// The calls neither raise a flag of their own (NaN and ±∞ among the points)
// nor clear one the caller left up.
TEST(TransverseMercatorArrays, LeaveTheCallersFloatingPointFlagsAsTheyWere) {
  const double latitude[] = {kNan, -30, kInf, 1e308, 0};
  const double longitude[] = {150, kInf, 150, 150, 243};
  double out[4][5];
  for (const TWay& way : Ways()) {
    SCOPED_TRACE(way.Name);
    const TTransverseMercatorArrays arrays(Mga56(way.Method), way.Precision, way.Level);
    for (int flags : {0, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW}) {
      std::feclearexcept(FE_ALL_EXCEPT);
      if (flags) std::feraiseexcept(flags);
      arrays.Forward(5, {latitude}, {longitude}, {out[0]}, {out[1]}, {out[2]}, {out[3]});
      arrays.Reverse(5, {latitude}, {longitude}, {out[0]}, {out[1]}, {out[2]}, {out[3]});
      EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), flags);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
  }
}

// A scale factor so large that the grid overflows double: every point is
// refused with EOverflow, none converts to an infinity.
TEST(TransverseMercatorArrays, AResultBeyondDoubleIsAnOverflow) {
  const TTransverseMercator huge(TEllipsoid(6378137, 1 / 298.257222101L), 1e305L, 153, 0, 0,
                                 pmKrueger);
  // The 80-bit path's results are finite in extended precision, beyond double.
  for (TArrayPrecision precision : {apDouble, apExtended}) {
    SCOPED_TRACE(precision == apDouble ? "double" : "extended");
    const TTransverseMercatorArrays arrays(huge, precision);
    const double latitude[] = {-30, 10}, longitude[] = {150, 153};
    double e[2], n[2];
    const TArrayOutcome outcome =
        arrays.Forward(2, {latitude}, {longitude}, {e}, {n}, {nullptr}, {nullptr});
    EXPECT_EQ(outcome.Refused, 2u);
    EXPECT_EQ(outcome.FirstStatus, psOverflow);
    EXPECT_EQ(MessageOf([&] { arrays.ThrowForward(outcome.FirstStatus, -30, 150); }),
              "Floating point overflow");
  }
}

// The 80-bit path reads the flags once for a chunk of points: over several
// chunks, with refused points among them, each point gets what a call of the
// projection gives it, to the bit, both ways and by both methods.
TEST(TransverseMercatorArrays, TheExtendedPathGivesEachPointWhatItsOwnCallGives) {
  InitFloatEnvironment();
  const std::size_t n = 3000;  // eleven chunks and a part
  TPoints p = RandomPoints(n);
  for (std::size_t i : {5u, 700u, 701u, 1500u, 2999u}) {
    p.Latitude[i] = i % 2 ? kNan : 95;
    p.Northing[i] = i % 2 ? 3e7 : kInf;
  }
  for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
    SCOPED_TRACE(method == pmKrueger ? "Krueger" : "Redfearn");
    const TTransverseMercator projection = Mga56(method);
    const TTransverseMercatorArrays arrays(projection, apExtended);
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(reverse ? "reverse" : "forward");
      const std::vector<double>& in1 = reverse ? p.Easting : p.Latitude;
      const std::vector<double>& in2 = reverse ? p.Northing : p.Longitude;
      std::vector<double> out[4];
      for (auto& o : out) o.assign(n, 0);
      std::vector<TPointStatus> status(n, psConverted);
      const TArrayOutcome outcome =
          reverse ? arrays.Reverse(n, {in1.data()}, {in2.data()}, {out[0].data()},
                                   {out[1].data()}, {out[2].data()}, {out[3].data()},
                                   {status.data()})
                  : arrays.Forward(n, {in1.data()}, {in2.data()}, {out[0].data()},
                                   {out[1].data()}, {out[2].data()}, {out[3].data()},
                                   {status.data()});
      std::size_t refused = 0, first = n;
      for (std::size_t i = 0; i < n; ++i) {
        long double want[4];
        std::string message;
        try {
          if (reverse) {
            const TGeographicCoordinates g = projection.Reverse(in1[i], in2[i]);
            want[0] = g.Latitude, want[1] = g.Longitude, want[2] = g.Convergence, want[3] = g.Scale;
          } else {
            const TGridCoordinates g = projection.Forward(in1[i], in2[i]);
            want[0] = g.Easting, want[1] = g.Northing, want[2] = g.Convergence, want[3] = g.Scale;
          }
        } catch (const EOutsideProjection& e) {
          message = e.what();
        }
        if (!message.empty()) {
          if (refused++ == 0) first = i;
          ASSERT_EQ(status[i], psOutsideProjection) << i;
          EXPECT_EQ(MessageOf([&] {
                      reverse ? arrays.ThrowReverse(status[i], in1[i], in2[i])
                              : arrays.ThrowForward(status[i], in1[i], in2[i]);
                    }),
                    message);
          continue;
        }
        ASSERT_EQ(status[i], psConverted) << i;
        for (int k = 0; k < 4; ++k) ASSERT_EQ(out[k][i], static_cast<double>(want[k])) << i;
      }
      // Krüger's series refuse only the five bad points; Redfearn's also those
      // beyond their reach.
      if (method == pmKrueger) {
        EXPECT_EQ(refused, 5u);
      }
      EXPECT_GE(refused, 5u);
      EXPECT_EQ(outcome.Refused, refused);
      EXPECT_EQ(outcome.First, first);
    }
  }
}

// A scale factor so small that k0·a is subnormal: a northing off the false
// origin's overflows in ξ = (N − N0)/(k0·A), each such point alone (its chunk
// run again point by point), and the points at the false origin convert.
TEST(TransverseMercatorArrays, AFaultIsReportedForItsPointAlone) {
  const std::size_t n = 600;
  std::vector<double> easting(n, 500000), northing(n, 10000000);
  const std::size_t faulting[] = {3, 300, 301, 599};
  for (std::size_t i : faulting) northing[i] = 6000000;
  for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
    SCOPED_TRACE(method == pmKrueger ? "Krueger" : "Redfearn");
    const TTransverseMercator tiny(TEllipsoid::FromInverseFlattening(6378137, 298.257222101L),
                                   1e-4940L, 153, 500000, 10000000, method);
    EXPECT_THROW(tiny.Reverse(500000, 6000000), EOverflow);
    const TTransverseMercatorArrays arrays(tiny, apExtended);
    std::vector<double> latitude(n), longitude(n);
    std::vector<TPointStatus> status(n);
    const TArrayOutcome outcome =
        arrays.Reverse(n, {easting.data()}, {northing.data()}, {latitude.data()},
                       {longitude.data()}, {nullptr}, {nullptr}, {status.data()});
    EXPECT_EQ(outcome.Refused, std::size(faulting));
    EXPECT_EQ(outcome.First, 3u);
    EXPECT_EQ(outcome.FirstStatus, psOverflow);
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      if (northing[i] != 10000000) {
        EXPECT_EQ(status[i], psOverflow);
        EXPECT_TRUE(std::isnan(latitude[i]));
      } else {
        EXPECT_EQ(status[i], psConverted);
        EXPECT_EQ(latitude[i], 0);
        EXPECT_EQ(longitude[i], 153);
      }
    }
    EXPECT_EQ(MessageOf([&] { arrays.ThrowReverse(psOverflow, 500000, 6000000); }),
              "Floating point overflow");
  }
}

}  // namespace
}  // namespace kestrane
