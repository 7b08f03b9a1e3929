// The measurement behind the choice of TGeocentric::Reverse: the largest
// round-trip errors, in 80-bit arithmetic, of Vermeille's (2011) closed form
// (the core's) and of Bowring's (1976) formula iterated until the latitude no
// longer changes, over latitudes from pole to pole (the poles, the equator and
// angles a hair from them included) and heights from 6356 km below the
// ellipsoid (within the evolute near the centre, where Bowring's
// iteration fails; a height past the equatorial plane along the normal,
// which Forward refuses, is left out) to 36000 km above it, on GRS80.
//
//   kestrane_geocentric_round_trip
//
// For each height band: the largest |XYZ − Forward(Reverse(XYZ))| in metres,
// and the largest errors of the latitude (as a distance, a·Δφ), the longitude
// (as a distance, a·cos φ·Δλ) and the height of Reverse(Forward(φ, λ, h)).

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "kestrane/Errors.h"
#include "kestrane/Geocentric.h"
#include "geodesy/SineCosine.h"
#include "platform/FloatEnvironment.h"

namespace {

using kestrane::TGeocentric;
using kestrane::TGeocentricPoint;
using kestrane::TGeodeticPoint;

constexpr long double kA = 6378137, kF = 1 / 298.257222101L, kE2 = kF * (2 - kF);

// Bowring's formula on the parametric latitude β, tan β = (1 − f) tan φ,
// repeated until φ stops changing (at most 20 times).
TGeodeticPoint BowringIterated(const TGeocentricPoint& p) {
  const kestrane::TEllipsoid grs80(kA, kF);
  const long double e2 = grs80.E2(), b = grs80.B(), ep2 = grs80.Ep2();
  const long double rho = sqrtl(p.X * p.X + p.Y * p.Y);
  long double beta = atan2l(p.Z, (1 - kF) * rho), phi = 0, previous = 10;
  for (int i = 0; i < 20 && phi != previous; ++i) {
    previous = phi;
    const long double sb = sinl(beta), cb = cosl(beta);
    phi = atan2l(p.Z + ep2 * b * sb * sb * sb, rho - e2 * kA * cb * cb * cb);
    beta = atan2l((1 - kF) * sinl(phi), cosl(phi));
  }
  const long double s = sinl(phi), c = cosl(phi);
  return {phi * kestrane::kDegreesPerRadian, atan2l(p.Y, p.X) * kestrane::kDegreesPerRadian,
          rho * c + p.Z * s - kA * sqrtl(1 - e2 * s * s)};
}

struct TErrors {
  long double Xyz = 0, Latitude = 0, Longitude = 0, Height = 0;
};

template <class Reverse>
TErrors Measure(const TGeocentric& geocentric, Reverse reverse, long double low, long double high) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> height(static_cast<double>(low), static_cast<double>(high));
  std::uniform_real_distribution<double> longitude(-180, 180), latitude(-90, 90);
  std::vector<long double> latitudes = {90, -90, 0, -0.0L, 89.9999999999L, 1e-12L, -1e-12L, 45};
  for (int i = 0; i < 20000; ++i) latitudes.push_back(latitude(random));
  TErrors errors;
  for (long double phi : latitudes) {
    const TGeodeticPoint g{phi, longitude(random), height(random)};
    // Deeper than the equatorial plane along the normal the point lies in the
    // other hemisphere: Forward refuses such a height.
    const long double s = sinl(phi * kestrane::kRadiansPerDegree);
    if (g.Height < -kA / sqrtl(1 - kE2 * s * s) * (1 - kE2)) continue;
    const TGeocentricPoint xyz = geocentric.Forward(g);
    const TGeodeticPoint back = reverse(xyz);
    try {
      const TGeocentricPoint again = geocentric.Forward(back);
      const long double dx = again.X - xyz.X, dy = again.Y - xyz.Y, dz = again.Z - xyz.Z;
      errors.Xyz = std::fmax(errors.Xyz, sqrtl(dx * dx + dy * dy + dz * dz));
    } catch (const kestrane::EConvertError&) {
      // A height past the equatorial plane: an answer of the other hemisphere.
      errors.Xyz = INFINITY;
    }
    errors.Latitude =
        std::fmax(errors.Latitude, std::fabs(back.Latitude - g.Latitude) * kestrane::kRadiansPerDegree * kA);
    long double dl = std::fabs(back.Longitude - g.Longitude);
    if (dl > 180) dl = 360 - dl;
    errors.Longitude = std::fmax(
        errors.Longitude, dl * kestrane::kRadiansPerDegree * kA * cosl(phi * kestrane::kRadiansPerDegree));
    errors.Height = std::fmax(errors.Height, std::fabs(back.Height - g.Height));
  }
  return errors;
}

}  // namespace

int main() {
  kestrane::InitFloatEnvironment();
  const TGeocentric geocentric(kestrane::TEllipsoid(kA, kF));
  const struct {
    const char* Name;
    long double Low, High;
  } bands[] = {{"-6356 km to -6300 km", -6.356e6L, -6.3e6L},
               {"-6300 km to -100 km", -6.3e6L, -1e5L},
               {"-100 km to -1 km", -1e5L, -1e3L},
               {"-1 km to 10 km", -1e3L, 1e4L},
               {"10 km to 1000 km", 1e4L, 1e6L},
               {"1000 km to 36000 km", 1e6L, 3.6e7L}};
  std::printf("%-22s %-9s %11s %11s %11s %11s  (metres)\n", "height", "method", "XYZ", "latitude",
              "longitude", "height");
  for (const auto& band : bands) {
    const TErrors v = Measure(
        geocentric, [&](const TGeocentricPoint& p) { return geocentric.Reverse(p); }, band.Low, band.High);
    const TErrors b = Measure(geocentric, BowringIterated, band.Low, band.High);
    std::printf("%-22s %-9s %11.3Le %11.3Le %11.3Le %11.3Le\n", band.Name, "Vermeille", v.Xyz, v.Latitude,
                v.Longitude, v.Height);
    std::printf("%-22s %-9s %11.3Le %11.3Le %11.3Le %11.3Le\n", "", "Bowring", b.Xyz, b.Latitude, b.Longitude,
                b.Height);
  }
  return 0;
}
