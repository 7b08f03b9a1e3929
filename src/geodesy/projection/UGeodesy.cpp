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
  long double Sin, Cos, Tan;  // of φ; Tan from the tangent function, never Sin / Cos
  long double Sin2, Sin4, Sin6;  // of 2φ, 4φ, 6φ
};

// Up to about 135° of latitude, sin φ and cos φ come from an argument reduced
// to |r| <= π/4 and sin 2φ, 4φ and 6φ from them by the double-angle and
// addition formulae: glibc's sinl takes a slow general reduction from π/4 on.
// The tangent is tanl's, of φ itself below π/4, else the cotangent of the
// reduced argument from tanl of it. Beyond 135°, and for a NaN or an infinity
// (which fail the quiet comparison), every value is the library function's of
// φ, 2φ, 4φ and 6φ, so that those give what they always gave.
TLatitudeFunctions LatitudeFunctions(long double phi) {
  TLatitudeFunctions f;
  const long double size = fabsl(phi);
  if (std::islessequal(size, kQuarterPi)) {
    f.Tan = tanl(phi);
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
    const long double tanHigh = tanl(high);
    const TSinCos sc = SinCosKernel(high);
    // First-order corrections for the low part: sin, cos and cot of high + low.
    const long double sinSize = sc.Cos - low * sc.Sin;
    const long double cotHigh = 1 / tanHigh;
    const long double tanSize = cotHigh - low * (1 + cotHigh * cotHigh);
    f.Cos = sc.Sin + low * sc.Cos;
    const bool south = std::signbit(phi);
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

TGridCoordinates GeographicToGrid(long double latitude, long double longitude,
                                  long double centralMeridian, long double a, long double f,
                                  long double k0, long double falseEasting,
                                  long double falseNorthing) {
  // Copying extended values raises no flag, not even for a signalling NaN.
  const TProjectionParameters parameters{centralMeridian, a, f, k0, falseEasting, falseNorthing};
  return RedfearnForward(latitude, longitude, parameters);
}

// Redfearn's series, as in Redfearn, J.C.B. (1948), "Transverse Mercator formulae",
// Empire Survey Review 9(69), with the meridian distance of the GDA Technical Manual.
// Never inlined: the inputs then stay memory the caller may change, which the
// fault check's reading of the flags orders, so no arithmetic on them moves
// above it (inlined into the call above, its copy would be a local the
// compiler could read early).
__attribute__((noinline)) TGridCoordinates RedfearnForward(const long double& latitude,
                                                           const long double& longitude,
                                                           const TProjectionParameters& parameters) {
  FloatFaultCheck faults;
  const long double &centralMeridian = parameters.CentralMeridian, &a = parameters.A,
                    &f = parameters.F, &k0 = parameters.K0,
                    &falseEasting = parameters.FalseEasting,
                    &falseNorthing = parameters.FalseNorthing;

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

  const long double w2 = omega * omega, w3 = w2 * omega, w4 = w3 * omega, w5 = w4 * omega,
                    w6 = w5 * omega, w7 = w6 * omega, w8 = w7 * omega;
  const long double c2 = cosPhi * cosPhi, c3 = c2 * cosPhi, c4 = c3 * cosPhi,
                    c5 = c4 * cosPhi, c6 = c5 * cosPhi, c7 = c6 * cosPhi;
  const long double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const long double psi2 = psi * psi, psi3 = psi2 * psi, psi4 = psi3 * psi;

  // 4. Easting terms.
  const long double E1 = nu * omega * cosPhi;
  const long double E2 = nu * (w3 / 6) * c3 * (psi - t2);
  const long double E3 = nu * (w5 / 120) * c5 *
                         (4 * psi3 * (1 - 6 * t2) + psi2 * (1 + 8 * t2) - 2 * t2 * psi + t4);
  const long double E4 = nu * (w7 / 5040) * c7 * (61 - 479 * t2 + 179 * t4 - t6);

  // 5. Northing terms.
  const long double nuSin = nu * sinPhi;
  const long double N1 = nuSin * (w2 / 2) * cosPhi;
  const long double N2 = nuSin * (w4 / 24) * c3 * (4 * psi2 + psi - t2);
  const long double N3 = nuSin * (w6 / 720) * c5 *
                         (8 * psi4 * (11 - 24 * t2) - 28 * psi3 * (1 - 6 * t2) +
                          psi2 * (1 - 32 * t2) - 2 * t2 * psi + t4);
  const long double N4 = nuSin * (w8 / 40320) * c7 * (1385 - 3111 * t2 + 543 * t4 - t6);

  // 6. Scaled sums; the false origin is not scaled.
  TGridCoordinates grid;
  grid.Easting = k0 * (E1 + E2 + E3 + E4) + falseEasting;
  grid.Northing = k0 * (m + N1 + N2 + N3 + N4) + falseNorthing;

  // 7. Grid convergence: three terms, to ω⁵.
  const long double g1 = -sinPhi * omega;
  const long double g2 = -sinPhi * (w3 / 3) * c2 * (2 * psi2 - psi);
  const long double g3 = -sinPhi * (w5 / 15) * c4 *
                         (psi4 * (11 - 24 * t2) - psi3 * (11 - 36 * t2) +
                          2 * psi2 * (1 - 7 * t2) + psi * t2);
  grid.Convergence = (g1 + g2 + g3) * kDegreesPerRadian;

  // 8. Point scale factor.
  grid.Scale = k0 * (1 + (w2 / 2) * c2 * psi +
                     (w4 / 24) * c4 *
                         (4 * psi3 * (1 - 6 * t2) + psi2 * (1 + 24 * t2) - 4 * psi * t2) +
                     (w6 / 720) * c6 * (61 - 148 * t2 + 16 * t4));

  Launder(grid);
  faults.Check();
  return grid;
}

}  // namespace kestrane
