#pragma once
// What the tests of MGRS references share: the points (the edges of every grid
// zone and of the polar caps, and random points across Australia) and
// GeographicLib's GeoConvert (Debian geographiclib-tools, in
// scripts/install-deps) to run on them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kestrane::test {

using TPoint = std::array<double, 2>;  // latitude, longitude

// The grid zones as MGRS has them, with Norway's and Svalbard's exceptions.
struct TZoneBox {
  int Zone;
  char Band;
  double West, East, South, North;
};

inline std::vector<TZoneBox> GridZones() {
  const std::string bands = "CDEFGHJKLMNPQRSTUVWX";
  std::vector<TZoneBox> zones;
  for (int b = 0; b < static_cast<int>(bands.size()); ++b)
    for (int zone = 1; zone <= 60; ++zone) {
      TZoneBox box{
          zone,          bands[static_cast<std::size_t>(b)], 6.0 * zone - 186, 6.0 * zone - 180,
          -80 + 8.0 * b, b == 19 ? 84 : -72 + 8.0 * b};
      if (box.Band == 'V' && zone == 31) box.East = 3;
      if (box.Band == 'V' && zone == 32) box.West = 3;
      if (box.Band == 'X') {
        if (zone == 32 || zone == 34 || zone == 36) continue;
        if (zone == 31) box.East = 9;
        if (zone == 33) box.West = 9, box.East = 21;
        if (zone == 35) box.West = 21, box.East = 33;
        if (zone == 37) box.West = 33, box.East = 42;
      }
      zones.push_back(box);
    }
  return zones;
}

// Points on and about the edges of every grid zone: its south-west corner
// exactly, the middles of its south and west edges exactly (each a point of
// the zone), and its four corners 1e-7° (a centimetre) inside.
inline std::vector<TPoint> GridZoneEdges() {
  std::vector<TPoint> points;
  const double inside = 1e-7;
  for (const TZoneBox& z : GridZones()) {
    const double middleLat = (z.South + z.North) / 2, middleLon = (z.West + z.East) / 2;
    for (const TPoint& p : {TPoint{z.South, z.West},
                            {z.South, middleLon},
                            {middleLat, z.West},
                            {z.South + inside, z.West + inside},
                            {z.South + inside, z.East - inside},
                            {z.North - inside, z.West + inside},
                            {z.North - inside, z.East - inside}})
      points.push_back(p);
  }
  return points;
}

// The grid zones' edges, the polar caps' edges and rings about the poles,
// and the special meridians and parallels. (Not -0: GeoConvert takes its sign
// for the southern hemisphere's, where the equator is band N's.)
inline std::vector<TPoint> EdgePoints() {
  std::vector<TPoint> points = GridZoneEdges();
  for (double lon = -180; lon <= 180; lon += 7.5)
    for (double lat : {90.0, 89.99999, 86.0, 84.0, 83.9999999, 72.0, 0.0, -1e-9, -8.0, -72.0, -80.0,
                       -80.0000001, -85.0, -89.99999, -90.0})
      points.push_back({lat, lon});
  for (const TPoint& p : std::vector<TPoint>{{56, 3},
                                             {63.9999999, 2.9999999},
                                             {64, 3},
                                             {71.9999999, 8.9999999},
                                             {72, 0},
                                             {72, 41.9999999},
                                             {72, 42},
                                             {83.9999999, 41.9999999},
                                             {-37.951033417, 144.424867889},
                                             {-10, 180},
                                             {-10, -180},
                                             {-10, 179.9999999},
                                             {-80, 179.9999999},
                                             {84, -0.0},
                                             {-80.5, -0.0}})
    points.push_back(p);
  return points;
}

// `count` random points across Australia, Tasmania and the islands about it.
inline std::vector<TPoint> AustraliaPoints(int count, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> latitude(-44, -9), longitude(112, 154);
  std::vector<TPoint> points;
  for (int i = 0; i < count; ++i) points.push_back({latitude(random), longitude(random)});
  return points;
}

// A double's exact decimal value, which every reader reads back as that
// double (kestrane-convert in extended precision as well), in GeoConvert's
// plain decimals (it takes no exponent).
inline std::string ExactText(double x) {
  char text[1200];
  std::snprintf(text, sizeof text, "%.1074f", x);
  std::string exact = text;
  exact.erase(exact.find_last_not_of('0') + 1);
  if (exact.back() == '.') exact.pop_back();
  return exact;
}

inline std::string PointLine(const TPoint& p) {
  return ExactText(p[0]) + " " + ExactText(p[1]);
}

// The metres between two points read back (a degree of latitude is 111 km);
// at a pole every longitude is the same point.
inline double MetresApart(double lat1, double lon1, double lat2, double lon2) {
  double dLon = std::remainder(lon1 - lon2, 360.0);
  if (std::fabs(lat2) == 90) dLon = 0;
  return 111.2e3 * std::hypot(lat1 - lat2, dLon * std::cos(lat2 * M_PI / 180));
}

inline bool HaveGeoConvert() {
  return std::system("command -v GeoConvert > /dev/null 2>&1") == 0;
}

// GeoConvert's output lines for the input lines, run with `options`.
inline std::vector<std::string> RunGeoConvert(const std::string& options,
                                              const std::vector<std::string>& lines) {
  const std::string input =
      (std::filesystem::path(testing::TempDir()) / (std::to_string(getpid()) + "-geoconvert.txt"))
          .string();
  {
    std::ofstream out(input);
    for (const std::string& line : lines) out << line << '\n';
  }
  const std::string command = "GeoConvert " + options + " --input-file " + input + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  if (pipe) pclose(pipe);
  std::filesystem::remove(input);
  std::vector<std::string> result;
  std::istringstream split(text);
  for (std::string line; std::getline(split, line);) result.push_back(line);
  EXPECT_EQ(result.size(), lines.size()) << command;
  return result;
}

}  // namespace kestrane::test
