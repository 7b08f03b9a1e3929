// The change of geodetic coordinates by Newton's method on differences
// (geodesy/datum/GeodeticShift.h).

#include "geodesy/datum/GeodeticShift.h"

#include <cmath>

namespace kestrane {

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

}  // namespace kestrane
