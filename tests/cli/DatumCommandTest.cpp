// kestrane-convert datum: the worked examples through the command line, its
// lines, its CSV and pass-through fields, its grid files, its refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "ConvertCommand.h"
#include "geodesy/GridTestFiles.h"
#include "geodesy/Ntv2TestFile.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/NTv2.h"

namespace kestrane {
namespace {

using test::Lines;
using test::Numbers;
using test::RunCommand;
using test::TRun;
using test::TTestFile;


long double Dms(int degrees, int minutes, long double seconds) {
  const long double magnitude = std::abs(degrees) + minutes / 60.0L + seconds / 3600;
  return degrees < 0 ? -magnitude : magnitude;
}

class DatumCommand : public testing::Test {
protected:
  void SetUp() override { InitFloatEnvironment(); }
};

// The GDA2020 Technical Manual's Alice Springs (ALIC), sections 3.1.1 and 3.3.1,
// each way: X Y Z and MGA zone 53 to their printed digits (--precision 4);
// geographic coordinates to the printed 0.00001" and the height to 0.1 mm.
TEST_F(DatumCommand, ReproducesAliceSprings) {
  const struct {
    std::vector<std::string> Args, Back;
    const char *From, *To;
  } exact[] = {
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "xyz"},
       {"--from", "GDA2020", "--to", "GDA94", "--in", "xyz"},
       "-4052051.7643 4212836.2017 -2545106.0245",
       "-4052052.7379 4212835.9897 -2545104.5898"},
      {{"--from", "gda94", "--to", "Gda2020", "--in", "grid", "--zone", "53", "--precision", "4"},
       {"--from", "GDA2020", "--to", "GDA94", "--in", "grid", "--zone", "53", "--precision", "4"},
       "386352.3979 7381850.7689 603.3466",
       "386353.2343 7381852.2986 603.2489"},
      {{"--from", "ITRF2014", "--to", "GDA2020", "--in", "xyz", "--epoch", "2018.0"},
       {"--from", "GDA2020", "--to", "ITRF2014", "--in", "xyz", "--epoch", "2018"},
       "-4052052.6588 4212835.9938 -2545104.6946",
       "-4052052.7373 4212835.9835 -2545104.5867"},
  };
  for (const auto& c : exact) {
    SCOPED_TRACE(c.To);
    std::vector<std::string> there{"datum"}, back{"datum"};
    there.insert(there.end(), c.Args.begin(), c.Args.end());
    back.insert(back.end(), c.Back.begin(), c.Back.end());
    const TRun forward = RunCommand(there, std::string(c.From) + "\n");
    EXPECT_EQ(forward.Status, kExitOk);
    EXPECT_EQ(forward.Out, std::string(c.To) + "\n");
    EXPECT_EQ(forward.Err, "");
    EXPECT_EQ(RunCommand(back, std::string(c.To) + "\n").Out, std::string(c.From) + "\n");
  }

  // Geographic, the input as the manual prints it (an angle text), the output
  // in decimal degrees.
  const TRun geo = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--pods", "12"},
                            "23°40'12.446019\"S 133°53'07.847844\"E 603.3466\n");
  EXPECT_EQ(geo.Status, kExitOk);
  const std::vector<long double> v = Numbers(geo.Out);
  ASSERT_EQ(v.size(), 3u) << geo.Out;
  constexpr double kArcSecondHalfUnit = 0.5e-5 / 3600;
  EXPECT_NEAR(static_cast<double>(v[0]), static_cast<double>(Dms(-23, 40, 12.39650L)),
              kArcSecondHalfUnit);
  EXPECT_NEAR(static_cast<double>(v[1]), static_cast<double>(Dms(133, 53, 7.87779L)),
              kArcSecondHalfUnit);
  EXPECT_NE(geo.Out.find(" 603.2489\n"), std::string::npos) << geo.Out;
  // The default decimals: 10 of the degrees, 4 of the height.
  EXPECT_EQ(RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020"},
                     "-23.670123894167 133.885513290 603.3466\n")
                .Out,
            "-23.6701101386 133.8855216086 603.2489\n");
}

// MGA94 to MGA2020 in one step is what grid to geographic on GRS80, the datum
// transformation and geographic to grid give one after the other; with
// --zone auto each point keeps its zone. Heights are optional, and the other
// fields of a line follow the results.
TEST_F(DatumCommand, Mga94ToMga2020InOneStep) {
  const std::string points =
      "334368.6336 6250948.3454 25.0 SYD1\n"
      "320422.8200 5813305.2220\n";
  const TRun run = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--in", "grid",
                             "--zone", "56", "--precision", "6"},
                            points);
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 13), " 24.9050 SYD1") << lines[0];
  EXPECT_EQ(Numbers(lines[1]).size(), 2u) << "no height in, no height out: " << lines[1];

  const std::vector<std::string> grs80 = {"--zone",      "56",       "--datum",
                                          "GRS80 South", "--method", "kruger"};
  std::vector<std::string> geo{"geo", "--pods", "15"}, grid{"grid", "--precision", "6"};
  geo.insert(geo.end(), grs80.begin(), grs80.end());
  grid.insert(grid.end(), grs80.begin(), grs80.end());
  const std::vector<std::string> input = Lines(points);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::vector<long double> en = Numbers(input[i]);
    const std::vector<long double> latLon = Numbers(RunCommand(geo, Lines(input[i])[0] + "\n").Out);
    char text[128];
    std::snprintf(text, sizeof text, "%.15Lf %.15Lf 0\n", latLon[0], latLon[1]);
    const std::vector<long double> moved = Numbers(
        RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--pods", "15"}, text).Out);
    std::snprintf(text, sizeof text, "%.15Lf %.15Lf\n", moved[0], moved[1]);
    const std::vector<long double> expected = Numbers(RunCommand(grid, text).Out);
    const std::vector<long double> got = Numbers(lines[i]);
    EXPECT_NEAR(static_cast<double>(got[0]), static_cast<double>(expected[0]), 2e-6) << lines[i];
    EXPECT_NEAR(static_cast<double>(got[1]), static_cast<double>(expected[1]), 2e-6) << lines[i];
    // About 1.5 m north-east, as GDA2020 lies from GDA94.
    EXPECT_NEAR(static_cast<double>(std::hypot(got[0] - en[0], got[1] - en[1])), 1.5, 0.3);
  }

  // Each point's own zone: a point given in zone 55 stays in zone 55, and its
  // hemisphere, where the zone says one, stays its own: "56" with the
  // preset's false northing (GRS80 South's), "56S" with the southern one.
  const TRun own = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--in", "grid",
                             "--zone", "auto", "--precision", "6"},
                            "56 334368.6336 6250948.3454 25.0 SYD1\n55 900578.456 6266957.876\n"
                            "56S 334368.6336 6250948.3454 25.0 SYD1\n");
  EXPECT_EQ(own.Status, kExitOk) << own.Err;
  const std::vector<std::string> owned = Lines(own.Out);
  ASSERT_EQ(owned.size(), 3u);
  EXPECT_EQ(owned[0], "56 " + lines[0]);
  EXPECT_EQ(owned[1].substr(0, 3), "55 ");
  EXPECT_EQ(owned[2], "56S " + lines[0]);
  // From geographic coordinates, the zone of the output longitude, and the
  // hemisphere of its latitude.
  EXPECT_EQ(
      RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--out", "grid", "--zone", "auto"},
               "-33.9 151.2\n-31.95 115.86\n")
          .Out.substr(0, 4),
      "56S ");
}

// CSV as grid has it: each row kept, the results named after the target datum,
// the coordinates found by their header names in any order, a row without a
// height keeping its empty height field, a failed row its reason.
TEST_F(DatumCommand, CsvRowsKeepTheirFields) {
  const TRun run = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--csv"},
                            "Name,Height,Lon,Lat\n"
                            "\"Trig, 12\",603.3466,133.885513290,-23.670123894167\n"
                            "P2,,133.885513290,-23.670123894167\n"
                            "P3,1,x,-23.67\n");
  EXPECT_EQ(run.Status, kExitFailedLines);
  EXPECT_EQ(run.Out,
            "Name,Height,Lon,Lat,gda2020_latitude,gda2020_longitude,gda2020_height,error\n"
            "\"Trig, "
            "12\",603.3466,133.885513290,-23.670123894167,-23.6701101386,133.8855216086,603.2489,\n"
            "P2,,133.885513290,-23.670123894167,-23.6701101386,133.8855216085,,\n"
            "P3,1,x,-23.67,,,,unreadable longitude\n");
  // --columns by name, and grid output with each point's zone; ";" between fields.
  EXPECT_EQ(RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--csv", "--delimiter", ";",
                      "--out", "grid", "--zone", "auto", "--columns", "B,A"},
                     "A;B\n133.885513290;-23.670123894167\n")
                .Out,
            "A;B;gda2020_zone;gda2020_easting;gda2020_northing;gda2020_height;error\n"
            "133.885513290;-23.670123894167;53S;386353.234;7381852.299;;\n");
}

// A line that cannot be read or transformed gives its reason in its place; the
// others are transformed; the exit status is 1.
TEST_F(DatumCommand, BadLinesFailInPlace) {
  const struct {
    std::vector<std::string> Args;
    const char *Input, *Output, *Message;
  } cases[] = {
      {{},
       "-33.9x 151.2\n-33.9\n91 151.2\n-33.9 151.2 1m\n-33.9 151.2\n",
       "error: unreadable latitude\nerror: missing longitude\nerror: out of range\nerror: "
       "unreadable height\n"
       "-33.8999873162 151.2000054270\n",
       "<stdin>:3: out of range: latitude 91.000000000 lies beyond 90 degrees in \"91 151.2\""},
      {{"--in", "grid", "--zone", "56"},
       "500000 30000000\n500000 6000000 1x\n",
       "error: out of range\nerror: unreadable height\n",
       "<stdin>:1: out of range: northing 30000000.000 lies beyond the pole"},
      {{"--in", "grid", "--zone", "auto"},
       "5.5 500000 6000000\n61 500000 6000000\n500000 6000000\n",
       "error: unreadable zone\nerror: out of range\nerror: missing northing\n",
       "<stdin>:2: out of range: zone \"61\" is not a UTM zone (1 to 60)"},
      {{"--in", "xyz", "--out", "geo"},
       "-4052051.7643 4212836.2017\n1 2 z\n",
       "error: missing Z\nerror: unreadable Z\n",
       "<stdin>:1: missing Z"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"datum", "--from", "GDA94", "--to", "GDA2020"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCommand(args, c.Input);
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(run.Status, kExitFailedLines);
    EXPECT_EQ(run.Out, c.Output);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
  }
}

// Every option that cannot be carried out stops the command before it reads a
// line: exit 2, the reason and the usage on standard error, nothing on
// standard output.
TEST_F(DatumCommand, UsageErrorsStopBeforeReading) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"--to", "GDA2020"},
       "datum needs --from DATUM (AGD66, AGD84, GDA94, GDA2020, ITRF2014, ATRF2014 or WGS84)"},
      {{"--from", "GDA94"}, "datum needs --to DATUM"},
      {{"--from", "NAD83", "--to", "GDA2020"}, "--from: unknown datum \"NAD83\""},
      {{"--from", "WGS84", "--to", "GDA2020"},
       "WGS84 is a datum ensemble whose realizations EPSG holds to agree to no better than 2 m"},
      {{"--from", "GDA94", "--to", "GDA2020", "--epoch", "2018"},
       "an epoch applies only where a frame at an epoch (ITRF2014, ATRF2014) is an end, and GDA94 "
       "to GDA2020 has none"},
      {{"--from", "AGD66", "--to", "ITRF2014"},
       "ITRF2014 to GDA2020 needs the epoch of the coordinates"},
      {{"--from", "ITRF2014", "--to", "GDA2020", "--epoch", "2150"},
       "epoch 2150.000 lies outside 1900 to 2100"},
      {{"--from", "ITRF2014", "--to", "GDA2020", "--epoch", "2018,5"},
       "--epoch: \"2018,5\" is not a number"},
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "utm"},
       "--in: unknown coordinates \"utm\" (geo, grid or xyz)"},
      {{"--from", "GDA94", "--to", "GDA2020", "--out", "dms"},
       "--out: unknown coordinates \"dms\""},
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "grid"},
       "datum needs the zone of its grid coordinates: --zone N, --zone auto or --cm ANGLE"},
      {{"--from", "GDA94", "--to", "GDA2020", "--out", "grid", "--zone", "56", "--cm", "153"},
       "not both"},
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--zone", "0"},
       "--zone: \"0\" is not a whole number"},
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--cm", "33S"},
       "--cm: \"33S\": a meridian takes E or W"},
      {{"--from", "GDA94", "--to", "GDA2020", "--zone", "56"}, "--zone is for grid coordinates"},
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "xyz", "--method", "kruger"},
       "--method is for grid coordinates"},
      {{"--from", "GDA94", "--to", "GDA2020", "--k0", "1"}, "--k0 is for grid coordinates"},
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--zone", "56", "--k0", "0"},
       "--k0: \"0\" is not a positive number"},
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--zone", "56", "--method", "exact"},
       "--method: unknown method"},
      {{"--from", "GDA94", "--to", "GDA2020", "--a", "6378137"},
       "--a: datum takes each datum's own ellipsoid"},
      {{"--from", "GDA94", "--to", "GDA2020", "--datum", "ANS"},
       "--datum: datum takes each datum's own ellipsoid"},
      {{"--from", "GDA94", "--to", "GDA2020", "--precision", "3"},
       "--precision is for --out grid and xyz"},
      {{"--from", "GDA94", "--to", "GDA2020", "--out", "xyz", "--pods", "3"},
       "--pods is for --out geo"},
      {{"--from", "GDA94", "--to", "GDA2020", "--pods", "19"},
       "--pods: \"19\" is not a whole number from 0 to 18"},
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "xyz", "--columns", "1,2"},
       "--columns: \"1,2\": give three columns"},
      {{"--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--zone", "auto", "--columns", "1,2"},
       "give three to four columns"},
      {{"--from", "GDA94", "--to", "GDA2020", "--columns", "lat,lon"}, "give column numbers"},
      {{"--from", "GDA94", "--to", "GDA2020", "--delimiter", ";"}, "--delimiter is for --csv"},
      {{"--list", "--from", "GDA94"}, "datum --list takes no other options and no files"},
      {{"--list", "points.txt"}, "datum --list takes no other options and no files"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"datum"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCommand(args, "-33 151\n");
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(run.Status, kExitUsage);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("kestrane-convert: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Usage: kestrane-convert grid"), std::string::npos);
  }
}

// --grid: the file's shift in place of the 7-parameter step, both ways; a
// point outside it is that line's error, never moved by the parameters; a
// file that cannot serve is refused before any line, with its reason.
TEST_F(DatumCommand, GridFileStandsInForTheHelmertStep) {
  const TTestFile file(test::Ntv2Bytes(test::ParentAndChild()), ".gsb");
  const TNtv2Grid grid = TNtv2Grid::ReadFile(file.Path());
  const TRun run = RunCommand(
      {"datum", "--from", "GDA94", "--to", "GDA2020", "--grid", file.Path(), "--pods", "12"},
      "-25.1 134.2 100\n-33.9 151.2 100\n");
  EXPECT_EQ(run.Status, kExitFailedLines);
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 2u);
  const TLatitudeLongitude shifted = grid.Forward({-25.1L, 134.2L});
  const std::vector<long double> v = Numbers(lines[0]);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(static_cast<double>(v[0]), static_cast<double>(shifted.Latitude), 1e-12);
  EXPECT_NEAR(static_cast<double>(v[1]), static_cast<double>(shifted.Longitude), 1e-12);
  EXPECT_EQ(v[2], 100);  // a grid shift keeps the height
  EXPECT_EQ(lines[1], "error: outside the grid file");
  EXPECT_NE(
      run.Err.find(
          "<stdin>:2: outside the grid file: latitude -33.900000000 longitude 151.200000000 lies "
          "outside every sub-grid of the grid file"),
      std::string::npos)
      << run.Err;
  // Back: the grid's reverse.
  const TRun back = RunCommand(
      {"datum", "--from", "GDA2020", "--to", "GDA94", "--grid", file.Path(), "--pods", "12"},
      lines[0] + "\n");
  const std::vector<long double> b = Numbers(back.Out);
  ASSERT_EQ(b.size(), 3u) << back.Err;
  EXPECT_NEAR(static_cast<double>(b[0]), -25.1, 1e-12);
  EXPECT_NEAR(static_cast<double>(b[1]), 134.2, 1e-12);

  std::string truncated = test::Ntv2Bytes(test::ParentAndChild());
  truncated.resize(truncated.size() - 100);
  const TTestFile damaged(truncated, ".gsb");
  test::TTestOverview agd;
  agd.SourceSystem = "AGD66", agd.TargetSystem = "GDA94", agd.SourceMajor = 6378160;
  const TTestFile other(test::Ntv2Bytes(test::ParentAndChild(), agd), ".gsb");
  // A file that cannot be used is a failed file (status 1, its reason and no
  // usage); one for another step, a usage error.
  const std::string missing = "/nonexistent/a.gsb";
  const struct {
    const std::string& Path;
    const char* Message;
    int Status;
  } refused[] = {
      {damaged.Path(), "NTv2 file truncated", kExitFailedLines},
      {missing, "--grid /nonexistent/a.gsb: grid file cannot be opened", kExitFailedLines},
      {other.Path(), "the grid file is for AGD66 to GDA94, which is no step from GDA94 to GDA2020", kExitUsage},
  };
  for (const auto& r : refused) {
    const TRun refusal = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--grid", r.Path},
                                  "-25.1 134.2\n");
    EXPECT_EQ(refusal.Status, r.Status);
    EXPECT_EQ(refusal.Out, "");
    EXPECT_NE(refusal.Err.find(r.Message), std::string::npos) << refusal.Err;
    EXPECT_EQ(refusal.Err.find("Usage:") == std::string::npos, r.Status == kExitFailedLines) << refusal.Err;
  }
  // The AGD66 grid serves AGD66 to GDA2020 (with the GDA94 to GDA2020 parameters after it).
  EXPECT_EQ(RunCommand({"datum", "--from", "AGD66", "--to", "GDA2020", "--grid", other.Path()},
                     "-25.1 134.2\n")
                .Status,
            kExitOk);
}

// --grid with a GeoTIFF file, as PROJ's au_icsm_*.tif are laid out: the step
// its EPSG codes name, both ways; one that names none is refused before any
// line with how to name it, and --grid-from and --grid-to name it.
TEST_F(DatumCommand, GeoTiffGridStandsInForTheStepItNames) {
  const std::vector<test::TTestSubGrid> grids = test::ParentAndChild();
  const auto tiff = [&](int source, int target) {
    test::TTiffLayout l;
    l.SourceCode = source, l.TargetCode = target;
    l.Separate = true, l.TileSize = 16, l.Compression = COMPRESSION_ADOBE_DEFLATE;
    return test::TiffBytes({test::ImageOf(grids[0]), test::ImageOf(grids[1])}, l);
  };
  const TTestFile named(tiff(4283, 7844), ".gsb"), unnamed(tiff(0, 0), ".gsb");
  const THorizontalGrid grid = THorizontalGrid::ReadFile(named.Path());
  const TLatitudeLongitude there = grid.Forward({-25.1L, 134.2L});
  const struct {
    std::vector<std::string> Args;
    TLatitudeLongitude Expected;
  } accepted[] = {
      {{"--from", "GDA94", "--to", "GDA2020", "--grid", named.Path()}, there},
      {{"--from", "EPSG:4283", "--to", "EPSG:7844", "--grid", named.Path()}, there},
      {{"--from", "GDA94", "--to", "GDA2020", "--grid", unnamed.Path(), "--grid-from", "gda94", "--grid-to", "GDA2020"},
       there},
      {{"--from", "GDA2020", "--to", "GDA94", "--grid", named.Path()}, grid.Reverse({-25.1L, 134.2L})},
  };
  for (const auto& c : accepted) {
    std::vector<std::string> args{"datum", "--pods", "12"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCommand(args, "-25.1 134.2 100\n");
    EXPECT_EQ(run.Status, kExitOk) << run.Err;
    const std::vector<long double> v = Numbers(run.Out);
    ASSERT_EQ(v.size(), 3u) << run.Out;
    EXPECT_NEAR(static_cast<double>(v[0]), static_cast<double>(c.Expected.Latitude), 1e-12);
    EXPECT_NEAR(static_cast<double>(v[1]), static_cast<double>(c.Expected.Longitude), 1e-12);
    EXPECT_EQ(v[2], 100);
  }
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } refused[] = {
      {{"--grid", unnamed.Path()},
       "the grid file does not say which datums it shifts between: its GeoTIFF metadata gives no EPSG codes of its "
       "source and target systems (GeodeticCRSGeoKey or source_crs_epsg_code, and target_crs_epsg_code): name the "
       "datums it shifts between with --grid-from DATUM --grid-to DATUM"},
      {{"--grid", named.Path(), "--grid-from", "AGD66", "--grid-to", "GDA94"},
       "the grid file is for GDA94 to GDA2020 (EPSG:4283 to EPSG:7844), not AGD66 to GDA94 as given"},
      {{"--grid-from", "GDA94", "--grid-to", "GDA2020"}, "--grid-from and --grid-to are for --grid FILE"},
      {{"--grid", unnamed.Path(), "--grid-to", "GDA2020"},
       "--grid-to needs the other end: --grid-from DATUM --grid-to DATUM"},
      {{"--grid", unnamed.Path(), "--grid-from", "GDA95", "--grid-to", "GDA2020"},
       "--grid-from: unknown datum \"GDA95\""},
  };
  for (const auto& r : refused) {
    std::vector<std::string> args{"datum", "--from", "GDA94", "--to", "GDA2020"};
    args.insert(args.end(), r.Args.begin(), r.Args.end());
    const TRun run = RunCommand(args, "-25.1 134.2\n");
    EXPECT_EQ(run.Status, kExitUsage) << r.Message;
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(r.Message), std::string::npos) << run.Err;
  }
}

// --list: every datum with its ellipsoid, every transformation with its
// published parameters and their source. The help text shows the command.
TEST_F(DatumCommand, ListsTheDatumsAndTransformations) {
  const TRun run = RunCommand({"datum", "--list"});
  EXPECT_EQ(run.Status, kExitOk);
  EXPECT_EQ(run.Err, "");
  for (const char* expected : {
           "AGD66     Australian Geodetic Datum 1966, on ANS (a = 6378160 m, 1/f = 298.25)",
           "GDA2020   Geocentric Datum of Australia 2020, on GRS80 (a = 6378137 m, 1/f = "
           "298.257222101)",
           "ITRF2014  International Terrestrial Reference Frame 2014, on GRS80",
           "GDA94 to GDA2020: GDA2020 Technical Manual v1.2, section 3.1 (EPSG:8048)\n"
           "    Tx 0.06155 Ty -0.01087 Tz -0.04019 Rx -0.0394924 Ry -0.0327221 Rz -0.0328979 Sc "
           "-0.009994\n"
           "    a grid file (--grid FILE, NTv2 or GeoTIFF) may stand in for it\n",
           "AGD66 to GDA94: GDA94 Technical Manual v2.4, chapter 7 (EPSG:15979)\n"
           "    Tx -117.808 Ty -51.536 Tz 137.784 Rx -0.303 Ry -0.446 Rz -0.234 Sc -0.29\n",
           "AGD84 to GDA94: GDA94 Technical Manual v2.4, chapter 7 (EPSG:1280)\n"
           "    Tx -117.763 Ty -51.51 Tz 139.061 Rx -0.292 Ry -0.443 Rz -0.277 Sc -0.191\n",
           "ITRF2014 to GDA2020: GDA2020 Technical Manual v1.2, section 3.3 (EPSG:8049)\n"
           "    at 2020.0: Tx 0 Ty 0 Tz 0 Rx 0 Ry 0 Rz 0 Sc 0\n"
           "    rates: Tx 0 Ty 0 Tz 0 Rx 0.00150379 Ry 0.00118346 Rz 0.00120716 Sc 0 per year\n",
       })
    EXPECT_NE(run.Out.find(expected), std::string::npos) << expected;
  const std::string help = HelpText();
  EXPECT_NE(help.find("kestrane-convert datum --from DATUM --to DATUM"), std::string::npos);
  EXPECT_NE(help.find("kestrane-convert datum --list"), std::string::npos);
  EXPECT_NE(help.find("--epoch YEAR"), std::string::npos);
  EXPECT_NE(help.find("kestrane-convert datum --from GDA94 --to GDA2020 --in grid --zone 56"),
            std::string::npos);
}

// An EPSG code in place of a datum: the same lines as the long form it
// implies, each pair both ways where the long form has a way back.
TEST_F(DatumCommand, EpsgCodesWorkLikeTheLongForm) {
  const struct {
    std::vector<std::string> Codes, LongForm;
    const char* Input;
  } cases[] = {
      {{"--from", "EPSG:28356", "--to", "EPSG:7856"},
       {"--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--zone", "56"},
       "334368.6336 6250948.3454 25.0 SYD1\n300000 6200000\n"},
      {{"--from", "28353", "--to", "epsg:7853"},
       {"--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--zone", "53"},
       "386352.3979 7381850.7689 603.3466\n"},
      {{"--from", "EPSG:4283", "--to", "EPSG:7844"}, {"--from", "GDA94", "--to", "GDA2020"},
       "-33.9 151.2 10\n-23.67 133.88\n"},
      {{"--from", "EPSG:4202", "--to", "EPSG:28355"},
       {"--from", "AGD66", "--to", "GDA94", "--out", "grid", "--zone", "55"}, "-37.8 144.9 0\n"},
      {{"--from", "EPSG:20350", "--to", "EPSG:4939"},
       {"--from", "AGD84", "--to", "GDA94", "--in", "grid", "--zone", "50", "--out", "geo"},
       "391000 6466000 20\n"},
      {{"--from", "EPSG:7842", "--to", "EPSG:7789", "--epoch", "2018.0"},
       {"--from", "GDA2020", "--to", "ITRF2014", "--in", "xyz", "--epoch", "2018.0"},
       "-4052052.7373 4212835.9835 -2545104.5867\n"},
      {{"--from", "EPSG:9307", "--epoch", "2018.0", "--to", "EPSG:9307", "--to-epoch", "2025.0"},
       {"--from", "ATRF2014", "--epoch", "2018.0", "--to", "ATRF2014", "--to-epoch", "2025.0",
        "--in", "xyz"},
       "-4052052.6588 4212835.9938 -2545104.6946\n"},
      {{"--from", "EPSG:32756", "--to", "WGS 84"},
       {"--from", "WGS84", "--to", "WGS84", "--in", "grid", "--zone", "56", "--out", "geo"},
       "334368.6336 6250948.3454\n"},
      {{"--from", "GDA94 / MGA zone 56", "--to", "GDA2020"},
       {"--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--zone", "56"},
       "334368.6336 6250948.3454 25.0\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> codes{"datum"}, longForm{"datum"};
    codes.insert(codes.end(), c.Codes.begin(), c.Codes.end());
    longForm.insert(longForm.end(), c.LongForm.begin(), c.LongForm.end());
    const TRun a = RunCommand(codes, c.Input), b = RunCommand(longForm, c.Input);
    SCOPED_TRACE(c.Codes[1] + " to " + c.Codes[3]);
    EXPECT_EQ(a.Status, kExitOk) << a.Err;
    EXPECT_EQ(a.Err, "");
    EXPECT_FALSE(a.Out.empty());
    EXPECT_EQ(a.Out, b.Out);
  }
  // The GDA2020 manual's Alice Springs, MGA94 zone 53 to MGA2020 zone 53.
  const TRun alice = RunCommand({"datum", "--from", "EPSG:28353", "--to", "EPSG:7853", "--precision", "4"},
                                "386352.3979 7381850.7689 603.3466\n");
  EXPECT_EQ(alice.Out, "386353.2343 7381852.2986 603.2489\n");
  // A change of zone: the point of zone 52 that geographic coordinates give.
  const TRun across = RunCommand({"datum", "--from", "EPSG:28353", "--to", "EPSG:7852"},
                                 "386352.3979 7381850.7689 603.3466\n");
  const TRun geo = RunCommand({"datum", "--from", "EPSG:28353", "--to", "EPSG:7844", "--pods", "12"},
                              "386352.3979 7381850.7689 603.3466\n");
  const TRun back = RunCommand({"datum", "--from", "EPSG:7844", "--to", "EPSG:7852"}, geo.Out);
  EXPECT_EQ(across.Out, back.Out);
  EXPECT_GT(Numbers(across.Out)[0], 900000);
}

TEST_F(DatumCommand, EpsgCodesRefuseWhatTheyImply) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"--from", "EPSG:28356", "--to", "EPSG:7856", "--in", "grid"},
       "--in is implied by --from EPSG:28356 (GDA94 / MGA zone 56)"},
      {{"--from", "EPSG:28356", "--to", "EPSG:7844", "--out", "geo"},
       "--out is implied by --to EPSG:7844 (GDA2020)"},
      {{"--from", "EPSG:28356", "--to", "EPSG:7856", "--zone", "55"},
       "--zone is implied by --from EPSG:28356 (GDA94 / MGA zone 56)"},
      {{"--from", "EPSG:4283", "--to", "EPSG:7856", "--k0", "1"},
       "--k0 is implied by --to EPSG:7856 (GDA2020 / MGA zone 56)"},
      {{"--from", "EPSG:2193", "--to", "EPSG:7856"},
       "--from: EPSG:2193 is no system Kestrane computes (datum --list shows the codes)"},
      {{"--from", "EPSG:4326", "--to", "EPSG:7844"},
       "WGS84 is a datum ensemble whose realizations EPSG holds to agree to no better than 2 m"},
      {{"--from", "EPSG:7844", "--to", "EPSG:7789"},
       "ITRF2014 to GDA2020 needs the epoch of the coordinates"},
      {{"--from", "EPSG:4283", "--to", "EPSG:7844", "--to-epoch", "2025"},
       "an output epoch applies only where the output is a frame at an epoch"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"datum"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCommand(args, "1 2\n");
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(run.Status, kExitUsage);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
  }
}

// --list shows the codes, datum by datum; the help names the forms.
TEST_F(DatumCommand, ListsTheEpsgCodes) {
  const TRun run = RunCommand({"datum", "--list"});
  for (const char* expected : {
           "  GDA94     geographic 4283, geographic 3D 4939, geocentric 4938,\n"
           "            MGA zones 48-58 28348-28358\n",
           "  ITRF2014  geographic 3D 7912, geocentric 7789\n",
           "  WGS84     geographic 4326, UTM zones 1-60 north 32601-32660,\n"
           "            UTM zones 1-60 south 32701-32760\n",
           "ATRF2014 to GDA2020: the plate motion model",
       })
    EXPECT_NE(run.Out.find(expected), std::string::npos) << expected;
  const std::string help = HelpText();
  EXPECT_NE(help.find("kestrane-convert datum --from EPSG:CODE --to EPSG:CODE"), std::string::npos);
  EXPECT_NE(help.find("--to-epoch YEAR"), std::string::npos);
}

}  // namespace
}  // namespace kestrane
