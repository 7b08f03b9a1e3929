// Krüger's n-series of the transverse Mercator projection in the form of
// Karney, C.F.F. (2011), "Transverse Mercator with an accuracy of a few
// nanometers", J. Geodesy 85(8), 475-485 (also the GDA2020 Technical Manual):
// conformal latitude, the α series forward, the β series back, each summed with
// Clenshaw's recurrence in the complex angle ξ + iη, and convergence and scale
// from the derivative of the same sums.

#include "geodesy/projection/Krueger.h"

#include <cmath>

#include "geodesy/Refusals.h"
#include "geodesy/SineCosine.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

namespace {
constexpr int kMaxOrder = kKruegerMaxOrder;

// Karney (2011), eqs. (35) and (36) carried to n⁸: the coefficient of n^k in
// α_j (forward) and β_j (inverse), rows j = 1..8, columns k = 1..8.
constexpr long double kAlpha[kMaxOrder][kMaxOrder] = {
    {1.0L / 2, -2.0L / 3, 5.0L / 16, 41.0L / 180, -127.0L / 288, 7891.0L / 37800,
     72161.0L / 387072, -18975107.0L / 50803200},
    {0, 13.0L / 48, -3.0L / 5, 557.0L / 1440, 281.0L / 630, -1983433.0L / 1935360,
     13769.0L / 28800, 148003883.0L / 174182400},
    {0, 0, 61.0L / 240, -103.0L / 140, 15061.0L / 26880, 167603.0L / 181440,
     -67102379.0L / 29030400, 79682431.0L / 79833600},
    {0, 0, 0, 49561.0L / 161280, -179.0L / 168, 6601661.0L / 7257600, 97445.0L / 49896,
     -40176129013.0L / 7664025600},
    {0, 0, 0, 0, 34729.0L / 80640, -3418889.0L / 1995840, 14644087.0L / 9123840,
     2605413599.0L / 622702080},
    {0, 0, 0, 0, 0, 212378941.0L / 319334400, -30705481.0L / 10378368,
     175214326799.0L / 58118860800},
    {0, 0, 0, 0, 0, 0, 1522256789.0L / 1383782400, -16759934899.0L / 3113510400},
    {0, 0, 0, 0, 0, 0, 0, 1424729850961.0L / 743921418240},
};
constexpr long double kBeta[kMaxOrder][kMaxOrder] = {
    {1.0L / 2, -2.0L / 3, 37.0L / 96, -1.0L / 360, -81.0L / 512, 96199.0L / 604800,
     -5406467.0L / 38707200, 7944359.0L / 67737600},
    {0, 1.0L / 48, 1.0L / 15, -437.0L / 1440, 46.0L / 105, -1118711.0L / 3870720,
     51841.0L / 1209600, 24749483.0L / 348364800},
    {0, 0, 17.0L / 480, -37.0L / 840, -209.0L / 4480, 5569.0L / 90720, 9261899.0L / 58060800,
     -6457463.0L / 17740800},
    {0, 0, 0, 4397.0L / 161280, -11.0L / 504, -830251.0L / 7257600, 466511.0L / 2494800,
     324154477.0L / 7664025600},
    {0, 0, 0, 0, 4583.0L / 161280, -108847.0L / 3991680, -8005831.0L / 63866880,
     22894433.0L / 124540416},
    {0, 0, 0, 0, 0, 20648693.0L / 638668800, -16363163.0L / 518918400,
     -2204645983.0L / 12915302400},
    {0, 0, 0, 0, 0, 0, 219941297.0L / 5535129600, -497323811.0L / 12454041600},
    {0, 0, 0, 0, 0, 0, 0, 191773887257.0L / 3719607091200},
};

// atanh x; for the |x| ≤ 0.1 of e·sin φ on the earth's ellipsoids its series
// x + x³/3 + x⁵/5 + … to x²¹ (the first term left out is below 2^-66 of the
// result), in a fifth of atanhl's time. Its sum in Estrin's scheme, whose
// short chains of dependent operations are the conformal latitude's
// critical path; the coefficients from 1/5 on are doubles, their terms at
// most 2e-5 of the result. They are constants: with -frounding-math, 1.0L / k
// would be a division at run time.
constexpr long double kThird = 1.0L / 3;
constexpr double kInverseOdd[] = {1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11, 1.0 / 13,
                                  1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21};
long double Atanh(long double x) {
  if (!(std::fabs(x) <= 0.1L)) return atanhl(x);
  const long double z = x * x, z2 = z * z, z4 = z2 * z2;
  const double* a = kInverseOdd;
  const long double p01 = kThird + z * a[0], p23 = a[1] + z * a[2], p45 = a[3] + z * a[4],
                    p67 = a[5] + z * a[6], p89 = a[7] + z * a[8];
  const long double sum = (p01 + z2 * p23) + z4 * ((p45 + z2 * p67) + z4 * p89);
  return x + x * z * sum;
}

struct TComplex {
  long double Re, Im;
};
inline TComplex operator*(TComplex x, TComplex y) {
  return {x.Re * y.Re - x.Im * y.Im, x.Re * y.Im + x.Im * y.Re};
}

// Σ c_j sin 2jζ and Σ 2j·c_j cos 2jζ for j = 1..Order, ζ = ξ + iη, by Clenshaw's
// recurrence, from sin and cos of 2ξ and sinh and cosh of 2η.
struct TSeriesSum {
  TComplex Sum, Derivative;
};

// The coefficients of one series: c_j and 2j·c_j, in extended precision and
// rounded to double.
struct TSeriesCoefficients {
  const long double *C, *TwoJC;
  const double *CDouble, *TwoJCDouble;
};

// The whole recurrence in extended precision, from cos 2ζ and sin 2ζ. The sum
// and the derivative in loops of their own: together they hold ten values
// across an iteration, more than the x87 unit's eight registers, and spilled
// to memory; apart, each fits.
template <int Order>
[[gnu::noinline]] TSeriesSum ExtendedClenshawSum(const TSeriesCoefficients& c, TComplex cos2,
                                                 TComplex sin2) {
  const TComplex twoCos2 = {2 * cos2.Re, 2 * cos2.Im};
  TComplex b1{0, 0}, b2{0, 0}, d1{0, 0}, d2{0, 0};
#pragma GCC unroll 8
  for (int j = Order; j >= 1; --j) {
    const TComplex tb = twoCos2 * b1;
    const TComplex b0 = {c.C[j] + tb.Re - b2.Re, tb.Im - b2.Im};
    b2 = b1, b1 = b0;
  }
#pragma GCC unroll 8
  for (int j = Order; j >= 1; --j) {
    const TComplex td = twoCos2 * d1;
    const TComplex d0 = {c.TwoJC[j] + td.Re - d2.Re, td.Im - d2.Im};
    d2 = d1, d1 = d0;
  }
  const TComplex sum = sin2 * b1;
  const TComplex cd = cos2 * d1;
  return {sum, {cd.Re - d2.Re, cd.Im - d2.Im}};
}

// The first term in extended precision and the rest in double: c_j is of the
// order of n^j (n = 0.0017 on the earth's ellipsoids), so from j = 2 on the
// terms and their derivatives are below 1e-5 of the result even 35° from the
// central meridian, and double's rounding of them below 1e-21 of it. Their
// recurrence then runs on the SSE unit's sixteen registers, the sum's and
// the derivative's side by side. Where cosh 2η passes 2^100 (next to the
// projection's singular point, where the terms' growth as cosh(2η)^j would
// overflow double long before extended) the whole recurrence runs in
// extended precision.
template <int Order>
[[gnu::always_inline]] inline TSeriesSum ClenshawSum(const TSeriesCoefficients& c, long double s2,
                                                     long double c2, long double sh2,
                                                     long double ch2) {
  const TComplex cos2 = {c2 * ch2, -s2 * sh2}, sin2 = {s2 * ch2, c2 * sh2};
  if (!(ch2 <= 0x1p100L)) [[unlikely]]
    return ExtendedClenshawSum<Order>(c, cos2, sin2);
  const double cosRe = static_cast<double>(cos2.Re), cosIm = static_cast<double>(cos2.Im);
  const double sinRe = static_cast<double>(sin2.Re), sinIm = static_cast<double>(sin2.Im);
  const double tRe = 2 * cosRe, tIm = 2 * cosIm;
  double bRe = 0, bIm = 0, b2Re = 0, b2Im = 0, dRe = 0, dIm = 0, d2Re = 0, d2Im = 0;
#pragma GCC unroll 8
  for (int j = Order; j >= 1; --j) {
    // c_1 left out: the first term is added in extended precision below.
    const double cj = j > 1 ? c.CDouble[j] : 0, twoJCj = j > 1 ? c.TwoJCDouble[j] : 0;
    const double b0Re = cj + (tRe * bRe - tIm * bIm) - b2Re;
    const double b0Im = (tRe * bIm + tIm * bRe) - b2Im;
    const double d0Re = twoJCj + (tRe * dRe - tIm * dIm) - d2Re;
    const double d0Im = (tRe * dIm + tIm * dRe) - d2Im;
    b2Re = bRe, b2Im = bIm, bRe = b0Re, bIm = b0Im;
    d2Re = dRe, d2Im = dIm, dRe = d0Re, dIm = d0Im;
  }
  const long double sumRe = sinRe * bRe - sinIm * bIm, sumIm = sinRe * bIm + sinIm * bRe;
  const long double derivativeRe = (cosRe * dRe - cosIm * dIm) - d2Re;
  const long double derivativeIm = (cosRe * dIm + cosIm * dRe) - d2Im;
  return {{c.C[1] * sin2.Re + sumRe, c.C[1] * sin2.Im + sumIm},
          {c.TwoJC[1] * cos2.Re + derivativeRe, c.TwoJC[1] * cos2.Im + derivativeIm}};
}
}  // namespace

template <int Order>
TKruegerSeries MakeKruegerSeries(const TEllipsoid& ellipsoid) {
  static_assert(Order >= 1 && Order <= kMaxOrder);
  TKruegerSeries s{};
  s.E2 = ellipsoid.E2();
  s.E = ellipsoid.E();
  const long double n = ellipsoid.N(), n2 = n * n;
  // A = a/(1 + n)·(1 + n²/4 + n⁴/64 + n⁶/256 + 25n⁸/16384)
  s.AOverA = (1 + n2 * (0.25L + n2 * (1.0L / 64 + n2 * (1.0L / 256 + n2 * 25.0L / 16384)))) / (1 + n);
  for (int j = 1; j <= Order; ++j) {
    long double alpha = 0, beta = 0;
    for (int k = Order; k >= 1; --k) {
      alpha = (alpha + kAlpha[j - 1][k - 1]) * n;
      beta = (beta + kBeta[j - 1][k - 1]) * n;
    }
    s.Alpha[j] = alpha;
    s.Beta[j] = beta;
    s.TwoJAlpha[j] = 2 * j * alpha;
    s.TwoJBeta[j] = 2 * j * beta;
    s.AlphaDouble[j] = static_cast<double>(s.Alpha[j]);
    s.BetaDouble[j] = static_cast<double>(s.Beta[j]);
    s.TwoJAlphaDouble[j] = static_cast<double>(s.TwoJAlpha[j]);
    s.TwoJBetaDouble[j] = static_cast<double>(s.TwoJBeta[j]);
  }
  const long double e2 = s.E2, e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
  s.Delta[1] = e2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360;
  s.Delta[2] = 7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520;
  s.Delta[3] = 7 * e6 / 120 + 81 * e8 / 1120;
  s.Delta[4] = 4279 * e8 / 161280;
  s.MaxEta = n > 0 ? logl(1 / n) / 2 : HUGE_VALL;
  return s;
}

template <int Order, class TFaultCheck>
TGridCoordinates KruegerForward(const long double& latitude, const long double& longitude,
                                const TProjectionParameters& parameters,
                                const TKruegerSeries& s) {
  static_assert(Order >= 1 && Order <= kMaxOrder);
  TFaultCheck faults;
  const long double &centralMeridian = parameters.CentralMeridian, &a = parameters.A,
                    &k0 = parameters.K0, &falseEasting = parameters.FalseEasting,
                    &falseNorthing = parameters.FalseNorthing;

  // 1. Conformal latitude and the spherical transverse Mercator (ξ', η'), with
  // T = cos φ · tan χ so that the poles need no case of their own.
  const TSinCos phi = SinCosDegrees(latitude);
  const TSinCos omega = SinCosDegrees(longitude - centralMeridian);
  const TSinhCosh conformal = SinhCosh(s.E * Atanh(s.E * phi.Sin));
  const long double T = phi.Sin * conformal.Cosh - conformal.Sinh;
  const long double cosXiH = omega.Cos * phi.Cos;
  const long double H = sqrtl(T * T + cosXiH * cosXiH);
  const long double inverseH = 1 / H;
  const long double sinXi = T * inverseH, cosXi = cosXiH * inverseH;
  const long double sinhEta = omega.Sin * phi.Cos * inverseH;
  const long double coshEta = sqrtl(T * T + phi.Cos * phi.Cos) * inverseH;
  const long double xiPrime = AngleOf({sinXi, cosXi});
  const long double etaPrime = AreaOf({sinhEta, coshEta});

  // 2. ζ = ζ' + Σ α_j sin 2jζ'.
  const TSeriesSum sum = ClenshawSum<Order>(
      {s.Alpha, s.TwoJAlpha, s.AlphaDouble, s.TwoJAlphaDouble}, 2 * sinXi * cosXi, (cosXi - sinXi) * (cosXi + sinXi), 2 * sinhEta * coshEta,
      coshEta * coshEta + sinhEta * sinhEta);
  const long double A = a * s.AOverA;
  TGridCoordinates grid;
  grid.Easting = k0 * A * (etaPrime + sum.Sum.Im) + falseEasting;
  grid.Northing = k0 * A * (xiPrime + sum.Sum.Re) + falseNorthing;

  // 3. Convergence: the angle of the spherical projection plus that of the
  // series' derivative dζ/dζ' = 1 + Σ 2jα_j cos 2jζ', with the grid
  // convergence's sign (that of −ω·sin φ).
  const TComplex spherical = {omega.Cos * sqrtl(T * T + phi.Cos * phi.Cos), T * omega.Sin};
  const TComplex derivative = {1 + sum.Derivative.Re, sum.Derivative.Im};
  const TComplex turn = spherical * TComplex{derivative.Re, -derivative.Im};
  grid.Convergence = -Atan2(turn.Im, turn.Re) * kDegreesPerRadian;

  // 4. Scale: k0 · (A/a) · |dζ/dζ'| · √(1 − e² sin²φ) / H.
  grid.Scale = k0 * s.AOverA * sqrtl(derivative.Re * derivative.Re + derivative.Im * derivative.Im) *
               sqrtl(1 - s.E2 * phi.Sin * phi.Sin) / H;

  Launder(grid);
  faults.Check();
  return grid;
}

template <int Order, class TFaultCheck>
TGeographicCoordinates KruegerInverse(const long double& easting, const long double& northing,
                                      const TProjectionParameters& parameters,
                                      const TKruegerSeries& s) {
  static_assert(Order >= 1 && Order <= kMaxOrder);
  TFaultCheck faults;
  const long double &centralMeridian = parameters.CentralMeridian, &a = parameters.A,
                    &k0 = parameters.K0, &falseEasting = parameters.FalseEasting,
                    &falseNorthing = parameters.FalseNorthing;

  const long double kA = k0 * a * s.AOverA;
  const long double xi = (northing - falseNorthing) / kA;
  if (!(std::fabs(xi) <= kHalfPi)) {
    faults.Check();  // a fault (k0 = 0) comes first
    Refuse("northing", northing, kMetreDecimals, "lies beyond the pole");
  }
  const long double eta = (easting - falseEasting) / kA;
  if (!(std::fabs(eta) < s.MaxEta)) {
    faults.Check();
    Refuse("easting", easting, kMetreDecimals,
           "lies outside the projection: the series do not reach so far from the central "
           "meridian");
  }

  // 1. ζ' = ζ − Σ β_j sin 2jζ; the sines and hyperbolic sines of ζ' by turning
  // those of ζ through the series' small sum.
  const TSinCos x = SinCosRadians(xi);
  const TSinhCosh y = SinhCosh(eta);
  const TSeriesSum sum =
      ClenshawSum<Order>({s.Beta, s.TwoJBeta, s.BetaDouble, s.TwoJBetaDouble}, 2 * x.Sin * x.Cos, (x.Cos - x.Sin) * (x.Cos + x.Sin),
                         2 * y.Sinh * y.Cosh, y.Cosh * y.Cosh + y.Sinh * y.Sinh);
  const TSinCos xp = RotateBy(x, -sum.Sum.Re);
  const TSinhCosh yp = RotateBy(y, -sum.Sum.Im);

  // 2. Conformal latitude χ and longitude difference ω on the sphere, from
  // (sinh η', cos ξ')/r and r = cos χ · cosh η' (0 only at the poles).
  // 3. Geodetic latitude from χ: the series in e² to e⁸ to within 1e-11, then one
  // Newton step on τ' = τ√(1 + σ²) − σ√(1 + τ²), σ = sinh(e·atanh(e·sin φ)), which
  // leaves the error far below extended precision.
  const long double r = sqrtl(yp.Sinh * yp.Sinh + xp.Cos * xp.Cos);
  long double omega, latitude, sinPhi, secPhi;  // sin φ, 1/cos φ = √(1 + τ²)
  if (r == 0) {
    omega = atan2l(yp.Sinh, xp.Cos);
    sinPhi = xp.Sin < 0 ? -1 : 1;
    latitude = sinPhi * kHalfPi;
    secPhi = 0;
  } else {
    const long double inverseR = 1 / r;
    omega = AngleOf({yp.Sinh * inverseR, xp.Cos * inverseR});
    const long double inverseCosh = 1 / yp.Cosh;
    const TSinCos chi = {xp.Sin * inverseCosh, r * inverseCosh};
    const long double s2 = 2 * chi.Sin * chi.Cos, c2 = (chi.Cos - chi.Sin) * (chi.Cos + chi.Sin);
    const long double twoC2 = 2 * c2;
    long double b1 = 0, b2 = 0;
    for (int j = 4; j >= 1; --j) {
      const long double b0 = s.Delta[j] + twoC2 * b1 - b2;
      b2 = b1, b1 = b0;
    }
    const TSinCos start = RotateBy(chi, s2 * b1);
    const long double secStart = 1 / start.Cos;
    const long double tauStart = start.Sin * secStart;
    const TSinhCosh sigma = SinhCosh(s.E * Atanh(s.E * start.Sin));
    const long double tauPrimeStart = (start.Sin * sigma.Cosh - sigma.Sinh) * secStart;
    const long double tauPrime = xp.Sin * inverseR;
    // τ = τs + (τ' − τ's)/(dτ'/dτ), dτ'/dτ = (1 − e²)·√(1 + τ's²)·√(1 + τs²)/(1 + (1 − e²)·τs²)
    const long double tau = tauStart + (tauPrime - tauPrimeStart) *
                                           (1 + (1 - s.E2) * tauStart * tauStart) /
                                           ((1 - s.E2) * sqrtl(1 + tauPrimeStart * tauPrimeStart) * secStart);
    secPhi = sqrtl(1 + tau * tau);
    const long double cosPhi = 1 / secPhi;
    sinPhi = tau * cosPhi;
    latitude = AngleOf({sinPhi, cosPhi});
  }

  TGeographicCoordinates geo;
  geo.Latitude = latitude * kDegreesPerRadian;
  geo.Longitude = centralMeridian + omega * kDegreesPerRadian;

  // 4. Convergence and scale, from the inverse series' derivative
  // dζ'/dζ = 1 − Σ 2jβ_j cos 2jζ.
  const TComplex derivative = {1 - sum.Derivative.Re, -sum.Derivative.Im};
  const TComplex spherical = {xp.Cos * yp.Cosh, xp.Sin * yp.Sinh};
  const TComplex turn = spherical * derivative;
  geo.Convergence = -Atan2(turn.Im, turn.Re) * kDegreesPerRadian;
  const long double kPrime =
      r == 0 ? sqrtl(1 - s.E2) * expl(s.E * atanhl(s.E))
             : sqrtl(1 - s.E2 * sinPhi * sinPhi) * secPhi * r;
  geo.Scale = k0 * s.AOverA * kPrime /
              sqrtl(derivative.Re * derivative.Re + derivative.Im * derivative.Im);

  Launder(geo);
  faults.Check();
  return geo;
}

#define KESTRANE_KRUEGER_ORDER(N, TFaultCheck)                                                 \
  template TGridCoordinates KruegerForward<N, TFaultCheck>(                                    \
      const long double&, const long double&, const TProjectionParameters&,                   \
      const TKruegerSeries&);                                                                  \
  template TGeographicCoordinates KruegerInverse<N, TFaultCheck>(                              \
      const long double&, const long double&, const TProjectionParameters&,                   \
      const TKruegerSeries&);
template TKruegerSeries MakeKruegerSeries<6>(const TEllipsoid&);
template TKruegerSeries MakeKruegerSeries<7>(const TEllipsoid&);
template TKruegerSeries MakeKruegerSeries<8>(const TEllipsoid&);
KESTRANE_KRUEGER_ORDER(6, FloatFaultCheck)
KESTRANE_KRUEGER_ORDER(7, FloatFaultCheck)
KESTRANE_KRUEGER_ORDER(8, FloatFaultCheck)
KESTRANE_KRUEGER_ORDER(kKruegerOrder, TDeferredFaultCheck)
#undef KESTRANE_KRUEGER_ORDER

}  // namespace kestrane
