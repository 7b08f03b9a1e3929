// The change of geodetic coordinates by Newton's method on differences
// (geodesy/datum/GeodeticShift.h).

#include "geodesy/datum/GeodeticShift.h"

#include <cmath>

namespace kestrane {

namespace {
constexpr double kMinCosPhi = 2e-3;    // within 0.11° of a pole the long way
constexpr double kMaxHeight = 1e5;     // metres from the ellipsoid
constexpr double kMaxChange = 1e-3;    // radians
constexpr double kSettledStep = 1e-4;  // metres: what is left after it is below 1e-15 m
constexpr int kMaxSteps = 6;
}  // namespace

TGeodeticShift::TGeodeticShift(const TEllipsoid& from, const TEllipsoid& to,
                               const THelmert::TShift& shift) {
  for (int i = 0; i < 3; ++i) {
    t_[i] = static_cast<double>(shift.T[i]);
    for (int j = 0; j < 3; ++j) k_[i][j] = static_cast<double>(shift.K[i][j]);
  }
  const long double aTo = to.A(), aFrom = from.A();
  a_ = static_cast<double>(aTo);
  e2_ = static_cast<double>(to.E2());
  e_ = static_cast<double>(to.E());
  oneMinusE2_ = static_cast<double>(to.OneMinusE2());
  sameEllipsoid_ = aFrom == aTo && from.F() == to.F();
  aFrom_ = static_cast<double>(aFrom);
  e2From_ = static_cast<double>(from.E2());
  oneMinusE2From_ = static_cast<double>(from.OneMinusE2());
  da_ = static_cast<double>(aFrom - aTo);
  de2_ = static_cast<double>(from.E2() - to.E2());
  // b²/a = a(1 − f)², formed as b(1 − f).
  dbb_ = static_cast<double>(from.B() * (1 - from.F()) - to.B() * (1 - to.F()));
}

template <class T>
TMaskOf<T> TGeodeticShift::Solve(const TShiftPointOf<T>& p, TShiftChangeOf<T>& change) const {
  // A point out of reach is worked as one on the equator at height 0, which
  // raises no flag, and given up.
  const TMaskOf<T> reach = And(p.CosPhi >= kMinCosPhi, Abs(p.Height) <= kMaxHeight);
  if (!Any(reach)) return reach;
  const T s0 = Select(reach, p.SinPhi, T{}), c0 = Select(reach, p.CosPhi, EveryLane<T>(1));
  const T sl0 = p.SinLambda, cl0 = p.CosLambda, h0 = Select(reach, p.Height, T{});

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
  // shift. A lane that has settled, or has left the method's reach, keeps
  // what it has while the others go on.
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
    if (!Any(going)) break;
    dphi = Select(going, nextPhi, dphi);
    dlambda = Select(going, nextLambda, dlambda);
    dh = Select(going, dh + up, dh);
    // The point at δ, by differences.
    const TSmallAngleOf<T> phiTurn = SmallAngle(dphi);
    const TSmallAngleOf<T> lambdaTurn = SmallAngle(dlambda);
    ds = c0 * phiTurn.Sin - s0 * phiTurn.Vers;
    const T dc = -s0 * phiTurn.Sin - c0 * phiTurn.Vers;
    const T dsl = cl0 * lambdaTurn.Sin - sl0 * lambdaTurn.Vers;
    const T dcl = -sl0 * lambdaTurn.Sin - cl0 * lambdaTurn.Vers;
    s1 = s0 + ds, c1 = c0 + dc, sl1 = sl0 + dsl, cl1 = cl0 + dcl;
    const TMaskOf<T> done = And(going, Abs(north) + Abs(east) + Abs(up) < kSettledStep);
    settled = Or(settled, done);
    going = AndNot(going, done);
    if (!Any(going) || step + 1 == kMaxSteps) break;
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
  return settled;
}

template TMaskOf<double> TGeodeticShift::Solve(const TShiftPointOf<double>&,
                                               TShiftChangeOf<double>&) const;
template TMaskOf<TDoubleLanes> TGeodeticShift::Solve(const TShiftPointOf<TDoubleLanes>&,
                                                     TShiftChangeOf<TDoubleLanes>&) const;

}  // namespace kestrane
