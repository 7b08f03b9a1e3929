// The polar stereographic projection: t = tan(π/4 − φ/2)·((1 + e sin φ)/(1 −
// e sin φ))^(e/2) and ρ = scale·t (Snyder 15-9, 21-33), the latitude back
// from t by the fixed-point iteration of Snyder 7-9.

#include "geodesy/projection/PolarStereographic.h"

#include <cmath>

#include "geodesy/SineCosine.h"

namespace kestrane {

TPolarStereographic::TPolarStereographic(const TEllipsoid& ellipsoid, long double k0)
    : e_(std::sqrt(ellipsoid.E2())) {
  scale_ = 2 * ellipsoid.A() * k0 / std::sqrt(powl(1 + e_, 1 + e_) * powl(1 - e_, 1 - e_));
}

TPolarPoint TPolarStereographic::Forward(bool north, long double latitude,
                                         long double longitude) const {
  const long double phi = north ? latitude : -latitude;
  // tan(π/4 − φ/2) from the half colatitude, which 90 − φ gives exactly near
  // the pole.
  const TSinCos half = SinCosDegrees((90 - phi) / 2);
  const long double sinPhi = SinCosDegrees(phi).Sin;
  const long double t = half.Sin / half.Cos * powl((1 + e_ * sinPhi) / (1 - e_ * sinPhi), e_ / 2);
  const long double rho = scale_ * t;
  const TSinCos lambda = SinCosDegrees(longitude);
  return {rho * lambda.Sin, north ? -rho * lambda.Cos : rho * lambda.Cos};
}

TPolarGeographic TPolarStereographic::Reverse(bool north, long double x, long double y) const {
  const long double rho = hypotl(x, y);
  if (rho == 0) return {north ? 90.0L : -90.0L, 0};
  const long double t = rho / scale_;
  // The colatitude 2·atan(t·((1 − e sin φ)/(1 + e sin φ))^(e/2)), from the
  // sphere's; each step shrinks the error by about e².
  long double colatitude = 2 * atanl(t) * kDegreesPerRadian;
  for (int step = 0; step < 40; ++step) {
    const long double sinPhi = SinCosDegrees(90 - colatitude).Sin;
    const long double next =
        2 * atanl(t * powl((1 - e_ * sinPhi) / (1 + e_ * sinPhi), e_ / 2)) * kDegreesPerRadian;
    const bool settled = std::fabs(next - colatitude) <= 0x1p-62L * colatitude;
    colatitude = next;
    if (settled) break;
  }
  const long double longitude = atan2l(x, north ? -y : y) * kDegreesPerRadian;
  return {north ? 90 - colatitude : colatitude - 90, longitude};
}

}  // namespace kestrane
