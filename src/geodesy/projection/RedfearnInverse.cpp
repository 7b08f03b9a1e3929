// Grid to geographic by Redfearn's series, as the GDA Technical Manual gives it
// (ICSM, Geocentric Datum of Australia Technical Manual, "Grid to geographic"):
// the foot-point latitude, then the series in t', ψ' and x = E'/(k0·ν').

#include <cmath>

#include "geodesy/projection/MeridianDistance.h"
#include "geodesy/Refusals.h"
#include "geodesy/SineCosine.h"
#include "geodesy/projection/UGeodesy.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

namespace {

// The latitude whose meridian distance is m = a·mOverA: the manual's series of the
// rectifying latitude in n gives a start within 1e-9 rad, and one Newton step on
// the forward's own series (its coefficients, its truncation) ends it, so that a
// point on the central meridian comes back to the latitude it was projected from.
struct TFootPoint {
  long double Phi;
  TSinCos Trig;
};

TFootPoint FootPointLatitude(const TMeridianDistanceCoefficients& c, long double n,
                             long double mOverA) {
  const long double sigma = mOverA / c.A0;
  const TSinCos s = SinCosRadians(sigma);
  const TMultipleAngles multiple = MultipleAngles(s);
  const long double s2 = multiple.Double.Sin, s4 = multiple.Quadruple.Sin;
  const long double s6 = multiple.Sextuple.Sin, s8 = 2 * (s4 * multiple.Quadruple.Cos);
  const long double n2 = n * n, n3 = n2 * n, n4 = n2 * n2;
  const long double start = (1.5L * n - 27 * n3 / 32) * s2 + (21 * n2 / 16 - 55 * n4 / 32) * s4 +
                            (151 * n3 / 96) * s6 + (1097 * n4 / 512) * s8;
  TFootPoint p{sigma + start, RotateBy(s, start)};
  const TMeridianDistance m = MeridianDistanceAndDerivative(c, p.Phi, p.Trig);
  const long double step = (mOverA - m.OverA) / m.Derivative;
  p.Phi += step;
  p.Trig = RotateBy(p.Trig, step);
  return p;
}
}  // namespace

template <class TFaultCheck>
TGeographicCoordinates RedfearnReverse(const long double& easting, const long double& northing,
                                       const TProjectionParameters& parameters, long double* spread) {
  RequireFinite("easting", easting, kMetreDecimals);
  RequireFinite("northing", northing, kMetreDecimals);
  TFaultCheck faults;
  // Read where they are kept, after the flags (the check's reading orders them).
  const long double &centralMeridian = parameters.CentralMeridian, &a = parameters.A,
                    &f = parameters.F, &k0 = parameters.K0,
                    &falseEasting = parameters.FalseEasting,
                    &falseNorthing = parameters.FalseNorthing;

  const long double e2 = RedfearnE2(f);
  const long double n = f / (2 - f);
  const TMeridianDistanceCoefficients c = MeridianDistanceCoefficients(e2);
  const long double dE = easting - falseEasting;
  const long double mOverA = (northing - falseNorthing) / (k0 * a);
  // Beyond the meridian distance of the pole there is no foot-point latitude.
  if (!(std::fabs(mOverA) <= c.A0 * kHalfPi)) {
    faults.Check();  // a fault (a = 0, k0 = 0) comes first
    Refuse("northing", northing, kMetreDecimals, "lies beyond the pole");
  }

  // 1. The foot-point latitude φ' and the quantities at it.
  const TFootPoint foot = FootPointLatitude(c, n, mOverA);
  const long double sinPhi = foot.Trig.Sin, cosPhi = foot.Trig.Cos;
  const long double q = 1 - e2 * (sinPhi * sinPhi);
  const long double sqrtQ = sqrtl(q);
  const long double nu = a / sqrtQ;
  const long double rho = a * (1 - e2) / (q * sqrtQ);
  const long double psi = nu / rho;
  const long double t = sinPhi / cosPhi;
  const long double x = dE / (k0 * nu);

  const long double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const long double psi2 = psi * psi, psi3 = psi2 * psi, psi4 = psi2 * psi2;
  const long double x2 = x * x, x3 = x2 * x, x5 = x3 * x2, x7 = x5 * x2;

  // 2. Latitude.
  const long double tOverK0Rho = t / (k0 * rho);
  const long double L1 = tOverK0Rho * (x * dE / 2);
  const long double L2 = tOverK0Rho * (dE * x3 / 24) * (-4 * psi2 + 9 * psi * (1 - t2) + 12 * t2);
  const long double L3 = tOverK0Rho * (dE * x5 / 720) *
                         (8 * psi4 * (11 - 24 * t2) - 12 * psi3 * (21 - 71 * t2) +
                          15 * psi2 * (15 - 98 * t2 + 15 * t4) + 180 * psi * (5 * t2 - 3 * t4) +
                          360 * t4);
  const long double L4 =
      tOverK0Rho * (dE * x7 / 40320) * (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6);
  const long double phi = foot.Phi - L1 + L2 - L3 + L4;

  // 3. Longitude difference.
  const long double secPhi = 1 / cosPhi;
  const long double W1 = secPhi * x;
  const long double W2 = secPhi * (x3 / 6) * (psi + 2 * t2);
  const long double W3 = secPhi * (x5 / 120) *
                         (-4 * psi3 * (1 - 6 * t2) + psi2 * (9 - 68 * t2) + 72 * psi * t2 + 24 * t4);
  const long double W4 = secPhi * (x7 / 5040) * (61 + 662 * t2 + 1320 * t4 + 720 * t6);
  const long double omega = W1 - W2 + W3 - W4;
  if (spread) *spread = fabsl(W1) * (1 + x2 / 6);

  // 4. Grid convergence, to x⁷.
  const long double G1 = -t * x;
  const long double G2 = (t * x3 / 3) * (-2 * psi2 + 3 * psi + t2);
  const long double G3 = (t * x5 / 15) * (psi4 * (11 - 24 * t2) - 3 * psi3 * (8 - 23 * t2) +
                                          5 * psi2 * (3 - 14 * t2) + 30 * psi * t2 + 3 * t4);
  const long double G4 = (t * x7 / 315) * (17 + 77 * t2 + 105 * t4 + 45 * t6);

  // 5. Point scale factor, in u = (E'/k0)²/(ρ'ν') = ψ'·x².
  const long double u = psi * x2, u2 = u * u, u3 = u2 * u;
  const long double K2 = (u2 / 24) * (4 * psi * (1 - 6 * t2) - 3 * (1 - 16 * t2) - 24 * t2 / psi);

  TGeographicCoordinates geo;
  geo.Latitude = phi * kDegreesPerRadian;
  geo.Longitude = centralMeridian + omega * kDegreesPerRadian;
  geo.Convergence = (G1 + G2 - G3 + G4) * kDegreesPerRadian;
  geo.Scale = k0 * (1 + u / 2 + K2 + u3 / 720);

  Launder(geo);
  faults.Check();
  return geo;
}

template TGeographicCoordinates RedfearnReverse<FloatFaultCheck>(const long double&,
                                                                 const long double&,
                                                                 const TProjectionParameters&,
                                                                 long double*);
template TGeographicCoordinates RedfearnReverse<TDeferredFaultCheck>(
    const long double&, const long double&, const TProjectionParameters&, long double*);

}  // namespace kestrane
