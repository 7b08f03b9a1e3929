#include "geodesy/projection/UGeodesy.h"

#include <cmath>

#include "geodesy/projection/MeridianDistance.h"
#include "geodesy/SineCosine.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

namespace {

// π/2 in three extended-precision parts, high to low (Cody and Waite's
// reduction): kHalfPi1 − x is exact for x in [kHalfPi1/2, 2·kHalfPi1] (Sterbenz).
constexpr long double kHalfPi1 = 1.570796326794896619256404L;
constexpr long double kHalfPi2 = -2.508278806334166011725879e-20L;
constexpr long double kHalfPi3 = -5.278473996974668265905122e-40L;
// The reduced argument's range: |φ| up to kHalfPi1/2 (just above π/4) is taken
// as it stands, up to kReducedLimit (about 135°) as π/2 − |φ|.
constexpr long double kQuarterPi = kHalfPi1 / 2;
constexpr long double kReducedLimit = 2.35L;

// The six circular functions of the latitude the series take.
struct TLatitudeFunctions {
  long double Sin, Cos, Tan;  // of φ; Tan from a tangent kernel, never Sin / Cos
  long double Sin2, Sin4, Sin6;  // of 2φ, 4φ, 6φ
};

// Up to about 135° of latitude, sin φ and cos φ come from an argument reduced
// to |r| <= π/4 and sin 2φ, 4φ and 6φ from them by the double-angle and
// addition formulae: glibc's sinl takes a slow general reduction from π/4 on.
// The tangent is TangentKernel's of φ up to π/4, beyond it CotangentKernel's
// of the reduced argument (SineCosine.h): within 0.66 ulp, where glibc's tanl
// was within 0.84 and the reciprocal of its tangent within 1.9. Beyond 135°, and for a NaN or an infinity (which fail the quiet
// comparison), every value is the library function's of φ, 2φ, 4φ and 6φ, so
// that those give what they always gave.
[[gnu::always_inline]] inline TLatitudeFunctions LatitudeFunctions(long double phi) {
  TLatitudeFunctions f;
  const long double size = fabsl(phi);
  if (std::islessequal(size, kQuarterPi)) {
    f.Tan = TangentKernel(phi);
    const TSinCos sc = SinCosKernel(phi);
    f.Sin = sc.Sin;
    f.Cos = sc.Cos;
  } else if (std::isless(size, kReducedLimit)) {
    // r = π/2 − |φ| as high + low: the first difference is exact, the sum
    // with the next part is split by Knuth's two-sum.
    const long double d = kHalfPi1 - size;
    const long double high = d + kHalfPi2;
    const long double highLessD = high - d;
    const long double low = ((d - (high - highLessD)) + (kHalfPi2 - highLessD)) + kHalfPi3;
    const TSinCos sc = SinCosKernel(high);
    // First-order corrections for the low part: sin and cos of high + low.
    const long double sinSize = sc.Cos - low * sc.Sin;
    const long double tanSize = CotangentKernel(high, low);
    f.Cos = sc.Sin + low * sc.Cos;
    const bool south = trig_detail::Negative(phi);
    f.Sin = south ? -sinSize : sinSize;
    f.Tan = south ? -tanSize : tanSize;
  } else {
    f.Sin = sinl(phi);
    f.Cos = cosl(phi);
    f.Tan = tanl(phi);
    f.Sin2 = sinl(2 * phi);
    f.Sin4 = sinl(4 * phi);
    f.Sin6 = sinl(6 * phi);
    return f;
  }
  const TMultipleAngles multiple = MultipleAngles({f.Sin, f.Cos});
  f.Sin2 = multiple.Double.Sin;
  f.Sin4 = multiple.Quadruple.Sin;
  f.Sin6 = multiple.Sextuple.Sin;
  return f;
}
}  // namespace

namespace {
// Redfearn's series, as in Redfearn, J.C.B. (1948), "Transverse Mercator formulae",
// Empire Survey Review 9(69), with the meridian distance of the GDA Technical Manual,
// each input read where the caller keeps it: GeographicToGrid's own arguments
// (a copy of eight extended values costs more than a tenth of the conversion,
// the more as the caller's stores of them are still on their way), or the
// parameters kept together. Never inlined: the inputs then stay memory the
// caller may change, which the fault check's reading of the flags orders, so
// no arithmetic on them moves above it (inlined, a copy would be a local the
// compiler could read early).
template <class TFaultCheck>
__attribute__((noinline)) TGridCoordinates RedfearnSeries(
    const long double& latitude, const long double& longitude,
    const long double& centralMeridian, const long double& a, const long double& f,
    const long double& k0, const long double& falseEasting, const long double& falseNorthing) {
  TFaultCheck faults;

  // 1. Latitude in radians, the ellipsoid's radii of curvature, ω, ψ and t.
  const long double phi = latitude * kRadiansPerDegree;
  const long double e2 = RedfearnE2(f);
  const TLatitudeFunctions circular = LatitudeFunctions(phi);
  const long double sinPhi = circular.Sin;
  const long double cosPhi = circular.Cos;
  const long double q = 1 - e2 * (sinPhi * sinPhi);
  const long double sqrtQ = sqrtl(q);  // q^0.5; q^1.5 is q·q^0.5
  const long double nu = a / sqrtQ;
  const long double rho = a * (1 - e2) / (q * sqrtQ);
  const long double omega = (longitude - centralMeridian) * kRadiansPerDegree;
  const long double psi = nu / rho;
  const long double t = circular.Tan;

  // 2. Meridian distance coefficients.
  const TMeridianDistanceCoefficients coefficients = MeridianDistanceCoefficients(e2);

  // 3. Meridian distance from the equator.
  const long double m =
      a * MeridianDistanceOverA(coefficients, phi, circular.Sin2, circular.Sin4, circular.Sin6);

  // 4.-8. The terms of easting, northing, convergence and scale by the power
  // of ω they carry, each sum taken in its own order.
  const long double nuSin = nu * sinPhi;
  const long double E1 = nu * omega * cosPhi;
  const long double g1 = -sinPhi * omega;
  const long double w2 = omega * omega;
  const long double N1 = nuSin * (w2 / 2) * cosPhi;
  long double northing = m + N1;
  const long double c2 = cosPhi * cosPhi;
  long double scale = 1 + (w2 / 2) * c2 * psi;

  const long double t2 = t * t;
  const long double w3 = w2 * omega, c3 = c2 * cosPhi;
  const long double E2 = nu * (w3 / 6) * c3 * (psi - t2);
  long double easting = E1 + E2;
  const long double psi2 = psi * psi;
  const long double g2 = -sinPhi * (w3 / 3) * c2 * (2 * psi2 - psi);
  long double convergence = g1 + g2;

  const long double w4 = w3 * omega, c4 = c3 * cosPhi;
  const long double N2 = nuSin * (w4 / 24) * c3 * (4 * psi2 + psi - t2);
  northing = northing + N2;
  const long double psi3 = psi2 * psi;
  scale = scale + (w4 / 24) * c4 *
                      (4 * psi3 * (1 - 6 * t2) + psi2 * (1 + 24 * t2) - 4 * psi * t2);

  const long double t4 = t2 * t2;
  const long double w5 = w4 * omega, c5 = c4 * cosPhi;
  const long double E3 = nu * (w5 / 120) * c5 *
                         (4 * psi3 * (1 - 6 * t2) + psi2 * (1 + 8 * t2) - 2 * t2 * psi + t4);
  easting = easting + E3;
  const long double psi4 = psi3 * psi;
  const long double g3 = -sinPhi * (w5 / 15) * c4 *
                         (psi4 * (11 - 24 * t2) - psi3 * (11 - 36 * t2) +
                          2 * psi2 * (1 - 7 * t2) + psi * t2);
  convergence = convergence + g3;

  const long double w6 = w5 * omega, c6 = c5 * cosPhi;
  const long double N3 = nuSin * (w6 / 720) * c5 *
                         (8 * psi4 * (11 - 24 * t2) - 28 * psi3 * (1 - 6 * t2) +
                          psi2 * (1 - 32 * t2) - 2 * t2 * psi + t4);
  northing = northing + N3;
  scale = scale + (w6 / 720) * c6 * (61 - 148 * t2 + 16 * t4);

  const long double t6 = t4 * t2;
  const long double w7 = w6 * omega, c7 = c6 * cosPhi;
  const long double E4 = nu * (w7 / 5040) * c7 * (61 - 479 * t2 + 179 * t4 - t6);
  easting = easting + E4;
  const long double w8 = w7 * omega;
  const long double N4 = nuSin * (w8 / 40320) * c7 * (1385 - 3111 * t2 + 543 * t4 - t6);
  northing = northing + N4;

  // The false origin is not scaled.
  TGridCoordinates grid;
  grid.Easting = k0 * easting + falseEasting;
  grid.Northing = k0 * northing + falseNorthing;
  grid.Convergence = convergence * kDegreesPerRadian;
  grid.Scale = k0 * scale;

  Launder(grid);
  faults.Check();
  return grid;
}
}  // namespace

TGridCoordinates GeographicToGrid(long double latitude, long double longitude,
                                  long double centralMeridian, long double a, long double f,
                                  long double k0, long double falseEasting,
                                  long double falseNorthing) {
  return RedfearnSeries<FloatFaultCheck>(latitude, longitude, centralMeridian, a, f, k0,
                                         falseEasting, falseNorthing);
}

template <class TFaultCheck>
TGridCoordinates RedfearnForward(const long double& latitude, const long double& longitude,
                                 const TProjectionParameters& parameters) {
  return RedfearnSeries<TFaultCheck>(latitude, longitude, parameters.CentralMeridian,
                                     parameters.A, parameters.F, parameters.K0,
                                     parameters.FalseEasting, parameters.FalseNorthing);
}
template TGridCoordinates RedfearnForward<FloatFaultCheck>(const long double&,
                                                           const long double&,
                                                           const TProjectionParameters&);
template TGridCoordinates RedfearnForward<TDeferredFaultCheck>(const long double&,
                                                               const long double&,
                                                               const TProjectionParameters&);

}  // namespace kestrane
