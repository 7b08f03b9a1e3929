#include "kestrane/Ellipsoid.h"

#include <cmath>

#include "geodesy/Refusals.h"

namespace kestrane {

namespace {
// A semi-major axis beyond this is a mistake, not an ellipsoid, as a false
// origin beyond it is (kestrane/TransverseMercator.h): the Earth's is 6.4e6 m.
constexpr long double kMaxSemiMajorAxis = 1e9L;
}  // namespace

TEllipsoid::TEllipsoid(long double a, long double f) : a_(a), f_(f) {
  if (!(a > 0 && std::isfinite(a)))
    RefuseParameter(EParameterError::ppSemiMajorAxis, "semi-major axis", a, kMetreDecimals,
                    "is not a positive length");
  if (!(a <= kMaxSemiMajorAxis))
    RefuseParameter(EParameterError::ppSemiMajorAxis, "semi-major axis", a, kMetreDecimals,
                    "lies beyond 1e9 metres");
  // Below 0 the ellipsoid is prolate, from 1 on it has no thickness: the
  // projections' series are for neither.
  if (!(f >= 0 && f < 1))
    RefuseParameter(EParameterError::ppFlattening, "flattening", f, kRatioDecimals,
                    "lies outside 0 to 1");
  e2_ = f * (2 - f);
  n_ = f / (2 - f);
}

TEllipsoid TEllipsoid::FromInverseFlattening(long double a, long double inverseFlattening) {
  // 1/f above 1 is f in (0, 1); an infinite one is the sphere.
  if (!(inverseFlattening > 1))
    RefuseParameter(EParameterError::ppFlattening, "inverse flattening", inverseFlattening,
                    kRatioDecimals, "is not above 1");
  return TEllipsoid(a, 1 / inverseFlattening);
}

}  // namespace kestrane
