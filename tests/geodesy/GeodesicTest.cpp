#include "kestrane/Geodesic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kestrane/Errors.h"
#include "platform/DoubleLanes.h"

namespace kestrane {
namespace {

constexpr long double kWgs84A = 6378137, kWgs84F = 1 / 298.257223563L;
constexpr long double kNanometre = 1e-9L;

// The difference of two azimuths in degrees, taken round the circle.
long double AngleDifference(long double x, long double y) {
  long double d = std::remainder(x - y, 360.0L);
  return std::fabs(d);
}

// One line of tests/geodesy/data/GeodesicReference.txt (scripts/geodesic-reference.py):
// GeographicLib's exact geodesics, `GeodSolve -E -p 12`.
struct TReferenceLine {
  std::string Kind, Category;
  long double In[4], Out[3];
};

std::vector<TReferenceLine> ReadReference() {
  std::ifstream file(KESTRANE_TEST_DATA_DIR "/GeodesicReference.txt");
  std::vector<TReferenceLine> lines;
  std::string text;
  while (std::getline(file, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    TReferenceLine line;
    std::string number;
    fields >> line.Kind >> line.Category;
    for (long double& x : line.In) fields >> number, x = std::strtold(number.c_str(), nullptr);
    for (long double& x : line.Out) fields >> number, x = std::strtold(number.c_str(), nullptr);
    lines.push_back(line);
  }
  return lines;
}

const std::vector<TReferenceLine>& Reference() {
  static const std::vector<TReferenceLine> lines = ReadReference();
  return lines;
}

struct TWorst {
  long double Distance = 0, Azimuth = 0;
};

TEST(GeodesicReference, TableIsThere) { ASSERT_GT(Reference().size(), 700u); }

constexpr long double kDegreesPerRadian = 57.2957795130823208767981548141051703L;

// The reference computes in double precision, so it places the ends of a line
// no closer than about a nanometre, which fixes the azimuth of a line of length
// s to 1e-9 m / s radians and no better: for lines under a kilometre that is
// more than 1e-10°.
long double ReferenceAzimuthTolerance(long double distance) {
  return std::max(1e-10L, 2e-9L / distance * kDegreesPerRadian);
}

// The inverse against GeographicLib's exact geodesics on each kind of line:
// distance within 20 nm (the double-precision reference's own limit) and both
// azimuths within 1e-10° (or the reference's limit above).
TEST(GeodesicInverse, AgreesWithGeographicLibsExactGeodesicsOnEveryKindOfLine) {
  const TGeodesic geodesic(TEllipsoid(kWgs84A, kWgs84F));
  std::map<std::string, TWorst> worst;
  for (const TReferenceLine& r : Reference()) {
    if (r.Kind != "inverse") continue;
    SCOPED_TRACE(r.Category + " " + std::to_string(static_cast<double>(r.In[0])) + " " +
                 std::to_string(static_cast<double>(r.In[1])) + " " +
                 std::to_string(static_cast<double>(r.In[2])) + " " +
                 std::to_string(static_cast<double>(r.In[3])));
    const TGeodesicInverse g = geodesic.Inverse(r.In[0], r.In[1], r.In[2], r.In[3]);
    const long double ds = std::fabs(g.Distance - r.Out[2]);
    const long double da =
        std::max({AngleDifference(g.Azimuth12, r.Out[0]), AngleDifference(g.Azimuth2, r.Out[1]),
                  AngleDifference(g.Azimuth21, r.Out[1] + 180)});
    TWorst& w = worst[r.Category];
    w.Distance = std::max(w.Distance, ds);
    w.Azimuth = std::max(w.Azimuth, da);
    EXPECT_LE(ds, 20 * kNanometre);
    EXPECT_LE(da, ReferenceAzimuthTolerance(r.Out[2]));
    EXPECT_GE(g.Azimuth12, 0);
    EXPECT_LT(g.Azimuth12, 360);
    EXPECT_GE(g.Azimuth21, 0);
    EXPECT_LT(g.Azimuth21, 360);
  }
  for (const auto& [category, w] : worst)
    std::cout << "inverse " << category << ": distance " << static_cast<double>(w.Distance)
              << " m, azimuth " << static_cast<double>(w.Azimuth) << " deg\n";
}

// The direct problem against the same reference: the end point within 20 nm
// on the ground (for lines longer than half round, which run up to 80,000 km,
// 20 nm per 20,000 km: the reference's rounding grows with the length) and the
// azimuth there within 1e-10°.
TEST(GeodesicDirect, AgreesWithGeographicLibsExactGeodesics) {
  const TGeodesic geodesic(TEllipsoid(kWgs84A, kWgs84F));
  constexpr long double kMetresPerDegree = kWgs84A * 3.14159265358979323846L / 180;
  std::map<std::string, TWorst> worst;
  for (const TReferenceLine& r : Reference()) {
    if (r.Kind != "direct") continue;
    SCOPED_TRACE(r.Category + " " + std::to_string(static_cast<double>(r.In[0])) + " " +
                 std::to_string(static_cast<double>(r.In[2])) + " " +
                 std::to_string(static_cast<double>(r.In[3])));
    const TGeodesicDirect g = geodesic.Direct(r.In[0], r.In[1], r.In[2], r.In[3]);
    const long double north = std::fabs(g.Latitude - r.Out[0]) * kMetresPerDegree;
    const long double east = AngleDifference(g.Longitude, r.Out[1]) * kMetresPerDegree *
                             std::cos(r.Out[0] * 3.14159265358979323846L / 180);
    const long double da = std::max(AngleDifference(g.Azimuth2, r.Out[2]),
                                    AngleDifference(g.Azimuth21, r.Out[2] + 180));
    TWorst& w = worst[r.Category];
    w.Distance = std::max({w.Distance, north, east});
    w.Azimuth = std::max(w.Azimuth, da);
    const long double tolerance = 20 * kNanometre * std::max(1.0L, std::fabs(r.In[3]) / 2e7L);
    EXPECT_LE(north, tolerance);
    EXPECT_LE(east, tolerance);
    // At a pole the azimuth belongs to the limiting meridian: the reference
    // writes the longitude to 1e-15°, which sets the azimuth no closer.
    if (std::fabs(r.Out[0]) < 90 - 1e-9L) {
      EXPECT_LE(da, 1e-10L);
    }
    EXPECT_GT(g.Longitude, -180);
    EXPECT_LE(g.Longitude, 180);
  }
  for (const auto& [category, w] : worst)
    std::cout << "direct " << category << ": position " << static_cast<double>(w.Distance)
              << " m, azimuth " << static_cast<double>(w.Azimuth) << " deg\n";
}

// Direct then inverse on every reference line (whose lengths run up to 80,000
// km, twice round: the inverse gives the shortest way back) returns the distance
// to 1 nm.
TEST(GeodesicDirect, ThenInverseReturnsTheDistanceToANanometre) {
  const TGeodesic geodesic(TEllipsoid(kWgs84A, kWgs84F));
  long double worst = 0;
  for (const TReferenceLine& r : Reference()) {
    if (r.Kind != "inverse") continue;
    const TGeodesicInverse line = geodesic.Inverse(r.In[0], r.In[1], r.In[2], r.In[3]);
    const TGeodesicDirect end = geodesic.Direct(r.In[0], r.In[1], line.Azimuth12, line.Distance);
    const TGeodesicInverse back = geodesic.Inverse(r.In[0], r.In[1], end.Latitude, end.Longitude);
    worst = std::max(worst, std::fabs(back.Distance - line.Distance));
    EXPECT_LE(std::fabs(back.Distance - line.Distance), kNanometre)
        << r.Category << " " << static_cast<double>(r.In[0]) << " " << static_cast<double>(r.In[2]);
  }
  std::cout << "direct then inverse: " << static_cast<double>(worst) << " m\n";
}

// Under a metre the azimuth is that of the chord at the midpoint, from the
// radii of curvature there, less half the meridians' convergence over the line,
// (Δλ/2)·sin φm; what this leaves out is of second order in the line's length
// over the earth's radius, below 1e-13 of the azimuth. Extended precision
// places the points to about 1e-12 m, which fixes the azimuth to 1e-12 m / s.
TEST(GeodesicInverse, OnLinesUnderAMetreGivesTheMidpointChordsAzimuth) {
  const TGeodesic geodesic(TEllipsoid(kWgs84A, kWgs84F));
  const long double e2 = kWgs84F * (2 - kWgs84F), degree = 1 / kDegreesPerRadian;
  int count = 0;
  for (const TReferenceLine& r : Reference()) {
    if (r.Kind != "inverse" || r.Category != "short") continue;
    ++count;
    const TGeodesicInverse g = geodesic.Inverse(r.In[0], r.In[1], r.In[2], r.In[3]);
    const long double phi = (r.In[0] + r.In[2]) / 2 * degree, sinPhi = std::sin(phi);
    const long double w = 1 - e2 * sinPhi * sinPhi;
    const long double normal = kWgs84A / std::sqrt(w),
                      meridian = kWgs84A * (1 - e2) / (w * std::sqrt(w));
    const long double dLambda = std::remainder(r.In[3] - r.In[1], 360.0L) * degree;
    const long double dPhi = (r.In[2] - r.In[0]) * degree;
    const long double east = normal * std::cos(phi) * dLambda, north = meridian * dPhi;
    const long double azimuth =
        (std::atan2(east, north) - dLambda / 2 * sinPhi) * kDegreesPerRadian;
    EXPECT_LE(std::fabs(g.Distance - std::hypot(east, north)), 1e-12L);
    EXPECT_LE(AngleDifference(g.Azimuth12, azimuth),
              std::max(1e-10L, 1e-12L / g.Distance * kDegreesPerRadian))
        << g.Distance;
  }
  EXPECT_GE(count, 50);
}

TEST(GeodesicInverse, GivesExactAnswersWhereTheGeometryFixesThem) {
  const TGeodesic geodesic(TEllipsoid(kWgs84A, kWgs84F));
  // A point to itself.
  const TGeodesicInverse same = geodesic.Inverse(-37.5L, 144.25L, -37.5L, 144.25L);
  EXPECT_EQ(same.Distance, 0);
  EXPECT_EQ(same.Azimuth12, 0);
  EXPECT_EQ(same.Azimuth21, 180);
  // A quarter of the equator: a·π/2, due east, and back due west.
  const TGeodesicInverse quarter = geodesic.Inverse(0, 10, 0, 100);
  EXPECT_LE(std::fabs(quarter.Distance - 10018754.1713946220L), kNanometre);
  EXPECT_NEAR(static_cast<double>(quarter.Azimuth12), 90, 1e-15);
  EXPECT_NEAR(static_cast<double>(quarter.Azimuth21), 270, 1e-15);
  // Pole to pole along a meridian: π times the rectifying radius,
  // a/(1 + n)·(1 + n²/4 + n⁴/64 + n⁶/256 + 25n⁸/16384 + …) (the n¹⁰ term is 1e-30).
  const long double n = kWgs84F / (2 - kWgs84F), n2 = n * n;
  const long double halfMeridian =
      3.14159265358979323846264338327950288L * kWgs84A / (1 + n) *
      (1 + n2 / 4 + n2 * n2 / 64 + n2 * n2 * n2 / 256 + 25 * n2 * n2 * n2 * n2 / 16384);
  const TGeodesicInverse poles = geodesic.Inverse(-90, 0, 90, 0);
  EXPECT_LE(std::fabs(poles.Distance - halfMeridian), 1e-11L);
  EXPECT_EQ(poles.Azimuth12, 0);
  EXPECT_EQ(poles.Azimuth21, 180);
  // No distance leaves the point where it is, still heading the same way.
  const TGeodesicDirect stay = geodesic.Direct(-37.5L, 144.25L, 30, 0);
  EXPECT_NEAR(static_cast<double>(stay.Latitude), -37.5, 1e-15);
  EXPECT_NEAR(static_cast<double>(stay.Longitude), 144.25, 1e-14);
  EXPECT_NEAR(static_cast<double>(stay.Azimuth2), 30, 1e-14);
  EXPECT_NEAR(static_cast<double>(stay.Azimuth21), 210, 1e-13);
  // A negative distance runs backwards: the same end as the opposite azimuth
  // gives, point 1 then ahead of point 2.
  const TGeodesicDirect back = geodesic.Direct(-37.5L, 144.25L, 30, -1000);
  const TGeodesicDirect opposite = geodesic.Direct(-37.5L, 144.25L, 210, 1000);
  EXPECT_NEAR(static_cast<double>(back.Latitude), static_cast<double>(opposite.Latitude), 1e-14);
  EXPECT_NEAR(static_cast<double>(back.Longitude), static_cast<double>(opposite.Longitude), 1e-14);
  EXPECT_NEAR(static_cast<double>(back.Azimuth21), static_cast<double>(opposite.Azimuth21), 1e-12);
  EXPECT_NEAR(static_cast<double>(back.Azimuth21), 30, 0.1);
  // Westward is the mirror of eastward.
  const TGeodesicInverse east = geodesic.Inverse(-30, 0, 20, 100);
  const TGeodesicInverse west = geodesic.Inverse(-30, 0, 20, -100);
  EXPECT_EQ(east.Distance, west.Distance);
  EXPECT_NEAR(static_cast<double>(east.Azimuth12 + west.Azimuth12), 360, 1e-13);
}

TEST(Geodesic, RefusesWhatHasNoAnswerNamingTheValue) {
  const TGeodesic geodesic(TEllipsoid(kWgs84A, kWgs84F));
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  auto expectRefusal = [](auto call, const std::string& message) {
    try {
      call();
      ADD_FAILURE() << "no refusal, expected: " << message;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), message);
    }
  };
  expectRefusal([&] { geodesic.Inverse(90.5L, 0, 0, 0); },
                "latitude 90.500000000 lies beyond 90 degrees");
  expectRefusal([&] { geodesic.Inverse(0, 0, -91, 0); },
                "latitude -91.000000000 lies beyond 90 degrees");
  expectRefusal([&] { geodesic.Inverse(0, nan, 0, 0); }, "longitude NAN is not a finite number");
  expectRefusal([&] { geodesic.Inverse(0, 0, 0, -inf); }, "longitude -INF is not a finite number");
  expectRefusal([&] { geodesic.Direct(inf, 0, 0, 0); }, "latitude INF is not a finite number");
  expectRefusal([&] { geodesic.Direct(0, 0, nan, 0); }, "azimuth NAN is not a finite number");
  expectRefusal([&] { geodesic.Direct(0, 0, 0, inf); }, "distance INF is not a finite number");
  // The ellipsoid refuses what no ellipsoid is, the geodesic what is too flat
  // for its series.
  expectRefusal([] { TGeodesic(TEllipsoid(0, kWgs84F)); },
                "semi-major axis 0.000 is not a positive length");
  expectRefusal([&] { TGeodesic(TEllipsoid(inf, kWgs84F)); },
                "semi-major axis INF is not a positive length");
  expectRefusal([] { TGeodesic(TEllipsoid(kWgs84A, -0.001L)); },
                "flattening -0.0010000000 lies outside 0 to 1");
  expectRefusal([] { TGeodesic(TEllipsoid(kWgs84A, 0.02L)); },
                "flattening 0.0200000000 lies outside 0 to 0.01");
  expectRefusal([&] { TGeodesic(TEllipsoid(kWgs84A, nan)); }, "flattening NAN lies outside 0 to 1");
}

// Many lines at once are solved as each alone, to the last bit, with the
// lanes built for AVX and without them: every kind of line of the reference
// (meridians, the equator, poles, short and nearly antipodal lines, which
// take ways of their own or go side by side), random lines of the whole
// earth, coincident points and huge longitudes, in batches that leave a few
// lanes over. The first line without an answer throws its own refusal, the
// lines before it solved.
TEST(GeodesicInverse, SolvesManyLinesAsEachAlone) {
  const TGeodesic geodesic(TEllipsoid(kWgs84A, kWgs84F));
  std::vector<TGeodesicEnds> lines;
  for (const TReferenceLine& r : Reference())
    if (r.Kind == "inverse") lines.push_back({r.In[0], r.In[1], r.In[2], r.In[3]});
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  for (int i = 0; i < 2000; ++i)
    lines.push_back({lat(random), lon(random), lat(random), lon(random)});
  lines.push_back({-33.9L, 151.2L, -33.9L, 151.2L});
  lines.push_back({10, 20 + 360 * 1e6L, 11, 21 - 720});
  lines.push_back({0, 0, 0, 179.9L});
  const auto sameBits = [](long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; };
  const bool avx = UseAvx();
  for (const bool useAvx : {true, false}) {
    if (useAvx && !avx) continue;  // no AVX here
    UseAvx() = useAvx;
    std::vector<TGeodesicInverse> many(lines.size());
    geodesic.Inverse(lines.data(), lines.size(), many.data());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const TGeodesicEnds& l = lines[i];
      const TGeodesicInverse alone =
          geodesic.Inverse(l.Latitude1, l.Longitude1, l.Latitude2, l.Longitude2);
      ASSERT_TRUE(sameBits(many[i].Distance, alone.Distance) &&
                  sameBits(many[i].Azimuth12, alone.Azimuth12) &&
                  sameBits(many[i].Azimuth2, alone.Azimuth2) &&
                  sameBits(many[i].Azimuth21, alone.Azimuth21))
          << (useAvx ? "AVX" : "SSE2") << ", line " << i << ": " << static_cast<double>(l.Latitude1)
          << " " << static_cast<double>(l.Longitude1) << " " << static_cast<double>(l.Latitude2)
          << " " << static_cast<double>(l.Longitude2);
    }
  }
  UseAvx() = avx;
  std::vector<TGeodesicEnds> bad(lines.begin(), lines.begin() + 40);
  bad[37].Latitude2 = 90.5L;
  std::vector<TGeodesicInverse> many(bad.size());
  try {
    geodesic.Inverse(bad.data(), bad.size(), many.data());
    ADD_FAILURE() << "no refusal";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "latitude 90.500000000 lies beyond 90 degrees");
  }
  const TGeodesicEnds& l = bad[36];
  EXPECT_EQ(many[36].Distance,
            geodesic.Inverse(l.Latitude1, l.Longitude1, l.Latitude2, l.Longitude2).Distance);
}

// Huge longitudes are reduced exactly, and a sphere has no astroid.
TEST(Geodesic, HandlesHugeLongitudesAndTheSphere) {
  const TGeodesic geodesic(TEllipsoid(kWgs84A, kWgs84F));
  const TGeodesicInverse near = geodesic.Inverse(10, 20, 11, 21);
  const TGeodesicInverse far = geodesic.Inverse(10, 20 + 360 * 1e6L, 11, 21 - 720);
  EXPECT_EQ(near.Distance, far.Distance);
  // On a sphere the great circle's arc: cos σ = sin φ1 sin φ2 + cos φ1 cos φ2 cos Δλ.
  const TGeodesic sphere(TEllipsoid(kWgs84A, 0));
  const long double degree = 3.14159265358979323846264338327950288L / 180;
  const TGeodesicInverse antipode = sphere.Inverse(-30, 0, 30, 179.5L);
  const long double arc =
      std::acos(-std::sin(30 * degree) * std::sin(30 * degree) +
                std::cos(30 * degree) * std::cos(30 * degree) * std::cos(179.5L * degree));
  EXPECT_NEAR(static_cast<double>(antipode.Distance), static_cast<double>(kWgs84A * arc), 1e-8);
  const TGeodesicDirect end = sphere.Direct(-30, 0, antipode.Azimuth12, antipode.Distance);
  EXPECT_NEAR(static_cast<double>(end.Latitude), 30, 1e-14);
  EXPECT_NEAR(static_cast<double>(end.Longitude), 179.5, 1e-14);
}

// The first version's constructor from a and f is the one from TEllipsoid(a, f):
// the same geodesics and the same refusals.
TEST(Geodesic, FirstVersionsConstructorTakesTheEllipsoidsPath) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const TGeodesic old(kWgs84A, kWgs84F);
  EXPECT_THROW(TGeodesic(kWgs84A, -0.001L), EParameterError);
  EXPECT_THROW(TGeodesic(kWgs84A, 0.02L), EParameterError);
#pragma GCC diagnostic pop
  const TGeodesic geodesic(TEllipsoid(kWgs84A, kWgs84F));
  const TGeodesicInverse a = old.Inverse(-33.9L, 151.2L, -31.95L, 115.86L),
                         b = geodesic.Inverse(-33.9L, 151.2L, -31.95L, 115.86L);
  EXPECT_EQ(a.Distance, b.Distance);
  EXPECT_EQ(a.Azimuth12, b.Azimuth12);
}

}  // namespace
}  // namespace kestrane
