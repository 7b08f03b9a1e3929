// Kestrane, for now a demonstration of the grid conversion: the worked example
// with the "WGS84 South" datum. The window replaces it.
#include <cstdio>

#include "geodesy/UGeodesy.h"
#include "platform/FloatEnvironment.h"

int main() {
  kestrane::InitFloatEnvironment();
  const long double lat = -33.6618513917L, lon = 151.319080033L, cm = 153;
  const auto g = kestrane::GeographicToGrid(lat, lon, cm, 6378137, 1 / 298.257223563L,
                                            0.9996L, 500000, 10000000);
  std::printf("WGS84 South, latitude %.10Lf, longitude %.9Lf, central meridian %.0Lf\n", lat,
              lon, cm);
  std::printf("easting     %.4Lf m\nnorthing    %.4Lf m\nconvergence %.9Lf deg\nscale       %.10Lf\n",
              g.Easting, g.Northing, g.Convergence, g.Scale);
  return 0;
}
