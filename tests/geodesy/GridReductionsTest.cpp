#include "kestrane/GridReductions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <random>
#include <string>

#include "kestrane/Errors.h"

namespace kestrane {
namespace {

constexpr long double kGrs80A = 6378137, kGrs80F = 1 / 298.257222101L;
constexpr long double kDegreesPerRadian = 57.2957795130823208767981548141051703L;
// MGA zone 55 on GRS80, by either method.
TTransverseMercator Zone55(TProjectionMethod method) {
  return TTransverseMercator(TEllipsoid(kGrs80A, kGrs80F), 0.9996L, 147, 500000, 10000000, method);
}

long double Dms(int degrees, int minutes, long double seconds) {
  const long double magnitude = std::abs(degrees) + minutes / 60.0L + seconds / 3600;
  return degrees < 0 ? -magnitude : magnitude;
}

// The difference of two bearings in seconds of arc, taken round the circle.
long double Seconds(long double x, long double y) {
  return std::fabs(std::remainder(x - y, 360.0L)) * 3600;
}

// The Flinders Peak – Buninyong line of the GDA technical manuals' worked
// example of grid calculations (ICSM: GDA2020 Technical Manual, "Grid
// calculations"; the GDA94 Technical Manual works the same line step by step):
// GRS80, MGA zone 55, Flinders Peak 273741.2966 E 5796489.7769 N and Buninyong
// 228854.0513 E 5828259.0384 N. The manual prints metres to 3 decimals, angles
// to 0.01" and the line scale factor to 8 decimals; its grid and plane bearings
// are sums of its rounded parts, so they are held to one unit of their last
// digit, the rest to half of one. Its arc-to-chord formula is the one with the
// second-order factor, 19.47" and −20.67"; the exact values are about 0.01" off.
struct TExampleInput {
  const char* Name;
  TProjectionMethod Method;
  bool FromGrid;
};

const TExampleInput kExampleInputs[] = {
    {"Krueger, geographic", pmKrueger, false},
    {"Krueger, MGA zone 55", pmKrueger, true},
    {"Redfearn, geographic", pmRedfearn, false},
    {"Redfearn, MGA zone 55", pmRedfearn, true},
};

TLineReduction FlindersPeakToBuninyong(const TGridReductions& reductions, bool fromGrid) {
  return fromGrid ? reductions.FromGrid(273741.2966L, 5796489.7769L, 228854.0513L, 5828259.0384L)
                  : reductions.FromGeographic(Dms(-37, 57, 3.72030L), Dms(144, 25, 29.52440L),
                                              Dms(-37, 39, 10.15610L), Dms(143, 55, 35.38390L));
}

TEST(GridReductions, ReproduceTheManualsFlindersPeakToBuninyongToItsPrintedDigits) {
  constexpr long double kHalfMillimetre = 0.5e-3L, kHalfHundredth = 0.005L, kHundredth = 0.01L;
  for (const TExampleInput& in : kExampleInputs) {
    SCOPED_TRACE(in.Name);
    const TGridReductions reductions(Zone55(in.Method));
    const TLineReduction r = FlindersPeakToBuninyong(reductions, in.FromGrid);
    EXPECT_NEAR(static_cast<double>(r.Distance), 54972.271, static_cast<double>(kHalfMillimetre));
    EXPECT_LE(Seconds(r.Azimuth12, Dms(306, 52, 5.37L)), kHalfHundredth);
    EXPECT_LE(Seconds(r.Azimuth21, Dms(127, 10, 25.07L)), kHalfHundredth);
    EXPECT_LE(Seconds(r.Point1.Convergence, Dms(-1, 35, 3.65L)), kHalfHundredth);
    EXPECT_LE(Seconds(r.Point2.Convergence, Dms(-1, 52, 43.22L)), kHalfHundredth);
    EXPECT_NEAR(static_cast<double>(r.Point1.Scale), 1.00023056, 0.5e-8);
    EXPECT_NEAR(static_cast<double>(r.Point2.Scale), 1.00050567, 0.5e-8);
    EXPECT_LE(Seconds(r.GridBearing12, Dms(305, 17, 1.72L)), kHundredth);
    EXPECT_LE(Seconds(r.GridBearing21, Dms(125, 17, 41.86L)), kHundredth);
    EXPECT_LE(std::fabs(r.ArcToChord1 - 19.47L), kHalfHundredth);
    EXPECT_LE(std::fabs(r.ArcToChord2 - -20.67L), kHalfHundredth);
    EXPECT_LE(Seconds(r.PlaneBearing, Dms(305, 17, 21.18L)), kHundredth);
    EXPECT_NEAR(static_cast<double>(r.LineScale), 1.00036397, 0.5e-8);
    EXPECT_NEAR(static_cast<double>(r.PlaneDistance), 54992.279,
                static_cast<double>(kHalfMillimetre));
    EXPECT_NEAR(static_cast<double>(PlaneDistanceFromEllipsoidal(r.Distance, r.LineScale)),
                54992.279, static_cast<double>(kHalfMillimetre));
    // The manual's closing of the reductions: each plane bearing from its
    // azimuth, convergence and arc-to-chord, within the formula's 0.01".
    EXPECT_LE(Seconds(PlaneBearingFromAzimuth(r.Azimuth12, r.Point1.Convergence, r.ArcToChord1),
                      r.PlaneBearing),
              kHundredth);
    EXPECT_LE(Seconds(PlaneBearingFromAzimuth(r.Azimuth21, r.Point2.Convergence, r.ArcToChord2),
                      r.PlaneBearing + 180),
              kHundredth);
  }
}

TEST(GridReductions, ConversionsBetweenAzimuthsBearingsAndDistancesGoBothWays) {
  const TGridReductions reductions(Zone55(pmKrueger));
  const TLineReduction r = FlindersPeakToBuninyong(reductions, false);
  const long double grid = GridBearingFromAzimuth(r.Azimuth12, r.Point1.Convergence);
  EXPECT_EQ(grid, r.GridBearing12);
  EXPECT_LE(Seconds(AzimuthFromGridBearing(grid, r.Point1.Convergence), r.Azimuth12), 1e-12L);
  const long double plane =
      PlaneBearingFromAzimuth(r.Azimuth21, r.Point2.Convergence, r.ArcToChord2);
  EXPECT_LE(
      Seconds(AzimuthFromPlaneBearing(plane, r.Point2.Convergence, r.ArcToChord2), r.Azimuth21),
      1e-12L);
  const long double planeDistance = PlaneDistanceFromEllipsoidal(r.Distance, r.LineScale);
  EXPECT_NEAR(static_cast<double>(EllipsoidalDistanceFromPlane(planeDistance, r.LineScale)),
              static_cast<double>(r.Distance), 1e-9);
  // Bearings wrap into [0°, 360°): near north a negative convergence goes below 0°.
  EXPECT_NEAR(static_cast<double>(GridBearingFromAzimuth(0.5L, -1)), 359.5, 1e-15);
  EXPECT_NEAR(static_cast<double>(AzimuthFromGridBearing(359.5L, -1)), 0.5, 1e-15);
  EXPECT_EQ(GridBearingFromAzimuth(359, 1), 0);
}

// The reductions against the projection alone: the line scale factor as the
// mean of the point scale factor along the geodesic (composite Simpson's rule
// over 64 pieces, points by the direct problem), and the arc-to-chord
// correction as the chord's bearing less the direction of the projected
// geodesic at each end (a central difference over ±1 m along it, whose error is
// of order (1 m / R)²).
struct TNumericalLine {
  long double LineScale, ArcToChord1, ArcToChord2;
  long double Direction1, Direction2;  // of the projected geodesic at each end, degrees
};

long double ProjectedDirection(const TGridReductions& reductions, TProjectionMethod method,
                               long double latitude, long double longitude, long double azimuth) {
  const TTransverseMercator projection = Zone55(method);
  const TGeodesicDirect ahead = reductions.Geodesic().Direct(latitude, longitude, azimuth, 1);
  const TGeodesicDirect behind = reductions.Geodesic().Direct(latitude, longitude, azimuth, -1);
  const TGridCoordinates a = projection.Forward(ahead.Latitude, ahead.Longitude);
  const TGridCoordinates b = projection.Forward(behind.Latitude, behind.Longitude);
  return std::atan2(a.Easting - b.Easting, a.Northing - b.Northing) * kDegreesPerRadian;
}

TNumericalLine NumericalReference(const TGridReductions& reductions, TProjectionMethod method,
                                  const TLineReduction& r) {
  const TTransverseMercator projection = Zone55(method);
  constexpr int kPieces = 64;
  long double sum = 0;
  for (int i = 0; i <= kPieces; ++i) {
    const TGeodesicDirect at = reductions.Geodesic().Direct(r.Point1.Latitude, r.Point1.Longitude,
                                                            r.Azimuth12, r.Distance * i / kPieces);
    const long double k = projection.Forward(at.Latitude, at.Longitude).Scale;
    sum += k * (i == 0 || i == kPieces ? 1 : i % 2 ? 4 : 2);
  }
  const long double chord = r.PlaneBearing;
  const long double t1 =
      ProjectedDirection(reductions, method, r.Point1.Latitude, r.Point1.Longitude, r.Azimuth12);
  const long double t2 =
      ProjectedDirection(reductions, method, r.Point2.Latitude, r.Point2.Longitude, r.Azimuth21);
  return {sum / (3 * kPieces), std::remainder(chord - t1, 360.0L) * 3600,
          std::remainder(chord + 180 - t2, 360.0L) * 3600, t1, t2};
}

TEST(GridReductions,
     AgreeWithTheProjectionOnLinesUpTo50KilometresWithin3DegreesOfTheCentralMeridian) {
  {
    // The reference itself on the manual's line: the exact arc-to-chord
    // corrections are 19.459" and −20.667", the manual's formula gives 19.467"
    // and −20.673".
    const TGridReductions reductions(Zone55(pmKrueger));
    const TLineReduction r = FlindersPeakToBuninyong(reductions, true);
    const TNumericalLine n = NumericalReference(reductions, pmKrueger, r);
    EXPECT_NEAR(static_cast<double>(n.ArcToChord1), 19.459, 0.0005);
    EXPECT_NEAR(static_cast<double>(n.ArcToChord2), -20.667, 0.0005);
    EXPECT_NEAR(static_cast<double>(r.ArcToChord1 - n.ArcToChord1), 0.008, 0.001);
    EXPECT_NEAR(static_cast<double>(r.LineScale), static_cast<double>(n.LineScale), 1e-11);
  }
  std::mt19937_64 random(55);
  std::uniform_real_distribution<long double> latitude(-80, 80), offset(-3, 3), unit(0, 1);
  struct TWorst {
    long double LineScale = 0, ArcToChord = 0, GridBearing = 0;
  };
  constexpr long double kLengths[] = {50e3L, 100e3L, 200e3L, 300e3L};
  for (TProjectionMethod method : {pmKrueger, pmRedfearn}) {
    const TGridReductions reductions(Zone55(method));
    TWorst worst[4];
    for (int i = 0; i < 400; ++i) {
      const int bin = i % 4;
      const long double lat1 = latitude(random), lon1 = 147 + offset(random);
      // A second point within the length and within 3° of the central meridian.
      const long double length = kLengths[bin] * unit(random);
      const TGeodesicDirect end =
          reductions.Geodesic().Direct(lat1, lon1, 360 * unit(random), length);
      if (std::fabs(end.Longitude - 147) > 3) continue;
      const TLineReduction r = reductions.FromGeographic(lat1, lon1, end.Latitude, end.Longitude);
      const TNumericalLine n = NumericalReference(reductions, method, r);
      const long double dk = std::fabs(r.LineScale - n.LineScale);
      const long double dt = std::max(std::fabs(r.ArcToChord1 - n.ArcToChord1),
                                      std::fabs(r.ArcToChord2 - n.ArcToChord2));
      // Conformal: the projected geodesic's direction is the azimuth plus the convergence.
      const long double dg =
          std::max(Seconds(r.GridBearing12, n.Direction1), Seconds(r.GridBearing21, n.Direction2));
      for (int b = bin; b < 4; ++b) {
        worst[b].LineScale = std::max(worst[b].LineScale, dk);
        worst[b].ArcToChord = std::max(worst[b].ArcToChord, dt);
        worst[b].GridBearing = std::max(worst[b].GridBearing, dg);
      }
      if (bin == 0) {
        SCOPED_TRACE(std::to_string(static_cast<double>(lat1)) + " " +
                     std::to_string(static_cast<double>(lon1)) + " " +
                     std::to_string(static_cast<double>(length)));
        EXPECT_LE(dk, 1e-8L);
        EXPECT_LE(dt, 0.02L);
        EXPECT_LE(dg, 1e-4L);
      }
    }
    for (int b = 0; b < 4; ++b)
      std::cout << (method == pmKrueger ? "Krueger" : "Redfearn") << ", lines up to "
                << static_cast<double>(kLengths[b] / 1000) << " km: line scale "
                << static_cast<double>(worst[b].LineScale) << ", arc-to-chord "
                << static_cast<double>(worst[b].ArcToChord) << "\", grid bearing "
                << static_cast<double>(worst[b].GridBearing) << "\"\n";
  }
}

TEST(GridReductions, RefuseWhatHasNoAnswerNamingTheValue) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  auto expectRefusal = [](auto call, const std::string& message) {
    try {
      call();
      ADD_FAILURE() << "no refusal, expected: " << message;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), message);
    }
  };
  // The geodesics' series hold to f = 0.01, further than any earth ellipsoid.
  const TTransverseMercator flat(TEllipsoid(kGrs80A, 0.5L), 0.9996L, 147, 500000, 10000000);
  expectRefusal([&] { TGridReductions{flat}; }, "flattening 0.5000000000 lies outside 0 to 0.01");
  const TGridReductions reductions(Zone55(pmKrueger));
  expectRefusal([&] { reductions.FromGeographic(-91, 147, -37, 147); },
                "latitude -91.000000000 lies beyond 90 degrees");
  expectRefusal([&] { reductions.FromGrid(500000, nan, 500000, 5800000); },
                "northing NAN is not a finite number");
  expectRefusal([&] { reductions.FromGrid(500000, 30000000, 500000, 5800000); },
                "northing 30000000.000 lies beyond the pole");
  expectRefusal([&] { reductions.ArcToChordSeconds(nan, 5800000, 300000, 5700000, -37); },
                "easting NAN is not a finite number");
  // A point to itself: no length, no bearing, no correction.
  const TLineReduction same =
      reductions.FromGrid(273741.2966L, 5796489.7769L, 273741.2966L, 5796489.7769L);
  EXPECT_EQ(same.Distance, 0);
  EXPECT_EQ(same.PlaneDistance, 0);
  EXPECT_EQ(same.ArcToChord1, 0);
  EXPECT_NEAR(static_cast<double>(same.LineScale), static_cast<double>(same.Point1.Scale), 1e-15);
}

}  // namespace
}  // namespace kestrane
