// Where the transverse Mercator has an answer and where each method gives it
// to a metre and to a millimetre: λ − λ0 reduced to (−180°, 180°] going in
// and longitudes within ±180° coming out, no answer 90° or more from the
// central meridian, and Redfearn's series held to the reach measured for
// them (kRedfearnForwardReach, kRedfearnReverseReach) against Krüger's, which
// are exact to picometres there (test_accuracy).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "kestrane/Errors.h"
#include "kestrane/Longitude.h"
#include "kestrane/NumberText.h"
#include "kestrane/TransverseMercator.h"

namespace kestrane {
namespace {

constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();
const TEllipsoid kGrs80 = TEllipsoid::FromInverseFlattening(6378137, 298.257222101L);

TTransverseMercator Projection(TProjectionMethod method, long double centralMeridian) {
  return TTransverseMercator(kGrs80, 0.9996L, centralMeridian, 500000, 10000000, method);
}

const char* MethodName(TProjectionMethod method) {
  return method == pmRedfearn ? "Redfearn" : "Krueger";
}

// The message of what a call throws as EOutsideProjection, "" when it throws
// nothing; any other error fails the test.
template <class F>
std::string RefusalOf(F call) {
  try {
    call();
  } catch (const EOutsideProjection& e) {
    return e.what();
  }
  return "";
}

// The distance on the ground between two nearby points (arcs of the
// meridian's and the parallel's radii of curvature at the first).
long double GroundDistance(long double latitude, long double longitude, long double latitude2,
                           long double longitude2) {
  const long double radians = 3.14159265358979323846264338327950288L / 180;
  const long double s = sinl(latitude * radians), w = sqrtl(1 - kGrs80.E2() * s * s);
  const long double nu = kGrs80.A() / w, rho = kGrs80.A() * kGrs80.OneMinusE2() / (w * w * w);
  return hypotl((latitude2 - latitude) * radians * rho,
                ReducedLongitude(longitude2 - longitude) * radians * nu * cosl(latitude * radians));
}

std::string NinetyDegrees(const char* longitude) {
  return std::string("longitude ") + longitude + " lies 90 degrees or more from the central meridian";
}

// A longitude a whole turn or more from one the projection reaches converts
// as that one; what still lies 90° or more away has no transverse Mercator
// and is refused naming the longitude, by either method: not a number of
// millions of kilometres, nor an arithmetic fault at the singular point.
TEST(TransverseMercatorForward, ReducesTheLongitudeDifferenceAndRefusesWhatLiesNinetyDegreesAway) {
  const struct {
    const char* Name;
    long double CentralMeridian, Latitude, Longitude;
    long double Within;     // the longitude it converts as (NaN where refused)
    std::string Refusal;    // by both methods
  } cases[] = {
      {"a turn east", 153, -33.66L, 151.319080033L + 360, 151.319080033L, ""},
      {"two turns west", 153, -33.66L, 151.319080033L - 720, 151.319080033L, ""},
      {"across 180° in zone 60", 177, -17, -178, 182, ""},
      {"across 180° in zone 1", -177, -17, 178, -182, ""},
      {"many turns", 153, 12, 153.5L + 360 * 1000, 153.5L, ""},
      {"1000°", 153, -33, 1000, kNan, NinetyDegrees("1000.000000000")},
      {"10°", 153, -33.66L, 10, kNan, NinetyDegrees("10.000000000")},
      {"opposite", 153, -33.66L, 333, kNan, NinetyDegrees("333.000000000")},
      {"the singular point", 153, 0, 243, kNan, NinetyDegrees("243.000000000")},
      {"90° west", 153, 0, 63, kNan, NinetyDegrees("63.000000000")},
      {"a turn and 90°", 153, 40, 243 + 360, kNan, NinetyDegrees("603.000000000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (TProjectionMethod method : {pmRedfearn, pmKrueger}) {
      SCOPED_TRACE(MethodName(method));
      const TTransverseMercator projection = Projection(method, c.CentralMeridian);
      if (!c.Refusal.empty()) {
        EXPECT_EQ(RefusalOf([&] { projection.Forward(c.Latitude, c.Longitude); }), c.Refusal);
        continue;
      }
      const TGridCoordinates far = projection.Forward(c.Latitude, c.Longitude);
      const TGridCoordinates within = projection.Forward(c.Latitude, c.Within);
      EXPECT_NEAR(static_cast<double>(far.Easting), static_cast<double>(within.Easting), 1e-9);
      EXPECT_NEAR(static_cast<double>(far.Northing), static_cast<double>(within.Northing), 1e-9);
      EXPECT_NEAR(static_cast<double>(far.Convergence), static_cast<double>(within.Convergence), 1e-15);
      EXPECT_NEAR(static_cast<double>(far.Scale), static_cast<double>(within.Scale), 1e-15);
    }
  }
}

// Longitudes come back within (−180°, 180°], by either method, where the
// central meridian and the point's distance from it would put them beyond.
TEST(TransverseMercatorReverse, GivesLongitudesWithin180Degrees) {
  const struct {
    const char* Name;
    TProjectionMethod Method;
    long double CentralMeridian, Latitude, Longitude;  // the point, its longitude within ±180°
  } cases[] = {
      {"zone 60, east of 180°", pmRedfearn, 177, -17, -178.5L},
      {"zone 60, east of 180°", pmKrueger, 177, -17, -178.5L},
      {"zone 1, west of 180°", pmRedfearn, -177, 65, 178.25L},
      {"zone 1, west of 180°", pmKrueger, -177, 65, 178.25L},
      {"75° east of zone 56", pmKrueger, 153, -30, -131.6993620885L},
      {"a central meridian of 999°", pmKrueger, 999, 10, -80.5L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + ", " + MethodName(c.Method));
    const TTransverseMercator projection = Projection(c.Method, c.CentralMeridian);
    const TGridCoordinates grid = projection.Forward(c.Latitude, c.Longitude);
    const TGeographicCoordinates back = projection.Reverse(grid.Easting, grid.Northing);
    EXPECT_NEAR(static_cast<double>(back.Longitude), static_cast<double>(c.Longitude), 1e-9);
    EXPECT_NEAR(static_cast<double>(back.Latitude), static_cast<double>(c.Latitude), 1e-9);
  }
}

std::string RedfearnForwardRefusal(const char* longitude) {
  return std::string("longitude ") + longitude +
         " lies 16.88 degrees or more from the central meridian, where Redfearn's series are off "
         "by a metre or more: use Krueger's series";
}

std::string RedfearnReverseRefusal(const std::string& easting) {
  return "easting " + easting +
         " lies beyond the reach of Redfearn's series: its point would be 14.27 degrees or more "
         "from the central meridian, where they are off by a metre or more: use Krueger's series";
}

// Redfearn's series are refused where they are off by a metre, with the hint
// of Krüger's series, which convert the same points; short of it they
// convert. The way back is refused by where the point lies, not by the
// longitude the series would give: far out they give one near the meridian
// (the exact grid point of 35° S, 213° E comes back from them as 50.80° S,
// 152.26° E).
TEST(TransverseMercator, RedfearnsSeriesAreRefusedBeyondTheirMetreWithTheHintOfKruegers) {
  const TTransverseMercator redfearn = Projection(pmRedfearn, 153);
  const TTransverseMercator krueger = Projection(pmKrueger, 153);
  const struct {
    long double Latitude, Longitude;
    std::string Refusal;  // by Redfearn's series; Krüger's convert
  } forward[] = {
      {-35, 153 + 16.87L, ""},
      {-35, 153 - 16.87L, ""},
      {0, 153 + 16.879L, ""},
      {-35, 153 + 16.88L, RedfearnForwardRefusal("169.880000000")},
      {-35, 153 - 20, RedfearnForwardRefusal("133.000000000")},
      {60, 153 + 16.88L + 360, RedfearnForwardRefusal("529.880000000")},
      {-35, 213, RedfearnForwardRefusal("213.000000000")},
  };
  for (const auto& c : forward) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.Latitude)) + ", " +
                 std::to_string(static_cast<double>(c.Longitude)));
    EXPECT_EQ(RefusalOf([&] { redfearn.Forward(c.Latitude, c.Longitude); }), c.Refusal);
    EXPECT_EQ(RefusalOf([&] { krueger.Forward(c.Latitude, c.Longitude); }), "");
  }

  const struct {
    long double Latitude, Longitude;  // the point, whose exact grid point goes back
    bool Refused;
  } reverse[] = {
      {-35, 153 + 14.26L, false}, {-35, 153 - 14.26L, false}, {59, 153 + 14.26L, false},
      {-35, 153 + 14.28L, true},  {59, 153 - 14.28L, true},   {-35, 213, true},
      {-89, 153 + 30, true},      {0, 153 + 60, true},        {-80, 153 + 14.2L, false},
  };
  for (const auto& c : reverse) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.Latitude)) + ", " +
                 std::to_string(static_cast<double>(c.Longitude)));
    const TGridCoordinates exact = krueger.Forward(c.Latitude, c.Longitude);
    const std::string refusal = RefusalOf([&] { redfearn.Reverse(exact.Easting, exact.Northing); });
    EXPECT_EQ(refusal, c.Refused ? RedfearnReverseRefusal(FixedPointText(exact.Easting, 3)) : "");
    if (!c.Refused) {
      const TGeographicCoordinates back = redfearn.Reverse(exact.Easting, exact.Northing);
      EXPECT_LE(GroundDistance(c.Latitude, c.Longitude, back.Latitude, back.Longitude), 1);
    }
  }
  // Outside the projection altogether, the easting says so, not the hint.
  EXPECT_EQ(RefusalOf([&] { redfearn.Reverse(34414961.6L, 6274068.836L); }),
            "easting 34414961.600 lies outside the projection: its longitude would be 90 degrees "
            "or more from the central meridian");
}

// The bounds hold everywhere: over latitudes from the equator to the pole
// and the whole plane of the projection, Redfearn's series either refuse or
// are within a metre of Krüger's, and within a millimetre wherever
// RedfearnErrorBeyondMillimetre says nothing; and they refuse no point within
// their reach.
TEST(TransverseMercator, RedfearnsSeriesConvertOnlyWithinAMetreOfKruegersAndTellTheirMillimetre) {
  const TTransverseMercator redfearn = Projection(pmRedfearn, 0);
  const TTransverseMercator krueger = Projection(pmKrueger, 0);
  int converted = 0, told = 0;
  for (int i = 0; i <= 358; ++i) {
    const long double latitude = i * 0.25L;
    for (int j = 0; j <= 120; ++j) {
      const long double longitude = j * 0.2L;
      SCOPED_TRACE(std::to_string(static_cast<double>(latitude)) + ", " + std::to_string(j * 0.2));
      const TGridCoordinates exact = krueger.Forward(latitude, longitude);
      const bool inReach = longitude < kRedfearnForwardReach.Metre;
      if (RefusalOf([&] { redfearn.Forward(latitude, longitude); }).empty()) {
        const TGridCoordinates g = redfearn.Forward(latitude, longitude);
        const long double error = hypotl(g.Easting - exact.Easting, g.Northing - exact.Northing);
        ASSERT_LE(error, 1);
        if (redfearn.RedfearnErrorBeyondMillimetre(longitude, cwForward))
          ++told;
        else
          ASSERT_LE(error, 1e-3L);
        ++converted;
      } else {
        ASSERT_FALSE(inReach);
      }
    }
  }
  EXPECT_GT(converted, 359 * 80);
  EXPECT_GT(told, 359 * 40);

  // The plane in steps of 0.01 of k0·a, east of the central meridian and
  // north of the false origin (the series are symmetric), out to 3·k0·a.
  converted = told = 0;
  const long double unit = 0.9996L * kGrs80.A();
  for (int i = 0; i <= 157; ++i) {
    for (int j = 0; j <= 300; ++j) {
      const long double easting = 500000 + j * 0.01L * unit, northing = 10000000 + i * 0.01L * unit;
      SCOPED_TRACE(std::to_string(static_cast<double>(easting)) + " " +
                   std::to_string(static_cast<double>(northing)));
      std::optional<TGeographicCoordinates> exact;
      RefusalOf([&] { exact = krueger.Reverse(easting, northing); });
      const std::string refusal = RefusalOf([&] { redfearn.Reverse(easting, northing); });
      if (!exact) {
        ASSERT_NE(refusal, "");
        continue;
      }
      if (!refusal.empty()) {
        ASSERT_GE(std::fabs(exact->Longitude), kRedfearnReverseReach.Metre - 0.05L) << refusal;
        continue;
      }
      const TGeographicCoordinates g = redfearn.Reverse(easting, northing);
      const long double error = GroundDistance(exact->Latitude, exact->Longitude, g.Latitude, g.Longitude);
      ASSERT_LE(error, 1);
      if (redfearn.RedfearnErrorBeyondMillimetre(g.Longitude, cwReverse))
        ++told;
      else
        ASSERT_LE(error, 1e-3L);
      ++converted;
    }
  }
  EXPECT_GT(converted, 2500);
  EXPECT_GT(told, 1000);
}

// The query front ends ask to tell a user where Redfearn's series are less
// than a millimetre good: from its bounds each way, of the reduced λ − λ0;
// never of Krüger's series.
TEST(TransverseMercator, TellsWhereRedfearnsSeriesPassAMillimetre) {
  const TTransverseMercator redfearn = Projection(pmRedfearn, 153);
  const TTransverseMercator krueger = Projection(pmKrueger, 153);
  const struct {
    long double Longitude;
    TConversionWay Way;
    bool Beyond;
  } cases[] = {
      {153, cwForward, false},
      {153 + 6.72L, cwForward, false},
      {153 - 6.7301L, cwForward, true},
      {153 + 6.7301L - 360, cwForward, true},
      {153 + 6.72L + 720, cwForward, false},
      {153 + 5.81L, cwReverse, false},
      {153 + 5.8201L, cwReverse, true},
      {153 - 6, cwReverse, true},
      {153 - 6, cwForward, false},
      {kNan, cwForward, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.Longitude)) + (c.Way == cwForward ? " forward" : " reverse"));
    EXPECT_EQ(redfearn.RedfearnErrorBeyondMillimetre(c.Longitude, c.Way), c.Beyond);
    EXPECT_FALSE(krueger.RedfearnErrorBeyondMillimetre(c.Longitude, c.Way));
  }
}

}  // namespace
}  // namespace kestrane
