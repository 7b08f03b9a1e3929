#pragma once
// Krüger's n-series of the transverse Mercator projection, to a chosen order in
// the third flattening n: the series of an ellipsoid prepared once, then the
// forward and the inverse with them. TTransverseMercator uses kKruegerOrder;
// the other orders are kept so that the accuracy table can measure each.

#include "geodesy/projection/UGeodesy.h"

namespace kestrane {

// The order of Krüger's series that TTransverseMercator uses. Measured against
// the exact projection to 35° from the central meridian (doc/accuracy.md):
// n⁸ leaves only the rounding of extended precision (2 pm); n⁷ leaves 5.5 pm
// in easting, n⁶ 0.5 nm.
inline constexpr int kKruegerOrder = 8;
inline constexpr int kKruegerMaxOrder = 8;

// The series of one ellipsoid, to one order.
struct TKruegerSeries {
  long double E2, E;   // e², e
  long double AOverA;  // the rectifying radius A over a
  long double Alpha[kKruegerMaxOrder + 1], Beta[kKruegerMaxOrder + 1];  // index 1..Order
  long double TwoJAlpha[kKruegerMaxOrder + 1], TwoJBeta[kKruegerMaxOrder + 1];  // 2j·α_j, 2j·β_j
  // The same rounded to double, for the terms from j = 2 on, which the series
  // sum in double precision (they are below 1e-6 of the result).
  double AlphaDouble[kKruegerMaxOrder + 1], BetaDouble[kKruegerMaxOrder + 1];
  double TwoJAlphaDouble[kKruegerMaxOrder + 1], TwoJBetaDouble[kKruegerMaxOrder + 1];
  // Geodetic latitude from conformal latitude, in e² (to e⁸): the start of the
  // inverse's Newton step.
  long double Delta[5];
  // The largest |η| = |E − E0|/(k0·A) for which the inverse's β series
  // converge: their terms grow as (n·e^{2η})^j, so η < ½·ln(1/n) (infinite on a
  // sphere, where there are no terms).
  long double MaxEta;
};

// The series of the ellipsoid.
template <int Order>
TKruegerSeries MakeKruegerSeries(const TEllipsoid& ellipsoid);

// Forward and inverse with the series of the parameters' flattening. They
// check nothing but what the mathematics needs: the inverse refuses a
// northing beyond the pole, and an easting so far from the central meridian
// that its series do not converge (EOutsideProjection).
// TFaultCheck is FloatFaultCheck, or TDeferredFaultCheck (kKruegerOrder only)
// for a caller that checks the flags itself (platform/FloatEnvironment.h).
template <int Order, class TFaultCheck = FloatFaultCheck>
TGridCoordinates KruegerForward(const long double& latitude, const long double& longitude,
                                const TProjectionParameters& parameters,
                                const TKruegerSeries& series);

template <int Order, class TFaultCheck = FloatFaultCheck>
TGeographicCoordinates KruegerInverse(const long double& easting, const long double& northing,
                                      const TProjectionParameters& parameters,
                                      const TKruegerSeries& series);

}  // namespace kestrane
