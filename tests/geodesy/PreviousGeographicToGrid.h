#pragma once
// GeographicToGrid as it was before its tangent came from a kernel of its own
// and its terms were taken by the power of ω: the same circular functions of a
// reduced latitude, the terms in the order the series print them, and the
// tangent from glibc's tanl (its reciprocal above 45°, corrected to first
// order for the reduced argument's low part) or, where the tests ask, from the
// kernels that replaced it. With the kernels it must give GeographicToGrid's
// results bit for bit: only the tangent's evaluation changed. It is not part
// of the program.

#include <cmath>

#include "geodesy/SineCosine.h"
#include "geodesy/projection/MeridianDistance.h"
#include "geodesy/projection/UGeodesy.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

enum class TPreviousTangent { Tanl, Kernels };

struct TPreviousGrid {
  TGridCoordinates Grid;
  long double Tangent;  // tan φ as the series took it
};

template <TPreviousTangent kTangent>
TPreviousGrid PreviousGeographicToGrid(long double latitude, long double longitude,
                                       long double centralMeridian, long double a,
                                       long double f, long double k0,
                                       long double falseEasting, long double falseNorthing) {
  constexpr long double kHalfPi1 = 1.570796326794896619256404L;
  constexpr long double kHalfPi2 = -2.508278806334166011725879e-20L;
  constexpr long double kHalfPi3 = -5.278473996974668265905122e-40L;
  constexpr long double kQuarterPi = kHalfPi1 / 2;
  constexpr long double kReducedLimit = 2.35L;
  FloatFaultCheck faults;
  Launder(latitude, longitude, centralMeridian, a, f, k0, falseEasting, falseNorthing);

  const long double phi = latitude * kRadiansPerDegree;
  long double fSin, fCos, fTan, fSin2, fSin4, fSin6;
  const long double size = fabsl(phi);
  bool library = false;
  if (std::islessequal(size, kQuarterPi)) {
    fTan = kTangent == TPreviousTangent::Tanl ? tanl(phi) : TangentKernel(phi);
    const TSinCos sc = SinCosKernel(phi);
    fSin = sc.Sin;
    fCos = sc.Cos;
  } else if (std::isless(size, kReducedLimit)) {
    const long double d = kHalfPi1 - size;
    const long double high = d + kHalfPi2;
    const long double highLessD = high - d;
    const long double low = ((d - (high - highLessD)) + (kHalfPi2 - highLessD)) + kHalfPi3;
    const TSinCos sc = SinCosKernel(high);
    const long double sinSize = sc.Cos - low * sc.Sin;
    long double tanSize;
    if (kTangent == TPreviousTangent::Tanl) {
      const long double cotHigh = 1 / tanl(high);
      tanSize = cotHigh - low * (1 + cotHigh * cotHigh);
    } else {
      tanSize = CotangentKernel(high, low);
    }
    fCos = sc.Sin + low * sc.Cos;
    const bool south = std::signbit(phi);
    fSin = south ? -sinSize : sinSize;
    fTan = south ? -tanSize : tanSize;
  } else {
    fSin = sinl(phi);
    fCos = cosl(phi);
    fTan = tanl(phi);
    fSin2 = sinl(2 * phi);
    fSin4 = sinl(4 * phi);
    fSin6 = sinl(6 * phi);
    library = true;
  }
  if (!library) {
    const TMultipleAngles multiple = MultipleAngles({fSin, fCos});
    fSin2 = multiple.Double.Sin;
    fSin4 = multiple.Quadruple.Sin;
    fSin6 = multiple.Sextuple.Sin;
  }

  const long double e2 = RedfearnE2(f);
  const long double sinPhi = fSin;
  const long double cosPhi = fCos;
  const long double q = 1 - e2 * (sinPhi * sinPhi);
  const long double sqrtQ = sqrtl(q);
  const long double nu = a / sqrtQ;
  const long double rho = a * (1 - e2) / (q * sqrtQ);
  const long double omega = (longitude - centralMeridian) * kRadiansPerDegree;
  const long double psi = nu / rho;
  const long double t = fTan;
  const TMeridianDistanceCoefficients coefficients = MeridianDistanceCoefficients(e2);
  const long double m = a * MeridianDistanceOverA(coefficients, phi, fSin2, fSin4, fSin6);

  const long double w2 = omega * omega, w3 = w2 * omega, w4 = w3 * omega, w5 = w4 * omega,
                    w6 = w5 * omega, w7 = w6 * omega, w8 = w7 * omega;
  const long double c2 = cosPhi * cosPhi, c3 = c2 * cosPhi, c4 = c3 * cosPhi,
                    c5 = c4 * cosPhi, c6 = c5 * cosPhi, c7 = c6 * cosPhi;
  const long double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const long double psi2 = psi * psi, psi3 = psi2 * psi, psi4 = psi3 * psi;

  const long double E1 = nu * omega * cosPhi;
  const long double E2 = nu * (w3 / 6) * c3 * (psi - t2);
  const long double E3 = nu * (w5 / 120) * c5 *
                         (4 * psi3 * (1 - 6 * t2) + psi2 * (1 + 8 * t2) - 2 * t2 * psi + t4);
  const long double E4 = nu * (w7 / 5040) * c7 * (61 - 479 * t2 + 179 * t4 - t6);

  const long double nuSin = nu * sinPhi;
  const long double N1 = nuSin * (w2 / 2) * cosPhi;
  const long double N2 = nuSin * (w4 / 24) * c3 * (4 * psi2 + psi - t2);
  const long double N3 = nuSin * (w6 / 720) * c5 *
                         (8 * psi4 * (11 - 24 * t2) - 28 * psi3 * (1 - 6 * t2) +
                          psi2 * (1 - 32 * t2) - 2 * t2 * psi + t4);
  const long double N4 = nuSin * (w8 / 40320) * c7 * (1385 - 3111 * t2 + 543 * t4 - t6);

  TGridCoordinates grid;
  grid.Easting = k0 * (E1 + E2 + E3 + E4) + falseEasting;
  grid.Northing = k0 * (m + N1 + N2 + N3 + N4) + falseNorthing;

  const long double g1 = -sinPhi * omega;
  const long double g2 = -sinPhi * (w3 / 3) * c2 * (2 * psi2 - psi);
  const long double g3 = -sinPhi * (w5 / 15) * c4 *
                         (psi4 * (11 - 24 * t2) - psi3 * (11 - 36 * t2) +
                          2 * psi2 * (1 - 7 * t2) + psi * t2);
  grid.Convergence = (g1 + g2 + g3) * kDegreesPerRadian;

  grid.Scale = k0 * (1 + (w2 / 2) * c2 * psi +
                     (w4 / 24) * c4 *
                         (4 * psi3 * (1 - 6 * t2) + psi2 * (1 + 24 * t2) - 4 * psi * t2) +
                     (w6 / 720) * c6 * (61 - 148 * t2 + 16 * t4));

  Launder(grid);
  faults.Check();
  return {grid, t};
}

}  // namespace kestrane
