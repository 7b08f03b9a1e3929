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

// How far from the central meridian Redfearn's series hold, each way: the
// longitude difference |λ − λ0| (degrees) from which they leave Krüger's by a
// millimetre and by a metre at the worst latitude (the equator forward, about
// 70° and 59° reverse), measured by bench/RedfearnBounds.cpp on the presets'
// ellipsoids (GRS80, WGS84, ANS, WGS72) with k0 = 1 and rounded down
// (doc/accuracy.md). Reverse measures the distance on the ground between the
// latitude and longitude found and the point's. An ellipsoid flatter than
// these (1/f below 298) has its millimetre nearer the central meridian.
struct TRedfearnReach {
  long double Millimetre, Metre;
};
inline constexpr TRedfearnReach kRedfearnForwardReach{6.73L, 16.88L};
inline constexpr TRedfearnReach kRedfearnReverseReach{5.82L, 14.27L};

// Which way a point was converted: latitude and longitude to grid, or back.
enum TConversionWay : unsigned char { cwForward, cwReverse };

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
  // reduced to (−180°, 180°] (kestrane/Longitude.h): a longitude 360° away
  // converts as the one it stands for. Refuses a coordinate that is not
  // finite, a latitude beyond ±90°, a longitude whose reduced λ − λ0 is 90° or
  // more (no transverse Mercator reaches there: "longitude 243.000000000 lies
  // 90 degrees or more from the central meridian"), and by Redfearn's series
  // one kRedfearnForwardReach.Metre or more from the central meridian, where
  // they are off by a metre (the message says to use Krüger's series).
  TGridCoordinates Forward(long double latitude, long double longitude) const;

  // Easting and northing (false origin included) to latitude, longitude,
  // convergence and point scale; the longitude in (−180°, 180°]. Refuses a
  // coordinate that is not finite, a northing beyond the pole, a point whose
  // latitude would lie beyond ±90° or whose longitude would lie 90° or more
  // from the central meridian, and by Redfearn's series a point
  // kRedfearnReverseReach.Metre or more from the central meridian (with the
  // hint to use Krüger's series), all naming the easting.
  TGeographicCoordinates Reverse(long double easting, long double northing) const;

  // For front ends that tell where a result is less than a millimetre good:
  // true where the method is Redfearn's and the reduced |λ − λ0| of the
  // point's longitude (the one given to Forward, or the one Reverse gave) is
  // kRedfearnForwardReach.Millimetre or more, or kRedfearnReverseReach's for a
  // point that came from Reverse. Such points still convert (to within a
  // metre); Krüger's series are exact there. False for Krüger's series and for
  // a longitude that is not finite.
  bool RedfearnErrorBeyondMillimetre(long double longitude, TConversionWay way) const;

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
