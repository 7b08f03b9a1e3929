// kestrane-convert shift, and datum's geoid: a grid file on its own both
// ways, heights above the geoid in and out of a datum transformation, N's
// uncertainty, and the refusals.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "ConvertCommand.h"
#include "geodesy/GtxTestFile.h"
#include "geodesy/Ntv2TestFile.h"
#include "kestrane/DatumChain.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/Grids.h"

namespace kestrane {
namespace {

using test::Lines;
using test::Numbers;
using test::RunCommand;
using test::TRun;
using test::TTestFile;


// N of some tens of metres over 36°S to 33°S, 148°E to 152°E at 0.1°.
double N(double latitude, double longitude) { return 20 + 0.8 * (longitude - 148) - 0.5 * (latitude + 36); }
std::string Geoid() { return test::GtxBytes(-36, 148, 0.1, 0.1, 31, 41, N); }
// Its uncertainty: 3 cm and more to the east.
std::string Uncertainty() {
  return test::GtxBytes(-36, 148, 0.1, 0.1, 31, 41, [](double, double longitude) { return 0.03 + (longitude - 148) / 100; });
}

class ShiftCommand : public testing::Test {
protected:
  void SetUp() override { InitFloatEnvironment(); }
};

// shift --grid: hgridshift's shift and back; a point off the grid is that
// line's error; CSV rows keep their fields.
TEST_F(ShiftCommand, AppliesAHorizontalGridBothWays) {
  const std::string bytes = test::Ntv2Bytes(test::ParentAndChild());
  const TTestFile file(bytes, ".gsb");
  const THorizontalGrid grid{TGridFile(bytes)};
  const TRun run = RunCommand({"shift", "--grid", file.Path(), "--pods", "12"}, "-25.1 134.2 100\n-33.9 151.2\n-21.5 131.5\n");
  EXPECT_EQ(run.Status, kExitFailedLines);
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 3u);
  const TLatitudeLongitude there = grid.Forward({-25.1L, 134.2L});
  const std::vector<long double> v = Numbers(lines[0]);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(static_cast<double>(v[0]), static_cast<double>(there.Latitude), 1e-12);
  EXPECT_NEAR(static_cast<double>(v[1]), static_cast<double>(there.Longitude), 1e-12);
  EXPECT_EQ(v[2], 100);  // the height kept
  EXPECT_EQ(lines[1], "error: outside the grid file");
  EXPECT_NE(run.Err.find("<stdin>:2: outside the grid file: latitude -33.900000000 longitude 151.200000000 lies outside "
                         "every sub-grid of the grid file"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(Numbers(lines[2]).size(), 2u);  // no height in, none out
  const TRun back = RunCommand({"shift", "--grid", file.Path(), "--inverse", "--pods", "12"}, lines[0] + "\n");
  const std::vector<long double> b = Numbers(back.Out);
  ASSERT_EQ(b.size(), 3u) << back.Err;
  EXPECT_NEAR(static_cast<double>(b[0]), -25.1, 1e-12);
  EXPECT_NEAR(static_cast<double>(b[1]), 134.2, 1e-12);
  const TRun csv = RunCommand({"shift", "--grid", file.Path(), "--csv", "--decimals", "6"}, "name,lat,lon\nA,-25.1,134.2\n");
  EXPECT_EQ(csv.Status, kExitOk) << csv.Err;
  EXPECT_EQ(Lines(csv.Out)[0], "name,lat,lon,latitude,longitude,height,error");
  EXPECT_EQ(Lines(csv.Out)[1].rfind("A,-25.1,134.2,-25.0", 0), 0u) << csv.Out;
}

// shift --geoid: H = h − N, and back; the height is needed.
TEST_F(ShiftCommand, TakesHeightsToTheGeoidAndBack) {
  const TTestFile file(Geoid(), ".gtx");
  const TGeoidGrid geoid{TGridFile(Geoid())};
  const TRun run = RunCommand({"shift", "--geoid", file.Path()}, "-35.25 149.05 600\n-35.25 149.05\n-37 149 10\n");
  EXPECT_EQ(run.Status, kExitFailedLines);
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 3u);
  const long double h = geoid.GeoidHeight({-35.25L, 149.05L}, 600);
  EXPECT_EQ(lines[0], "-35.2500000000 149.0500000000 " + FixedPointText(h, 4));
  EXPECT_EQ(lines[1], "error: missing height");
  EXPECT_EQ(lines[2], "error: outside the grid file");
  const TRun back = RunCommand({"shift", "--geoid", file.Path(), "--inverse"}, lines[0] + "\n");
  EXPECT_EQ(back.Out, "-35.2500000000 149.0500000000 600.0000\n") << back.Err;
  const TRun bicubic = RunCommand({"shift", "--geoid", file.Path(), "--interpolation", "bicubic"}, "-35.25 149.05 600\n");
  EXPECT_EQ(bicubic.Out,
            "-35.2500000000 149.0500000000 " + FixedPointText(TGeoidGrid(TGridFile(Geoid()), giBicubic).GeoidHeight({-35.25L, 149.05L}, 600), 4) + "\n");
}

// datum --geoid: AHD heights out (N at the point found) and in (N at the
// point given), geographic or grid; N's uncertainty as a column.
TEST_F(ShiftCommand, DatumTakesHeightsToAndFromAhd) {
  const TTestFile file(Geoid(), ".gtx"), error(Uncertainty(), ".gtx");
  const TGeoidGrid geoid{TGridFile(Geoid())}, sigma{TGridFile(Uncertainty())};
  TDatumChainOptions o;
  o.From = dmGDA94, o.To = dmGDA2020;
  const TChainPoint p = TDatumChain(o).Convert({{-35.25L, 149.05L, 600}});
  const long double ahd = geoid.GeoidHeight({p.Coordinates[0], p.Coordinates[1]}, p.Coordinates[2]);
  const TRun out = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--geoid", file.Path(), "--height-out", "ahd",
                               "--geoid-error", error.Path()},
                              "-35.25 149.05 600\n");
  EXPECT_EQ(out.Status, kExitOk) << out.Err;
  const std::vector<long double> v = Numbers(out.Out);
  ASSERT_EQ(v.size(), 4u) << out.Out;
  EXPECT_NEAR(static_cast<double>(v[2]), static_cast<double>(ahd), 1e-4);
  EXPECT_NEAR(static_cast<double>(v[3]), static_cast<double>(sigma.Separation({p.Coordinates[0], p.Coordinates[1]})), 1e-4);
  const TRun csv = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--geoid", file.Path(), "--height-out", "ahd",
                               "--geoid-error", error.Path(), "--csv"},
                              "lat,lon,h\n-35.25,149.05,600\n");
  EXPECT_EQ(Lines(csv.Out)[0], "lat,lon,h,gda2020_latitude,gda2020_longitude,gda2020_height,gda2020_height_uncertainty,error");
  // AHD in: the ellipsoidal height at the point given, then the chain.
  const long double ellipsoidal = geoid.EllipsoidalHeight({-35.25L, 149.05L}, 580);
  const TChainPoint q = TDatumChain(o).Convert({{-35.25L, 149.05L, ellipsoidal}});
  const TRun in = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--geoid", file.Path(), "--height-in", "ahd"},
                             "-35.25 149.05 580\n");
  ASSERT_EQ(Numbers(in.Out).size(), 3u) << in.Err;
  EXPECT_NEAR(static_cast<double>(Numbers(in.Out)[2]), static_cast<double>(q.Coordinates[2]), 1e-4);
  // Grid coordinates: N at their latitude and longitude on their datum.
  TDatumChainOptions toGeo;
  toGeo.From = toGeo.To = dmGDA94, toGeo.In = ctGrid, toGeo.Out = ctGeographic;
  TGridOptions zone55 = DatumGridOptions();
  zone55.Zone = 55;
  toGeo.Grid = TGridDefinition(zone55);
  const TChainPoint at = TDatumChain(toGeo).Convert({{687000, 6097000, 0}});
  TDatumChainOptions gridToGeo = o;
  gridToGeo.In = ctGrid, gridToGeo.Grid = toGeo.Grid;
  const long double expected =
      TDatumChain(gridToGeo)
          .Convert({{687000, 6097000, geoid.EllipsoidalHeight({at.Coordinates[0], at.Coordinates[1]}, 580)}})
          .Coordinates[2];
  const TRun grid = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--out", "geo", "--zone",
                                "55", "--geoid", file.Path(), "--height-in", "ahd"},
                               "687000.000 6097000.000 580\n");
  const std::vector<long double> g = Numbers(grid.Out);
  ASSERT_EQ(g.size(), 3u) << grid.Err;
  EXPECT_GT(static_cast<double>(expected), 600);  // N of some 20 m taken in
  EXPECT_NEAR(static_cast<double>(g[2]), static_cast<double>(expected), 1e-4);
  // A point off the geoid is that line's error.
  const TRun off = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--geoid", file.Path(), "--height-out", "ahd"},
                              "-37 149 10\n");
  EXPECT_EQ(off.Status, kExitFailedLines);
  EXPECT_EQ(off.Out, "error: outside the grid file\n");
}

// AHD heights out of grid coordinates in another zone than the input's
// (MGA94 zone 56 to MGA2020 zone 55): N at the point's latitude and
// longitude, found on the output's own grid, as for geographic output.
TEST_F(ShiftCommand, DatumLooksUpNOnTheOutputsOwnGrid) {
  const TTestFile file(Geoid(), ".gtx");
  const TRun mga94 = RunCommand({"datum", "--from", "GDA94", "--to", "EPSG:28356", "--precision", "6"},
                                "-34.9 150.3 80\n");
  ASSERT_EQ(mga94.Status, kExitOk) << mga94.Err;
  const TRun zones = RunCommand({"datum", "--from", "EPSG:28356", "--to", "EPSG:7855", "--geoid", file.Path(),
                                 "--height-out", "ahd"},
                                mga94.Out);
  const TRun geographic = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--geoid", file.Path(),
                                      "--height-out", "ahd"},
                                     "-34.9 150.3 80\n");
  EXPECT_EQ(zones.Status, kExitOk) << zones.Err;
  const std::vector<long double> z = Numbers(zones.Out), g = Numbers(geographic.Out);
  ASSERT_EQ(z.size(), 3u) << zones.Out;
  ASSERT_EQ(g.size(), 3u) << geographic.Out;
  EXPECT_EQ(z[2], g[2]);  // to the 0.1 mm written
  EXPECT_LT(static_cast<double>(z[2]), 70);  // N of some 20 m taken out
}

// Options that cannot go together are usage errors (status 2, with the
// usage); a grid file that cannot be used is a failed file (status 1, its
// reason, no usage), before any line is read.
TEST_F(ShiftCommand, RefusesWhatCannotBeDone) {
  const TTestFile geoid(Geoid(), ".gtx");
  std::string cut = test::Ntv2Bytes(test::ParentAndChild());
  cut.resize(cut.size() - 100);
  const TTestFile damaged(cut, ".gsb");
  const TTestFile shifts(test::Ntv2Bytes(test::ParentAndChild()), ".gsb");
  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string Message;
  } cases[] = {
      {{"shift"}, kExitUsage, "shift needs --grid FILE or --geoid FILE"},
      {{"shift", "--grid", shifts.Path(), "--geoid", geoid.Path()}, kExitUsage, "not both"},
      {{"shift", "--grid", shifts.Path(), "--interpolation", "bicubic"}, kExitUsage, "--interpolation is for --geoid"},
      {{"shift", "--geoid", geoid.Path(), "--interpolation", "cubic"}, kExitUsage,
       "--interpolation: unknown interpolation \"cubic\" (bilinear or bicubic)"},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--height-out", "ahd"}, kExitUsage,
       "--height-in ahd and --height-out ahd need --geoid FILE"},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--geoid", geoid.Path()}, kExitUsage,
       "--geoid is for --height-in ahd or --height-out ahd"},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--height-out", "orthometric"}, kExitUsage,
       "--height-out: unknown height \"orthometric\" (ellipsoidal or ahd)"},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--in", "xyz", "--geoid", geoid.Path(), "--height-out", "ahd"},
       kExitUsage, "AHD heights are for geographic and grid coordinates"},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--geoid-error", geoid.Path()}, kExitUsage,
       "--geoid-error is for --geoid"},
      {{"shift", "--grid", damaged.Path()}, kExitFailedLines, "--grid " + damaged.Path() + ": NTv2 file truncated"},
      {{"shift", "--grid", geoid.Path()}, kExitFailedLines,
       "GTX file holds no latitude and longitude shifts: it holds heights, not latitude and longitude shifts"},
      {{"shift", "--geoid", shifts.Path()}, kExitFailedLines, "NTv2 file holds no geoid heights"},
      {{"shift", "--geoid", "/nonexistent/geoid.gtx"}, kExitFailedLines,
       "--geoid /nonexistent/geoid.gtx: grid file cannot be opened: No such file or directory"},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--geoid", damaged.Path(), "--height-out", "ahd"},
       kExitFailedLines, "--geoid " + damaged.Path() + ": NTv2 file truncated"},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--geoid", geoid.Path(), "--height-out", "ahd", "--geoid-error",
        "/dev/zero"},
       kExitFailedLines, "--geoid-error /dev/zero: grid file is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const TRun run = RunCommand(c.Args, "-35.25 149.05 600\n");
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("kestrane-convert: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("Usage:") != std::string::npos, c.Status == kExitUsage) << run.Err;
  }
}

}  // namespace
}  // namespace kestrane
