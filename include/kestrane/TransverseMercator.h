#pragma once
// The transverse Mercator projection as an object: an ellipsoid, the central
// scale factor, the central meridian, the false origin and the method, checked
// and prepared once, then Forward and Reverse for any number of points, from
// any number of threads.
//
// Everything runs in 80-bit extended precision. An arithmetic fault (an
// invalid operation, a division by zero, an overflow) throws EInvalidOp,
// EZeroDivide or EOverflow; a coordinate the projection has no answer for
// throws EOutsideProjection naming the value, whichever the method.

#include <memory>

#include "kestrane/Ellipsoid.h"
#include "kestrane/Export.h"

namespace kestrane {

struct TGridCoordinates {
  long double Easting;      // metres, false easting included
  long double Northing;     // metres, false northing included
  long double Convergence;  // grid convergence, decimal degrees
  long double Scale;        // point scale factor
};

struct TGeographicCoordinates {
  long double Latitude;     // decimal degrees, north positive
  long double Longitude;    // decimal degrees, east positive
  long double Convergence;  // grid convergence, decimal degrees
  long double Scale;        // point scale factor
};

// The two series of the transverse Mercator projection: Redfearn's (the GDA94
// Technical Manual's, to ω⁸, good to a millimetre within a 6° zone) and
// Krüger's n-series (the GDA2020 Technical Manual's, good to picometres
// within 35° of the central meridian).
enum TProjectionMethod : unsigned char { pmRedfearn, pmKrueger };

class KESTRANE_API TTransverseMercator {
public:
  // The central scale factor k0 finite and above 0, the central meridian
  // (decimal degrees) finite, the false easting and northing (metres) finite
  // and within ±1e9 m. Throws EParameterError naming the parameter and value.
  TTransverseMercator(const TEllipsoid& ellipsoid, long double k0, long double centralMeridian,
                      long double falseEasting, long double falseNorthing,
                      TProjectionMethod method = pmRedfearn);

  // Geodetic latitude and longitude (decimal degrees, north and east
  // positive) to easting, northing, convergence and point scale. λ − λ0 is
  // taken as it stands. Refuses a coordinate that is not finite and a
  // latitude beyond ±90°.
  TGridCoordinates Forward(long double latitude, long double longitude) const;

  // Easting and northing (false origin included) to latitude, longitude,
  // convergence and point scale. Refuses a coordinate that is not finite, a
  // northing beyond the pole, and a point whose latitude would lie beyond ±90°
  // or whose longitude would lie 90° or more from the central meridian.
  TGeographicCoordinates Reverse(long double easting, long double northing) const;

  // The same projection about another central meridian (a zone's).
  TTransverseMercator WithCentralMeridian(long double centralMeridian) const;

  const TEllipsoid& Ellipsoid() const { return ellipsoid_; }
  long double K0() const { return k0_; }
  long double CentralMeridian() const { return centralMeridian_; }
  long double FalseEasting() const { return falseEasting_; }
  long double FalseNorthing() const { return falseNorthing_; }
  TProjectionMethod Method() const { return method_; }

  struct TSeries;  // what a method prepares once

private:
  // Forward and Reverse, and the same with the arithmetic fault check left to
  // the caller: TTransverseMercatorArrays reads the flags once for a chunk of
  // points and runs a chunk that faulted again through Forward and Reverse.
  friend class TTransverseMercatorArrays;
  template <bool kDeferred>
  TGridCoordinates ForwardBy(long double latitude, long double longitude) const;
  template <bool kDeferred>
  TGeographicCoordinates ReverseBy(long double easting, long double northing) const;

  TEllipsoid ellipsoid_;
  long double k0_, centralMeridian_, falseEasting_, falseNorthing_;
  TProjectionMethod method_;
  std::shared_ptr<const TSeries> series_;
};

// Redfearn's series as they stand, the window's own conversion: latitude and
// longitude (decimal degrees) about centralMeridian on the ellipsoid of
// semi-major axis a (metres) and flattening f, with central scale factor k0
// and the false origin added after scaling. Validates and rounds nothing:
// TTransverseMercator::Forward is the same arithmetic after its checks. An
// arithmetic fault throws EInvalidOp, EZeroDivide or EOverflow.
KESTRANE_API TGridCoordinates GeographicToGrid(long double latitude, long double longitude,
                                               long double centralMeridian, long double a,
                                               long double f, long double k0,
                                               long double falseEasting,
                                               long double falseNorthing);

}  // namespace kestrane
