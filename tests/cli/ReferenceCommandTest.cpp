// kestrane-convert ref: the manual's worked examples, the references of every
// grid zone's edges and of points across Australia against GeoConvert's (and
// their squares read back), the spaced form's pieces, CSV and pass-through
// fields, bad lines and usage errors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "ConvertCommand.h"
#include "geodesy/MgrsPeer.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/Mgrs.h"

namespace kestrane {
namespace {

using test::Lines;
using test::RunCommand;
using test::TPoint;
using test::TRun;

class ReferenceCommand : public testing::Test {
protected:
  void SetUp() override { InitFloatEnvironment(); }
};

// "LAT LON" of a reference's square as the library reads it, with 10 decimals.
std::string LatLon(const std::string& reference, TMgrsPoint point = mpSouthWest) {
  const TMgrsLocation at = TMgrs().Read(reference, point);
  char text[80];
  std::snprintf(text, sizeof text, "%.10Lf %.10Lf", at.Latitude, at.Longitude);
  return text;
}

TEST_F(ReferenceCommand, WritesAndReadsTheManualsExamples) {
  TRun run = RunCommand({"ref", "--to", "mgrs"},
                        "-37.951033417 144.424867889 FLINDERS\n-33.6618513917 151.319080033 P2\n");
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_EQ(run.Out, "55HBT7374196489 FLINDERS\n56HLH4414974068 P2\n");
  run =
      RunCommand({"ref", "--to", "mgrs", "--figures", "6"}, "37°57'03.7203\"S 144°25'29.5244\"E\n");
  EXPECT_EQ(run.Out, "55H BT 737 964\n");
  run = RunCommand({"ref", "--to", "mgrs", "--resolution", "10", "--preset", "GRS80 South"},
                   "-37.951033417 144.424867889\n");
  EXPECT_EQ(run.Out, "55HBT73749648\n");

  // Read back in either form, any case, the spaced form's pieces as fields.
  run = RunCommand({"ref", "--from", "mgrs"},
                   "55HBT7374196489\n55H BT 737 964 FLINDERS\n55h bt 737964\n");
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_EQ(Lines(run.Out),
            (std::vector<std::string>{LatLon("55HBT7374196489"),
                                      LatLon("55HBT737964") + " FLINDERS", LatLon("55HBT737964")}));
  run = RunCommand({"ref", "--from", "mgrs", "--centre", "--decimals", "6"}, "55H BT 737 964\n");
  EXPECT_EQ(run.Out, "-37.951394 144.424954\n");
  // A compact reference before other fields, with --columns 1.
  run = RunCommand({"ref", "--from", "mgrs", "--columns", "1"}, "55HBT7374196489 FLINDERS 12.5\n");
  EXPECT_EQ(run.Out, LatLon("55HBT7374196489") + " FLINDERS 12.5\n");
}

// CSV: the reference column by its name, either form, quoted or not; the
// results appended; a decimal comma in what is read and written.
TEST_F(ReferenceCommand, CsvRowsKeepTheirFields) {
  TRun run = RunCommand(
      {"ref", "--from", "mgrs", "--csv"},
      "id,Grid Reference,height\nFP,55H BT 737 964,12.5\n2,\"55HBT7374196489\",3\n3,55HBK,4\n");
  EXPECT_EQ(run.Status, kExitFailedLines);
  EXPECT_EQ(
      Lines(run.Out),
      (std::vector<std::string>{
          "id,Grid Reference,height,latitude,longitude,error",
          "FP,55H BT 737 964,12.5," + test::Replaced(LatLon("55HBT737964"), ' ', ',') + ",",
          "2,\"55HBT7374196489\",3," + test::Replaced(LatLon("55HBT7374196489"), ' ', ',') + ",",
          "3,55HBK,4,,,unreadable reference"}));
  run = RunCommand(
      {"ref", "--to", "mgrs", "--csv", "--delimiter", ";", "--decimal-comma", "--figures", "8"},
      "name;lat;lon\nFP;-37,951033417;144,424867889\n");
  EXPECT_EQ(run.Out, "name;lat;lon;mgrs;error\nFP;-37,951033417;144,424867889;55H BT 7374 9648;\n");
  run =
      RunCommand({"ref", "--from", "mgrs", "--decimal-comma", "--decimals", "4"}, "55HBT737964\n");
  EXPECT_EQ(run.Out, "-37,9518 144,4244\n");
}

TEST_F(ReferenceCommand, BadLinesFailInPlace) {
  const struct {
    std::vector<std::string> Args;
    const char *Input, *Output, *Message;
  } cases[] = {
      {{"--to", "mgrs"},
       "91 144\n-37 144x\n-37\n-37.951033417 144.424867889\n",
       "error: outside the projection\nerror: unreadable longitude\nerror: missing "
       "longitude\n55HBT7374196489\n",
       "<stdin>:1: outside the projection: latitude 91.000000000 lies beyond 90 degrees"},
      {{"--from", "mgrs"},
       "55HBT7374196489 FLINDERS\n32XMK\n55H BT 7374 964\n55HBT7374\x1b[2J\n",
       "error: unreadable reference\nerror: unreadable reference\nerror: unreadable reference\n"
       "error: unreadable reference\n",
       "<stdin>:4: unreadable reference: \"55HBT7374\\x1B[2J\" is not an MGRS reference: it holds "
       "a character"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"ref"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCommand(args, c.Input);
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(run.Status, kExitFailedLines);
    EXPECT_EQ(run.Out, c.Output);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find('\x1b'), std::string::npos) << run.Err;
  }
  const TRun run = RunCommand({"ref", "--from", "mgrs"}, "55HBT7374196489 FLINDERS\n32XMK\n");
  EXPECT_NE(run.Err.find("letters follow the square's figures"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("grid zone 32X does not exist"), std::string::npos) << run.Err;
}

TEST_F(ReferenceCommand, UsageErrorsStopBeforeReading) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{}, "ref needs --to mgrs or --from mgrs"},
      {{"--to", "utm"}, "--to: unknown reference system \"utm\" (mgrs)"},
      {{"--to", "mgrs", "--from", "mgrs"}, "give --to mgrs or --from mgrs, not both"},
      {{"--to", "mgrs", "--resolution", "5"}, "--resolution: \"5\" is not an MGRS resolution"},
      {{"--to", "mgrs", "--resolution", "1e6"}, "--resolution: \"1e6\""},
      {{"--to", "mgrs", "--figures", "7"}, "--figures: \"7\" is not 6, 8 or 10"},
      {{"--to", "mgrs", "--figures", "4"}, "--figures: \"4\""},
      {{"--to", "mgrs", "--figures", "6", "--resolution", "100"},
       "give --resolution or --figures, not both"},
      {{"--to", "mgrs", "--centre"}, "--centre is for ref --from mgrs"},
      {{"--to", "mgrs", "--decimals", "3"}, "--decimals is for ref --from mgrs"},
      {{"--from", "mgrs", "--resolution", "10"}, "--resolution is for ref --to mgrs"},
      {{"--from", "mgrs", "--figures", "6"}, "--figures is for ref --to mgrs"},
      {{"--to", "mgrs", "--preset", "ANS"},
       "--preset: \"ANS\": semi-major axis 6378160.000 is not WGS 84's"},
      {{"--from", "mgrs", "--datum", "WGS72 South"},
       "\"WGS72 South\": semi-major axis 6378135.000"},
      {{"--to", "mgrs", "--datum", "GDA2020"}, "is a geodetic datum, not a grid preset"},
      {{"--to", "mgrs", "--a", "6378137"}, "unknown option \"--a\" for ref"},
      {{"--to", "mgrs", "--zone", "55"}, "unknown option \"--zone\" for ref"},
      {{"--from", "mgrs", "--columns", "1,2,3,4,5"}, "give one to four columns"},
      {{"--to", "mgrs", "--columns", "1"}, "give two columns"},
      {{"--from", "mgrs", "--delimiter", ";"}, "--delimiter is for --csv"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"ref"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCommand(args, "-37 144\n");
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(run.Status, kExitUsage);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Usage: kestrane-convert grid"), std::string::npos);
  }
}

// The same points as the library's test (the edges of every grid zone and of
// the polar caps, and points across Australia): the references at 1 m and the
// spaced form at 100 m are GeoConvert's, and each 1 m reference read back (14
// decimals) as its corner and its centre lies within 1e-7 m of GeoConvert's.
TEST_F(ReferenceCommand, AgreesWithGeoConvert) {
  if (!test::HaveGeoConvert())
    GTEST_SKIP() << "GeographicLib's GeoConvert is not installed (Debian geographiclib-tools)";
  std::vector<TPoint> points = test::EdgePoints();
  for (const TPoint& p : test::AustraliaPoints(2000, 7)) points.push_back(p);
  std::vector<std::string> input;
  std::string text;
  for (const TPoint& p : points) {
    input.push_back(test::PointLine(p));
    text += input.back() + "\n";
  }
  const TRun ours = RunCommand({"ref", "--to", "mgrs"}, text);
  const TRun spaced = RunCommand({"ref", "--to", "mgrs", "--figures", "6"}, text);
  ASSERT_EQ(ours.Status, kExitOk) << ours.Err;
  const std::vector<std::string> references = Lines(ours.Out), spacedReferences = Lines(spaced.Out);
  const std::vector<std::string> theirs = test::RunGeoConvert("-m -p 0", input),
                                 theirs100 = test::RunGeoConvert("-m -p -2", input);
  ASSERT_EQ(references.size(), points.size());
  ASSERT_EQ(spacedReferences.size(), points.size());
  ASSERT_EQ(theirs.size(), points.size());
  ASSERT_EQ(theirs100.size(), points.size());
  int differ = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::string compact = spacedReferences[i];
    std::erase(compact, ' ');
    if ((references[i] != theirs[i] || compact != theirs100[i]) && ++differ <= 10)
      ADD_FAILURE() << input[i] << ": " << references[i] << ", " << spacedReferences[i]
                    << "; GeoConvert " << theirs[i] << ", " << theirs100[i];
  }
  EXPECT_EQ(differ, 0);

  std::string referenceLines;
  for (const std::string& r : references) referenceLines += r + "\n";
  double largest = 0;
  for (const bool centre : {false, true}) {
    std::vector<std::string> args{"ref", "--from", "mgrs", "--decimals", "14"};
    if (centre) args.push_back("--centre");
    const TRun read = RunCommand(args, referenceLines);
    ASSERT_EQ(read.Status, kExitOk) << read.Err;
    const std::vector<std::string> back = Lines(read.Out),
                                   peer =
                                       test::RunGeoConvert(centre ? "-p 9" : "-n -p 9", references);
    ASSERT_EQ(back.size(), references.size());
    ASSERT_EQ(peer.size(), references.size());
    int apart = 0;
    for (std::size_t i = 0; i < back.size(); ++i) {
      double lat = 0, lon = 0, peerLat = 0, peerLon = 0;
      ASSERT_EQ(std::sscanf(back[i].c_str(), "%lf %lf", &lat, &lon), 2) << back[i];
      ASSERT_EQ(std::sscanf(peer[i].c_str(), "%lf %lf", &peerLat, &peerLon), 2) << peer[i];
      const double metres = test::MetresApart(lat, lon, peerLat, peerLon);
      largest = std::fmax(largest, metres);
      if (!(metres <= 1e-7) && ++apart <= 10)
        ADD_FAILURE() << references[i] << (centre ? " centre: " : " corner: ") << back[i]
                      << ", GeoConvert " << peer[i];
    }
    EXPECT_EQ(apart, 0);
  }
  std::printf(
      "kestrane-convert ref against GeoConvert: %zu points, %d references differ; read back within "
      "%g m\n",
      points.size(), differ, largest);
}

}  // namespace
}  // namespace kestrane
