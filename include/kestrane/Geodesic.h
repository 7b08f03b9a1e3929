#pragma once
// Geodesics on the ellipsoid by Karney's method: C. F. F. Karney (2013),
// "Algorithms for geodesics", J. Geodesy 87, 43-55. The geodesic is mapped onto
// a great circle of the auxiliary sphere (reduced latitude, Clairaut's
// constant); distance and longitude come from the series of its integrals in
// the small parameter ε and the third flattening n. The inverse problem is
// solved by Newton's method on the azimuth at the first point, started from the
// sphere's solution or, for nearly antipodal points, from Karney's astroid, and
// kept inside a bracket so that it converges everywhere: on the equator, at the
// poles and near the antipode, where Vincenty's iteration fails.
//
// Every routine runs in 80-bit extended precision. Latitudes beyond ±90° and
// values that are not finite throw EOutsideProjection (an EConvertError)
// naming the value; a fault of the arithmetic throws EInvalidOp, EZeroDivide
// or EOverflow. A TGeodesic is built once and its routines are const: any
// number of threads may call them.

#include <cstddef>

#include "kestrane/Ellipsoid.h"
#include "kestrane/Export.h"

namespace kestrane {

// The order of the series in ε and n that TGeodesic sums, measured by
// bench/GeodesicOrders.cpp against the series to order 12: on WGS84 order 6
// leaves 1.8e-12 m in the inverse's distance (an ulp of 20,000 km) and 3e-12 m
// in the direct's end point, order 7 3e-14 m and 1e-12 m, each order costing
// about 3% more.
inline constexpr int kGeodesicOrder = 7;

// The inverse problem's answer. Azimuths are in degrees, clockwise from north,
// in [0°, 360°).
struct TGeodesicInverse {
  long double Distance;   // s12, metres
  long double Azimuth12;  // α1: at point 1 towards point 2
  long double Azimuth2;   // the forward azimuth at point 2 (GeographicLib's azi2)
  long double Azimuth21;  // the reverse azimuth at point 2 towards point 1, Azimuth2 + 180°
};

// The two ends of a geodesic, degrees: the inverse problem over many lines.
struct TGeodesicEnds {
  long double Latitude1, Longitude1, Latitude2, Longitude2;
};

// The direct problem's answer.
struct TGeodesicDirect {
  long double Latitude;   // φ2, degrees
  long double Longitude;  // λ2, degrees in (−180°, 180°]
  long double Azimuth2;   // the forward azimuth at point 2, [0°, 360°)
  long double Azimuth21;  // at point 2 towards point 1, [0°, 360°): Azimuth2 + 180°, or
                          // Azimuth2 itself when the distance is negative
};

namespace geodesic_detail {
// What the series of one geodesic take from the ellipsoid, in one precision:
// extended for the answers, double for the first steps of the inverse
// problem's iteration.
template <class T, int Order>
struct TSeriesCoefficients {
  T F, Ep2;             // the flattening f and the second eccentricity squared e'²
  T A3x[Order];         // A3 = Σ A3x[i] ε^i
  T C3x[Order][Order];  // C3_l = Σ C3x[l][i] ε^i, l = 1..Order − 1
};
}  // namespace geodesic_detail

// Geodesics on one ellipsoid, the series of order Order in ε and n (3 to 8,
// and 12 to measure them by). TGeodesic, of order kGeodesicOrder, is the one
// the programs use and the library exports; the other orders are built only
// into Kestrane's own measurements.
template <int Order>
class TGeodesicOfOrder {
public:
  // Geodesics on the ellipsoid, as TEllipsoid has checked it. The series of
  // the chosen order reach the last digit only on an oblate ellipsoid or a
  // sphere with f ≤ 0.01 (1/f ≥ 100, which every earth ellipsoid is): a
  // flatter one throws EParameterError naming the flattening.
  explicit TGeodesicOfOrder(const TEllipsoid& ellipsoid);
  // The first version's form: TGeodesicOfOrder(TEllipsoid(a, f)).
  [[deprecated("use TGeodesicOfOrder(TEllipsoid(a, f))")]] TGeodesicOfOrder(long double a,
                                                                            long double f)
      : TGeodesicOfOrder(TEllipsoid(a, f)) {}

  // The shortest geodesic from (φ1, λ1) to (φ2, λ2), degrees. Coincident points
  // give distance 0, azimuth 0° and reverse azimuth 180°. A point at a pole is
  // taken as the limit along its own meridian, so its longitude sets the
  // azimuths there.
  TGeodesicInverse Inverse(long double latitude1, long double longitude1, long double latitude2,
                           long double longitude2) const;
  // count lines at once, results[i] as Inverse gives it for lines[i], bit for
  // bit: the double-precision start of several lines runs side by side,
  // which takes a sixth off the time of each alone. Throws as Inverse does
  // for the first line without an answer, the lines before it solved.
  void Inverse(const TGeodesicEnds* lines, std::size_t count, TGeodesicInverse* results) const;

  // The end of the geodesic from (φ1, λ1) with azimuth α1 (degrees) and length
  // s12 (metres; negative runs backwards).
  TGeodesicDirect Direct(long double latitude1, long double longitude1, long double azimuth1,
                         long double distance) const;

  long double A() const { return a_; }
  long double F() const { return f_; }

private:
  long double a_, f_, b_, e2_, n_;
  geodesic_detail::TSeriesCoefficients<long double, Order> series_;
  geodesic_detail::TSeriesCoefficients<double, Order> seriesDouble_;
};

extern template class KESTRANE_API TGeodesicOfOrder<kGeodesicOrder>;
using TGeodesic = TGeodesicOfOrder<kGeodesicOrder>;

// An azimuth or bearing in degrees reduced to [0°, 360°) (−0 and what rounds
// to 360° give 0°).
KESTRANE_API long double NormalizedAzimuth(long double degrees);

}  // namespace kestrane
