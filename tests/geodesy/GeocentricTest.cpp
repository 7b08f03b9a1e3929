#include "kestrane/Geocentric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "kestrane/Errors.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

constexpr long double kGrs80A = 6378137, kGrs80F = 1 / 298.257222101L;

long double Dms(int degrees, int minutes, long double seconds) {
  const long double magnitude = std::abs(degrees) + minutes / 60.0L + seconds / 3600;
  return degrees < 0 ? -magnitude : magnitude;
}

long double Distance(const TGeocentricPoint& p, const TGeocentricPoint& q) {
  return std::hypot(p.X - q.X, p.Y - q.Y, p.Z - q.Z);
}

// The GDA2020 Technical Manual's Alice Springs (ALIC), section 3.1.1: GDA94
// geographic coordinates printed to 0.000001" and 0.0001 m with X Y Z to
// 0.0001 m, GDA2020 X Y Z with geographic coordinates to 0.00001". Each is
// taken the way the printed digits determine the result: the GDA94 angles
// carry finer digits than the X Y Z, the GDA2020 X Y Z finer than the angles.
TEST(Geocentric, ReproducesAliceSpringsToThePrintedDigits) {
  InitFloatEnvironment();
  const TGeocentric grs80(TEllipsoid(kGrs80A, kGrs80F));
  const TGeocentricPoint gda94 =
      grs80.Forward({Dms(-23, 40, 12.446019L), Dms(133, 53, 7.847844L), 603.3466L});
  EXPECT_NEAR(static_cast<double>(gda94.X), -4052051.7643, 0.5e-4);
  EXPECT_NEAR(static_cast<double>(gda94.Y), 4212836.2017, 0.5e-4);
  EXPECT_NEAR(static_cast<double>(gda94.Z), -2545106.0245, 0.5e-4);

  const TGeodeticPoint gda2020 = grs80.Reverse({-4052052.7379L, 4212835.9897L, -2545104.5898L});
  constexpr double kHalfOfLastDecimal = 0.5e-5 / 3600;
  EXPECT_NEAR(static_cast<double>(gda2020.Latitude), static_cast<double>(Dms(-23, 40, 12.39650L)),
              kHalfOfLastDecimal);
  EXPECT_NEAR(static_cast<double>(gda2020.Longitude), static_cast<double>(Dms(133, 53, 7.87779L)),
              kHalfOfLastDecimal);
  // The height of the printed X Y Z: their own rounding (up to 0.05 mm each)
  // comes on top of the printed height's.
  EXPECT_NEAR(static_cast<double>(gda2020.Height), 603.2489, 0.5e-4 + 0.87e-4);
}

// There and back, from geographic coordinates and from geocentric ones, at the
// poles, on the equator, a hair from each, and from deep below the ellipsoid to
// far above it, on GRS80, on the ANS ellipsoid and on a sphere.
TEST(Geocentric, RoundTripsToExtendedPrecisionEverywhere) {
  InitFloatEnvironment();
  const struct {
    const char* Name;
    long double A, F;
  } ellipsoids[] = {{"GRS80", kGrs80A, kGrs80F}, {"ANS", 6378160, 1 / 298.25L}, {"sphere", 6371000, 0}};
  const long double latitudes[] = {90, -90, 0, -0.0L, 1e-15L, -89.999999999999L, 45, -23.67L, 60};
  const long double heights[] = {0, 603.35L, -430, 8848, -11000, 1e5L, -1e5L, 3.6e7L, -6e6L};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> longitude(-180, 180);
  for (const auto& e : ellipsoids) {
    const TGeocentric geocentric(TEllipsoid(e.A, e.F));
    for (long double latitude : latitudes)
      for (long double height : heights) {
        const TGeodeticPoint g{latitude, longitude(random), height};
        SCOPED_TRACE(std::string(e.Name) + " latitude " + std::to_string(static_cast<double>(latitude)) +
                     " height " + std::to_string(static_cast<double>(height)));
        const TGeocentricPoint xyz = geocentric.Forward(g);
        const TGeodeticPoint back = geocentric.Reverse(xyz);
        // A few units in the last place of coordinates of 6e6 m: about 1e-12 m
        // (1e-11 m at 36000 km).
        const long double tolerance = 2e-18L * (e.A + std::fabs(height));
        EXPECT_LE(static_cast<double>(Distance(geocentric.Forward(back), xyz)),
                  static_cast<double>(tolerance));
        EXPECT_NEAR(static_cast<double>(back.Height), static_cast<double>(height),
                    static_cast<double>(tolerance));
        EXPECT_NEAR(static_cast<double>(back.Latitude), static_cast<double>(latitude),
                    static_cast<double>(tolerance / e.A * 57.3L));
      }
  }
}

// Within the evolute near the centre a point has more than one foot on the
// ellipsoid; the one found must still take the point there and back.
TEST(Geocentric, FindsAFootForPointsNearTheCentre) {
  InitFloatEnvironment();
  const TGeocentric grs80(TEllipsoid(kGrs80A, kGrs80F));
  const TGeocentricPoint points[] = {{0, 0, 0},       {1000, 0, 0},  {30000, 0, 0},  {42000, 0, 5},
                                     {20000, 0, 100}, {0, 0, 10000}, {0, 15000, -3}, {1e-30L, 0, 0},
                                     {5e4L, 0, 0},    {0, 0, -0.0L}};
  for (const TGeocentricPoint& p : points) {
    SCOPED_TRACE(std::to_string(static_cast<double>(p.X)) + " " + std::to_string(static_cast<double>(p.Y)) +
                 " " + std::to_string(static_cast<double>(p.Z)));
    const TGeodeticPoint g = grs80.Reverse(p);
    EXPECT_LE(static_cast<double>(Distance(grs80.Forward(g), p)), 1e-9);
    // The foot is the nearest point of the ellipsoid: never further than a pole.
    EXPECT_LE(static_cast<double>(-g.Height),
              static_cast<double>(std::hypot(p.X, p.Y, std::fabs(p.Z) - kGrs80A * (1 - kGrs80F))) + 1e-9);
  }
  const TGeodeticPoint centre = grs80.Reverse({0, 0, 0});
  EXPECT_EQ(centre.Latitude, 90);
  EXPECT_NEAR(static_cast<double>(centre.Height), static_cast<double>(-kGrs80A * (1 - kGrs80F)), 1e-9);
  EXPECT_EQ(grs80.Reverse({0, 0, -0.0L}).Latitude, -90);
}

// Along the normal the equatorial plane lies N(1 − e²) below the ellipsoid;
// a height deeper than that would put the point in the other hemisphere,
// which the way back reports as another latitude (and beyond N another
// longitude). Such a height is refused, naming it; one just short of it goes
// there and back.
TEST(Geocentric, RefusesAHeightDeeperThanTheEquatorialPlaneAlongTheNormal) {
  InitFloatEnvironment();
  const TEllipsoid ellipsoid(kGrs80A, kGrs80F);
  const TGeocentric grs80(ellipsoid);
  const auto depth = [&](long double latitude) {
    const long double s = std::sin(latitude * 3.14159265358979323846L / 180);
    return kGrs80A / std::sqrt(1 - ellipsoid.E2() * s * s) * ellipsoid.OneMinusE2();
  };
  const struct {
    long double Latitude, Height;
    const char* Refusal;  // or nullptr where the point goes there and back
  } cases[] = {
      {-35, -1e9L,
       "height -1000000000.000 lies deeper than the equatorial plane along the ellipsoid's normal "
       "(6342427.406 metres down at this latitude): the point would be in the other hemisphere"},
      {-35, -depth(-35) - 0.001L,
       "height -6342427.407 lies deeper than the equatorial plane along the ellipsoid's normal "
       "(6342427.406 metres down at this latitude): the point would be in the other hemisphere"},
      {0, -6335440,
       "height -6335440.000 lies deeper than the equatorial plane along the ellipsoid's normal "
       "(6335439.327 metres down at this latitude): the point would be in the other hemisphere"},
      {90, -6356753,
       "height -6356753.000 lies deeper than the equatorial plane along the ellipsoid's normal "
       "(6356752.314 metres down at this latitude): the point would be in the other hemisphere"},
      {-35, -depth(-35) + 0.001L, nullptr},
      {0, -6335439, nullptr},
      {60, -6e6L, nullptr},
      {-89.5L, -6356000, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.Latitude)) + " " +
                 std::to_string(static_cast<double>(c.Height)));
    const TGeodeticPoint point{c.Latitude, 145, c.Height};
    if (c.Refusal) {
      try {
        grs80.Forward(point);
        ADD_FAILURE() << "accepted";
      } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), c.Refusal);
      }
      continue;
    }
    const TGeodeticPoint back = grs80.Reverse(grs80.Forward(point));
    EXPECT_NEAR(static_cast<double>(back.Latitude), static_cast<double>(c.Latitude), 1e-9);
    EXPECT_NEAR(static_cast<double>(back.Longitude), 145, 1e-9);
    EXPECT_NEAR(static_cast<double>(back.Height), static_cast<double>(c.Height), 1e-6);
  }
}

TEST(Geocentric, RefusesWhatHasNoAnswerNamingTheValue) {
  InitFloatEnvironment();
  const TGeocentric grs80(TEllipsoid(kGrs80A, kGrs80F));
  const struct {
    TGeodeticPoint Point;
    const char* Message;
  } geographic[] = {
      {{90.5L, 0, 0}, "latitude 90.500000000 lies beyond 90 degrees"},
      {{NAN, 0, 0}, "latitude NAN is not a finite number"},
      {{0, INFINITY, 0}, "longitude INF is not a finite number"},
      {{0, 0, -INFINITY}, "height -INF is not a finite number"},
  };
  for (const auto& c : geographic) {
    try {
      grs80.Forward(c.Point);
      ADD_FAILURE() << "accepted: " << c.Message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  EXPECT_THROW(grs80.Reverse({NAN, 0, 0}), EConvertError);
  EXPECT_THROW(grs80.Reverse({0, 0, INFINITY}), EConvertError);
  // The first version's constructor still refuses what TEllipsoid refuses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  EXPECT_THROW(TGeocentric(0, kGrs80F), EConvertError);
  EXPECT_THROW(TGeocentric(kGrs80A, 1), EConvertError);
  EXPECT_THROW(TGeocentric(kGrs80A, NAN), EConvertError);
#pragma GCC diagnostic pop
  // Finite but too large to square: a fault, not a wrong answer.
  EXPECT_THROW(grs80.Reverse({0x1p16000L, 0, 0}), EOverflow);
}

}  // namespace
}  // namespace kestrane
