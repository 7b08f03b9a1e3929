#pragma once
// The meridian distance of Redfearn's series, forward and inverse, from one set
// of coefficients: the series in e², e⁴, e⁶ of the GDA Technical Manual,
//   m = a·(A0·φ − A2·sin 2φ + A4·sin 4φ − A6·sin 6φ).
// GeographicToGrid's results are the window's: these follow its order of
// operations exactly, so that sharing them changes none of its digits.

#include "geodesy/SineCosine.h"

namespace kestrane {

struct TMeridianDistanceCoefficients {
  long double A0, A2, A4, A6;
};

// e² as Redfearn's series form it, 2f − f², from the flattening: the window
// passes a and f as they are (GeographicToGrid checks nothing), and its digits
// follow this order of operations. TEllipsoid::E2's f(2 − f) differs from it
// in the last bit for some flattenings (GRS80's), which moves a few in a
// thousand of the series' results on GRS80 by an ulp; so the two series take
// this one, and every other part of the library TEllipsoid's.
inline long double RedfearnE2(long double f) { return 2 * f - f * f; }

// The coefficients for e² = 2f − f², with e⁴ = e²·e² and e⁶ = e²·e²·e².
inline TMeridianDistanceCoefficients MeridianDistanceCoefficients(long double e2) {
  const long double e4 = e2 * e2;
  const long double e6 = e2 * e2 * e2;
  return {1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256, 0.375L * (e2 + e4 / 4 + 15 * e6 / 128),
          0.05859375L * (e4 + 3 * e6 / 4), 35 * e6 / 3072};
}

// Sine and cosine of 2φ, 4φ and 6φ from those of φ: the double-angle formulae
// twice (cos 4φ = 1 − 2·sin²2φ) and the addition formulae for 6φ = 2φ + 4φ.
struct TMultipleAngles {
  TSinCos Double, Quadruple, Sextuple;
};

inline TMultipleAngles MultipleAngles(TSinCos p) {
  const long double cos2 = (p.Cos - p.Sin) * (p.Cos + p.Sin);
  const long double sin2 = 2 * (p.Sin * p.Cos);
  const long double sin4 = 2 * (sin2 * cos2);
  const long double cos4 = 1 - 2 * (sin2 * sin2);
  return {{sin2, cos2}, {sin4, cos4}, {sin2 * cos4 + cos2 * sin4, cos2 * cos4 - sin2 * sin4}};
}

// m / a at latitude φ (radians) from the sines of 2φ, 4φ and 6φ.
inline long double MeridianDistanceOverA(const TMeridianDistanceCoefficients& c, long double phi,
                                         long double sin2, long double sin4, long double sin6) {
  return c.A0 * phi - c.A2 * sin2 + c.A4 * sin4 - c.A6 * sin6;
}

// m / a and its derivative d(m / a)/dφ at latitude φ, whose sine and cosine are
// given.
struct TMeridianDistance {
  long double OverA, Derivative;
};

inline TMeridianDistance MeridianDistanceAndDerivative(const TMeridianDistanceCoefficients& c,
                                                       long double phi, TSinCos p) {
  const TMultipleAngles m = MultipleAngles(p);
  return {MeridianDistanceOverA(c, phi, m.Double.Sin, m.Quadruple.Sin, m.Sextuple.Sin),
          c.A0 - 2 * c.A2 * m.Double.Cos + 4 * c.A4 * m.Quadruple.Cos - 6 * c.A6 * m.Sextuple.Cos};
}

}  // namespace kestrane
