// The conversion against the earlier kernel, which took every circular function
// from glibc: the same printed results, and differences of a few last places.
#include "geodesy/KernelComparison.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>
#include <limits>
#include <optional>
#include <typeinfo>

#include "geodesy/PreviousGeographicToGrid.h"
#include "geodesy/ReferenceGeographicToGrid.h"
#include "geodesy/projection/UGeodesy.h"
#include "kestrane/Errors.h"

namespace kestrane {
namespace {

// Largest differences allowed. Easting and northing pass near zero (6° from
// the central meridian, and near the south pole), where their own last place
// is tiny, so they are held to metres: 4e-12 m is four last places of a
// northing of 10^7 m. Convergence and scale are held to their last places.
constexpr long double kEastingNorthingMetres = 4e-12L;
constexpr long double kConvergenceUlps = 16, kScaleUlps = 8;

void ExpectCloseAndPrintedTheSame(const TKernelComparison& c) {
  SCOPED_TRACE(ComparisonTable(c));
  EXPECT_LE(c.Easting.LargestAbsolute, kEastingNorthingMetres);
  EXPECT_LE(c.Northing.LargestAbsolute, kEastingNorthingMetres);
  EXPECT_LE(c.Convergence.LargestUlps, kConvergenceUlps);
  EXPECT_LE(c.Scale.LargestUlps, kScaleUlps);
  for (const TOutputDifference* d : {&c.Easting, &c.Northing, &c.Convergence, &c.Scale}) {
    EXPECT_EQ(d->WindowChanges, 0);
    EXPECT_EQ(d->CommandChanges, 0);
  }
}

TEST(GeographicToGrid, PrintsWhatTheEarlierKernelPrintedWithinAZoneAndAHalf) {
  // |φ| <= 80°, |λ − λ0| <= 6°: bench/KernelComparison.cpp runs more points.
  ExpectCloseAndPrintedTheSame(CompareWithReferenceKernel(1000000, 12, -80, 80, 6));
}

TEST(GeographicToGrid, StaysCloseToTheEarlierKernelOverTheWholeReducedRange) {
  // Up to the pole and beyond, where the reduced argument ends (about 135°).
  ExpectCloseAndPrintedTheSame(CompareWithReferenceKernel(50000, 13, 80, 134.6L, 3));
  ExpectCloseAndPrintedTheSame(CompareWithReferenceKernel(50000, 14, -134.6L, -80, 3));
}

// What a call gives: its four results, or the type of the error it raised.
struct TOutcome {
  std::optional<TGridCoordinates> Grid;
  const std::type_info* Error = nullptr;
};

template <class Conversion>
TOutcome Outcome(Conversion convert, long double lat, long double lon, long double a,
                 long double f, long double k0) {
  try {
    return {convert(lat, lon, 153.0L, a, f, k0, 500000.0L, 10000000.0L), nullptr};
  } catch (const EMathError& e) {
    return {std::nullopt, &typeid(e)};
  }
}

bool SameValue(long double x, long double y) {
  return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
}

// GeographicToGrid with its parameters given one by one, and with them kept
// together and read where they are kept, as kestrane-convert calls it.
TGridCoordinates OneByOne(long double lat, long double lon, long double cm, long double a,
                          long double f, long double k0, long double fe, long double fn) {
  return GeographicToGrid(lat, lon, cm, a, f, k0, fe, fn);
}
TGridCoordinates ByParameters(long double lat, long double lon, long double cm, long double a,
                              long double f, long double k0, long double fe, long double fn) {
  const TProjectionParameters parameters{cm, a, f, k0, fe, fn};
  return RedfearnForward(lat, lon, parameters);
}

// Latitudes where the way the circular functions are obtained changes, at the
// poles, beyond them, and those that are not numbers: the outcome is the
// earlier kernel's, the same error where it raised one, and results within a
// few last places (bitwise the same where the library functions still give them).
TEST(GeographicToGrid, EdgesOfTheReducedArgumentGiveTheEarlierOutcomeWhicheverWayItIsCalled) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double snan = std::numeric_limits<long double>::signaling_NaN();
  const long double quarter = 45, edge = 2.35L * 57.295779513082320876798L;
  const struct {
    long double Lat;
    bool Bitwise;  // beyond the reduced range: the library's own values
  } cases[] = {
      {0, false}, {-0.0L, false}, {1e-4000L, false}, {quarter, false},
      {std::nextafter(quarter, 0.0L), false}, {std::nextafter(quarter, 90.0L), false},
      {-quarter, false}, {90, false}, {-90, false}, {std::nextafter(90.0L, 0.0L), false},
      {std::nextafter(90.0L, 180.0L), false}, {120, false}, {-120, false},
      {std::nextafter(edge, 0.0L), false}, {edge, true}, {-edge, true}, {150, true},
      {-200, true}, {1e10L, true}, {-1e300L, true}, {inf, true}, {-inf, true},
      {nan, true}, {-nan, true}, {snan, true},
  };
  const struct {
    long double A, F, K0;
  } datums[] = {{6378137, 1 / 298.257223563L, 0.9996L}, {0, 1 / 298.257223563L, 0.9996L},
                {6378137, 1, 0.9996L}, {6378137, 0, 0.9996L}};
  for (const auto& c : cases) {
    for (const auto& d : datums) {
      SCOPED_TRACE(::testing::Message() << "latitude " << static_cast<double>(c.Lat) << ", a "
                                        << static_cast<double>(d.A) << ", f "
                                        << static_cast<double>(d.F));
      const TOutcome before =
          Outcome(ReferenceGeographicToGrid, c.Lat, 151.3L, d.A, d.F, d.K0);
      const TOutcome now = Outcome(OneByOne, c.Lat, 151.3L, d.A, d.F, d.K0);
      const TOutcome kept = Outcome(ByParameters, c.Lat, 151.3L, d.A, d.F, d.K0);
      ASSERT_EQ(kept.Error == nullptr, now.Error == nullptr);
      if (now.Error) {
        EXPECT_EQ(*kept.Error, *now.Error);
      }
      if (now.Grid) {
        EXPECT_TRUE(SameValue(kept.Grid->Easting, now.Grid->Easting));
        EXPECT_TRUE(SameValue(kept.Grid->Northing, now.Grid->Northing));
        EXPECT_TRUE(SameValue(kept.Grid->Convergence, now.Grid->Convergence));
        EXPECT_TRUE(SameValue(kept.Grid->Scale, now.Grid->Scale));
      }
      ASSERT_EQ(now.Error == nullptr, before.Error == nullptr);
      if (before.Error) {
        EXPECT_EQ(*now.Error, *before.Error);
        continue;
      }
      const long double b[] = {before.Grid->Easting, before.Grid->Northing,
                               before.Grid->Convergence, before.Grid->Scale};
      const long double n[] = {now.Grid->Easting, now.Grid->Northing, now.Grid->Convergence,
                               now.Grid->Scale};
      for (int i = 0; i < 4; ++i) {
        if (c.Bitwise || std::isnan(b[i])) {
          EXPECT_TRUE(SameValue(n[i], b[i])) << i;
        } else {
          EXPECT_NEAR(static_cast<double>(n[i]), static_cast<double>(b[i]),
                      std::fabs(static_cast<double>(b[i])) * 1e-17 + 1e-12)
              << i;
        }
      }
    }
  }
}

// The previous evaluation (PreviousGeographicToGrid.h) and GeographicToGrid over
// a sweep: random points of four datums out to 10° from the central meridian,
// latitudes over the whole reduced range to about 135°, and the edges of the
// reduction, at the poles, beyond them and the values that are not numbers.
struct TSweepPoint {
  long double Latitude, Longitude, A, F, FalseNorthing;
};

std::vector<TSweepPoint> Sweep() {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const struct {
    long double A, F;
  } datums[] = {{6378137, 1 / 298.257223563L}, {6378137, 1 / 298.257222101L},
                {6378160, 1 / 298.25L}, {6378137, 0}};
  std::vector<TSweepPoint> points;
  std::mt19937_64 random(2027);
  std::uniform_real_distribution<long double> latitude(-90, 90), reduced(-134.6L, 134.6L),
      difference(-10, 10);
  for (int i = 0; i < 1000000; ++i) {
    const auto& d = datums[i % 4];
    const long double lat = i % 10 == 0 ? reduced(random) : latitude(random);
    points.push_back({lat, 153 + difference(random), d.A, d.F, i % 2 ? 10000000.0L : 0.0L});
  }
  const long double quarter = 45, edge = 2.35L * 57.295779513082320876798L;
  for (long double lat : {0.0L, -0.0L, 1e-4000L, quarter, std::nextafter(quarter, 0.0L),
                          std::nextafter(quarter, 90.0L), -quarter, 90.0L, -90.0L,
                          std::nextafter(90.0L, 0.0L), std::nextafter(90.0L, 180.0L), 120.0L,
                          std::nextafter(edge, 0.0L), edge, -edge, 150.0L, 1e10L, inf, nan,
                          7.5L / 64 * 57.295779513082320876798L, 89.999999L})
    for (const auto& d : datums) points.push_back({lat, 151.3L, d.A, d.F, 10000000});
  return points;
}

// A call's four results as bytes, or the type of the error it raised.
struct TRawOutcome {
  unsigned char Bytes[4][10] = {};
  const std::type_info* Error = nullptr;
  long double Tangent = 0;
  bool operator==(const TRawOutcome& o) const {
    return Error == o.Error && std::memcmp(Bytes, o.Bytes, sizeof Bytes) == 0;
  }
};

template <class Call>
TRawOutcome RawOutcome(Call call) {
  TRawOutcome o;
  try {
    const TPreviousGrid g = call();
    const long double r[4] = {g.Grid.Easting, g.Grid.Northing, g.Grid.Convergence, g.Grid.Scale};
    for (int k = 0; k < 4; ++k) std::memcpy(o.Bytes[k], &r[k], 10);
    o.Tangent = g.Tangent;
  } catch (const EMathError& e) {
    o.Error = &typeid(e);
  }
  return o;
}

TRawOutcome Now(const TSweepPoint& p) {
  return RawOutcome([&] {
    return TPreviousGrid{
        GeographicToGrid(p.Latitude, p.Longitude, 153, p.A, p.F, 0.9996L, 500000, p.FalseNorthing),
        0};
  });
}
template <TPreviousTangent kTangent>
TRawOutcome Previous(const TSweepPoint& p) {
  return RawOutcome([&] {
    return PreviousGeographicToGrid<kTangent>(p.Latitude, p.Longitude, 153, p.A, p.F, 0.9996L,
                                              500000, p.FalseNorthing);
  });
}

// The terms taken by the power of ω, the series' inputs read where they are
// kept: the same arithmetic, so the same bits, faults and NaNs as before when
// the tangent is the same.
TEST(GeographicToGrid, IsThePreviousEvaluationBitForBitButForTheTangent) {
  for (const TSweepPoint& p : Sweep()) {
    const TRawOutcome now = Now(p), before = Previous<TPreviousTangent::Kernels>(p);
    ASSERT_TRUE(now == before) << static_cast<double>(p.Latitude) << ", "
                               << static_cast<double>(p.Longitude) << " on a = "
                               << static_cast<double>(p.A) << ", f = " << static_cast<double>(p.F);
  }
}

// Against the previous evaluation with glibc's tanl: wherever the tangent is
// the same value the results are the same bits. It is not at a fifth of the
// points (above 45° the reciprocal of tanl was an ulp or two off at a third of
// them), and there about one in seven hundred of the results moves, by last
// places; no printed value changes (the test after).
TEST(GeographicToGrid, WhereTheTangentIsTanlsTheResultsAreThePreviousOnes) {
  long points = 0, otherTangent = 0, otherResults = 0;
  for (const TSweepPoint& p : Sweep()) {
    const TRawOutcome now = Previous<TPreviousTangent::Kernels>(p);
    const TRawOutcome before = Previous<TPreviousTangent::Tanl>(p);
    ++points;
    const bool sameTangent = now.Tangent == before.Tangent ||
                             (std::isnan(now.Tangent) && std::isnan(before.Tangent));
    if (sameTangent) {
      ASSERT_TRUE(now == Now(p) && before == Now(p)) << static_cast<double>(p.Latitude);
      continue;
    }
    ++otherTangent;
    if (!(before == Now(p))) ++otherResults;
  }
  std::printf("[ tangent ] %ld of %ld points take another tangent than tanl's, %ld of them "
              "another result\n",
              otherTangent, points, otherResults);
  EXPECT_LT(otherResults, points / 1000);
}

TGridCoordinates PreviousWithTanl(long double lat, long double lon, long double cm, long double a,
                                  long double f, long double k0, long double fe, long double fn) {
  return PreviousGeographicToGrid<TPreviousTangent::Tanl>(lat, lon, cm, a, f, k0, fe, fn).Grid;
}

TEST(GeographicToGrid, PrintsWhatThePreviousEvaluationPrinted) {
  ExpectCloseAndPrintedTheSame(CompareWithReferenceKernel(1000000, 15, -90, 90, 6, PreviousWithTanl));
  ExpectCloseAndPrintedTheSame(CompareWithReferenceKernel(100000, 16, 80, 134.6L, 3, PreviousWithTanl));
}

}  // namespace
}  // namespace kestrane
