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
// (EOutsideProjection). Where spread is given it receives how far from the
// central meridian the point lies before the series, which diverge far out,
// are summed: (x + x³/6)/cos φ' with x = E'/(k0·ν') at the foot-point
// latitude φ', on a sphere tan(λ − λ0) = sinh x / cos φ' to within 1e-5 of
// itself while x is below 0.28.
template <class TFaultCheck = FloatFaultCheck>
TGeographicCoordinates RedfearnReverse(const long double& easting, const long double& northing,
                                       const TProjectionParameters& parameters,
                                       long double* spread = nullptr);

}  // namespace kestrane
