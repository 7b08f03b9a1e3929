#include "kestrane/TransverseMercator.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "kestrane/Errors.h"
#include "kestrane/Zones.h"

namespace kestrane {
namespace {

constexpr long double kGrs80F = 1 / 298.257222101L;
constexpr long double kA = 6378137, kK0 = 0.9996L, kFalseEasting = 500000,
                      kFalseNorthing = 10000000;
constexpr long double kZone54 = 141, kZone55 = 147;

const char* MethodName(TProjectionMethod method) { return method == pmRedfearn ? "Redfearn" : "Krueger"; }

// MGA on GRS80 about a central meridian.
TTransverseMercator Mga(TProjectionMethod method, long double centralMeridian) {
  return TTransverseMercator(TEllipsoid(kA, kGrs80F), kK0, centralMeridian, kFalseEasting,
                             kFalseNorthing, method);
}

long double Dms(int degrees, int minutes, long double seconds) {
  const long double magnitude = std::abs(degrees) + minutes / 60.0L + seconds / 3600;
  return degrees < 0 ? -magnitude : magnitude;
}

// The worked examples of the GDA technical manuals (ICSM): Flinders Peak and
// Buninyong on GRS80, MGA zones 55 and 54. The GDA94 manual computes with
// Redfearn's series and prints metres to 3 decimals; the GDA2020 manual with
// Krüger's and prints 4. Angles are printed to 0.0001" (0.01" for the
// convergence), the scale to 8 decimals.
struct TManualExample {
  const char* Name;
  TProjectionMethod Method;
  long double CentralMeridian, Easting, Northing, MetreTolerance;
  long double Latitude, Longitude, Convergence, Scale;
};

const TManualExample kManualExamples[] = {
    {"GDA94, Flinders Peak, zone 55", pmRedfearn, kZone55, 273741.297L, 5796489.777L, 0.5e-3L,
     Dms(-37, 57, 3.7203L), Dms(144, 25, 29.5244L), Dms(-1, 35, 3.65L), 1.00023056L},
    {"GDA94, Buninyong, zone 54", pmRedfearn, kZone54, 758173.797L, 5828674.340L, 0.5e-3L,
     Dms(-37, 39, 10.1561L), Dms(143, 55, 35.3839L), Dms(1, 47, 19.36L), 1.00042107L},
    {"GDA2020, Flinders Peak, zone 55", pmKrueger, kZone55, 273741.2966L, 5796489.7769L,
     0.5e-4L, Dms(-37, 57, 3.7203L), Dms(144, 25, 29.5244L), Dms(-1, 35, 3.65L), 1.00023056L},
};

constexpr long double kHalfOfLastSecondDecimal = 0.5e-4L / 3600;  // 0.00005"
constexpr long double kHalfOfLastConvergenceDecimal = 0.5e-2L / 3600;

TEST(TransverseMercatorReverse, ReproducesTheManualsWorkedExamplesToTheirPrintedDigits) {
  for (const TManualExample& ex : kManualExamples) {
    SCOPED_TRACE(ex.Name);
    const TGeographicCoordinates g = Mga(ex.Method, ex.CentralMeridian).Reverse(ex.Easting, ex.Northing);
    EXPECT_NEAR(static_cast<double>(g.Latitude), static_cast<double>(ex.Latitude),
                static_cast<double>(kHalfOfLastSecondDecimal));
    EXPECT_NEAR(static_cast<double>(g.Longitude), static_cast<double>(ex.Longitude),
                static_cast<double>(kHalfOfLastSecondDecimal));
    EXPECT_NEAR(static_cast<double>(g.Convergence), static_cast<double>(ex.Convergence),
                static_cast<double>(kHalfOfLastConvergenceDecimal));
    EXPECT_NEAR(static_cast<double>(g.Scale), static_cast<double>(ex.Scale), 0.5e-8);
  }
}

TEST(TransverseMercatorForward, ReproducesTheManualsWorkedExamplesToTheirPrintedDigits) {
  for (const TManualExample& ex : kManualExamples) {
    SCOPED_TRACE(ex.Name);
    const TGridCoordinates g = Mga(ex.Method, ex.CentralMeridian).Forward(ex.Latitude, ex.Longitude);
    EXPECT_NEAR(static_cast<double>(g.Easting), static_cast<double>(ex.Easting),
                static_cast<double>(ex.MetreTolerance));
    EXPECT_NEAR(static_cast<double>(g.Northing), static_cast<double>(ex.Northing),
                static_cast<double>(ex.MetreTolerance));
  }
}

// The Redfearn object is the window's own conversion after its checks: the
// same digits, bit for bit.
TEST(TransverseMercatorForward, ByRedfearnIsGeographicToGridExactly) {
  const TTransverseMercator projection = Mga(pmRedfearn, 153);
  for (long double latitude : {-80.0L, -33.6618513917L, 0.0L, 45.5L, 89.999L}) {
    for (long double longitude : {147.0L, 151.319080033L, 153.0L, 158.75L}) {
      const TGridCoordinates object = projection.Forward(latitude, longitude);
      const TGridCoordinates window = GeographicToGrid(latitude, longitude, 153, kA, kGrs80F, kK0,
                                                       kFalseEasting, kFalseNorthing);
      EXPECT_EQ(object.Easting, window.Easting);
      EXPECT_EQ(object.Northing, window.Northing);
      EXPECT_EQ(object.Convergence, window.Convergence);
      EXPECT_EQ(object.Scale, window.Scale);
    }
  }
}

TEST(ZoneToZone, BuninyongFromZone54IntoZone55MatchesItsGeographicCoordinatesProjected) {
  // The grid coordinates in zone 54 carry the manual's millimetres, so the two
  // ways into zone 55 agree to about a millimetre.
  for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
    SCOPED_TRACE(MethodName(method));
    const TZoneToZone zones(Mga(method, kZone54), Mga(method, kZone55));
    const TGridCoordinates moved = zones.Convert(758173.797L, 5828674.340L);
    const TGridCoordinates direct =
        zones.To().Forward(Dms(-37, 39, 10.1561L), Dms(143, 55, 35.3839L));
    EXPECT_NEAR(static_cast<double>(moved.Easting), static_cast<double>(direct.Easting), 1e-3);
    EXPECT_NEAR(static_cast<double>(moved.Northing), static_cast<double>(direct.Northing), 1e-3);
    EXPECT_NEAR(static_cast<double>(moved.Convergence), static_cast<double>(direct.Convergence), 1e-8);
    EXPECT_NEAR(static_cast<double>(moved.Scale), static_cast<double>(direct.Scale), 1e-9);
    EXPECT_LT(moved.Easting, 500000.0L);  // west of zone 55's central meridian
  }
}

TEST(ZoneToZone, IntoTheSameZoneGivesThePointBack) {
  for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
    const TZoneToZone same(Mga(method, kZone55), Mga(method, kZone55));
    const TGridCoordinates back = same.Convert(273741.2966L, 5796489.7769L);
    EXPECT_NEAR(static_cast<double>(back.Easting), 273741.2966, 1e-6);
    EXPECT_NEAR(static_cast<double>(back.Northing), 5796489.7769, 1e-6);
  }
}

// Redfearn's inverse finds the foot-point latitude on the forward's own meridian
// distance, so on the central meridian the way back is exact to extended
// precision, not only to the series' millimetre.
TEST(TransverseMercatorReverse, ByRedfearnOnTheCentralMeridianUndoesTheForwardToExtendedPrecision) {
  const TTransverseMercator projection = Mga(pmRedfearn, 153);
  for (long double latitude : {-89.5L, -71.25L, -33.6618513917L, -0.001L, 12.5L, 45.0L, 70.5L, 89.0L}) {
    SCOPED_TRACE(static_cast<double>(latitude));
    const TGridCoordinates grid = projection.Forward(latitude, 153);
    const TGeographicCoordinates back = projection.Reverse(grid.Easting, grid.Northing);
    EXPECT_NEAR(static_cast<double>(back.Latitude), static_cast<double>(latitude), 1e-14);
    EXPECT_EQ(back.Longitude, 153.0L);
    EXPECT_EQ(back.Convergence, 0.0L);
    EXPECT_EQ(back.Scale, kK0);
  }
}

TEST(TransverseMercatorReverse, TheFalseOriginIsTheEquatorOnTheCentralMeridian) {
  for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
    SCOPED_TRACE(MethodName(method));
    const TGeographicCoordinates g = Mga(method, 153).Reverse(kFalseEasting, kFalseNorthing);
    EXPECT_EQ(g.Latitude, 0.0L);
    EXPECT_EQ(g.Longitude, 153.0L);
    EXPECT_EQ(g.Convergence, 0.0L);
    EXPECT_NEAR(static_cast<double>(g.Scale), static_cast<double>(kK0), 1e-18);
  }
}

TEST(TransverseMercatorReverse, OnTheEquatorTheLatitudeAndConvergenceAreZero) {
  for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
    const TGeographicCoordinates g = Mga(method, 153).Reverse(300000, kFalseNorthing);
    EXPECT_EQ(g.Latitude, 0.0L);
    EXPECT_EQ(g.Convergence, 0.0L);
    EXPECT_LT(g.Longitude, 153.0L);
    EXPECT_GT(g.Scale, kK0);
  }
}

// On a sphere (f = 0) Krüger's series vanish and what is left is the spherical
// transverse Mercator: x = k0·a·atanh(cos φ sin ω), y = k0·a·atan2(tan φ, cos ω).
TEST(Krueger, OnASphereIsTheSphericalTransverseMercator) {
  const long double radians = 0.0174532925199432957692369076848861271344L;
  const TTransverseMercator sphere(TEllipsoid(kA, 0), kK0, 0, 0, 0, pmKrueger);
  for (long double latitude : {-60.0L, -33.66L, 0.0L, 20.0L, 75.0L}) {
    for (long double dLon : {-20.0L, -3.0L, 0.5L, 10.0L}) {
      const long double phi = latitude * radians, omega = dLon * radians;
      const long double x = kK0 * kA * atanhl(cosl(phi) * sinl(omega));
      const long double y = kK0 * kA * atan2l(tanl(phi), cosl(omega));
      const TGridCoordinates g = sphere.Forward(latitude, dLon);
      EXPECT_NEAR(static_cast<double>(g.Easting), static_cast<double>(x), 1e-8);
      EXPECT_NEAR(static_cast<double>(g.Northing), static_cast<double>(y), 1e-8);
      const TGeographicCoordinates back = sphere.Reverse(x, y);
      EXPECT_NEAR(static_cast<double>(back.Latitude), static_cast<double>(latitude), 1e-14);
      EXPECT_NEAR(static_cast<double>(back.Longitude), static_cast<double>(dLon), 1e-14);
    }
  }
}

TEST(Krueger, AtThePolesGivesTheQuarterMeridianAndTheLongitudeDifference) {
  // The quarter meridian of GRS80 is 10001965.7293 m.
  const long double dLon = 151.319080033L - 153;
  const TTransverseMercator projection = Mga(pmKrueger, 153);
  const TGridCoordinates north = projection.Forward(90, 151.319080033L);
  const TGridCoordinates south = projection.Forward(-90, 151.319080033L);
  EXPECT_EQ(north.Easting, kFalseEasting);
  EXPECT_EQ(south.Easting, kFalseEasting);
  EXPECT_NEAR(static_cast<double>(north.Northing - kFalseNorthing), 0.9996 * 10001965.7293, 1e-4);
  EXPECT_EQ(north.Northing - kFalseNorthing, kFalseNorthing - south.Northing);
  EXPECT_NEAR(static_cast<double>(north.Convergence), static_cast<double>(-dLon), 1e-15);
  EXPECT_NEAR(static_cast<double>(south.Convergence), static_cast<double>(dLon), 1e-15);
  EXPECT_EQ(north.Scale, south.Scale);

  // And back: the pole, with the same scale.
  const TGeographicCoordinates pole = projection.Reverse(north.Easting, north.Northing);
  EXPECT_EQ(pole.Latitude, 90.0L);
  EXPECT_NEAR(static_cast<double>(pole.Scale), static_cast<double>(north.Scale), 1e-15);
}

// What a call throws: the exception's type (as one of the errors below) and
// its message.
struct TThrown {
  std::string Type, Message;
};

template <class F>
TThrown ThrownBy(F call) {
  try {
    call();
  } catch (const EOutsideProjection& e) {
    return {"EOutsideProjection", e.what()};
  } catch (const EParameterError& e) {
    return {"EParameterError " + std::to_string(static_cast<int>(e.Parameter())), e.what()};
  } catch (const EConvertError& e) {
    return {"EConvertError", e.what()};
  } catch (const EMathError& e) {
    return {"EMathError", e.what()};
  }
  return {"nothing", ""};
}

// Both methods refuse the same coordinates with the same error and message.
TEST(TransverseMercator, BothMethodsRefuseWhatHasNoAnswerAlikeNamingTheValue) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  struct {
    const char* Name;
    long double First, Second;
    bool Reverse;
    const char* Expected;
  } cases[] = {
      {"beyond the north pole", 500000, 30000000, true, "northing 30000000.000 lies beyond the pole"},
      {"beyond the south pole", 500000, -20000000, true, "northing -20000000.000 lies beyond the pole"},
      {"easting not a number", nan, 6000000, true, "easting NAN is not a finite number"},
      {"infinite northing", 500000, -inf, true, "northing -INF is not a finite number"},
      {"latitude beyond 90", 90.5L, 150, false, "latitude 90.500000000 lies beyond 90 degrees"},
      {"latitude beyond -90", -95, 150, false, "latitude -95.000000000 lies beyond 90 degrees"},
      {"latitude not a number", nan, 150, false, "latitude NAN is not a finite number"},
      {"infinite longitude", -30, inf, false, "longitude INF is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
      SCOPED_TRACE(MethodName(method));
      const TTransverseMercator projection = Mga(method, 153);
      const TThrown thrown = ThrownBy([&] {
        if (c.Reverse)
          projection.Reverse(c.First, c.Second);
        else
          projection.Forward(c.First, c.Second);
      });
      EXPECT_EQ(thrown.Type, "EOutsideProjection");
      EXPECT_EQ(thrown.Message, c.Expected);
    }
  }
}

// A grid point whose latitude or longitude would lie outside the projection
// is refused, not reduced into a plausible angle: an easting with a misplaced
// decimal point (34414961.6 for 344149.616) and others far out. Redfearn's
// series diverge there; Krüger's conformal inverse maps the strip of the
// plane where its series converge (|η| < ½·ln(1/n), some 20,300 km either side
// of the central meridian) into the hemisphere about the central meridian, and
// refuses what lies beyond.
TEST(TransverseMercatorReverse, RefusesAPointOutsideTheProjectionNamingTheEasting) {
  for (long double easting : {34414961.6L, 12345678.9L, -1e8L, 1e20L}) {
    SCOPED_TRACE(static_cast<double>(easting));
    const TThrown redfearn = ThrownBy([&] { Mga(pmRedfearn, 153).Reverse(easting, 6274068.836L); });
    EXPECT_EQ(redfearn.Type, "EOutsideProjection");
    EXPECT_EQ(redfearn.Message.rfind("easting ", 0), 0u) << redfearn.Message;
  }
  for (long double easting : {34414961.6L, -1e8L, 1e20L, 1e4000L, 500000 - 20.4e6L}) {
    SCOPED_TRACE(static_cast<double>(easting));
    const TThrown krueger = ThrownBy([&] { Mga(pmKrueger, 153).Reverse(easting, 6274068.836L); });
    EXPECT_EQ(krueger.Type, "EOutsideProjection");
    EXPECT_NE(krueger.Message.find("the series do not reach so far from the central meridian"),
              std::string::npos)
        << krueger.Message;
  }
  // Within the series' reach the point lies in the hemisphere about the meridian.
  for (long double easting : {12345678.9L, 500000 + 20.2e6L}) {
    const TGeographicCoordinates g = Mga(pmKrueger, 153).Reverse(easting, 6274068.836L);
    EXPECT_LE(std::fabs(g.Latitude), 90.0L);
    EXPECT_LT(std::fabs(g.Longitude - 153), 90.0L);
  }
}

// Parameters are checked once, when the projection is built, alike whatever
// the method; each refusal says which parameter.
TEST(TransverseMercator, RefusesParametersWithoutMeaningWhenBuilt) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  struct {
    const char* Name;
    long double A, F, K0, CentralMeridian, FalseEasting, FalseNorthing;
    EParameterError::TParameter Parameter;
    const char* Expected;
  } cases[] = {
      {"a = 0", 0, kGrs80F, kK0, 153, 500000, 0, EParameterError::ppSemiMajorAxis,
       "semi-major axis 0.000 is not a positive length"},
      {"a < 0", -1, kGrs80F, kK0, 153, 500000, 0, EParameterError::ppSemiMajorAxis,
       "semi-major axis -1.000 is not a positive length"},
      {"a infinite", inf, kGrs80F, kK0, 153, 500000, 0, EParameterError::ppSemiMajorAxis,
       "semi-major axis INF is not a positive length"},
      {"a NaN", nan, kGrs80F, kK0, 153, 500000, 0, EParameterError::ppSemiMajorAxis,
       "semi-major axis NAN is not a positive length"},
      {"f < 0", kA, -0.001L, kK0, 153, 500000, 0, EParameterError::ppFlattening,
       "flattening -0.0010000000 lies outside 0 to 1"},
      {"f = 1", kA, 1, kK0, 153, 500000, 0, EParameterError::ppFlattening,
       "flattening 1.0000000000 lies outside 0 to 1"},
      {"f NaN", kA, nan, kK0, 153, 500000, 0, EParameterError::ppFlattening,
       "flattening NAN lies outside 0 to 1"},
      {"k0 = 0", kA, kGrs80F, 0, 153, 500000, 0, EParameterError::ppScaleFactor,
       "scale factor 0.0000000000 is not a positive number"},
      {"k0 < 0", kA, kGrs80F, -0.9996L, 153, 500000, 0, EParameterError::ppScaleFactor,
       "scale factor -0.9996000000 is not a positive number"},
      {"k0 NaN", kA, kGrs80F, nan, 153, 500000, 0, EParameterError::ppScaleFactor,
       "scale factor NAN is not a positive number"},
      {"k0 infinite", kA, kGrs80F, inf, 153, 500000, 0, EParameterError::ppScaleFactor,
       "scale factor INF is not a positive number"},
      {"central meridian infinite", kA, kGrs80F, kK0, -inf, 500000, 0,
       EParameterError::ppCentralMeridian, "central meridian -INF is not a finite number"},
      {"false easting NaN", kA, kGrs80F, kK0, 153, nan, 0, EParameterError::ppFalseEasting,
       "false easting NAN is not a finite number"},
      {"false northing beyond 1e9", kA, kGrs80F, kK0, 153, 500000, -2e9L,
       EParameterError::ppFalseNorthing, "false northing -2000000000.000 lies beyond 1e9 metres"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
      SCOPED_TRACE(MethodName(method));
      const TThrown thrown = ThrownBy([&] {
        TTransverseMercator(TEllipsoid(c.A, c.F), c.K0, c.CentralMeridian, c.FalseEasting,
                            c.FalseNorthing, method);
      });
      EXPECT_EQ(thrown.Type, "EParameterError " + std::to_string(static_cast<int>(c.Parameter)));
      EXPECT_EQ(thrown.Message, c.Expected);
    }
  }
  EXPECT_EQ(ThrownBy([] { TEllipsoid::FromInverseFlattening(kA, 0.5L); }).Message,
            "inverse flattening 0.5000000000 is not above 1");
  EXPECT_EQ(ThrownBy([] { TEllipsoid::FromInverseFlattening(kA, 0); }).Type,
            "EParameterError " + std::to_string(static_cast<int>(EParameterError::ppFlattening)));
  EXPECT_EQ(TEllipsoid::FromInverseFlattening(kA, inf).F(), 0.0L);  // the sphere
  EXPECT_THROW(Mga(static_cast<TProjectionMethod>(7), 153), EConvertError);
}

TEST(TransverseMercator, OverflowsAndTheSingularPointAreArithmeticFaults) {
  const TTransverseMercator huge(TEllipsoid(kA, kGrs80F), 1e4930L, 153, 500000, 0, pmKrueger);
  EXPECT_THROW(huge.Forward(-30, 150), EOverflow);
  // Redfearn's series in E'/(k0·ν) overflow before any angle comes of them.
  EXPECT_THROW(Mga(pmRedfearn, 153).Reverse(1e4000L, 6000000), EOverflow);
  // On the equator 90° from the central meridian the projection goes to infinity.
  const TTransverseMercator zero(TEllipsoid(kA, kGrs80F), kK0, 0, 0, 0, pmKrueger);
  EXPECT_THROW(zero.Forward(0, 90), EMathError);
}

TEST(TransverseMercator, FlagsLeftSetByTheCallerNeitherRaiseNorHideAFault) {
  std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
    EXPECT_NO_THROW(Mga(method, 153).Reverse(400000, 6000000));
    EXPECT_NO_THROW(Mga(method, 153).Forward(-30, 150));
  }
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW),
            FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(UtmZone, SixDegreeZonesFrom180WestWithEachEdgeInTheZoneEastOfIt) {
  const struct {
    long double Longitude;
    int Zone;
  } cases[] = {
      {-180, 1},  {-177, 1}, {-174, 2}, {std::nextafter(-174.0L, -180.0L), 1},
      {-0.0L, 31}, {0, 31},  {5.999L, 31}, {6, 32},
      {std::nextafter(144.0L, 0.0L), 54}, {144, 55}, {147, 55}, {153, 56},
      {179.999999L, 60},    {180, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.Longitude));
    EXPECT_EQ(UtmZone(c.Longitude), c.Zone);
  }
  // Every edge, and the longitude just west of it (whose quotient rounds onto it).
  for (int zone = 2; zone <= 60; ++zone) {
    const long double edge = 6.0L * zone - 186;
    EXPECT_EQ(UtmZone(edge), zone) << zone;
    EXPECT_EQ(UtmZone(std::nextafter(edge, -180.0L)), zone - 1) << zone;
  }
}

TEST(UtmZone, RefusesLongitudesBeyond180AndNonFiniteOnes) {
  EXPECT_EQ(ThrownBy([] { UtmZone(180.5L); }).Message,
            "longitude 180.500000000 lies outside -180 to 180 degrees");
  EXPECT_EQ(ThrownBy([] { UtmZone(-181); }).Message,
            "longitude -181.000000000 lies outside -180 to 180 degrees");
  EXPECT_EQ(ThrownBy([] { UtmZone(std::numeric_limits<long double>::quiet_NaN()); }).Message,
            "longitude NAN is not a finite number");
}

TEST(UtmCentralMeridian, IsSixTimesTheZoneLess183AndEachLiesInItsZone) {
  EXPECT_EQ(UtmCentralMeridian(1), -177.0L);
  EXPECT_EQ(UtmCentralMeridian(31), 3.0L);
  EXPECT_EQ(UtmCentralMeridian(56), 153.0L);
  EXPECT_EQ(UtmCentralMeridian(60), 177.0L);
  for (int zone = 1; zone <= 60; ++zone) EXPECT_EQ(UtmZone(UtmCentralMeridian(zone)), zone);
}

TEST(UtmCentralMeridian, RefusesZonesOutside1To60) {
  EXPECT_EQ(ThrownBy([] { UtmCentralMeridian(0); }).Message, "zone 0 is not a UTM zone (1 to 60)");
  EXPECT_EQ(ThrownBy([] { UtmCentralMeridian(61); }).Message, "zone 61 is not a UTM zone (1 to 60)");
  EXPECT_EQ(ThrownBy([] { UtmCentralMeridian(-5); }).Message, "zone -5 is not a UTM zone (1 to 60)");
}

}  // namespace
}  // namespace kestrane
