// The shift of grid coordinates through the derivatives of Krüger's series
// (geodesy/datum/KruegerShift.h), in double precision.

#include "geodesy/datum/KruegerShift.h"

#include <cmath>

namespace kestrane {

namespace {
constexpr long double kReachXi = 1.5L;   // |ξ|: latitudes to about 86°
constexpr long double kReachEta = 0.3L;  // |η|: some 17° from the central meridian at the equator
constexpr double kMaxIsometricChange = 1e-5;
constexpr double kThird = 1.0 / 3, kSixth = 1.0 / 6;

struct TComplex {
  double Re, Im;
};
inline TComplex operator+(TComplex x, TComplex y) {
  return {x.Re + y.Re, x.Im + y.Im};
}
inline TComplex operator-(TComplex x, TComplex y) {
  return {x.Re - y.Re, x.Im - y.Im};
}
inline TComplex operator*(TComplex x, TComplex y) {
  return {x.Re * y.Re - x.Im * y.Im, x.Re * y.Im + x.Im * y.Re};
}
inline TComplex operator*(double s, TComplex x) {
  return {s * x.Re, s * x.Im};
}
inline TComplex Inverse(TComplex x) {
  const double m = 1 / (x.Re * x.Re + x.Im * x.Im);
  return {x.Re * m, -x.Im * m};
}

}  // namespace

TKruegerGridShift::TKruegerGridShift(long double a, const TKruegerSeries& series, long double k0,
                                     long double falseEasting, long double falseNorthing,
                                     const TGeodeticShift& shift)
    : kA_(k0 * a * series.AOverA),
      falseEasting_(falseEasting),
      falseNorthing_(falseNorthing),
      shift_(shift) {
  for (int j = 1; j <= kTerms; ++j) {
    const long double b = series.Beta[j], twoJ = 2 * j;
    beta_[j][0] = static_cast<double>(b);
    beta_[j][1] = static_cast<double>(twoJ * b);
    beta_[j][2] = static_cast<double>(twoJ * twoJ * b);
    beta_[j][3] = static_cast<double>(twoJ * twoJ * twoJ * b);
  }
  // n from e², and the coefficients d_j of φ − χ.
  const long double bOverA = sqrtl(1 - series.E2), n = (1 - bOverA) / (1 + bOverA);
  const long double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  const long double d[kLatitudeTerms + 1] = {
      0,
      2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45 + 26 * n5 / 45 - 2854 * n6 / 675,
      7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45 + 2704 * n5 / 315 + 2323 * n6 / 945,
      56 * n3 / 15 - 136 * n4 / 35 - 1262 * n5 / 105 + 73814 * n6 / 2835,
      4279 * n4 / 630 - 332 * n5 / 35 - 399572 * n6 / 14175,
      4174 * n5 / 315 - 144838 * n6 / 6237,
      601676 * n6 / 22275};
  for (int j = 0; j <= kLatitudeTerms; ++j) latitude_[j] = static_cast<double>(d[j]);
  inverseKA_ = 1 / kA_;
  e_ = static_cast<double>(series.E);
  e2_ = static_cast<double>(series.E2);
}

bool TKruegerGridShift::Shift(long double& easting, long double& northing, long double& height,
                              double sinCentralMeridian, double cosCentralMeridian) const {
  const long double xiExtended = (northing - falseNorthing_) * inverseKA_;
  const long double etaExtended = (easting - falseEasting_) * inverseKA_;
  if (!(std::fabs(xiExtended) <= kReachXi && std::fabs(etaExtended) <= kReachEta &&
        std::isfinite(height)))
    return false;
  const double xi = static_cast<double>(xiExtended), eta = static_cast<double>(etaExtended);

  // ζ = ξ + iη, and the β series at it by Clenshaw's recurrence: Σβ_j sin 2jζ,
  // and g' = 1 − Σ2jβ_j cos 2jζ, to β₆; g'' and g''' multiply δu² and δu³
  // (below 1e-13 of Δw) and take β₁ and β₂ alone (the rest is 1e-8 of them).
  double sinXi, cosXi;
  sincos(xi, &sinXi, &cosXi);
  const double expm1Eta = std::expm1(eta), expEta = 1 + expm1Eta;
  const double sinhEta = (expm1Eta + expm1Eta / expEta) / 2, coshEta = (expEta + 1 / expEta) / 2;
  const double s2 = 2 * sinXi * cosXi, c2 = (cosXi - sinXi) * (cosXi + sinXi);
  const double sh2 = 2 * sinhEta * coshEta, ch2 = coshEta * coshEta + sinhEta * sinhEta;
  const TComplex sin2{s2 * ch2, c2 * sh2}, cos2{c2 * ch2, -s2 * sh2}, twoCos2 = 2 * cos2;
  TComplex b1{0, 0}, b2{0, 0}, d1{0, 0}, d2{0, 0};
  for (int j = kTerms; j >= 1; --j) {
    const TComplex b0 = twoCos2 * b1 - b2 + TComplex{beta_[j][0], 0};
    const TComplex d0 = twoCos2 * d1 - d2 + TComplex{beta_[j][1], 0};
    b2 = b1, b1 = b0, d2 = d1, d1 = d0;
  }
  const TComplex sum = sin2 * b1;
  const TComplex g1 = TComplex{1, 0} - (cos2 * d1 - d2);
  const TComplex sin4 = 2 * (sin2 * cos2), cos4 = cos2 * cos2 - sin2 * sin2;
  const TComplex g2 = beta_[1][2] * sin2 + beta_[2][2] * sin4;
  const TComplex g3 = beta_[1][3] * cos2 + beta_[2][3] * cos4;

  // ζ' = ζ − Σ: its sines turned from those of ζ; then on the sphere tan χ,
  // sec χ, sin ω and cos ω, and u's hyperbolic functions, cosh u =
  // sec χ cos ω + i tan χ sin ω and sinh u = tan χ cos ω + i sec χ sin ω.
  const TSmallAngle turn = SmallAngle(-sum.Re), area = SmallArea(-sum.Im);
  const double sinXiP = sinXi + (cosXi * turn.Sin - sinXi * turn.Vers);
  const double cosXiP = cosXi - (sinXi * turn.Sin + cosXi * turn.Vers);
  const double sinhEtaP = sinhEta + (coshEta * area.Sin + sinhEta * area.Vers);
  const double coshEtaP = coshEta + (sinhEta * area.Sin + coshEta * area.Vers);
  const double r = std::sqrt(sinhEtaP * sinhEtaP + cosXiP * cosXiP), inverseR = 1 / r;
  const double tanChi = sinXiP * inverseR, secChi = coshEtaP * inverseR;
  const double sinOmega = sinhEtaP * inverseR, cosOmega = cosXiP * inverseR;
  const TComplex sech = Inverse({secChi * cosOmega, tanChi * sinOmega});
  const TComplex tanh = TComplex{tanChi * cosOmega, secChi * sinOmega} * sech;
  const TComplex gd1 = sech, gd2 = TComplex{0, 0} - sech * tanh,
                 gd3 = sech * (2 * (tanh * tanh) - TComplex{1, 0});
  const TComplex inverseG1 = Inverse(g1);
  const TComplex zu = gd1 * inverseG1;
  const TComplex zuu = (gd2 - g2 * zu * zu) * inverseG1;
  const TComplex zuuu = (gd3 - g3 * zu * zu * zu - 3 * (g2 * zu * zuu)) * inverseG1;

  // The geodetic latitude from the conformal: φ = χ + Σ d_j sin 2jχ, the series
  // in n to n⁶ (Karney 2023, "On auxiliary latitudes"), whose first term left
  // out is below 1e-19 rad.
  const double inverseCosh = 1 / coshEtaP;
  const double sinChi = sinXiP * inverseCosh, cosChi = r * inverseCosh;
  const double twoC2 = 2 * (cosChi - sinChi) * (cosChi + sinChi);
  double l1 = 0, l2 = 0;
  for (int j = kLatitudeTerms; j >= 1; --j) {
    const double l0 = latitude_[j] + twoC2 * l1 - l2;
    l2 = l1, l1 = l0;
  }
  const TSmallAngle latitudeTurn = SmallAngle(2 * sinChi * cosChi * l1);
  const double sinPhi = sinChi + (cosChi * latitudeTurn.Sin - sinChi * latitudeTurn.Vers);
  const double cosPhi = cosChi - (sinChi * latitudeTurn.Sin + cosChi * latitudeTurn.Vers);

  TShiftChange change;
  const TShiftPoint point{
      sinPhi, cosPhi, sinCentralMeridian * cosOmega + cosCentralMeridian * sinOmega,
      cosCentralMeridian * cosOmega - sinCentralMeridian * sinOmega, static_cast<double>(height)};
  if (!shift_.Solve(point, change)) return false;

  // δu = δψ + iδλ.
  const double x = change.SinPhiChange / (cosPhi * change.CosPhi);
  const double y = e_ * change.SinPhiChange / (1 - e2_ * sinPhi * change.SinPhi);
  const TComplex du{(x - x * x * x * kSixth) - e_ * (y + y * y * y * kThird), change.Longitude};
  if (!(std::fabs(du.Re) + std::fabs(du.Im) <= kMaxIsometricChange)) return false;
  const TComplex du2 = du * du;
  const TComplex dz = zu * du + 0.5 * (zuu * du2) + kSixth * (zuuu * (du2 * du));
  northing += kA_ * dz.Re;
  easting += kA_ * dz.Im;
  height += change.Height;
  return true;
}

}  // namespace kestrane
