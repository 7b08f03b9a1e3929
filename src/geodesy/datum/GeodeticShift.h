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

#include <type_traits>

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

namespace geodetic_shift_detail {
inline constexpr double kMinCosPhi = 2e-3;    // within 0.11° of a pole the long way
inline constexpr double kMaxHeight = 1e5;     // metres from the ellipsoid
inline constexpr double kMaxChange = 1e-3;    // radians
inline constexpr double kSettledStep = 1e-4;  // metres: what is left after it is below 1e-15 m
inline constexpr int kMaxSteps = 6;
}  // namespace geodetic_shift_detail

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
  // them). Here, so that a kernel built for AVX takes it in (platform/DoubleLanes.h).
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

template <class T>
TMaskOf<T> TGeodeticShift::Solve(const TShiftPointOf<T>& p, TShiftChangeOf<T>& change) const {
  using namespace geodetic_shift_detail;
  // A point out of reach is worked as one on the equator at height 0, which
  // raises no flag, and given up.
  const T sinPhi = p.SinPhi, cosPhi = p.CosPhi, height = p.Height;
  const TMaskOf<T> reach = And(cosPhi >= kMinCosPhi, Abs(height) <= kMaxHeight);
  if (!Any(reach)) return reach;
  const T s0 = Going(reach, sinPhi, T{}), c0 = Going(reach, cosPhi, EveryLane<T>(1));
  const T sl0 = p.SinLambda, cl0 = p.CosLambda, h0 = Going(reach, height, T{});

  // The point on the source ellipsoid, and the Helmert map's shift of it.
  const T wFrom = Sqrt(1 - e2From_ * s0 * s0);
  const T nFrom = aFrom_ / wFrom;
  const T pFrom = (nFrom + h0) * c0;
  const T x = pFrom * cl0, y = pFrom * sl0, z = (nFrom * oneMinusE2From_ + h0) * s0;
  T sx = k_[0][0] * x + k_[0][1] * y + k_[0][2] * z + t_[0];
  T sy = k_[1][0] * x + k_[1][1] * y + k_[1][2] * z + t_[1];
  T sz = k_[2][0] * x + k_[2][1] * y + k_[2][2] * z + t_[2];

  // The same φ, λ, h on the target ellipsoid lie X_from − X_to away: with
  // W² = 1 − e²s², N_from − N_to = Δa/W_from + a_to·(W_to − W_from)/(W_from·W_to)
  // and W_to − W_from = Δe²·s²/(W_from + W_to); likewise N(1 − e²) with b²/a.
  const T w0 = sameEllipsoid_ ? wFrom : Sqrt(1 - e2_ * s0 * s0);
  const T n0 = a_ / w0;
  if (!sameEllipsoid_) {
    const T dw = de2_ * s0 * s0 / (wFrom + w0), ww = wFrom * w0;
    const T dn = da_ / wFrom + a_ * dw / ww;
    const T dnb = dbb_ / wFrom + a_ * oneMinusE2_ * dw / ww;
    sx += dn * c0 * cl0;
    sy += dn * c0 * sl0;
    sz += dnb * s0;
  }

  // Newton's method on δ = (δφ, δλ, δh), from 0, where the residual is the
  // shift. A lone point stops where it settles or leaves the method's reach;
  // a lane that does keeps what it has while the others go on.
  constexpr bool kLone = std::is_same_v<T, double>;
  T dphi{}, dlambda{}, dh{};
  T rx = sx, ry = sy, rz = sz;
  T s1 = s0, c1 = c0, sl1 = sl0, cl1 = cl0, w1 = w0, n1 = n0, ds{};
  const T p0 = (n0 + h0) * c0, q0 = n0 * oneMinusE2_ + h0;
  TMaskOf<T> going = reach, settled = NoLane<T>();
  for (int step = 0;; ++step) {
    const T h1 = h0 + dh;
    const T m1 = n1 * oneMinusE2_ / (w1 * w1);  // M = a(1 − e²)/W³
    const T north = -s1 * (cl1 * rx + sl1 * ry) + c1 * rz;
    const T east = -sl1 * rx + cl1 * ry;
    const T up = c1 * (cl1 * rx + sl1 * ry) + s1 * rz;
    const T nextPhi = dphi + north / (m1 + h1);
    const T nextLambda = dlambda + east / ((n1 + h1) * c1);
    going = And(going, And(Abs(nextPhi) <= kMaxChange, Abs(nextLambda) <= kMaxChange));
    if constexpr (kLone) {
      if (!going) return false;
    } else if (!Any(going)) {
      break;
    }
    dphi = Going(going, nextPhi, dphi);
    dlambda = Going(going, nextLambda, dlambda);
    dh = Going(going, dh + up, dh);
    // The point at δ, by differences.
    const TSmallAngleOf<T> phiTurn = SmallAngle(dphi);
    const TSmallAngleOf<T> lambdaTurn = SmallAngle(dlambda);
    ds = c0 * phiTurn.Sin - s0 * phiTurn.Vers;
    const T dc = -s0 * phiTurn.Sin - c0 * phiTurn.Vers;
    const T dsl = cl0 * lambdaTurn.Sin - sl0 * lambdaTurn.Vers;
    const T dcl = -sl0 * lambdaTurn.Sin - cl0 * lambdaTurn.Vers;
    s1 = s0 + ds, c1 = c0 + dc, sl1 = sl0 + dsl, cl1 = cl0 + dcl;
    const TMaskOf<T> done = And(going, Abs(north) + Abs(east) + Abs(up) < kSettledStep);
    if constexpr (kLone) {
      if (done) break;
      if (step + 1 == kMaxSteps) return false;
    } else {
      settled = Or(settled, done);
      going = AndNot(going, done);
      if (!Any(going) || step + 1 == kMaxSteps) break;
    }
    w1 = Sqrt(1 - e2_ * s1 * s1);
    const T dw = -e2_ * ds * (s1 + s0) / (w0 + w1);
    const T dn = -a_ * dw / (w0 * w1);
    n1 = n0 + dn;
    const T dp = (dn + dh) * c1 + (n0 + h0) * dc;
    rx = sx - (dp * cl1 + p0 * dcl);
    ry = sy - (dp * sl1 + p0 * dsl);
    rz = sz - ((oneMinusE2_ * dn + dh) * s1 + q0 * ds);
  }
  change = {dphi, dlambda, dh, s1, c1, ds};
  if constexpr (kLone)
    return true;
  else
    return settled;
}

}  // namespace kestrane
