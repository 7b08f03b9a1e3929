#include "geodesy/projection/UGeodesy.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "kestrane/Errors.h"

namespace kestrane {
namespace {

constexpr long double kWgs84F = 1 / 298.257223563L;

struct WorkedExample {
  const char* name;
  long double lat, lon, cm, a, f, falseNorthing;
  long double easting, northing, convergence, scale;
};

// Results are given to 4 decimals in metres, 9 in degrees and 10 for the scale.
const WorkedExample kExamples[] = {
    {"WGS84 South", -33.6618513917L, 151.319080033L, 153, 6378137, kWgs84F, 10000000,
     344149.6161L, 6274068.8362L, -0.931905575L, 0.9998994481L},
    {"ANS", -33.6618513917L, 151.319080033L, 153, 6378160, 1 / 298.25L, 10000000,
     344149.0502L, 6274055.9098L, -0.931905575L, 0.9998994482L},
    {"central meridian", -33.6618513917L, 153, 153, 6378137, kWgs84F, 10000000,
     500000, 6275336.2389L, 0, 0.9996L},
    {"sphere", -33.6618513917L, 151.319080033L, 153, 6378137, 0, 10000000,
     344310.0448L, 6253012.6359L, -0.931902972L, 0.9998980567L},
    {"northern point", 45, 3, 0, 6378137, kWgs84F, 0,
     736446.0261L, 4987329.5050L, -2.122299717L, 1.0002874980L},
    {"north pole", 90, 151.319080033L, 153, 6378137, kWgs84F, 10000000,
     500000.0000L, 19997964.9432L, 1.680919967L, 0.9996L},
    {"south pole", -90, 151.319080033L, 153, 6378137, kWgs84F, 10000000,
     500000.0000L, 2035.0568L, -1.680919967L, 0.9996L},
};

TEST(GeographicToGrid, ReproducesWorkedExamplesToTheDigitsShown) {
  for (const auto& ex : kExamples) {
    SCOPED_TRACE(ex.name);
    const auto g = GeographicToGrid(ex.lat, ex.lon, ex.cm, ex.a, ex.f, 0.9996L, 500000,
                                    ex.falseNorthing);
    EXPECT_NEAR(static_cast<double>(g.Easting), static_cast<double>(ex.easting), 0.5e-4);
    EXPECT_NEAR(static_cast<double>(g.Northing), static_cast<double>(ex.northing), 0.5e-4);
    EXPECT_NEAR(static_cast<double>(g.Convergence), static_cast<double>(ex.convergence), 0.5e-9);
    EXPECT_NEAR(static_cast<double>(g.Scale), static_cast<double>(ex.scale), 0.5e-10);
  }
}

TEST(GeographicToGrid, OnTheCentralMeridianGivesTheFalseEastingAndCentralScaleExactly) {
  const auto g = GeographicToGrid(-33.6618513917L, 153, 153, 6378137, kWgs84F, 0.9996L,
                                  500000, 10000000);
  EXPECT_EQ(g.Easting, 500000.0L);
  EXPECT_EQ(g.Convergence, 0.0L);
  EXPECT_EQ(g.Scale, 0.9996L);
}

TEST(GeographicToGrid, OnTheEquatorGivesTheFalseNorthingExactly) {
  const auto g = GeographicToGrid(0, 151.319080033L, 153, 6378137, kWgs84F, 0.9996L,
                                  500000, 10000000);
  EXPECT_EQ(g.Northing, 10000000.0L);
  EXPECT_EQ(g.Convergence, 0.0L);
  EXPECT_LT(g.Easting, 500000.0L);
}

TEST(GeographicToGrid, AtThePolesConvergenceIsTheLongitudeDifference) {
  const long double dLon = 151.319080033L - 153;
  const auto north = GeographicToGrid(90, 151.319080033L, 153, 6378137, kWgs84F, 0.9996L,
                                      500000, 10000000);
  const auto south = GeographicToGrid(-90, 151.319080033L, 153, 6378137, kWgs84F, 0.9996L,
                                      500000, 10000000);
  EXPECT_NEAR(static_cast<double>(north.Easting), 500000.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(south.Easting), 500000.0, 1e-6);
  EXPECT_NEAR(static_cast<double>(north.Convergence), static_cast<double>(-dLon), 1e-9);
  EXPECT_NEAR(static_cast<double>(south.Convergence), static_cast<double>(dLon), 1e-9);
  // The two northings lie symmetrically about the false northing.
  EXPECT_NEAR(static_cast<double>(north.Northing + south.Northing), 20000000.0, 1e-6);
}

TEST(GeographicToGrid, DoesNotReduceTheLongitudeDifference) {
  // λ − λ0 = −356°, evaluated as it stands rather than as +4°.
  const auto g = GeographicToGrid(-33.6618513917L, -179, 177, 6378137, kWgs84F, 0.9996L,
                                  500000, 10000000);
  EXPECT_NEAR(static_cast<double>(g.Easting), 15015541203.7, 0.05);
  EXPECT_NEAR(static_cast<double>(g.Northing), -10744777037.6, 0.05);
  EXPECT_NEAR(static_cast<double>(g.Convergence), -16996.73, 0.005);
  EXPECT_NEAR(static_cast<double>(g.Scale), 71.17, 0.005);
}

TEST(GeographicToGrid, NorthernFalseNorthingIsExactlyTenMillionLess) {
  const auto south = GeographicToGrid(-33.6618513917L, 151.319080033L, 153, 6378137, kWgs84F,
                                      0.9996L, 500000, 10000000);
  const auto north = GeographicToGrid(-33.6618513917L, 151.319080033L, 153, 6378137, kWgs84F,
                                      0.9996L, 500000, 0);
  EXPECT_EQ(south.Easting, north.Easting);
  EXPECT_NEAR(static_cast<double>(south.Northing - north.Northing), 10000000.0, 1e-8);
  EXPECT_LT(north.Northing, 0.0L);
}

// The faults are tested in this (optimised) build, where a compiler that moved
// the arithmetic past the flag test would let them through.
TEST(GeographicToGrid, ZeroSemiMajorAxisIsAnInvalidOperation) {
  EXPECT_THROW(GeographicToGrid(-33.66L, 151.3L, 153, 0, kWgs84F, 0.9996L, 500000, 10000000),
               EInvalidOp);
}

TEST(GeographicToGrid, UnitFlatteningIsADivisionByZero) {
  EXPECT_THROW(GeographicToGrid(-33.66L, 151.3L, 153, 6378137, 1, 0.9996L, 500000, 10000000),
               EZeroDivide);
  EXPECT_THROW(GeographicToGrid(90, 151.3L, 153, 6378137, 1, 0.9996L, 500000, 10000000),
               EZeroDivide);
}

TEST(GeographicToGrid, HugeScaleIsAnOverflow) {
  EXPECT_THROW(GeographicToGrid(-33.66L, 151.3L, 153, 6378137, kWgs84F, 1e4930L, 500000, 0),
               EOverflow);
}

TEST(GeographicToGrid, FlagsLeftSetByTheCallerNeitherRaiseNorHideAFault) {
  std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  EXPECT_NO_THROW(GeographicToGrid(-33.66L, 151.3L, 153, 6378137, kWgs84F, 0.9996L, 500000, 0));
  // The caller's flags are given back untouched.
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW),
            FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

  // A stale division-by-zero flag must not stand in for the invalid operation
  // this call raises.
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_DIVBYZERO);
  EXPECT_THROW(GeographicToGrid(-33.66L, 151.3L, 153, 0, kWgs84F, 0.9996L, 500000, 0),
               EInvalidOp);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace kestrane
