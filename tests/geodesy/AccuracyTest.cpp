// Both methods against the exact transverse Mercator: the points of Lee's
// exact formulas in 40-digit arithmetic (tests/data/tm-exact-wgs84.txt) out to
// 35° from the central meridian, and GeographicLib's TransverseMercatorExact
// (Lee's solution in double precision) over the zone a grid covers on several
// datums and zones.
#include <GeographicLib/TransverseMercatorExact.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/ExactTransverseMercator.h"
#include "kestrane/Longitude.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/TransverseMercatorArrays.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

struct TDatumCase {
  const char* Name;
  double A;
  long double InverseFlattening;
  double CentralMeridian, FalseEasting, FalseNorthing;
};

struct TWorst {
  double Error = 0;
  double Latitude = 0, Longitude = 0;
  void Take(double error, double latitude, double longitude) {
    if (error > Error) *this = {error, latitude, longitude};
  }
  std::string Where() const {
    std::ostringstream s;
    s << Error << " at latitude " << Latitude << ", longitude " << Longitude;
    return s.str();
  }
};

// The goals against the 40-digit points. Krüger: the rounding of extended
// precision and little more, everywhere in the file (|λ − λ0| ≤ 35°,
// |φ| ≤ 89.9°). Redfearn, where it is meant to work: the millimetre of a grid
// (it makes 0.96 mm, its meridian distance's error at latitude 70.6°; its
// inverse's 1.0 mm at 6° is given 2 mm), and about twice what it makes in
// convergence and scale.
struct TGoal {
  double Metres;   // forward: easting and northing; inverse: ground position
  double Degrees;  // convergence
  double Scale;
};
struct TReferenceGoal {
  TProjectionMethod Method;
  double Band;  // degrees from the central meridian
  TGoal Forward, Inverse;
};
const TReferenceGoal kReferenceGoals[] = {
    {pmKrueger, 35, {1e-11, 1e-14, 1e-16}, {1e-11, 1e-14, 1e-16}},
    {pmRedfearn, 3, {1e-3, 1e-9, 1e-10}, {1e-3, 3e-8, 1e-11}},
    {pmRedfearn, 6, {1e-3, 1.5e-7, 1e-8}, {2e-3, 4e-8, 1e-9}},
};

const std::vector<TExactPoint>& ReferencePoints() {
  static const std::vector<TExactPoint> points = ReadExactPoints(KESTRANE_TM_EXACT_POINTS);
  return points;
}

TEST(Accuracy, BothMethodsMeetTheirGoalsAgainstTheFortyDigitExactProjection) {
  InitFloatEnvironment();
  ASSERT_EQ(ReferencePoints().size(), 4u * 2000);  // the file's 2000 points in four quadrants
  for (const TReferenceGoal& goal : kReferenceGoals) {
    SCOPED_TRACE((goal.Method == pmKrueger ? "Krueger within " : "Redfearn within ") +
                 std::to_string(goal.Band));
    TWorst easting, northing, convergence, scale, position, inverseConvergence, inverseScale;
    int count = 0;
    const TTransverseMercator projection(TEllipsoid(kExactA, kExactF), kExactK0, 0, 0, 0, goal.Method);
    for (const TExactPoint& p : ReferencePoints()) {
      if (!(std::fabs(p.Longitude) <= goal.Band)) continue;
      ++count;
      const auto take = [&p](TWorst& worst, long double error) {
        worst.Take(static_cast<double>(error), static_cast<double>(p.Latitude), static_cast<double>(p.Longitude));
      };
      const TGridCoordinates g = projection.Forward(p.Latitude, p.Longitude);
      take(easting, fabsl(g.Easting - p.Easting));
      take(northing, fabsl(g.Northing - p.Northing));
      take(convergence, fabsl(g.Convergence - p.Convergence));
      take(scale, fabsl(g.Scale - p.Scale));
      const TGeographicCoordinates back = projection.Reverse(p.Easting, p.Northing);
      take(position, GroundDistance(p, back.Latitude - p.Latitude, back.Longitude - p.Longitude));
      take(inverseConvergence, fabsl(back.Convergence - p.Convergence));
      take(inverseScale, fabsl(back.Scale - p.Scale));
    }
    EXPECT_GT(count, 1000);
    EXPECT_LE(easting.Error, goal.Forward.Metres) << easting.Where();
    EXPECT_LE(northing.Error, goal.Forward.Metres) << northing.Where();
    EXPECT_LE(convergence.Error, goal.Forward.Degrees) << convergence.Where();
    EXPECT_LE(scale.Error, goal.Forward.Scale) << scale.Where();
    EXPECT_LE(position.Error, goal.Inverse.Metres) << position.Where();
    EXPECT_LE(inverseConvergence.Error, goal.Inverse.Degrees) << inverseConvergence.Where();
    EXPECT_LE(inverseScale.Error, goal.Inverse.Scale) << inverseScale.Where();
  }
}

// The double-precision array path against the same points, at every
// instruction set this processor has: the points' latitudes, longitudes,
// eastings and northings rounded to double on the way in, as a caller holds
// them (which alone costs up to 1.87 nm: half an ulp of each input and of
// each result). Goals: 3.5 nm forward and 3 nm back on the ground, 1e-9° of
// convergence and 1e-14 of scale; SSE2's kernels, whose multiply-adds round
// twice, are given 3.25 nm back (they make 3.06 nm).
TEST(Accuracy, TheDoublePathMeetsItsGoalsAgainstTheFortyDigitExactProjection) {
  const std::vector<TExactPoint>& points = ReferencePoints();
  const std::size_t n = points.size();
  std::vector<double> latitude(n), longitude(n), easting(n), northing(n);
  for (std::size_t i = 0; i < n; ++i) {
    latitude[i] = static_cast<double>(points[i].Latitude);
    longitude[i] = static_cast<double>(points[i].Longitude);
    easting[i] = static_cast<double>(points[i].Easting);
    northing[i] = static_cast<double>(points[i].Northing);
  }
  const TTransverseMercator projection(TEllipsoid(kExactA, kExactF), kExactK0, 0, 0, 0, pmKrueger);
  std::vector<TSimdLevel> levels = {slSse2};
  if (BestSimdLevel() == slAvx2) levels.push_back(slAvx2);
  for (TSimdLevel level : levels) {
    SCOPED_TRACE(SimdLevelName(level));
    const TTransverseMercatorArrays arrays(projection, apDouble, level);
    std::vector<double> x(n), y(n), gamma(n), k(n), backLatitude(n), backLongitude(n),
        backGamma(n), backK(n);
    const TArrayOutcome forward = arrays.Forward(n, {latitude.data()}, {longitude.data()},
                                                 {x.data()}, {y.data()}, {gamma.data()}, {k.data()});
    const TArrayOutcome reverse =
        arrays.Reverse(n, {easting.data()}, {northing.data()}, {backLatitude.data()},
                       {backLongitude.data()}, {backGamma.data()}, {backK.data()});
    EXPECT_EQ(forward.Refused, 0u);
    EXPECT_EQ(reverse.Refused, 0u);
    TWorst xError, yError, gammaError, kError, position, backGammaError, backKError;
    for (std::size_t i = 0; i < n; ++i) {
      const TExactPoint& p = points[i];
      const auto take = [&p](TWorst& worst, long double error) {
        worst.Take(static_cast<double>(error), static_cast<double>(p.Latitude),
                   static_cast<double>(p.Longitude));
      };
      take(xError, fabsl(x[i] - p.Easting));
      take(yError, fabsl(y[i] - p.Northing));
      take(gammaError, fabsl(gamma[i] - p.Convergence));
      take(kError, fabsl(k[i] - p.Scale));
      take(position, GroundDistance(p, backLatitude[i] - p.Latitude, backLongitude[i] - p.Longitude));
      take(backGammaError, fabsl(backGamma[i] - p.Convergence));
      take(backKError, fabsl(backK[i] - p.Scale));
    }
    std::printf("[ %s ] forward %.2f nm, %.2f nm, convergence %.2g deg, scale %.2g; "
                "reverse %.2f nm, convergence %.2g deg, scale %.2g\n",
                SimdLevelName(level), xError.Error * 1e9, yError.Error * 1e9, gammaError.Error,
                kError.Error, position.Error * 1e9, backGammaError.Error, backKError.Error);
    EXPECT_LE(xError.Error, 3.5e-9) << xError.Where();
    EXPECT_LE(yError.Error, 3.5e-9) << yError.Where();
    EXPECT_LE(gammaError.Error, 1e-9) << gammaError.Where();
    EXPECT_LE(kError.Error, 1e-14) << kError.Where();
    EXPECT_LE(position.Error, level == slAvx2 ? 3e-9 : 3.25e-9) << position.Where();
    EXPECT_LE(backGammaError.Error, 1e-9) << backGammaError.Where();
    EXPECT_LE(backKError.Error, 1e-14) << backKError.Where();
  }
}

TEST(Accuracy, WithinAZoneRedfearnIsWithinAMillimetreOfTheExactProjection) {
  InitFloatEnvironment();
  const TDatumCase datums[] = {
      {"WGS84, zone 56 south", 6378137, 298.257223563L, 153, 500000, 10000000},
      {"GRS80, zone 56 south", 6378137, 298.257222101L, 153, 500000, 10000000},
      {"WGS84, central meridian 0", 6378137, 298.257223563L, 0, 0, 0},
      {"GRS80, zone 33 north", 6378137, 298.257222101L, 15, 500000, 0},
  };
  const double k0 = 0.9996;
  for (const TDatumCase& d : datums) {
    SCOPED_TRACE(d.Name);
    const GeographicLib::TransverseMercatorExact exact(d.A, static_cast<double>(1 / d.InverseFlattening), k0);
    TWorst easting, northing, convergence, scale;
    for (int i = -320; i <= 320; ++i) {  // every 0.25° from 80° S to 80° N
      const double latitude = i * 0.25;
      for (int j = -30; j <= 30; ++j) {  // every 0.1° within 3° of the central meridian
        const double longitude = d.CentralMeridian + j * 0.1;
        double x, y, gamma, k;
        exact.Forward(d.CentralMeridian, latitude, longitude, x, y, gamma, k);
        const TGridCoordinates g = GeographicToGrid(latitude, longitude, d.CentralMeridian, d.A,
                                                    1 / d.InverseFlattening, k0, d.FalseEasting,
                                                    d.FalseNorthing);
        easting.Take(std::fabs(static_cast<double>(g.Easting - d.FalseEasting) - x), latitude, longitude);
        northing.Take(std::fabs(static_cast<double>(g.Northing - d.FalseNorthing) - y), latitude, longitude);
        // Grid convergence: GeographicLib measures it the other way round.
        convergence.Take(std::fabs(static_cast<double>(g.Convergence) + gamma), latitude, longitude);
        scale.Take(std::fabs(static_cast<double>(g.Scale) - k), latitude, longitude);
      }
    }
    EXPECT_LE(easting.Error, 0.001) << easting.Where();
    EXPECT_LE(northing.Error, 0.001) << northing.Where();
    EXPECT_LE(convergence.Error, 1e-8) << convergence.Where();  // degrees
    EXPECT_LE(scale.Error, 1e-9) << scale.Where();
  }
}

TEST(Accuracy, TheSeriesLosesAccuracyBeyondAZone) {
  // Far from the central meridian the truncated series parts from the exact
  // projection, as documented; it does so smoothly, without a fault.
  InitFloatEnvironment();
  const GeographicLib::TransverseMercatorExact exact(6378137, 1 / 298.257223563, 0.9996);
  const auto eastingError = [&](double latitude, double dLon) {
    double x, y, gamma, k;
    exact.Forward(0, latitude, dLon, x, y, gamma, k);
    const TGridCoordinates g =
        GeographicToGrid(latitude, dLon, 0, 6378137, 1 / 298.257223563L, 0.9996L, 0, 0);
    return std::fabs(static_cast<double>(g.Easting) - x);
  };
  EXPECT_LT(eastingError(0, 3), 1e-5);
  EXPECT_GT(eastingError(0, 10), 0.01);
  EXPECT_LT(eastingError(0, 10), 0.1);
  EXPECT_GT(eastingError(0, 20), 1);
}

// Random points of |φ| ≤ 80° within `band` degrees of the central meridian,
// projected by the exact transverse Mercator (GRS80, k0 = 0.9996, zone 56 south).
struct TExactPoint {
  double Latitude, Longitude, X, Y;
};

std::vector<TExactPoint> ExactPoints(double band, int count) {
  static const GeographicLib::TransverseMercatorExact exact(6378137, 1 / 298.257222101, 0.9996);
  std::mt19937_64 random(static_cast<unsigned>(band * 10));
  std::uniform_real_distribution<double> latitude(-80, 80), dLon(-band, band);
  std::vector<TExactPoint> points(count);
  for (TExactPoint& p : points) {
    p.Latitude = latitude(random);
    p.Longitude = 153 + dLon(random);
    double gamma, k;
    exact.Forward(153, p.Latitude, p.Longitude, p.X, p.Y, gamma, k);
    p.X += 500000;
    p.Y += 10000000;
  }
  return points;
}

struct TBandGoal {
  TProjectionMethod Method;
  double Band;
  double Metres;   // forward, easting and northing
  double Degrees;  // inverse, latitude and longitude
};

// Krüger's series: a micrometre and 1e-11° out to 35°. Redfearn's inverse: a
// millimetre, 1e-8°, within a zone (its forward is measured above).
const TBandGoal kBandGoals[] = {
    {pmKrueger, 1.5, 1e-6, 1e-11}, {pmKrueger, 3, 1e-6, 1e-11},  {pmKrueger, 6, 1e-6, 1e-11},
    {pmKrueger, 10, 1e-6, 1e-11},  {pmKrueger, 20, 1e-6, 1e-11}, {pmKrueger, 35, 1e-6, 1e-11},
    {pmRedfearn, 1.5, 1e-3, 1e-8}, {pmRedfearn, 3, 1e-3, 1e-8},
};

TEST(Accuracy, ForwardAndInverseMeetTheirGoalsAgainstTheExactProjection) {
  InitFloatEnvironment();
  for (const TBandGoal& goal : kBandGoals) {
    SCOPED_TRACE((goal.Method == pmKrueger ? "Krueger within " : "Redfearn within ") +
                 std::to_string(goal.Band));
    TWorst easting, northing, latitude, longitude, tripLatitude, tripLongitude;
    const TTransverseMercator projection(TEllipsoid(6378137, 1 / 298.257222101L), 0.9996L, 153,
                                         500000, 10000000, goal.Method);
    for (const TExactPoint& p : ExactPoints(goal.Band, 2000)) {
      const TGridCoordinates g = projection.Forward(p.Latitude, p.Longitude);
      easting.Take(std::fabs(static_cast<double>(g.Easting) - p.X), p.Latitude, p.Longitude);
      northing.Take(std::fabs(static_cast<double>(g.Northing) - p.Y), p.Latitude, p.Longitude);
      const TGeographicCoordinates back = projection.Reverse(p.X, p.Y);
      latitude.Take(std::fabs(static_cast<double>(back.Latitude) - p.Latitude), p.Latitude, p.Longitude);
      // Longitudes come back within ±180°: the difference, so reduced.
      longitude.Take(std::fabs(static_cast<double>(ReducedLongitude(back.Longitude - p.Longitude))),
                     p.Latitude, p.Longitude);
      // The round trip through the method's own forward and inverse.
      const TGeographicCoordinates trip = projection.Reverse(g.Easting, g.Northing);
      tripLatitude.Take(std::fabs(static_cast<double>(trip.Latitude) - p.Latitude), p.Latitude, p.Longitude);
      tripLongitude.Take(std::fabs(static_cast<double>(ReducedLongitude(trip.Longitude - p.Longitude))),
                         p.Latitude, p.Longitude);
    }
    if (goal.Method == pmKrueger) {
      EXPECT_LE(easting.Error, goal.Metres) << easting.Where();
      EXPECT_LE(northing.Error, goal.Metres) << northing.Where();
    }
    EXPECT_LE(latitude.Error, goal.Degrees) << latitude.Where();
    EXPECT_LE(longitude.Error, goal.Degrees) << longitude.Where();
    EXPECT_LE(tripLatitude.Error, goal.Degrees) << tripLatitude.Where();
    EXPECT_LE(tripLongitude.Error, goal.Degrees) << tripLongitude.Where();
  }
}

TEST(Accuracy, RedfearnsInverseLosesAccuracyBeyondAZoneAsItsForwardDoes) {
  InitFloatEnvironment();
  double worst = 0;
  const TTransverseMercator redfearn(TEllipsoid(6378137, 1 / 298.257222101L), 0.9996L, 153, 500000,
                                     10000000, pmRedfearn);
  for (const TExactPoint& p : ExactPoints(10, 500)) {
    const TGeographicCoordinates back = redfearn.Reverse(p.X, p.Y);
    worst = std::max(worst, std::fabs(static_cast<double>(back.Longitude) - p.Longitude));
  }
  EXPECT_GT(worst, 1e-7);
  EXPECT_LT(worst, 1e-5);
}

}  // namespace
}  // namespace kestrane
