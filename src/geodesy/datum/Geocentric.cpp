// Geographic to geocentric by the ellipsoid's normal, and back by Vermeille's
// (2011) closed form.

#include "kestrane/Geocentric.h"

#include <cmath>

#include "geodesy/Refusals.h"
#include "geodesy/SineCosine.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

namespace {
constexpr long double kPiOverThree = 1.04719755119659774615421446109316762806573L;

// The cube root of x > 0: the double one, then a Newton step in extended
// precision, which squares its relative error of 2^-53 and leaves rounding;
// four times as fast as cbrtl. Out of double's range, cbrtl.
long double CubeRoot(long double x) {
  const double estimate = std::cbrt(static_cast<double>(x));
  if (!(estimate > 0x1p-1000 && estimate < 0x1p1000)) return cbrtl(x);
  const long double y = estimate;
  return y + (x / (y * y) - y) / 3;
}
}  // namespace

TGeocentric::TGeocentric(const TEllipsoid& ellipsoid)
    : a_(ellipsoid.A()),
      f_(ellipsoid.F()),
      e2_(ellipsoid.E2()),
      e4_(e2_ * e2_),
      oneMinusE2_(ellipsoid.OneMinusE2()),
      inverseA2_(1 / (a_ * a_)) {}

TGeocentric::TGeocentric(long double a, long double f) : TGeocentric(TEllipsoid(a, f)) {}

TGeocentricPoint TGeocentric::Forward(const TGeodeticPoint& point) const {
  long double latitude = point.Latitude, longitude = point.Longitude, height = point.Height;
  if (!(std::fabs(latitude) <= 90)) {
    RequireFinite("latitude", latitude, kDegreeDecimals);
    Refuse("latitude", latitude, kDegreeDecimals, "lies beyond 90 degrees");
  }
  RequireFinite("longitude", longitude, kDegreeDecimals);
  RequireFinite("height", height, kMetreDecimals);
  FloatFaultCheck faults;
  Launder(latitude, longitude, height);
  const TSinCos phi = SinCosDegrees(latitude);
  const TSinCos lambda = SinCosDegrees(longitude);
  // N = a/√(1 − e² sin²φ), the radius of curvature in the prime vertical.
  const long double n = a_ / sqrtl(1 - e2_ * phi.Sin * phi.Sin);
  // The normal meets the equatorial plane N(1 − e²) below the ellipsoid;
  // beyond it the point lies in the other hemisphere, and Reverse, which
  // takes each point's own side, gives another latitude (and beyond N another
  // longitude): a height so deep has no geodetic meaning. It is refused past
  // a nanometre in a thousand kilometres, so that the feet Reverse finds near
  // the centre, on the plane, still go back.
  const long double depth = n * oneMinusE2_;
  if (!(depth + height >= -1e-15L * a_)) [[unlikely]] {
    faults.Check();
    Refuse("height", point.Height, kMetreDecimals,
           "lies deeper than the equatorial plane along the ellipsoid's normal (" +
               FixedPointText(depth, kMetreDecimals) +
               " metres down at this latitude): the point would be in the other hemisphere");
  }
  const long double r = (n + height) * phi.Cos;
  TGeocentricPoint xyz{r * lambda.Cos, r * lambda.Sin, (depth + height) * phi.Sin};
  Launder(xyz);
  faults.Check();
  return xyz;
}

TGeodeticPoint TGeocentric::Reverse(const TGeocentricPoint& point) const {
  long double x = point.X, y = point.Y, z = point.Z;
  RequireFinite("X", x, kMetreDecimals);
  RequireFinite("Y", y, kMetreDecimals);
  RequireFinite("Z", z, kMetreDecimals);
  FloatFaultCheck faults;
  Launder(x, y, z);
  const long double rho = sqrtl(x * x + y * y);
  // Vermeille (2011), with p, q and r of his eq. (1) to (3).
  const long double p = rho * rho * inverseA2_;
  const long double q = oneMinusE2_ * z * z * inverseA2_;
  const long double r = (p + q - e4_) / 6;
  // The cubic m³ − 3r²m − (2r³ + e⁴pq/2) = 0 in m = u − r: its discriminant has
  // the sign of −(8r³ + e⁴pq), which is positive inside the evolute.
  const long double e4pq = e4_ * p * q;
  const long double evolute = 8 * r * r * r + e4pq;
  long double u;
  if (evolute > 0) {
    // One real root (Cardano): m = (c + c')/2 with c = (√ev + √e⁴pq)^(2/3) and
    // c' = (√ev − √e⁴pq)^(2/3) = 4r²/c, since (√ev + √e⁴pq)(√ev − √e⁴pq) = 8r³.
    const long double plus = sqrtl(evolute) + sqrtl(e4pq);
    const long double c = CubeRoot(plus * plus);
    u = r + c / 2 + 2 * r * r / c;
  } else {
    // Three real roots (r < 0 here), the largest: m = 2|r| cos(θ/3), θ = π − δ
    // with δ = atan2(√e⁴pq · √−ev, 4|r|³ − e⁴pq). Then u = |r|(2 cos(θ/3) − 1)
    // = 4|r| sin(δ/6) sin(π/3 − δ/6), which keeps its digits as δ goes to 0
    // (towards the equatorial plane, where u is 0).
    const long double size = -r;
    const long double delta = atan2l(sqrtl(e4pq) * sqrtl(-evolute), 4 * size * size * size - e4pq);
    u = 4 * size * sinl(delta / 6) * sinl(kPiOverThree - delta / 6);
  }
  const long double v = sqrtl(u * u + e4_ * q);
  TGeodeticPoint geodetic;
  if (v > 0) {
    const long double w = e2_ * (u + v - q) / (2 * v);
    // k = √(u + v + w²) − w, without the difference.
    const long double k = (u + v) / (sqrtl(w * w + u + v) + w);
    const long double d = k * rho / (k + e2_);
    // The latitude is the angle of (D, Z), whose length the height needs too.
    const long double length = sqrtl(d * d + z * z);
    const long double inverse = 1 / length;
    geodetic.Latitude = (length > 0 ? AngleOf({z * inverse, d * inverse}) : atan2l(z, d)) * kDegreesPerRadian;
    geodetic.Height = (k + e2_ - 1) / k * length;
  } else {
    // On the equatorial plane within the evolute (ρ ≤ e²a, the centre included):
    // the normal at latitude φ meets the plane at ρ = e²a cos φ/√(1 − e² sin²φ),
    // so with t = ρ/(e²a), tan φ = √(1 − t²)/(t √(1 − e²)).
    const long double t = rho / (e2_ * a_);
    const long double oneMinusT2 = (1 - t) * (1 + t), oneMinusE2T2 = 1 - e2_ * t * t;
    const long double sinPhi = sqrtl(oneMinusT2 / oneMinusE2T2);
    const long double cosPhi = t * sqrtl(oneMinusE2_ / oneMinusE2T2);
    const long double latitude = Atan2(sinPhi, cosPhi) * kDegreesPerRadian;
    geodetic.Latitude = std::signbit(z) ? -latitude : latitude;
    geodetic.Height = rho * cosPhi - a_ * sqrtl(1 - e2_ * sinPhi * sinPhi);
  }
  // The longitude is the angle of (X, Y), of length ρ; on the axis atan2l's
  // signed zeros decide.
  const long double inverseRho = 1 / rho;
  geodetic.Longitude =
      (rho > 0 ? AngleOf({y * inverseRho, x * inverseRho}) : atan2l(y, x)) * kDegreesPerRadian;
  Launder(geodetic);
  faults.Check();
  return geodetic;
}

}  // namespace kestrane
