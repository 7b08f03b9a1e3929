#pragma once
// GeographicToGrid as it was before its circular functions were derived from a
// reduced argument and its fault check read the status words instead of saving
// and restoring the environment: every sine, cosine and tangent from glibc's
// sinl, cosl and tanl of φ, 2φ, 4φ and 6φ. The tests measure the program's
// conversion against it; it is not part of the program.

#include <cfenv>
#include <cmath>

#include "geodesy/SineCosine.h"  // kRadiansPerDegree, kDegreesPerRadian
#include "geodesy/projection/UGeodesy.h"
#include "kestrane/Errors.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

inline TGridCoordinates ReferenceGeographicToGrid(long double latitude, long double longitude,
                                                  long double centralMeridian, long double a,
                                                  long double f, long double k0,
                                                  long double falseEasting,
                                                  long double falseNorthing) {
  std::fexcept_t saved;
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  Launder(latitude, longitude, centralMeridian, a, f, k0, falseEasting, falseNorthing);

  const long double phi = latitude * kRadiansPerDegree;
  const long double e2 = 2 * f - f * f;
  const long double sinPhi = sinl(phi);
  const long double cosPhi = cosl(phi);
  const long double q = 1 - e2 * (sinPhi * sinPhi);
  const long double sqrtQ = sqrtl(q);
  const long double nu = a / sqrtQ;
  const long double rho = a * (1 - e2) / (q * sqrtQ);
  const long double omega = (longitude - centralMeridian) * kRadiansPerDegree;
  const long double psi = nu / rho;
  const long double t = tanl(phi);

  const long double e4 = e2 * e2;
  const long double e6 = e2 * e2 * e2;
  const long double A0 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
  const long double A2 = 0.375L * (e2 + e4 / 4 + 15 * e6 / 128);
  const long double A4 = 0.05859375L * (e4 + 3 * e6 / 4);
  const long double A6 = 35 * e6 / 3072;
  const long double m =
      a * (A0 * phi - A2 * sinl(2 * phi) + A4 * sinl(4 * phi) - A6 * sinl(6 * phi));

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
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
  if (raised & FE_DIVBYZERO) throw EZeroDivide();
  if (raised & FE_OVERFLOW) throw EOverflow();
  if (raised & FE_INVALID) throw EInvalidOp();
  return grid;
}

}  // namespace kestrane
