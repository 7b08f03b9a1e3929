#pragma once
// A reference ellipsoid of revolution: its semi-major axis and flattening,
// checked once, and the quantities derived from them. Every part of the
// library that works on an ellipsoid takes a TEllipsoid and checks it no
// more: the projections, the geodesics, the geocentric coordinates, the
// datums and the grid reductions; each derives e², n and the rest here.

#include <cmath>

#include "kestrane/Export.h"

namespace kestrane {

class KESTRANE_API TEllipsoid {
public:
  // a in metres, f the flattening (not its inverse): a above 0 and at most
  // 1e9 m, 0 <= f < 1 (f = 0 is a sphere). Throws EParameterError naming the
  // parameter and its value.
  TEllipsoid(long double a, long double f);
  // a and the inverse flattening 1/f, above 1 (298.257223563 for WGS84); an
  // infinite 1/f is a sphere.
  static TEllipsoid FromInverseFlattening(long double a, long double inverseFlattening);

  long double A() const { return a_; }  // semi-major axis, metres
  long double F() const { return f_; }  // flattening
  long double B() const { return a_ * (1 - f_); }  // semi-minor axis, metres
  long double E2() const { return e2_; }  // first eccentricity squared, f(2 − f)
  long double E() const { return sqrtl(e2_); }  // first eccentricity, √e²
  long double N() const { return n_; }    // third flattening, f/(2 − f)
  // 1 − e² as (1 − f)², without the cancellation of 1 − e² (b²/a²).
  long double OneMinusE2() const { return (1 - f_) * (1 - f_); }
  // The second eccentricity squared e'² = e²/(1 − e²) = e²/(1 − f)².
  long double Ep2() const { return e2_ / OneMinusE2(); }

private:
  long double a_, f_, e2_, n_;
};

}  // namespace kestrane
