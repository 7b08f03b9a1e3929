#pragma once
// The one rule of longitudes in and out: reduced to (−180°, 180°], as PROJ
// and GeographicLib reduce them. The projection reduces λ − λ0 so, the
// geodesics, the datum chain and the reverse projections give their
// longitudes so, and a front end that picks a zone for a longitude picks it
// for the reduced one.

#include <cmath>

namespace kestrane {

// A longitude in degrees reduced to (−180°, 180°]; exact (remainderl is). A
// longitude already within ±180° is returned as it is, but −180° as 180°; a
// NaN or an infinity stays what it is.
inline long double ReducedLongitude(long double longitude) {
  if (!(std::fabs(longitude) <= 180) && std::isfinite(longitude)) longitude = remainderl(longitude, 360);
  return longitude == -180 ? 180 : longitude;
}

}  // namespace kestrane
