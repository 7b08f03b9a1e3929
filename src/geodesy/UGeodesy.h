#pragma once
// Geographic to transverse Mercator grid coordinates.

namespace kestrane {

struct TGridCoordinates {
  long double Easting;      // metres, false easting included
  long double Northing;     // metres, false northing included
  long double Convergence;  // grid convergence, decimal degrees
  long double Scale;        // point scale factor
};

// Converts geodetic latitude and longitude (decimal degrees, north and east
// positive) to grid coordinates about the central meridian centralMeridian, on
// the ellipsoid of semi-major axis a (metres) and flattening f (not its inverse),
// with central scale factor k0 and the false origin added after scaling.
// Validates and rounds nothing; λ − λ0 is not reduced. An invalid operation, a
// division by zero or an overflow throws EInvalidOp, EZeroDivide or EOverflow.
TGridCoordinates GeographicToGrid(long double latitude, long double longitude,
                                  long double centralMeridian, long double a, long double f,
                                  long double k0, long double falseEasting,
                                  long double falseNorthing);

// GeographicToGrid's parameters after the latitude and longitude, in its order.
struct TProjectionParameters {
  long double CentralMeridian, A, F, K0, FalseEasting, FalseNorthing;
};

// The same conversion, with the same results and faults, for callers that
// convert many points with one set of parameters: everything is read where it
// is kept. Eight extended values passed by value are each stored and read
// again on the x87 unit, which costs more than a tenth of the conversion.
TGridCoordinates GeographicToGrid(const long double& latitude, const long double& longitude,
                                  const TProjectionParameters& parameters);

}  // namespace kestrane
