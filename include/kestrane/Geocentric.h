#pragma once
// Geographic coordinates with an ellipsoidal height to Earth-centred Cartesian
// coordinates and back, on an ellipsoid of revolution.
//
// The way back is the closed form of Vermeille, H. (2011), "An analytical method
// to transform geocentric into geodetic coordinates", J. Geodesy 85(2), 105-117:
// one real root of a cubic (Cardano's formula outside the evolute of the
// meridian ellipse, the trigonometric one inside it) and no iteration. In 80-bit
// arithmetic a point goes there and back to within a few units of the last place
// everywhere: at the poles, on the equator, far above the ellipsoid and deep
// below it (bench/GeocentricRoundTrip.cpp measures it against Bowring's
// iteration).

#include "kestrane/Ellipsoid.h"
#include "kestrane/Export.h"

namespace kestrane {

// Geodetic latitude and longitude in decimal degrees (north and east positive)
// and the height above the ellipsoid in metres.
struct TGeodeticPoint {
  long double Latitude, Longitude, Height;
};

// Earth-centred Cartesian coordinates in metres: Z along the ellipsoid's axis
// of revolution, X towards longitude 0, Y towards longitude 90° east.
struct TGeocentricPoint {
  long double X, Y, Z;
};

class KESTRANE_API TGeocentric {
public:
  // On the ellipsoid, as TEllipsoid has checked it.
  explicit TGeocentric(const TEllipsoid& ellipsoid);
  // The first version's form: TGeocentric(TEllipsoid(a, f)), which refuses
  // what TEllipsoid refuses (EParameterError).
  [[deprecated("use TGeocentric(TEllipsoid(a, f))")]] TGeocentric(long double a, long double f);

  long double A() const { return a_; }
  long double F() const { return f_; }

  // Latitude within ±90° and finite longitude and height; others are refused
  // with EConvertError naming the value, and so is a height deeper than the
  // equatorial plane along the normal, N(1 − e²) (6,335 km at the equator to
  // 6,357 km at the poles on GRS80), whose point would lie in the other
  // hemisphere. An arithmetic fault throws EInvalidOp, EZeroDivide or
  // EOverflow.
  TGeocentricPoint Forward(const TGeodeticPoint& point) const;

  // Finite X, Y, Z. Longitude in (−180°, 180°]; on the axis it is 0 (180 for a
  // negative zero X), at the centre the latitude is 90° (−90° for a negative
  // zero Z) and the height −b. On the equatorial plane within the evolute,
  // where two normals of the ellipse pass through a point, the northern one
  // (the southern for a negative zero Z) is taken.
  TGeodeticPoint Reverse(const TGeocentricPoint& point) const;

private:
  long double a_, f_;
  long double e2_, e4_;     // e², e⁴
  long double oneMinusE2_;  // 1 − e²
  long double inverseA2_;   // 1/a²
};

}  // namespace kestrane
