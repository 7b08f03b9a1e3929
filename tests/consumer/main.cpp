// A program of someone else's: the worked example through the installed library,
// written with the library's own number texts.
#include <kestrane/NumberText.h>
#include <kestrane/TransverseMercator.h>
#include <cstdio>

int main() {
  using namespace kestrane;  // WGS84, zone 56 south (central meridian 153°)
  const TTransverseMercator zone56(TEllipsoid::FromInverseFlattening(6378137, 298.257223563L),
                                   0.9996L, 153, 500000, 10000000, pmRedfearn);
  const TGridCoordinates g = zone56.Forward(-33.6618513917L, 151.31908L);
  TTextBuffer line;
  AppendFixed(line, {{g.Easting, 3}, {g.Northing, 3}}, ' ');  // 344149.613 6274068.836
  line.Append('\n');
  std::fwrite(line.Data(), 1, line.Size(), stdout);
}
