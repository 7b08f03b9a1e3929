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

template <class T>
struct TComplex {
  T Re, Im;
};
template <class T>
inline TComplex<T> operator+(TComplex<T> x, TComplex<T> y) {
  return {x.Re + y.Re, x.Im + y.Im};
}
template <class T>
inline TComplex<T> operator-(TComplex<T> x, TComplex<T> y) {
  return {x.Re - y.Re, x.Im - y.Im};
}
template <class T>
inline TComplex<T> operator*(TComplex<T> x, TComplex<T> y) {
  return {x.Re * y.Re - x.Im * y.Im, x.Re * y.Im + x.Im * y.Re};
}
template <class T>
inline TComplex<T> operator*(double s, TComplex<T> x) {
  return {s * x.Re, s * x.Im};
}
template <class T>
inline TComplex<T> Inverse(TComplex<T> x) {
  const T m = 1 / (x.Re * x.Re + x.Im * x.Im);
  return {x.Re * m, -x.Im * m};
}

// The C library's sine and cosine, and e^x − 1, lane by lane.
inline void SinCos(double x, double& s, double& c) {
  sincos(x, &s, &c);
}
inline void SinCos(const TDoubleLanes& x, TDoubleLanes& s, TDoubleLanes& c) {
  for (int l = 0; l < kDoubleLanes; ++l) {
    double sl, cl;
    sincos(Lane(x, l), &sl, &cl);
    SetLane(s, l, sl), SetLane(c, l, cl);
  }
}
inline double Expm1(double x) {
  return std::expm1(x);
}
inline TDoubleLanes Expm1(TDoubleLanes x) {
  for (int l = 0; l < kDoubleLanes; ++l) SetLane(x, l, std::expm1(Lane(x, l)));
  return x;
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

inline bool TKruegerGridShift::InReach(long double easting, long double northing,
                                       long double height, double& xi, double& eta) const {
  const long double xiExtended = (northing - falseNorthing_) * inverseKA_;
  const long double etaExtended = (easting - falseEasting_) * inverseKA_;
  if (!(std::fabs(xiExtended) <= kReachXi && std::fabs(etaExtended) <= kReachEta &&
        std::isfinite(height)))
    return false;
  xi = static_cast<double>(xiExtended), eta = static_cast<double>(etaExtended);
  return true;
}

// Inlined into both Shifts: a call of it alone would cost the one point's a
// few per cent.
template <class T>
[[gnu::always_inline]] inline TMaskOf<T> TKruegerGridShift::Change(T xi, T eta, T height,
                                                                   T sinCentralMeridian,
                                                                   T cosCentralMeridian,
                                                                   T& northing, T& easting,
                                                                   T& heightChange) const {
  // ζ = ξ + iη, and the β series at it by Clenshaw's recurrence: Σβ_j sin 2jζ,
  // and g' = 1 − Σ2jβ_j cos 2jζ, to β₆; g'' and g''' multiply δu² and δu³
  // (below 1e-13 of Δw) and take β₁ and β₂ alone (the rest is 1e-8 of them).
  T sinXi, cosXi;
  SinCos(xi, sinXi, cosXi);
  const T expm1Eta = Expm1(eta), expEta = 1 + expm1Eta;
  const T sinhEta = (expm1Eta + expm1Eta / expEta) / 2, coshEta = (expEta + 1 / expEta) / 2;
  const T s2 = 2 * sinXi * cosXi, c2 = (cosXi - sinXi) * (cosXi + sinXi);
  const T sh2 = 2 * sinhEta * coshEta, ch2 = coshEta * coshEta + sinhEta * sinhEta;
  using C = TComplex<T>;
  const T zero{}, one = EveryLane<T>(1);
  const C sin2{s2 * ch2, c2 * sh2}, cos2{c2 * ch2, -s2 * sh2}, twoCos2 = 2 * cos2;
  C b1{zero, zero}, b2{zero, zero}, d1{zero, zero}, d2{zero, zero};
  for (int j = kTerms; j >= 1; --j) {
    const C b0 = twoCos2 * b1 - b2 + C{EveryLane<T>(beta_[j][0]), zero};
    const C d0 = twoCos2 * d1 - d2 + C{EveryLane<T>(beta_[j][1]), zero};
    b2 = b1, b1 = b0, d2 = d1, d1 = d0;
  }
  const C sum = sin2 * b1;
  const C g1 = C{one, zero} - (cos2 * d1 - d2);
  const C sin4 = 2 * (sin2 * cos2), cos4 = cos2 * cos2 - sin2 * sin2;
  const C g2 = beta_[1][2] * sin2 + beta_[2][2] * sin4;
  const C g3 = beta_[1][3] * cos2 + beta_[2][3] * cos4;

  // ζ' = ζ − Σ: its sines turned from those of ζ; then on the sphere tan χ,
  // sec χ, sin ω and cos ω, and u's hyperbolic functions, cosh u =
  // sec χ cos ω + i tan χ sin ω and sinh u = tan χ cos ω + i sec χ sin ω.
  const TSmallAngleOf<T> turn = SmallAngle(-sum.Re), area = SmallArea(-sum.Im);
  const T sinXiP = sinXi + (cosXi * turn.Sin - sinXi * turn.Vers);
  const T cosXiP = cosXi - (sinXi * turn.Sin + cosXi * turn.Vers);
  const T sinhEtaP = sinhEta + (coshEta * area.Sin + sinhEta * area.Vers);
  const T coshEtaP = coshEta + (sinhEta * area.Sin + coshEta * area.Vers);
  const T r = Sqrt(sinhEtaP * sinhEtaP + cosXiP * cosXiP), inverseR = 1 / r;
  const T tanChi = sinXiP * inverseR, secChi = coshEtaP * inverseR;
  const T sinOmega = sinhEtaP * inverseR, cosOmega = cosXiP * inverseR;
  const C sech = Inverse(C{secChi * cosOmega, tanChi * sinOmega});
  const C tanh = C{tanChi * cosOmega, secChi * sinOmega} * sech;
  const C gd1 = sech, gd2 = C{zero, zero} - sech * tanh,
          gd3 = sech * (2 * (tanh * tanh) - C{one, zero});
  const C inverseG1 = Inverse(g1);
  const C zu = gd1 * inverseG1;
  const C zuu = (gd2 - g2 * zu * zu) * inverseG1;
  const C zuuu = (gd3 - g3 * zu * zu * zu - 3 * (g2 * zu * zuu)) * inverseG1;

  // The geodetic latitude from the conformal: φ = χ + Σ d_j sin 2jχ, the series
  // in n to n⁶ (Karney 2023, "On auxiliary latitudes"), whose first term left
  // out is below 1e-19 rad.
  const T inverseCosh = 1 / coshEtaP;
  const T sinChi = sinXiP * inverseCosh, cosChi = r * inverseCosh;
  const T twoC2 = 2 * (cosChi - sinChi) * (cosChi + sinChi);
  T l1 = zero, l2 = zero;
  for (int j = kLatitudeTerms; j >= 1; --j) {
    const T l0 = latitude_[j] + twoC2 * l1 - l2;
    l2 = l1, l1 = l0;
  }
  const TSmallAngleOf<T> latitudeTurn = SmallAngle(2 * sinChi * cosChi * l1);
  const T sinPhi = sinChi + (cosChi * latitudeTurn.Sin - sinChi * latitudeTurn.Vers);
  const T cosPhi = cosChi - (sinChi * latitudeTurn.Sin + cosChi * latitudeTurn.Vers);

  TShiftChangeOf<T> change{};
  const TShiftPointOf<T> point{
      sinPhi, cosPhi, sinCentralMeridian * cosOmega + cosCentralMeridian * sinOmega,
      cosCentralMeridian * cosOmega - sinCentralMeridian * sinOmega, height};
  const TMaskOf<T> solved = shift_.Solve(point, change);
  if (!Any(solved)) return solved;

  // δu = δψ + iδλ. (Where Solve gave up, the values are of no point but
  // finite.)
  const T x = change.SinPhiChange / (cosPhi * change.CosPhi);
  const T y = e_ * change.SinPhiChange / (1 - e2_ * sinPhi * change.SinPhi);
  const C du{(x - x * x * x * kSixth) - e_ * (y + y * y * y * kThird), change.Longitude};
  const TMaskOf<T> reached = And(solved, Abs(du.Re) + Abs(du.Im) <= kMaxIsometricChange);
  const C du2 = du * du;
  const C dz = zu * du + 0.5 * (zuu * du2) + kSixth * (zuuu * (du2 * du));
  northing = dz.Re;
  easting = dz.Im;
  heightChange = change.Height;
  return reached;
}

bool TKruegerGridShift::Shift(long double& easting, long double& northing, long double& height,
                              double sinCentralMeridian, double cosCentralMeridian) const {
  double xi, eta, dNorthing, dEasting, dHeight;
  if (!InReach(easting, northing, height, xi, eta) ||
      !Change(xi, eta, static_cast<double>(height), sinCentralMeridian, cosCentralMeridian,
              dNorthing, dEasting, dHeight))
    return false;
  northing += kA_ * dNorthing;
  easting += kA_ * dEasting;
  height += dHeight;
  return true;
}

void TKruegerGridShift::Shift(TGridShiftLanes& lanes) const {
  if (UseAvx())
    ShiftLanesAvx(lanes);
  else
    ShiftLanes(lanes);
}

KESTRANE_AVX_KERNEL void TKruegerGridShift::ShiftLanesAvx(TGridShiftLanes& lanes) const {
  ShiftLanes(lanes);
}

void TKruegerGridShift::ShiftLanes(TGridShiftLanes& lanes) const {
  // A point out of reach is worked as one at the origin, which raises no
  // flag, and left as it is.
  TDoubleLanes xi{}, eta{}, height{}, sinMeridian{}, cosMeridian{};
  bool reach[kDoubleLanes];
  for (int l = 0; l < kDoubleLanes; ++l) {
    double x = 0, e = 0;
    reach[l] = InReach(lanes.Easting[l], lanes.Northing[l], lanes.Height[l], x, e);
    if (reach[l]) {
      SetLane(xi, l, x), SetLane(eta, l, e);
      SetLane(height, l, static_cast<double>(lanes.Height[l]));
    }
    SetLane(sinMeridian, l, lanes.SinCentralMeridian[l]);
    SetLane(cosMeridian, l, lanes.CosCentralMeridian[l]);
  }
  TDoubleLanes dNorthing, dEasting, dHeight;
  const TLaneMask reached =
      Change(xi, eta, height, sinMeridian, cosMeridian, dNorthing, dEasting, dHeight);
  for (int l = 0; l < kDoubleLanes; ++l) {
    lanes.Shifted[l] = reach[l] && Lane(reached, l);
    if (!lanes.Shifted[l]) continue;
    lanes.Northing[l] += kA_ * Lane(dNorthing, l);
    lanes.Easting[l] += kA_ * Lane(dEasting, l);
    lanes.Height[l] += Lane(dHeight, l);
  }
}

}  // namespace kestrane
