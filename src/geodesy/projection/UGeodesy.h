#pragma once
// Redfearn's series, the window's conversion: GeographicToGrid
// (kestrane/TransverseMercator.h) and the same arithmetic for callers that
// keep the parameters together, and the way back.

#include "kestrane/TransverseMercator.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

// GeographicToGrid's parameters after the latitude and longitude, in its order.
struct TProjectionParameters {
  long double CentralMeridian, A, F, K0, FalseEasting, FalseNorthing;
};

// GeographicToGrid with its parameters read where they are kept: the same
// results and faults. Eight extended values passed by value are each stored
// and read again on the x87 unit, which costs more than a tenth of the
// conversion.
// TFaultCheck is FloatFaultCheck, or TDeferredFaultCheck for a caller that
// checks the flags itself (platform/FloatEnvironment.h).
template <class TFaultCheck = FloatFaultCheck>
TGridCoordinates RedfearnForward(const long double& latitude, const long double& longitude,
                                 const TProjectionParameters& parameters);

// Redfearn's inverse through the foot-point latitude: easting and northing
// (false origin included) to latitude, longitude, convergence and scale.
// Refuses a coordinate that is not finite and a northing beyond the pole
// (EOutsideProjection).
template <class TFaultCheck = FloatFaultCheck>
TGeographicCoordinates RedfearnReverse(const long double& easting, const long double& northing,
                                       const TProjectionParameters& parameters);

}  // namespace kestrane
