#pragma once
// The change of latitude, longitude and height that a small geocentric shift
// makes: a datum transformation of a few metres (one or more Helmert
// transformations composed, and the change of ellipsoid where the datums'
// differ), solved for the change itself rather than for the new coordinates.
//
// Geographic to geocentric, the transformation, and geocentric back would
// carry coordinates of 6.4e6 m to move them by metres. Here every quantity is
// a difference: the shift K·X + T of the Helmert map (kestrane/Helmert.h),
// the difference of the two ellipsoids' radii at the point, and Newton's
// method on the change δ, whose residual X(p + δ) − X(p) − shift is formed
// from differences of sines and cosines (sin(φ + δφ) − sin φ = cos φ·sin δφ −
// sin φ·vers δφ) and of the radii of curvature (N₁ − N₀ = −a·(W₁ − W₀)/(W₀W₁),
// W₁ − W₀ = −e²·(s₁ − s₀)(s₁ + s₀)/(W₀ + W₁)), never from the coordinates
// themselves. Its Jacobian is the exact one, the columns (M + h)·north,
// (N + h)·cos φ·east and up, so each step squares the error: a step of s
// metres leaves about s²/a. In double precision the change comes out to about
// 1e-16 of itself (1e-16 m for metres), far below the rounding of the
// extended-precision coordinates it is added to.

#include "kestrane/Ellipsoid.h"
#include "kestrane/Helmert.h"
#include "platform/DoubleLanes.h"

namespace kestrane {

// A point as the shift takes it: the sines and cosines of its latitude and
// longitude, and its height in metres; of one point (double) or of several
// (TDoubleLanes, platform/DoubleLanes.h).
template <class T>
struct TShiftPointOf {
  T SinPhi, CosPhi, SinLambda, CosLambda, Height;
};
using TShiftPoint = TShiftPointOf<double>;

// The change: latitude and longitude in radians, height in metres; and the
// new latitude's sine and cosine with the change of the sine, s₁ − s₀,
// formed without cancellation (for the isometric latitude).
template <class T>
struct TShiftChangeOf {
  T Latitude, Longitude, Height;
  T SinPhi, CosPhi, SinPhiChange;
};
using TShiftChange = TShiftChangeOf<double>;

// sin d and vers d = 1 − cos d, or sinh d and cosh d − 1, for |d| ≤ 1e-2: the
// Taylor polynomials to d⁷ and d⁸ (the first terms left out are below 3e-22 of
// each).
namespace small_angle_detail {
inline constexpr double k3 = 1.0 / 6, k5 = 1.0 / 120, k7 = 1.0 / 5040;
inline constexpr double k2 = 0.5, k4 = 1.0 / 24, k6 = 1.0 / 720, k8 = 1.0 / 40320;
}  // namespace small_angle_detail
template <class T>
struct TSmallAngleOf {
  T Sin, Vers;
};
using TSmallAngle = TSmallAngleOf<double>;
template <class T>
inline TSmallAngleOf<T> SmallAngle(T d) {
  using namespace small_angle_detail;
  const T z = d * d;
  return {d - d * z * (k3 - z * (k5 - z * k7)), z * (k2 - z * (k4 - z * (k6 - z * k8)))};
}
// {sinh d, cosh d − 1}.
template <class T>
inline TSmallAngleOf<T> SmallArea(T d) {
  using namespace small_angle_detail;
  const T z = d * d;
  return {d + d * z * (k3 + z * (k5 + z * k7)), z * (k2 + z * (k4 + z * (k6 + z * k8)))};
}

class TGeodeticShift {
public:
  // From one ellipsoid to another through the map X' = X + (K·X + T).
  TGeodeticShift(const TEllipsoid& from, const TEllipsoid& to, const THelmert::TShift& shift);

  // The change of the point's coordinates on the target ellipsoid. False,
  // with nothing found, where the method does not reach: within about 0.1°
  // of a pole (the longitude's step divides by cos φ), more than 100 km from
  // the ellipsoid, a change of more than 1e-3 rad (6 km), or Newton's method
  // not settled in a few steps. The caller then goes the long way. A point
  // that is not finite is not reached. Of several points, the lanes that are
  // reached (the others' changes are of no point; no flag is raised for
  // them).
  template <class T>
  TMaskOf<T> Solve(const TShiftPointOf<T>& point, TShiftChangeOf<T>& change) const;

  // e of the target ellipsoid.
  double Eccentricity() const { return e_; }

private:
  double k_[3][3], t_[3];
  double a_, e2_, e_, oneMinusE2_;  // the target ellipsoid
  // The source ellipsoid, and its differences from the target's: a, e² and
  // b²/a = a(1 − e²), each formed in extended precision.
  bool sameEllipsoid_;
  double aFrom_, e2From_, oneMinusE2From_;
  double da_, de2_, dbb_;
};

}  // namespace kestrane
