// Karney's geodesics: C. F. F. Karney (2013), "Algorithms for geodesics",
// J. Geodesy 87, 43-55 (equations (5)-(9), (20) and (21) numbered as there).

#include "kestrane/Geodesic.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

#include "geodesy/geodesic/GeodesicSeries.h"
#include "kestrane/Longitude.h"
#include "geodesy/Refusals.h"
#include "geodesy/SineCosine.h"
#include "platform/DoubleLanes.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

namespace {
namespace gs = geodesic_series;
using geodesic_detail::TSeriesCoefficients;

constexpr long double kPi = 2 * kHalfPi;
constexpr long double kEpsilon = std::numeric_limits<long double>::epsilon();  // 2^-63
// The largest flattening taken: up to f = 0.01 the terms that order 7 leaves out,
// of order n⁸ and ε⁸, stay below 4e-19 of the result; beyond, they do not.
constexpr long double kMaxFlattening = 0.01L;
// Lines solved together by the inverse problem over many lines.
constexpr std::size_t kGeodesicBatch = 32;

// The arithmetic of a trial azimuth's line runs in extended precision
// (long double), in double precision on one line (double), or in double
// precision on several lines side by side (TDoubleLanes, one in each lane,
// platform/DoubleLanes.h), each lane's arithmetic that of its line alone.
// TScalarOf<T> is the type of one of T's numbers, TDoubleOf<T> that of its
// double-precision work.
template <class T>
struct TPrecision {
  using Scalar = T;
  using Double = double;
};
template <>
struct TPrecision<TDoubleLanes> {
  using Scalar = double;
  using Double = TDoubleLanes;
};
template <class T>
using TScalarOf = typename TPrecision<T>::Scalar;
template <class T>
using TDoubleOf = typename TPrecision<T>::Double;

// x as a T (rounded to double for double and the lanes, in every lane).
template <class T>
inline T Constant(long double x) {
  return static_cast<T>(x);
}
template <>
inline TDoubleLanes Constant<TDoubleLanes>(long double x) {
  return EveryLane<TDoubleLanes>(static_cast<double>(x));
}
inline double ToDouble(long double x) { return static_cast<double>(x); }
inline double ToDouble(double x) { return x; }
inline const TDoubleLanes& ToDouble(const TDoubleLanes& x) { return x; }

// The angle of a vector within rounding of unit length: made a unit vector
// to the last digit without a square root (NormalizeNearUnit), then read.
inline long double UnitVectorAngle(long double y, long double x) {
  const long double r = (3 - (x * x + y * y)) / 2;
  return AngleOf({y * r, x * r});
}
template <class T>
inline T UnitVectorAngle(const T& y, const T& x) {
  const T r = (3 - (x * x + y * y)) / 2;
  return AngleOfDouble(y * r, x * r);
}
// η, small near the root: its series (Atan2OfSmall).
inline long double SmallVectorAngle(long double y, long double x) { return Atan2OfSmall(y, x); }
template <class T>
inline T SmallVectorAngle(const T& y, const T& x) {
  return Atan2OfSmallDouble(y, x);
}
// The smallest cosine of latitude taken: a pole is the limit along its own
// meridian, and the square of that cosine is still a normal number.
template <class T>
inline constexpr T kTiny = 0;
template <>
inline constexpr long double kTiny<long double> = 0x1p-8191L;
template <>
inline constexpr double kTiny<double> = 0x1p-511;

inline void Normalize(long double& s, long double& c) {
  const long double r = 1 / sqrtl(s * s + c * c);
  s *= r;
  c *= r;
}

// The same for a vector within 1e-7 of unit length, without a square root:
// 1/√n = 1 − (n − 1)/2 + 3(n − 1)²/8 − …, and the third term is below 1e-14
// of the second, so (3 − n)/2 is within rounding of it.
inline void NormalizeNearUnit(long double& s, long double& c) {
  const long double r = (3 - (s * s + c * c)) / 2;
  s *= r;
  c *= r;
}

// Σ c[l] sin 2lσ, l = 1..N, from sin σ and cos σ by Clenshaw's recurrence.
template <int N, class T>
[[gnu::always_inline]] inline T SineSum(const T* c, T s, T k) {
  const T x = 2 * (k - s) * (k + s);  // 2 cos 2σ
  T b1{}, b2{};
#pragma GCC unroll 12
  for (int l = N; l >= 1; --l) {
    const T b0 = c[l] + x * b1 - b2;
    b2 = b1;
    b1 = b0;
  }
  return 2 * s * k * b1;
}

// NormalizedAzimuth, inline here: the library's own calls to what it exports
// go through the procedure linkage table.
inline long double AzimuthIn360(long double degrees) {
  if (!(degrees >= -360 && degrees < 360)) degrees = fmodl(degrees, 360);  // exact
  if (!(degrees > 0)) degrees = degrees < 0 ? degrees + 360 : 0;           // −0 as 0
  return degrees < 360 ? degrees : 0;
}

// The azimuth of direction (sin, cos) in degrees, [0°, 360°).
long double AzimuthDegrees(long double s, long double c) {
  return AzimuthIn360(Atan2(s, c) * kDegreesPerRadian);
}

// The same for a unit (sin, cos), which needs no scaling.
long double UnitAzimuthDegrees(long double s, long double c) {
  return AzimuthIn360(AngleOf({s, c}) * kDegreesPerRadian);
}

// The two ends of the inverse problem in its canonical configuration: the
// reduced latitudes β1 and β2 and the longitude difference λ12, by sine and
// cosine, and 1/cos β2, which every trial azimuth divides by.
template <class T>
struct TEnds {
  T Sbet1, Cbet1, Sbet2, Cbet2, InverseCbet2, Slam12, Clam12;
};

// sin α2 of the geodesic from β1 with azimuth α1 (sin α1, and sin α0 =
// sin α1 cos β1), from Clairaut's equation.
template <class T>
T SinAzimuth2(const TEnds<T>& e, T salp1, T salp0) {
  return Select(e.Cbet2 != e.Cbet1, salp0 * e.InverseCbet2, salp1);
}

// cos α2 ≥ 0 of the geodesic from β1 with azimuth α1 at its northward crossing
// of β2, from Clairaut's equation, written so that nothing cancels; |cos α1|
// where β2 = −β1.
template <class T>
T CosAzimuth2(T calp1, const TEnds<T>& e) {
  const T sbet1 = e.Sbet1, cbet1 = e.Cbet1, sbet2 = e.Sbet2, cbet2 = e.Cbet2;
  const T square = (calp1 * cbet1) * (calp1 * cbet1) +
                   Select(cbet1 < -sbet1, (cbet2 - cbet1) * (cbet1 + cbet2),
                          (sbet1 - sbet2) * (sbet1 + sbet2));
  return Select(And(cbet2 == cbet1, Abs(sbet2) == -sbet1), Abs(calp1),
                Sqrt(Max(T{}, square)) * e.InverseCbet2);
}

// The azimuth opposite one in [0°, 360°).
inline long double ReverseAzimuth(long double azimuth) {
  return azimuth < 180 ? azimuth + 180 : azimuth - 180;
}

// The positive root μ of the astroid's quartic in the form
// x²/(1 + μ)² + y²/μ² = 1 (y ≠ 0). Its left side falls and is convex in μ > 0,
// so Newton's method started left of the root, at μ = max(|y|, |x| − 1), climbs
// to it without overshooting.
double AstroidRoot(double x, double y) {
  const double x2 = x * x, y2 = y * y;
  double mu = std::max(std::fabs(y), std::fabs(x) - 1);
  for (int i = 0; i < 100; ++i) {
    const double p = 1 / (1 + mu), q = 1 / mu;
    const double g = x2 * p * p + y2 * q * q - 1;
    const double slope = 2 * (x2 * p * p * p + y2 * q * q * q);
    const double step = g / slope;
    mu += step;
    if (!(step > 1e-12 * mu)) break;
  }
  return mu;
}

// A1 and C1_l, l = 1..N, of I1 and, WithI2, A2 and C2_l of I2, to ε^N:
// A1 (1 − ε) and A2 / (1 − ε) are even in ε, C1_l and C2_l are ε^l times a
// series in ε².
template <class T, int N>
struct TDistanceSeries {
  T A1, A2, C1[N + 1], C2[N + 1];
};

template <class T, int N, bool WithI2>
[[gnu::always_inline]] inline TDistanceSeries<T, N> DistanceSeries(T eps) {
  TDistanceSeries<T, N> s;
  const T eps2 = eps * eps;
  T p1{}, p2{};
#pragma GCC unroll 12
  for (int i = N / 2 * 2; i >= 0; i -= 2) {
    p1 = p1 * eps2 + Constant<T>(gs::kA1[i]);
    if (WithI2) p2 = p2 * eps2 + Constant<T>(gs::kA2[i]);
  }
  s.A1 = p1 / (1 - eps);
  s.A2 = p2 * (1 - eps);
  T power = Constant<T>(1);
#pragma GCC unroll 12
  for (int l = 1; l <= N; ++l) {
    power *= eps;
    T c1{}, c2{};
    for (int i = l + (N - l) / 2 * 2; i >= l; i -= 2) {
      c1 = c1 * eps2 + Constant<T>(gs::kC1[l][i]);
      if (WithI2) c2 = c2 * eps2 + Constant<T>(gs::kC2[l][i]);
    }
    s.C1[l] = c1 * power;
    s.C2[l] = c2 * power;
  }
  return s;
}

// The order of the reduced length's series in Newton's derivative: to ε⁴ it is
// within 1e-14 of itself, which keeps the convergence quadratic to the last
// digit.
constexpr int kDerivativeOrder = 4;

// I3 = A3 (σ + B3(σ)), eq. (8), as σ + δ3(σ): δ3 = (A3 − 1) σ + A3 B3(σ) is of
// order ε and enters λ12 times f, so that double precision carries it to
// 1e-21 of a radian, and the extended arithmetic keeps only σ. A3 − 1 and
// C3_l of one geodesic, of its ε (A3 is 1 + ε times a series in ε); D is
// double or TDoubleLanes.
template <int Order, class D>
struct TThirdSeries {
  D A3Less1, C3[Order];
};

template <int Order, class D>
[[gnu::always_inline]] inline TThirdSeries<Order, D> ThirdSeries(
    const TSeriesCoefficients<double, Order>& c, D eps) {
  TThirdSeries<Order, D> s;
  D a3{};
#pragma GCC unroll 12
  for (int i = Order - 1; i >= 1; --i) a3 = a3 * eps + c.A3x[i];
  s.A3Less1 = a3 * eps;
  D power = Constant<D>(1);
#pragma GCC unroll 12
  for (int l = 1; l < Order; ++l) {
    power *= eps;
    D c3{};
    for (int i = Order - 1; i >= l; --i) c3 = c3 * eps + c.C3x[l][i];
    s.C3[l] = c3 * power;
  }
  return s;
}

// δ3(σ2) − δ3(σ1) over σ12 (σ1, σ2 by sine and cosine).
template <int Order, class T>
[[gnu::always_inline]] inline TDoubleOf<T> ThirdDelta(const TThirdSeries<Order, TDoubleOf<T>>& t,
                                                      T sig12, T ssig1, T csig1, T ssig2,
                                                      T csig2) {
  const TDoubleOf<T> b3 = SineSum<Order - 1>(t.C3, ToDouble(ssig2), ToDouble(csig2)) -
                          SineSum<Order - 1>(t.C3, ToDouble(ssig1), ToDouble(csig1));
  return t.A3Less1 * ToDouble(sig12) + (1 + t.A3Less1) * b3;
}

// The geodesic through point 1 with a trial azimuth, to its crossing of
// latitude β2: the auxiliary sphere's arcs and what they give.
template <class T>
struct TLine {
  T Ssig1, Csig1, Ssig2, Csig2, Sig12;  // σ1, σ2 and the arc σ12
  T Eps;                                // its ε
  T Salp2, Calp2;                       // the azimuth at point 2
  T M12b;                               // the reduced length over b, to 1e-14
};

// The distance over b of the line traced, eq. (7): A1 (σ12 + B1(σ2) − B1(σ1)).
// A1 in extended precision, and B1, of order ε, in extended precision too on
// short lines (ShortSums: in double it would leave 1e-12 m on every line, and
// the distance of lines under a metre is held to 1e-12 m) or in double on the
// others, where it leaves at most 4e-19 of a radian, 3e-12 m, on lines of
// 3 km and more.
template <int Order, bool ShortSums>
long double DistanceOverB(const TLine<long double>& line) {
  if (ShortSums) {
    const TDistanceSeries<long double, Order> d =
        DistanceSeries<long double, Order, false>(line.Eps);
    return d.A1 * (line.Sig12 + SineSum<Order>(d.C1, line.Ssig2, line.Csig2) -
                   SineSum<Order>(d.C1, line.Ssig1, line.Csig1));
  }
  const TDistanceSeries<double, Order> d =
      DistanceSeries<double, Order, false>(static_cast<double>(line.Eps));
  const double b1 =
      SineSum<Order>(d.C1, static_cast<double>(line.Ssig2), static_cast<double>(line.Csig2)) -
      SineSum<Order>(d.C1, static_cast<double>(line.Ssig1), static_cast<double>(line.Csig1));
  const long double eps2 = line.Eps * line.Eps;
  long double a1 = 0;  // A1 (1 − ε)
#pragma GCC unroll 12
  for (int i = Order / 2 * 2; i >= 0; i -= 2) a1 = a1 * eps2 + gs::kA1[i];
  return a1 / (1 - line.Eps) * (line.Sig12 + b1);
}

// λ12 of the geodesic from point 1 with azimuth α1 (sin, cos) to its northward
// crossing of latitude β2, less the wanted λ12 (sin, cos), eqs. (5) and (8);
// WithDerivative, its derivative in α1 from the reduced length, or 0 where
// there is none (cos α2 = 0). The same arithmetic in either precision.
template <bool WithDerivative, class T, int Order>
T Lambda12(const TSeriesCoefficients<TScalarOf<T>, Order>& c,
           const TSeriesCoefficients<double, Order>& cd, TLine<T>& line, const TEnds<T>& e,
           T salp1, T calp1, T& derivative) {
  const T sbet1 = e.Sbet1, cbet1 = e.Cbet1, sbet2 = e.Sbet2, cbet2 = e.Cbet2;
  const T slam12 = e.Slam12, clam12 = e.Clam12;
  // Both points on the equator: the geodesic leaves going a little south, so
  // that its first crossing northwards is point 2.
  calp1 = Select(And(sbet1 == 0, calp1 == 0), Constant<T>(-kTiny<TScalarOf<T>>), calp1);
  const T salp0 = salp1 * cbet1;  // Clairaut, eq. (5)
  const T calp0 = Sqrt(calp1 * calp1 + (salp1 * sbet1) * (salp1 * sbet1));
  // σ1 and ω1 on the auxiliary sphere: tan σ1 = tan β1 / cos α1, tan ω1 = sin α0 tan σ1.
  // (sin β, cos α cos β) has length cos α0 at either end.
  const T inverseCalp0 = 1 / calp0;
  const T ssig1 = sbet1 * inverseCalp0, csig1 = calp1 * cbet1 * inverseCalp0;
  const T somg1 = salp0 * sbet1, comg1 = calp1 * cbet1;
  // α2 from Clairaut, cos α2 ≥ 0.
  const T salp2 = SinAzimuth2(e, salp1, salp0);
  const T calp2 = CosAzimuth2(calp1, e);
  const T ssig2 = sbet2 * inverseCalp0, csig2 = calp2 * cbet2 * inverseCalp0;
  const T somg2 = salp0 * sbet2, comg2 = calp2 * cbet2;
  // σ12 from its sine and cosine, a unit vector to within a few units of
  // rounding (σ1's and σ2's are, by Clairaut's equation), made one to the last
  // digit: s12 is b A1 σ12 and more, and AngleOf on the vector as it is left
  // 2e-11 m in the distance of 17,000 km lines.
  const T sig12 =
      UnitVectorAngle(Max(T{}, csig1 * ssig2 - ssig1 * csig2), csig1 * csig2 + ssig1 * ssig2);
  // ω12 − λ12 from their sines and cosines, so that λ12 near 180° loses nothing.
  const T somg12 = Max(T{}, comg1 * somg2 - somg1 * comg2);
  const T comg12 = comg1 * comg2 + somg1 * somg2;
  // Near the root η is of order f: its series.
  const T eta =
      SmallVectorAngle(somg12 * clam12 - comg12 * slam12, comg12 * clam12 + somg12 * slam12);

  const T k2 = calp0 * calp0 * c.Ep2;                // eq. (9)
  const T eps = k2 / (2 * (1 + Sqrt(1 + k2)) + k2);  // (√(1+k²) − 1)/(√(1+k²) + 1)
  // λ12 = ω12 − f sin α0 I3(σ12), eq. (8).
  const TThirdSeries<Order, TDoubleOf<T>> t = ThirdSeries(cd, ToDouble(eps));
  const T v = eta - c.F * salp0 * (sig12 + ThirdDelta(t, sig12, ssig1, csig1, ssig2, csig2));

  line.Ssig1 = ssig1;
  line.Csig1 = csig1;
  line.Ssig2 = ssig2;
  line.Csig2 = csig2;
  line.Sig12 = sig12;
  line.Eps = eps;
  line.Salp2 = salp2;
  line.Calp2 = calp2;
  derivative = T{};
  if (!WithDerivative) return v;
  // The reduced length m12/b = dn2 cos σ1 sin σ2 − dn1 sin σ1 cos σ2
  // − cos σ1 cos σ2 (J(σ2) − J(σ1)), J = I1 − I2 to ε⁴. J is of order ε σ12
  // and Newton's step needs no more than double's digits of it; the first
  // two terms cancel on short lines and keep the precision of the rest.
  using D = TDoubleOf<T>;
  const TDistanceSeries<D, kDerivativeOrder> d =
      DistanceSeries<D, kDerivativeOrder, true>(ToDouble(eps));
  D cj[kDerivativeOrder + 1];
  for (int l = 1; l <= kDerivativeOrder; ++l) cj[l] = d.A1 * d.C1[l] - d.A2 * d.C2[l];
  const T j12 = static_cast<T>(
      (d.A1 - d.A2) * ToDouble(sig12) +
      (SineSum<kDerivativeOrder>(cj, ToDouble(ssig2), ToDouble(csig2)) -
       SineSum<kDerivativeOrder>(cj, ToDouble(ssig1), ToDouble(csig1))));
  const T dn1 = Sqrt(1 + k2 * ssig1 * ssig1), dn2 = Sqrt(1 + k2 * ssig2 * ssig2);
  line.M12b = dn2 * (csig1 * ssig2) - dn1 * (ssig1 * csig2) - csig1 * csig2 * j12;
  // ∂λ12/∂α1 = m12 / (a cos α2 cos β2).
  const TMaskOf<T> has = And(calp2 > 0, line.M12b > 0);
  if (Any(has))
    derivative = Select(
        has, (1 - c.F) * line.M12b / Select(has, calp2 * cbet2, Constant<T>(1)), T{});
  return v;
}

// Where Newton's method in double precision leaves α1: its sine and cosine,
// and ∂λ12/∂α1 there (0 where it has none); of one line (double) or of the
// lanes' (TDoubleLanes).
template <class T>
struct TDoubleSolution {
  T Salp1, Calp1, Derivative;
};

// Newton's method on α1 ∈ [0, π], where λ12(α1) rises, from α1 = alpha: a
// step that leaves the bracket of the root is replaced by bisection. In double
// precision it gives the extended arithmetic an azimuth from which one step,
// taken to first order, is enough. It stops once λ12 is found to a few units
// of double's rounding or a step falls below 1e-7 (taken, it leaves an error
// of order its square, 1e-14, for the extended step; the last step turns the
// sine and cosine to first order, which leaves them a unit vector to 1e-14),
// and after 24 steps at most: what it gives is a start, which the extended
// iteration checks. Lines up to a few hundred kilometres take one step,
// longer ones two (the first from the sphere's start is about 1e-5). Of
// several lines, each lane stops where its line would alone and keeps what
// it has while the others go on.
template <int Order, class T>
TDoubleSolution<T> NewtonInDouble(const TSeriesCoefficients<double, Order>& c,
                                  TSinCosOf<T> start, const TEnds<T>& e) {
  T lo{}, hi = Constant<T>(3.14159265358979323846);
  TLine<T> line;
  // α1 and its sine and cosine, a unit vector.
  const T r = 1 / Sqrt(start.Sin * start.Sin + start.Cos * start.Cos);
  TDoubleSolution<T> solution{start.Sin * r, start.Cos * r, T{}};
  T alpha = AngleOfDouble(solution.Salp1, solution.Calp1);
  TMaskOf<T> going = EveryLaneMask<T>();
  for (int i = 0; i < 24; ++i) {
    T derivative;
    const T v = Lambda12<true>(c, c, line, e, solution.Salp1, solution.Calp1, derivative);
    solution.Derivative = Select(going, derivative, solution.Derivative);
    going = AndNot(going, Abs(v) <= 0x1p-51);
    if (!Any(going)) break;
    const TMaskOf<T> above = v > 0;
    hi = Select(And(going, above), Min(hi, alpha), hi);
    lo = Select(AndNot(going, above), Max(lo, alpha), lo);
    T next = lo - 1;
    const TMaskOf<T> hasDerivative = solution.Derivative > 0;
    const T step = v / Select(hasDerivative, solution.Derivative, Constant<T>(1));
    next = Select(hasDerivative, alpha - step, next);
    TMaskOf<T> inside = And(next > lo, next < hi);
    // The last step, unless it falls outside the bracket (or below the
    // resolution of α1, where the root is found).
    const TMaskOf<T> last = And(going, And(hasDerivative, Abs(step) < 1e-7));
    const TMaskOf<T> turn = And(last, inside);
    const T s = solution.Salp1, k = solution.Calp1;
    solution.Salp1 = Select(turn, s - k * step, s);
    solution.Calp1 = Select(turn, k + s * step, k);
    going = AndNot(going, last);
    if (!Any(going)) break;
    next = Select(inside, next, (lo + hi) / 2);
    inside = And(next > lo, next < hi);
    going = And(going, inside);  // the bracket is closed
    if (!Any(going)) break;
    // The sine and cosine turned by the step where it is small.
    const T change = next - alpha;
    const TMaskOf<T> small = Abs(change) <= 0x1p-5;
    if (Any(And(going, small))) {
      const TSinCosOf<T> turned = RotateBySmallDouble<T>({solution.Salp1, solution.Calp1}, change);
      solution.Salp1 = Select(And(going, small), turned.Sin, solution.Salp1);
      solution.Calp1 = Select(And(going, small), turned.Cos, solution.Calp1);
    }
    if (Any(AndNot(going, small))) {
      if constexpr (std::is_same_v<T, double>) {
        solution.Salp1 = std::sin(next);
        solution.Calp1 = std::cos(next);
      } else {
        for (int l = 0; l < kDoubleLanes; ++l) {
          if (!Lane(AndNot(going, small), l)) continue;
          SetLane(solution.Salp1, l, std::sin(Lane(next, l)));
          SetLane(solution.Calp1, l, std::cos(Lane(next, l)));
        }
      }
    }
    alpha = Select(going, next, alpha);
  }
  return solution;
}

// The double-precision ends of the canonical configuration: cos β at least
// kTiny, and 1/cos β2.
TEnds<double> DoubleEnds(const TEnds<long double>& ends) {
  const double cbet2 = std::max(static_cast<double>(ends.Cbet2), kTiny<double>);
  return {static_cast<double>(ends.Sbet1),
          std::max(static_cast<double>(ends.Cbet1), kTiny<double>),
          static_cast<double>(ends.Sbet2),
          cbet2,
          1 / cbet2,
          static_cast<double>(ends.Slam12),
          static_cast<double>(ends.Clam12)};
}

// Nearly antipodal points (a long line with λ12 beyond 90°): the start from
// Karney's astroid where it reaches, in place of (salp1, calp1). In units of
// the longitude and latitude shifts f·π·cos β1 the geodesics from point 1
// reach near the antipode, x = (λ12 − π)/…, y = (β1 + β2)/….
template <int Order>
void AntipodalStart(const TSeriesCoefficients<double, Order>& c, double sbet1, double cbet1,
                    double sbet12a, double lon12, double& salp1, double& calp1) {
  constexpr double kPiDouble = 3.14159265358979323846;
  const double k2 = c.Ep2 * sbet1 * sbet1;
  const double eps = k2 / (2 * (1 + std::sqrt(1 + k2)) + k2);
  double a3 = 0;
  for (int i = Order - 1; i >= 0; --i) a3 = a3 * eps + c.A3x[i];
  const double lamScale = c.F * cbet1 * a3 * kPiDouble;
  const double x = (lon12 - 180) * (kPiDouble / 180) / lamScale;
  const double y = sbet12a / (lamScale * cbet1);
  if (x > -4 && y > -4) {
    if (y > -0x1p-40) {
      // On the line through the antipode.
      salp1 = std::min(1.0, -x);
      calp1 = -std::sqrt(1 - salp1 * salp1);
    } else {
      const double mu = AstroidRoot(x, y);
      salp1 = -x / (1 + mu);
      calp1 = y / mu;
    }
  }
}

// The start of Newton's method on α1 for points 1 and 2 in the canonical
// configuration (Inverse; ends in double precision, DoubleEnds), and the
// method's first steps (NewtonInDouble), in double precision: the sphere's
// solution with ω12 = λ12/w̄ for short lines, w̄ = √(1 − e² cos² β̄), λ12
// otherwise, and the astroid near the antipode. Of one line or of the
// lanes'.
template <int Order, class T>
TDoubleSolution<T> StartInDouble(const TSeriesCoefficients<double, Order>& c, double e2,
                                 const TEnds<T>& ends, T lon12) {
  constexpr double kPiDouble = 3.14159265358979323846;
  const T sbet1 = ends.Sbet1, cbet1 = ends.Cbet1, sbet2 = ends.Sbet2, cbet2 = ends.Cbet2;
  const T slam12 = ends.Slam12, clam12 = ends.Clam12;
  const T sbet12 = sbet2 * cbet1 - cbet2 * sbet1;  // sin(β2 − β1)
  const T cbet12 = cbet2 * cbet1 + sbet2 * sbet1;
  const T sbet12a = sbet2 * cbet1 + cbet2 * sbet1;  // sin(β2 + β1)
  const T lam12Radians = lon12 * (kPiDouble / 180);
  const TMaskOf<T> shortLine = And(And(cbet12 >= 0, sbet12 < 0.5), cbet2 * lam12Radians < 0.5);
  T somg12 = slam12, comg12 = clam12;
  if (Any(shortLine)) {
    // ω12 − λ12 = λ12 (1/w̄ − 1) is below e² cos β̄ λ12 / 2 < 0.02 · 0.5: λ12 turned by it.
    const T meanCos = (cbet1 + cbet2) / 2;
    const T x = e2 * meanCos * meanCos, w = Sqrt(1 - x);
    const TSinCosOf<T> omg12 =
        RotateBySmallDouble<T>({slam12, clam12}, lam12Radians * (x / (w * (1 + w))));
    somg12 = Select(shortLine, omg12.Sin, somg12);
    comg12 = Select(shortLine, omg12.Cos, comg12);
  }
  T salp1, calp1;
  const auto sphere = [&] {
    const T somg2 = somg12 * somg12;
    salp1 = cbet2 * somg12;
    const TMaskOf<T> ahead = comg12 >= 0;
    const T t = cbet2 * sbet1 * somg2 / Select(ahead, 1 + comg12, 1 - comg12);
    calp1 = Select(ahead, sbet12 + t, sbet12a - t);
  };
  sphere();
  const TMaskOf<T> longLine = Not(shortLine);
  if (Any(longLine)) {
    // The ellipsoid's longitude falls short of the sphere's by about
    // f sin α0 σ12: solve the sphere again for ω12 = λ12 + f sin α0 σ12.
    const T r = 1 / Sqrt(salp1 * salp1 + calp1 * calp1);
    const T salp0 = salp1 * r * cbet1;
    const T csig12 = sbet1 * sbet2 + cbet1 * cbet2 * comg12;
    const T ssig12 = Sqrt(Max(T{}, 1 - csig12 * csig12));
    const T sig12 = Atan2Double(ssig12, csig12);
    const TSinCosOf<T> omg12 =
        RotateBySmallDouble<T>({slam12, clam12}, c.F * salp0 * sig12);  // below f π
    somg12 = Select(longLine, omg12.Sin, somg12);
    comg12 = Select(longLine, omg12.Cos, comg12);
    const T shortSalp1 = salp1, shortCalp1 = calp1;
    sphere();
    salp1 = Select(longLine, salp1, shortSalp1);
    calp1 = Select(longLine, calp1, shortCalp1);
  }
  const TMaskOf<T> antipodal = And(longLine, clam12 < 0);
  if (c.F > 0 && Any(antipodal)) {
    if constexpr (std::is_same_v<T, double>) {
      AntipodalStart(c, sbet1, cbet1, sbet12a, lon12, salp1, calp1);
    } else {
      for (int l = 0; l < kDoubleLanes; ++l) {
        if (!Lane(antipodal, l)) continue;
        double s = Lane(salp1, l), k = Lane(calp1, l);
        AntipodalStart(c, Lane(sbet1, l), Lane(cbet1, l), Lane(sbet12a, l), Lane(lon12, l), s, k);
        SetLane(salp1, l, s), SetLane(calp1, l, k);
      }
    }
  }
  return NewtonInDouble(c, TSinCosOf<T>{salp1, calp1}, ends);
}

// Newton's method on α1 in extended precision from α1 (sin, cos) to the end,
// where one step from double precision's answer is not enough, as NewtonInDouble
// does it, ending in a last step below 2^-40 taken to first order (Inverse says
// how). Returns the distance's shift by that step.
template <int Order>
long double NewtonToTheEnd(const TSeriesCoefficients<long double, Order>& c,
                           const TSeriesCoefficients<double, Order>& cd, long double a,
                           TLine<long double>& line, const TEnds<long double>& e,
                           long double& salp1, long double& calp1) {
  // The first step from α1 as given, a unit vector, the others from its angle.
  // After a full step below 1e-6 the next uses the same derivative, within
  // about 1e-6 of its own: enough for a last step below 2^-40.
  Normalize(salp1, calp1);
  long double alpha = AngleOf({salp1, calp1});
  long double lo = 0, hi = kPi, derivative = 0, unused;
  bool sameDerivative = false;
  for (int i = 0; i < 128; ++i) {
    if (i > 0) {
      const TSinCos alp = SinCosRadians(alpha);
      salp1 = alp.Sin;
      calp1 = alp.Cos;
    }
    const long double v =
        sameDerivative ? Lambda12<false>(c, cd, line, e, salp1, calp1, unused)
                       : Lambda12<true>(c, cd, line, e, salp1, calp1, derivative);
    // The end's shift along its parallel by what is left of λ12 (Inverse):
    // where α1 is found to its last digit, on lines near the equator whose
    // λ12 turns 30,000 times as fast, that residual is still 1e-14 (60 nm).
    const long double shift = -a * e.Cbet2 * line.Salp2 * v;
    // λ12 is found to about an ulp: below that the residual is rounding, and
    // on lines of millimetres (where ∂λ12/∂α1 is 1e-10) Newton's steps on it
    // would only wander.
    if (std::fabs(v) <= kEpsilon) return shift;
    if (v > 0)
      hi = std::min(hi, alpha);
    else
      lo = std::max(lo, alpha);
    long double next = lo - 1;
    if (derivative > 0) {
      const long double step = v / derivative;
      if (std::fabs(step) <= 2 * kEpsilon * alpha) return shift;  // converged
      next = alpha - step;
      if (std::fabs(step) < 0x1p-40L && next > lo && next < hi) {
        const long double s = salp1, k = calp1;  // turned to first order
        salp1 = s - k * step;
        calp1 = k + s * step;
        line.Salp2 = SinAzimuth2(e, salp1, salp1 * e.Cbet1);
        line.Calp2 = CosAzimuth2(calp1, e);
        return shift;
      }
      sameDerivative = !sameDerivative && std::fabs(step) < 1e-6L;
    } else {
      sameDerivative = false;
    }
    if (!(next > lo && next < hi)) {
      next = (lo + hi) / 2;
      if (!(next > lo && next < hi)) return shift;  // the bracket is closed
    }
    alpha = next;
  }
  return 0;
}
// The constants of one ellipsoid's geodesics that the inverse problem takes.
template <int Order>
struct TInverseConstants {
  const TSeriesCoefficients<long double, Order>& Series;
  const TSeriesCoefficients<double, Order>& SeriesDouble;
  long double A, B, F, E2;
};

// An inverse problem on its way: its canonical configuration (what was
// swapped or mirrored, the longitude difference and the ends), and α1, α2
// and s12 once found.
struct TInverseProblem {
  bool Swapped, LatMirrored, LonMirrored;
  long double Lon12;
  TEnds<long double> Ends;
  bool Solved;  // by the ways of a meridian, the equator or a short line
  long double Salp1, Calp1, Salp2, Calp2, S12;
};

// The points in the paper's canonical configuration, |φ1| ≥ |φ2|, φ1 ≤ 0 and
// 0 ≤ λ12 ≤ 180°, and the lines solved by ways of their own: along a
// meridian, along the equator, and those of a few kilometres and less.
template <int Order>
TInverseProblem Canonical(const TInverseConstants<Order>& k, long double latitude1,
                          long double longitude1, long double latitude2,
                          long double longitude2) {
  TInverseProblem p;
  long double lon12 = ReducedLongitude(ReducedLongitude(longitude2) - ReducedLongitude(longitude1));
  p.Swapped = std::fabs(latitude1) < std::fabs(latitude2);
  if (p.Swapped) {
    std::swap(latitude1, latitude2);
    lon12 = ReducedLongitude(-lon12);
  }
  p.LonMirrored = std::signbit(lon12);
  lon12 = std::fabs(lon12);
  p.LatMirrored = latitude1 > 0;
  if (p.LatMirrored) latitude2 = -latitude2;
  latitude1 = -std::fabs(latitude1);  // −0 on the equator, as the addenda to the paper ask
  p.Lon12 = lon12;

  // Reduced latitudes, eq. (6); at a pole cos β is taken as kTiny.
  constexpr long double kTinyCos = kTiny<long double>;
  const TSinCos phi1 = SinCosDegrees(latitude1);
  long double sbet1 = (1 - k.F) * phi1.Sin, cbet1 = phi1.Cos;
  Normalize(sbet1, cbet1);
  cbet1 = std::max(cbet1, kTinyCos);
  long double sbet2, cbet2;
  if (std::fabs(latitude2) == -latitude1) {
    sbet2 = std::signbit(latitude2) ? sbet1 : -sbet1;
    cbet2 = cbet1;
  } else {
    const TSinCos phi2 = SinCosDegrees(latitude2);
    sbet2 = (1 - k.F) * phi2.Sin;
    cbet2 = phi2.Cos;
    Normalize(sbet2, cbet2);
    cbet2 = std::max(cbet2, kTinyCos);
  }
  const TSinCos lam12 = SinCosDegrees(lon12);
  const long double slam12 = std::fabs(lam12.Sin), clam12 = lam12.Cos;

  long double salp1 = 0, calp1 = 1, salp2 = 0, calp2 = 1, s12 = 0;
  bool solved = false;
  p.Ends = {sbet1, cbet1, sbet2, cbet2, 1 / cbet2, slam12, clam12};
  const TEnds<long double>& ends = p.Ends;
  TLine<long double> line{};
  long double derivative;
  if (latitude1 == -90 || slam12 == 0) {
    // Along a meridian: α1 = λ12 (0° or 180°) and α2 = 0°, unless the meridian
    // runs past the point conjugate to point 1 (m12 < 0) and is not shortest.
    calp1 = clam12;
    salp1 = slam12;
    Lambda12<true>(k.Series, k.SeriesDouble, line, ends, salp1, calp1, derivative);
    if (line.Sig12 < 1 || line.M12b >= 0) {
      salp2 = 0;
      calp2 = 1;
      s12 = k.B * DistanceOverB<Order, true>(line);
      solved = true;
    }
  }
  if (!solved && sbet1 == 0 && lon12 <= 180 * (1 - k.F)) {
    // Along the equator, while that is the shortest way.
    salp1 = salp2 = 1;
    calp1 = calp2 = 0;
    s12 = k.A * lon12 * kRadiansPerDegree;
    solved = true;
  }
  // Lines of a few kilometres and less: double precision resolves λ12 to
  // 1e-16, which fixes α1 no closer than 1e-16 over the line's arc σ12, too
  // far for one last step (2^-40) under about 3 km; and the sphere's start,
  // in extended precision, is within 1e-12 to 1e-9 there. So Newton's method
  // runs in extended precision from it, and ends in one step or two.
  const long double sbet12 = sbet2 * cbet1 - cbet2 * sbet1;  // sin(β2 − β1)
  const long double cbet12 = cbet2 * cbet1 + sbet2 * sbet1;
  const long double lam12Radians = lon12 * kRadiansPerDegree;
  if (!solved && cbet12 >= 0 && sbet12 < 0x1p-11L && cbet2 * lam12Radians < 0x1p-11L) {
    // The sphere's solution with ω12 = λ12/w̄, w̄ = √(1 − e² cos² β̄).
    const long double meanCos = (cbet1 + cbet2) / 2;
    const TSinCos omg12 = SinCosRadians(lam12Radians / sqrtl(1 - k.E2 * meanCos * meanCos));
    salp1 = cbet2 * omg12.Sin;
    calp1 = sbet12 + cbet2 * sbet1 * (omg12.Sin * omg12.Sin) / (1 + omg12.Cos);
    const long double distanceShift =
        NewtonToTheEnd(k.Series, k.SeriesDouble, k.A, line, ends, salp1, calp1);
    salp2 = line.Salp2;
    calp2 = line.Calp2;
    s12 = k.B * DistanceOverB<Order, true>(line) + distanceShift;
    solved = true;
  }
  p.Solved = solved;
  p.Salp1 = salp1, p.Calp1 = calp1, p.Salp2 = salp2, p.Calp2 = calp2, p.S12 = s12;
  return p;
}

// The others from the start and Newton's first steps in double precision
// (StartInDouble): one step in extended precision, or, where that is not
// enough, Newton's method in it to the end.
template <int Order>
void SolveFromStart(const TInverseConstants<Order>& k, TInverseProblem& p,
                    const TDoubleSolution<double>& start) {
  const TEnds<long double>& ends = p.Ends;
  TLine<long double> line{};
  long double derivative;
  long double salp1 = start.Salp1, calp1 = start.Calp1;
  NormalizeNearUnit(salp1, calp1);  // a unit vector in double precision
  long double distanceShift = 0;
  const long double v =
      Lambda12<false>(k.Series, k.SeriesDouble, line, ends, salp1, calp1, derivative);
  // The last step below 2^-40: it leaves an error below 1e-24, and what it
  // changes follows to first order, so the line is not traced again: α1
  // turns by the step, α2 comes from Clairaut's equation, and the distance
  // moves by the end's shift along its parallel, −a cos β2 · v, times the
  // eastward part of the geodesic there, sin α2. The derivative comes from
  // double precision before its last step, within about 1e-7 of its own
  // here, which changes a step below 2^-40 by less than 1e-19.
  const long double step = start.Derivative > 0 ? v / start.Derivative : 1;
  const long double turnedSin = salp1 - calp1 * step, turnedCos = calp1 + salp1 * step;
  if (std::fabs(step) < 0x1p-40L && turnedSin > 0) {
    salp1 = turnedSin;
    calp1 = turnedCos;
    distanceShift = -k.A * ends.Cbet2 * line.Salp2 * v;
    line.Salp2 = SinAzimuth2(ends, salp1, salp1 * ends.Cbet1);
    line.Calp2 = CosAzimuth2(calp1, ends);
  } else {
    distanceShift = NewtonToTheEnd(k.Series, k.SeriesDouble, k.A, line, ends, salp1, calp1);
  }
  long double salp2 = line.Salp2, calp2 = line.Calp2;
  p.S12 = k.B * DistanceOverB<Order, false>(line) + distanceShift;
  // Between two points of the equator the geodesics north and south of it
  // are equally short; GeographicLib's is the northern one, and so is ours.
  if (ends.Sbet1 == 0) calp1 = -calp1, calp2 = -calp2;
  p.Salp1 = salp1, p.Calp1 = calp1, p.Salp2 = salp2, p.Calp2 = calp2;
  p.Solved = true;
}

// The answer, with what the canonical configuration changed put back.
TGeodesicInverse Answer(const TInverseProblem& p) {
  long double salp1 = p.Salp1, calp1 = p.Calp1, salp2 = p.Salp2, calp2 = p.Calp2;
  if (p.Swapped) {
    std::swap(salp1, salp2);
    std::swap(calp1, calp2);
    salp1 = -salp1, calp1 = -calp1, salp2 = -salp2, calp2 = -calp2;
  }
  if (p.LatMirrored) calp1 = -calp1, calp2 = -calp2;
  if (p.LonMirrored) salp1 = -salp1, salp2 = -salp2;

  TGeodesicInverse result;
  result.Distance = std::max(0.0L, p.S12);
  result.Azimuth12 = UnitAzimuthDegrees(salp1, calp1);
  result.Azimuth2 = UnitAzimuthDegrees(salp2, calp2);
  result.Azimuth21 = ReverseAzimuth(result.Azimuth2);
  return result;
}

// StartInDouble of lanes, built for AVX (platform/DoubleLanes.h).
template <int Order>
KESTRANE_AVX_KERNEL TDoubleSolution<TDoubleLanes> StartInDoubleAvx(
    const TSeriesCoefficients<double, Order>& c, double e2, const TEnds<TDoubleLanes>& ends,
    const TDoubleLanes& lon12) {
  return StartInDouble(c, e2, ends, lon12);
}

// The lines of a few points solved together: the double-precision start of
// those no way of their own solves, side by side in lanes (the last lanes
// repeat a line where too few are left).
template <int Order>
void SolveTogether(const TInverseConstants<Order>& k, TInverseProblem* problems,
                   std::size_t count) {
  std::size_t waiting[kGeodesicBatch];
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (!problems[i].Solved) waiting[n++] = i;
  if (!UseAvx()) {
    // Without AVX's registers the lanes spill more than they gain: one line
    // at a time.
    for (std::size_t j = 0; j < n; ++j) {
      TInverseProblem& p = problems[waiting[j]];
      SolveFromStart(k, p,
                     StartInDouble(k.SeriesDouble, static_cast<double>(k.E2), DoubleEnds(p.Ends),
                                   static_cast<double>(p.Lon12)));
    }
    return;
  }
  for (std::size_t first = 0; first < n; first += kDoubleLanes) {
    double values[8][kDoubleLanes];
    for (int l = 0; l < kDoubleLanes; ++l) {
      const TInverseProblem& p = problems[waiting[std::min(first + l, n - 1)]];
      const TEnds<double> e = DoubleEnds(p.Ends);
      values[0][l] = e.Sbet1, values[1][l] = e.Cbet1, values[2][l] = e.Sbet2;
      values[3][l] = e.Cbet2, values[4][l] = e.InverseCbet2, values[5][l] = e.Slam12;
      values[6][l] = e.Clam12, values[7][l] = static_cast<double>(p.Lon12);
    }
    const TEnds<TDoubleLanes> ends{LoadLanes(values[0]), LoadLanes(values[1]),
                                   LoadLanes(values[2]), LoadLanes(values[3]),
                                   LoadLanes(values[4]), LoadLanes(values[5]),
                                   LoadLanes(values[6])};
    const TDoubleLanes lon12 = LoadLanes(values[7]);
    const TDoubleSolution<TDoubleLanes> start =
        StartInDoubleAvx(k.SeriesDouble, static_cast<double>(k.E2), ends, lon12);
    for (int l = 0; l < kDoubleLanes && first + l < n; ++l)
      SolveFromStart(k, problems[waiting[first + l]],
                     {Lane(start.Salp1, l), Lane(start.Calp1, l), Lane(start.Derivative, l)});
  }
}

}  // namespace

template <int Order>
TGeodesicOfOrder<Order>::TGeodesicOfOrder(const TEllipsoid& ellipsoid) {
  static_assert(Order >= 3 && Order <= gs::kMaxOrder);
  const long double f = ellipsoid.F();
  if (!(f <= kMaxFlattening))
    RefuseParameter(EParameterError::ppFlattening, "flattening", f, kRatioDecimals,
                    "lies outside 0 to 0.01");
  FloatFaultCheck faults;
  a_ = ellipsoid.A();
  f_ = f;
  b_ = ellipsoid.B();
  e2_ = ellipsoid.E2();
  n_ = ellipsoid.N();
  series_.F = f;
  series_.Ep2 = ellipsoid.Ep2();
  // A3 and C3 are series in ε and n, and n is fixed here. The terms of total
  // degree above Order − 1 are left out: I3 is multiplied by f.
  for (int i = 0; i < Order; ++i) {
    long double sum = 0;
    for (int j = Order - 1 - i; j >= 0; --j) sum = sum * n_ + gs::kA3[i][j];
    series_.A3x[i] = sum;
  }
  for (int l = 0; l < Order; ++l) {
    for (int i = 0; i < Order; ++i) {
      long double sum = 0;
      for (int j = Order - 1 - i; l >= 1 && j >= 0; --j) sum = sum * n_ + gs::kC3[l][i][j];
      series_.C3x[l][i] = sum;
    }
  }
  seriesDouble_.F = static_cast<double>(series_.F);
  seriesDouble_.Ep2 = static_cast<double>(series_.Ep2);
  for (int i = 0; i < Order; ++i) {
    seriesDouble_.A3x[i] = static_cast<double>(series_.A3x[i]);
    for (int l = 0; l < Order; ++l)
      seriesDouble_.C3x[l][i] = static_cast<double>(series_.C3x[l][i]);
  }
  Launder(a_, f_, b_, e2_, n_, series_, seriesDouble_);
  faults.Check();
}

template <int Order>
TGeodesicInverse TGeodesicOfOrder<Order>::Inverse(long double latitude1, long double longitude1,
                                                  long double latitude2,
                                                  long double longitude2) const {
  RequireLatitude("latitude", latitude1);
  RequireFinite("longitude", longitude1, kDegreeDecimals);
  RequireLatitude("latitude", latitude2);
  RequireFinite("longitude", longitude2, kDegreeDecimals);
  FloatFaultCheck faults;
  Launder(latitude1, longitude1, latitude2, longitude2);
  const TInverseConstants<Order> k{series_, seriesDouble_, a_, b_, f_, e2_};
  TInverseProblem p = Canonical(k, latitude1, longitude1, latitude2, longitude2);
  if (!p.Solved)
    SolveFromStart(k, p,
                   StartInDouble(seriesDouble_, static_cast<double>(e2_), DoubleEnds(p.Ends),
                                 static_cast<double>(p.Lon12)));
  TGeodesicInverse result = Answer(p);
  Launder(result);
  faults.Check();
  return result;
}

template <int Order>
void TGeodesicOfOrder<Order>::Inverse(const TGeodesicEnds* lines, std::size_t count,
                                      TGeodesicInverse* results) const {
  const TInverseConstants<Order> k{series_, seriesDouble_, a_, b_, f_, e2_};
  for (std::size_t begin = 0; begin < count; begin += kGeodesicBatch) {
    const std::size_t n = std::min(kGeodesicBatch, count - begin);
    const TGeodesicEnds* in = lines + begin;
    TGeodesicInverse* out = results + begin;
    // A batch with a point Inverse refuses, or a fault (which a lane working
    // for another line may raise), goes again line by line, so that each gets
    // its own answer or refusal.
    bool together = true;
    for (std::size_t i = 0; i < n && together; ++i)
      together = std::fabs(in[i].Latitude1) <= 90 && std::fabs(in[i].Latitude2) <= 90 &&
                 std::isfinite(in[i].Longitude1) && std::isfinite(in[i].Longitude2);
    if (together) {
      try {
        FloatFaultCheck faults;
        TInverseProblem problems[kGeodesicBatch];
        for (std::size_t i = 0; i < n; ++i)
          problems[i] =
              Canonical(k, in[i].Latitude1, in[i].Longitude1, in[i].Latitude2, in[i].Longitude2);
        SolveTogether(k, problems, n);
        for (std::size_t i = 0; i < n; ++i) out[i] = Answer(problems[i]);
        faults.Check();
        continue;
      } catch (const EMathError&) {
      }
    }
    for (std::size_t i = 0; i < n; ++i)
      out[i] = Inverse(in[i].Latitude1, in[i].Longitude1, in[i].Latitude2, in[i].Longitude2);
  }
}

template <int Order>
TGeodesicDirect TGeodesicOfOrder<Order>::Direct(long double latitude1, long double longitude1,
                                                long double azimuth1, long double distance) const {
  RequireLatitude("latitude", latitude1);
  RequireFinite("longitude", longitude1, kDegreeDecimals);
  RequireFinite("azimuth", azimuth1, kDegreeDecimals);
  RequireFinite("distance", distance, kMetreDecimals);
  FloatFaultCheck faults;
  Launder(latitude1, longitude1, azimuth1, distance);

  const TSinCos phi1 = SinCosDegrees(latitude1);
  long double sbet1 = (1 - f_) * phi1.Sin, cbet1 = phi1.Cos;
  Normalize(sbet1, cbet1);
  cbet1 = std::max(cbet1, kTiny<long double>);
  const TSinCos alp1 = SinCosDegrees(azimuth1);
  const long double salp0 = alp1.Sin * cbet1;  // eq. (5)
  const long double calp0 = sqrtl(alp1.Cos * alp1.Cos + (alp1.Sin * sbet1) * (alp1.Sin * sbet1));
  // σ1 and ω1 as in Lambda12; σ1 = 0 on the equator heading east or west.
  long double ssig1 = sbet1, csig1 = sbet1 != 0 || alp1.Cos != 0 ? cbet1 * alp1.Cos : 1;
  const long double somg1 = salp0 * sbet1, comg1 = csig1;
  Normalize(ssig1, csig1);

  const long double k2 = calp0 * calp0 * series_.Ep2;
  const long double eps = k2 / (2 * (1 + sqrtl(1 + k2)) + k2);
  const TDistanceSeries<long double, Order> s = DistanceSeries<long double, Order, false>(eps);
  const TThirdSeries<Order, double> t = ThirdSeries(seriesDouble_, static_cast<double>(eps));
  // The reverted series σ = τ + Σ C1'_l sin 2lτ, eqs. (20) and (21).
  long double c1p[Order + 1];
  {
    const long double eps2 = eps * eps;
    long double power = 1;
    for (int l = 1; l <= Order; ++l) {
      power *= eps;
      long double c = 0;
      for (int i = l + (Order - l) / 2 * 2; i >= l; i -= 2) c = c * eps2 + gs::kC1Prime[l][i];
      c1p[l] = c * power;
    }
  }
  // τ1 = I1(σ1)/A1 = σ1 + B11, τ2 = τ1 + s12/(b A1), σ2 from τ2.
  const long double b11 = SineSum<Order>(s.C1, ssig1, csig1);
  const TSinCos tau1 = RotateBy(TSinCos{ssig1, csig1}, b11);
  const long double tau12 = distance / (b_ * s.A1);
  const TSinCos tau2 = RotateBy(tau1, tau12);
  const long double sig12 = tau12 + b11 + SineSum<Order>(c1p, tau2.Sin, tau2.Cos);
  const TSinCos rot = SinCosRadians(sig12);
  const long double ssig2 = ssig1 * rot.Cos + csig1 * rot.Sin;
  const long double csig2 = csig1 * rot.Cos - ssig1 * rot.Sin;

  // Point 2 on the auxiliary sphere: sin β2 = cos α0 sin σ2, tan α2 = tan α0 / cos σ2,
  // tan ω2 = sin α0 tan σ2; and its longitude, eq. (8).
  const long double sbet2 = calp0 * ssig2;
  const long double cbet2 =
      std::max(kTiny<long double>, sqrtl(salp0 * salp0 + (calp0 * csig2) * (calp0 * csig2)));
  const long double salp2 = salp0, calp2 = calp0 * csig2;
  const long double somg2 = salp0 * ssig2, comg2 = csig2;
  const long double omg12 = Atan2(somg2 * comg1 - comg2 * somg1, comg2 * comg1 + somg2 * somg1);
  const long double lam12 =
      omg12 - f_ * salp0 * (sig12 + ThirdDelta(t, sig12, ssig1, csig1, ssig2, csig2));

  TGeodesicDirect result;
  result.Latitude = Atan2(sbet2, (1 - f_) * cbet2) * kDegreesPerRadian;
  result.Longitude = ReducedLongitude(ReducedLongitude(longitude1) + lam12 * kDegreesPerRadian);
  result.Azimuth2 = AzimuthDegrees(salp2, calp2);
  // Run backwards, the line reaches point 2 with point 1 ahead of it.
  result.Azimuth21 = distance < 0 ? result.Azimuth2 : ReverseAzimuth(result.Azimuth2);
  Launder(result);
  faults.Check();
  return result;
}

long double NormalizedAzimuth(long double degrees) { return AzimuthIn360(degrees); }

// The program's order, exported as kestrane/Geodesic.h declares it; the others
// for the measurements of bench/GeodesicOrders.cpp (a second instantiation of
// the program's order would not compile).
template class TGeodesicOfOrder<kGeodesicOrder>;
template class TGeodesicOfOrder<3>;
template class TGeodesicOfOrder<4>;
template class TGeodesicOfOrder<5>;
template class TGeodesicOfOrder<6>;
template class TGeodesicOfOrder<8>;
template class TGeodesicOfOrder<12>;

}  // namespace kestrane
