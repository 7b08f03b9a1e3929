// The grid files the tests write against PROJ's cct on the same files: its
// hgridshift on the NTv2 and GeoTIFF shift grids and its vgridshift on the
// GTX and GeoTIFF geoid grids, forward and inverse, within 1e-9 degrees and
// 0.1 mm; and the horizontal grids' round trip.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "geodesy/CctRun.h"
#include "geodesy/GridTestFiles.h"
#include "geodesy/Ntv2TestFile.h"
#include "kestrane/Grids.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

using test::HaveCct;
using test::RunCct;
using test::TRow;

// Points over the parent and child test grid, half of them over the child
// and its edges.
std::vector<TRow> ShiftRows(unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> latitude(-29.99, -20.01), longitude(130.01, 139.99);
  std::uniform_real_distribution<double> childLatitude(-26.2, -23.8), childLongitude(132.8, 135.2);
  std::vector<TRow> rows;
  for (int i = 0; i < 400; ++i)
    rows.push_back(i % 2 ? TRow{longitude(random), latitude(random), 0, 0}
                         : TRow{childLongitude(random), childLatitude(random), 0, 0});
  return rows;
}

TEST(GridFilesAgainstCct, HgridshiftOnEachShiftFileBothWays) {
  if (!HaveCct()) GTEST_SKIP() << "PROJ's cct is not installed (Debian proj-bin)";
  InitFloatEnvironment();
  const std::vector<test::TTestSubGrid> grids = test::ParentAndChild();
  test::TTestOverview bigEndian;
  bigEndian.BigEndian = true;
  test::TTiffLayout planes, west;
  planes.Separate = true, planes.TileSize = 16, planes.Compression = COMPRESSION_ADOBE_DEFLATE;
  west.LongitudePositive = "west", west.RowsPerStrip = 4;
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Extension;  // PROJ tells a GTX file by its name
  } files[] = {
      {"NTv2, big-endian", test::Ntv2Bytes(grids, bigEndian), ".gsb"},
      {"GeoTIFF, separate planes in deflated tiles",
       test::TiffBytes({test::ImageOf(grids[0]), test::ImageOf(grids[1])}, planes), ".tif"},
      {"GeoTIFF, positive west in strips",
       test::TiffBytes({test::ImageOf(grids[0], true), test::ImageOf(grids[1], true)}, west), ".tif"},
  };
  const std::vector<TRow> rows = ShiftRows(29);
  for (const auto& f : files) {
    SCOPED_TRACE(f.Name);
    const std::string path = test::TempPath(std::string("peer-grid") + f.Extension);
    test::WriteFile(path, f.Bytes);
    const THorizontalGrid grid{TGridFile(f.Bytes)};
    for (bool inverse : {false, true}) {
      const std::vector<TRow> peer = RunCct("+proj=hgridshift +grids=" + path, inverse, rows);
      ASSERT_EQ(peer.size(), rows.size());
      long double largest = 0, roundTrip = 0;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const TLatitudeLongitude in{rows[i][1], rows[i][0]};
        const TLatitudeLongitude ours = inverse ? grid.Reverse(in) : grid.Forward(in);
        largest = std::fmax(largest, std::fmax(std::fabs(ours.Latitude - peer[i][1]),
                                               std::fabs(ours.Longitude - peer[i][0])));
        const TLatitudeLongitude back = inverse ? grid.Forward(ours) : grid.Reverse(ours);
        roundTrip = std::fmax(roundTrip, std::fmax(std::fabs(back.Latitude - in.Latitude),
                                                   std::fabs(back.Longitude - in.Longitude)));
      }
      EXPECT_LE(static_cast<double>(largest), 1e-9) << (inverse ? "inverse" : "forward");
      EXPECT_LE(static_cast<double>(roundTrip), 1e-9) << (inverse ? "inverse" : "forward");
      std::cout << f.Name << ", hgridshift " << (inverse ? "inverse" : "forward") << ": largest difference "
                << static_cast<double>(largest) << " degrees; round trip within " << static_cast<double>(roundTrip)
                << " degrees\n";
    }
    std::filesystem::remove(path);
  }
}

TEST(GridFilesAgainstCct, VgridshiftOnEachGeoidFileBothWays) {
  if (!HaveCct()) GTEST_SKIP() << "PROJ's cct is not installed (Debian proj-bin)";
  InitFloatEnvironment();
  // A geoid of some tens of metres with a ripple, at 0.1 degrees over 36°S to
  // 34°S, 148°E to 151°E; the GeoTIFF also has a finer sub-grid over part of it.
  const auto n = [](double latitude, double longitude) {
    return 20 + 0.8 * (longitude - 148) - 0.5 * (latitude + 36) + 0.05 * std::sin(9 * latitude + 7 * longitude);
  };
  const std::string gtx = test::GtxBytes(-36, 148, 0.1, 0.1, 21, 31, n);
  test::TTestImage coarse{148, -34, 0.1, 0.1, 31, 21, {}}, fine{149, -34.5, 0.025, 0.025, 41, 41, {}};
  coarse.Fill(1, [&](int, double latitude, double longitude) { return n(latitude, longitude); });
  fine.Fill(1, [&](int, double latitude, double longitude) { return n(latitude, longitude) + 0.01; });
  test::TTiffLayout vertical;
  vertical.Type = "VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL";
  vertical.Descriptions = {"geoid_undulation"};
  vertical.Units = {"metre"};
  vertical.TileSize = 16;
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Extension;
  } files[] = {
      {"GTX", gtx, ".gtx"},
      {"GeoTIFF of two sub-grids", test::TiffBytes({coarse, fine}, vertical), ".tif"},
  };
  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> latitude(-35.99, -34.01), longitude(148.01, 150.99), height(-50, 2200);
  std::vector<TRow> rows;
  for (int i = 0; i < 400; ++i) rows.push_back({longitude(random), latitude(random), height(random), 0});
  for (const auto& f : files) {
    SCOPED_TRACE(f.Name);
    const std::string path = test::TempPath(std::string("peer-geoid") + f.Extension);
    test::WriteFile(path, f.Bytes);
    const TGeoidGrid geoid{TGridFile(f.Bytes)};
    for (bool inverse : {false, true}) {
      const std::vector<TRow> peer = RunCct("+proj=vgridshift +grids=" + path, inverse, rows);
      ASSERT_EQ(peer.size(), rows.size());
      long double largest = 0;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const TLatitudeLongitude at{rows[i][1], rows[i][0]};
        const long double ours =
            inverse ? geoid.EllipsoidalHeight(at, rows[i][2]) : geoid.GeoidHeight(at, rows[i][2]);
        largest = std::fmax(largest, std::fabs(ours - peer[i][2]));
      }
      EXPECT_LE(static_cast<double>(largest), 1e-4) << (inverse ? "inverse" : "forward");
      std::cout << f.Name << ", vgridshift " << (inverse ? "inverse" : "forward") << ": largest difference "
                << static_cast<double>(largest) << " m\n";
    }
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace kestrane
