#pragma once
// Grid coordinates moved by a small datum shift that keeps the ellipsoid and
// the projection (MGA94 to MGA2020, in one zone): the input plus the shift
// of the grid coordinates, the shift found as a change rather than from new
// coordinates.
//
// Krüger's series make the grid a conformal map w(u) of the isometric
// coordinates u = ψ + iω (ψ the isometric latitude, ω the longitude from the
// central meridian): ζ' = gd(u) on the sphere, then ζ = ξ + iη from ζ' by the
// α series, w = k0·A·ζ. The shift of the point moves u by δu = δψ + iδω, and
// w by
//
//   Δw = k0·A·(ζ_u·δu + ζ_uu·δu²/2 + ζ_uuu·δu³/6) + O(k0·A·|δu|⁴),
//
// whose derivatives come from those of the β series that ζ' = g(ζ) =
// ζ − Σβ_j sin 2jζ is (Karney 2011, eq. 11): g'·ζ_u = gd', g'·ζ_uu = gd'' −
// g''·ζ_u², g'·ζ_uuu = gd''' − g'''·ζ_u³ − 3g''·ζ_u·ζ_uu, with gd' = sech u,
// gd'' = −sech u·tanh u, gd''' = sech u·(2 tanh²u − 1). The point u itself
// (the inverse of the input, the geodetic latitude from the conformal by its
// series in n) and δu (geodesy/datum/GeodeticShift.h, then
// δψ = asinh((sin φ₁ − sin φ₀)/(cos φ₀ cos φ₁)) − e·atanh(e(sin φ₁ − sin φ₀)/(1 − e² sin φ₀ sin
// φ₁)), the differences of ψ = asinh(tan φ) − e·atanh(e sin φ) without cancellation) are needed
// only to the shift's own precision, 1e-16 of a few metres, so all of it runs in double precision:
// an error ε in the point changes Δw by about ε·|Δw|/a. Up to |δu| = 1e-5 the term left out is
// below 1e-14 m (GDA94 to GDA2020 is |δu| ≈ 3e-7); the sum is added to the input in extended
// precision.

#include "geodesy/datum/GeodeticShift.h"
#include "geodesy/projection/Krueger.h"

namespace kestrane {

// Points shifted side by side, one in each lane (platform/DoubleLanes.h):
// each point's coordinates and central meridian in, and whether it was
// shifted.
struct TGridShiftLanes {
  long double Easting[kDoubleLanes], Northing[kDoubleLanes], Height[kDoubleLanes];
  double SinCentralMeridian[kDoubleLanes], CosCentralMeridian[kDoubleLanes];
  bool Shifted[kDoubleLanes];
};

class TKruegerGridShift {
public:
  // Krüger's series of the ellipsoid (a, series), the central scale factor
  // and the false origin of the projection, and the shift on that ellipsoid.
  TKruegerGridShift(long double a, const TKruegerSeries& series, long double k0,
                    long double falseEasting, long double falseNorthing,
                    const TGeodeticShift& shift);

  // easting, northing (metres) and height about a central meridian whose
  // sine and cosine are given, moved in place. False, with nothing changed,
  // where the method does not reach (|ξ| above 1.5, latitudes beyond some
  // 86°; |η| above 0.3, some 17° from the central meridian; what
  // TGeodeticShift::Solve refuses; |δu| above 1e-5): the caller then goes the
  // long way, which also refuses what has no answer. Within its reach no
  // arithmetic fault can arise; a coordinate that is not finite is not
  // reached.
  bool Shift(long double& easting, long double& northing, long double& height,
             double sinCentralMeridian, double cosCentralMeridian) const;
  // The same for the points of the lanes, each moved (or not) bit for bit as
  // Shift moves it alone, in under half the time of each alone.
  void Shift(TGridShiftLanes& lanes) const;

private:
  // Shift of lanes, and the same built for AVX (platform/DoubleLanes.h).
  void ShiftLanes(TGridShiftLanes& lanes) const;
  void ShiftLanesAvx(TGridShiftLanes& lanes) const;
  // Whether a point lies within reach (above), and its ξ and η there.
  bool InReach(long double easting, long double northing, long double height, double& xi,
               double& eta) const;
  // The change of northing and easting over k0·A, and of the height, of
  // points within reach, in double precision (double, or TDoubleLanes); the
  // lanes it reaches.
  template <class T>
  TMaskOf<T> Change(T xi, T eta, T height, T sinCentralMeridian, T cosCentralMeridian, T& northing,
                    T& easting, T& heightChange) const;

  static constexpr int kTerms = 6;  // of the β series: β₇ is below 1e-20
  double beta_[kTerms + 1][4];      // β_j, 2j·β_j, 4j²·β_j, 8j³·β_j, j = 1..kTerms
  static constexpr int kLatitudeTerms = 6;
  double latitude_[kLatitudeTerms + 1];  // d_j of φ − χ = Σ d_j sin 2jχ
  double e_, e2_;
  long double kA_, inverseKA_, falseEasting_, falseNorthing_;
  const TGeodeticShift& shift_;
};

}  // namespace kestrane
