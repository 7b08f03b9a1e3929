#pragma once
// The polar stereographic projection of UPS, the universal polar stereographic
// grids about the poles: conformal, true scale k0 at the pole, in 80-bit
// extended precision (Snyder, Map Projections: A Working Manual, 1987, §21).

#include "kestrane/Ellipsoid.h"

namespace kestrane {

// A point of the projection, metres from the pole: x towards 90°E, y towards
// 180° at the north pole and towards 0° at the south pole (as UPS's grids lie).
struct TPolarPoint {
  long double X, Y;
};

struct TPolarGeographic {
  long double Latitude, Longitude;  // decimal degrees
};

class TPolarStereographic {
public:
  // The ellipsoid and the scale factor at the pole (UPS's: 0.994).
  TPolarStereographic(const TEllipsoid& ellipsoid, long double k0);

  // Latitude and longitude (decimal degrees) to the grid of the north pole
  // (north) or of the south pole; the latitude on the pole's side of the
  // equator (not checked).
  TPolarPoint Forward(bool north, long double latitude, long double longitude) const;
  // The way back: to within a few units of the last place of the latitude.
  TPolarGeographic Reverse(bool north, long double x, long double y) const;

private:
  long double e_, scale_;  // e, and 2·a·k0/√((1 + e)^(1 + e)·(1 − e)^(1 − e))
};

}  // namespace kestrane
