// The order of the geodesic series, measured: each order from 3 to 8 against
// the series to order 12 (whose first term left out, ε¹³ ≈ 1e-36, is far below
// extended precision) on random lines of every length, and against
// GeographicLib's exact geodesics (the table of tests/geodesy/data). The
// program's order is the lowest whose difference from order 12 is at the level
// of extended precision's own rounding.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kestrane/Geodesic.h"

using namespace kestrane;

namespace {
constexpr long double kA = 6378137, kF = 1 / 298.257223563L;

struct TLine {
  long double Lat1, Lon1, Lat2, Lon2, Azi1, S12;
  bool HasReference;
};

long double AngleDifference(long double x, long double y) {
  return std::fabs(std::remainder(x - y, 360.0L));
}

template <int Order>
void Measure(const std::vector<TLine>& lines, const TGeodesicOfOrder<12>& exact) {
  const TGeodesicOfOrder<Order> geodesic(TEllipsoid(kA, kF));
  long double ds = 0, da = 0, dsRef = 0, dDirect = 0;
  for (const TLine& l : lines) {
    const TGeodesicInverse g = geodesic.Inverse(l.Lat1, l.Lon1, l.Lat2, l.Lon2);
    const TGeodesicInverse e = exact.Inverse(l.Lat1, l.Lon1, l.Lat2, l.Lon2);
    ds = std::max(ds, std::fabs(g.Distance - e.Distance));
    if (e.Distance > 1000) da = std::max(da, AngleDifference(g.Azimuth12, e.Azimuth12));
    if (l.HasReference) dsRef = std::max(dsRef, std::fabs(g.Distance - l.S12));
    const TGeodesicDirect gd = geodesic.Direct(l.Lat1, l.Lon1, e.Azimuth12, e.Distance);
    const TGeodesicDirect ed = exact.Direct(l.Lat1, l.Lon1, e.Azimuth12, e.Distance);
    dDirect = std::max({dDirect, std::fabs(gd.Latitude - ed.Latitude) * 111319.49L,
                        AngleDifference(gd.Longitude, ed.Longitude) * 111319.49L *
                            std::cos(ed.Latitude / 57.29577951308232L)});
  }
  std::printf("| %d | %.1Le | %.1Le | %.1Le | %.1Le |\n", Order, ds, dDirect, da, dsRef);
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<TLine> lines;
  if (argc > 1) {
    std::ifstream file(argv[1]);
    std::string text;
    while (std::getline(file, text)) {
      if (text.rfind("inverse", 0) != 0) continue;
      std::istringstream in(text);
      std::string kind, category, t[7];
      in >> kind >> category;
      for (std::string& x : t) in >> x;
      lines.push_back({std::strtold(t[0].c_str(), nullptr), std::strtold(t[1].c_str(), nullptr),
                       std::strtold(t[2].c_str(), nullptr), std::strtold(t[3].c_str(), nullptr),
                       std::strtold(t[4].c_str(), nullptr), std::strtold(t[6].c_str(), nullptr),
                       true});
    }
  }
  std::mt19937_64 random(20);
  std::uniform_real_distribution<long double> unit(-1, 1);
  for (int i = 0; i < 20000; ++i) {
    const long double lat1 = std::asin(unit(random)) * 57.29577951308232L;
    const long double lat2 = std::asin(unit(random)) * 57.29577951308232L;
    lines.push_back({lat1, 180 * unit(random), lat2, 180 * unit(random), 0, 0, false});
  }
  const TGeodesicOfOrder<12> exact(TEllipsoid(kA, kF));
  std::printf(
      "WGS84, %zu lines: the largest differences from the series of order 12 (inverse distance,\n"
      "direct end point, inverse azimuth for lines over 1 km) and from GeodSolve -E (inverse "
      "distance)\n\n",
      lines.size());
  std::printf(
      "| order | inverse, m | direct, m | azimuth, deg | vs GeodSolve -E, m "
      "|\n|---|---|---|---|---|\n");
  Measure<3>(lines, exact);
  Measure<4>(lines, exact);
  Measure<5>(lines, exact);
  Measure<6>(lines, exact);
  Measure<7>(lines, exact);
  Measure<8>(lines, exact);
  Measure<12>(lines, exact);
}
