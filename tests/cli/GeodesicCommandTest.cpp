// kestrane-convert geodesic and line: the manual's worked example, the core's
// answers through the command line, the output forms, CSV and pass-through
// fields, usage errors and bad lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AngleInput.h"
#include "CommandRun.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/Geodesic.h"
#include "kestrane/GridReductions.h"

namespace kestrane {
namespace {

using test::Fields;
using test::Lines;
using test::Replaced;
using test::RunCommand;
using test::TRun;

class GeodesicCommand : public ::testing::Test {
protected:
  void SetUp() override { InitFloatEnvironment(); }
};

// An angle field of the output (decimal degrees or a DMS or DM text) in degrees.
long double Degrees(const std::string& text) {
  return ReadAngleText(text).Value;
}

// The difference of two directions in seconds of arc, taken round the circle.
long double Seconds(long double x, long double y) {
  return std::fabs(std::remainder(x - y, 360.0L)) * 3600;
}

long double Dms(int degrees, int minutes, long double seconds) {
  return degrees + minutes / 60.0L + seconds / 3600;
}

// x with `decimals` decimals, as kestrane-convert writes its numbers.
std::string Fixed(long double x, int decimals) {
  TTextBuffer out;
  AppendFixed(out, x, decimals);
  return std::string(out.View());
}

// One unit of the last of 2 decimals of seconds, and what reading them back leaves.
constexpr long double kHundredth = 0.01L + 1e-9L;

// The Flinders Peak – Buninyong line of the GDA technical manuals' worked
// example of grid calculations (GRS80, MGA zone 55), the values of
// tests/geodesy/GridReductionsTest.cpp through the command line: the same
// digits from geographic input (as angle texts and as decimal degrees) and from
// grid input, by either method. The manual's grid and plane bearings are sums
// of its rounded parts, so they are held to 0.01"; its line scale factor has 8
// decimals and its arc-to-chord corrections 2.
TEST_F(GeodesicCommand, LineGivesTheManualsFlindersPeakToBuninyong) {
  const struct {
    const char* In;
    const char* Line;
  } inputs[] = {
      {"geo", "37°57'03.72030\"S 144°25'29.52440\"E 37°39'10.15610\"S 143°55'35.38390\"E"},
      {"geo", "-37.951033416666667 144.424867888888889 -37.652821138888889 143.926495527777778"},
      {"grid", "273741.2966 5796489.7769 228854.0513 5828259.0384"},
  };
  for (const auto& in : inputs) {
    for (const char* method : {"redfearn", "kruger"}) {
      SCOPED_TRACE(std::string(in.Line) + " " + method);
      const TRun run =
          RunCommand({"line", "--in", in.In, "--zone", "55", "--datum", "GRS80 South", "--method",
                      method, "--to", "DMS", "--pods", "2", "--precision", "3"},
                     std::string(in.Line) + "\n");
      ASSERT_EQ(run.Status, kExitOk) << run.Err;
      const std::vector<std::string> f = Fields(run.Out);
      ASSERT_EQ(f.size(), 10u) << run.Out;
      EXPECT_EQ(f[0], "54972.271");       // ellipsoidal distance
      EXPECT_EQ(f[1], "306°52'05.37\"");  // azimuth Flinders Peak to Buninyong
      EXPECT_EQ(f[2], "127°10'25.07\"");  // and back
      EXPECT_EQ(f[3], "54992.279");       // plane distance
      EXPECT_LE(Seconds(Degrees(f[4]), Dms(305, 17, 21.18L)), kHundredth);  // plane bearing
      EXPECT_LE(Seconds(Degrees(f[5]), Dms(305, 17, 1.72L)), kHundredth);   // grid bearings
      EXPECT_LE(Seconds(Degrees(f[6]), Dms(125, 17, 41.86L)), kHundredth);
      EXPECT_NEAR(std::stod(f[7]), 1.00036397, 0.5e-8);  // line scale factor
      EXPECT_NEAR(std::stod(f[8]), 19.47, 0.005);        // arc-to-chord at each end
      EXPECT_NEAR(std::stod(f[9]), -20.67, 0.005);
      EXPECT_EQ(f[8].size(), 6u);  // 3 decimals of seconds
    }
  }
  // The default form: metres with 4 decimals, angles in degrees with 9, the
  // line scale factor with 10 and the corrections with 3, as the core gives them.
  const TRun grid = RunCommand({"line", "--in", "grid", "--zone", "55", "--datum", "GRS80 South"},
                               "273741.2966 5796489.7769 228854.0513 5828259.0384\n");
  const TGridReductions core(
      TTransverseMercator(TEllipsoid::FromInverseFlattening(6378137, 298.257222101L), 0.9996L, 147,
                          500000, 10000000, pmRedfearn));
  const TLineReduction r = core.FromGrid(273741.2966L, 5796489.7769L, 228854.0513L, 5828259.0384L);
  const auto text = Fixed;
  EXPECT_EQ(grid.Out, text(r.Distance, 4) + " " + text(r.Azimuth12, 9) + " " +
                          text(r.Azimuth21, 9) + " " + text(r.PlaneDistance, 4) + " " +
                          text(r.PlaneBearing, 9) + " " + text(r.GridBearing12, 9) + " " +
                          text(r.GridBearing21, 9) + " " + text(r.LineScale, 10) + " " +
                          text(r.ArcToChord1, 3) + " " + text(r.ArcToChord2, 3) + "\n");
}

// geodesic --inverse and --direct on every kind of line give the core's
// answers at the digits written, on the ellipsoid the options name.
TEST_F(GeodesicCommand, InverseAndDirectGiveTheCoresAnswersOnTheEllipsoidGiven) {
  const struct {
    const char* What;
    long double Lat1, Lon1, Lat2, Lon2;
  } lines[] = {
      {"ordinary", -37.95L, 144.42L, -37.65L, 143.93L},
      {"under a millimetre", -37.95L, 144.42L, -37.95L, 144.42000001L},
      {"long, Sydney to London", -33.8688L, 151.2093L, 51.5074L, -0.1278L},
      {"nearly antipodal", 0.5L, 0, -0.6L, 179.7L},
      {"along the equator", 0, 10, 0, 100},
      {"from the pole", -90, 0, 10, 20},
      {"along a meridian", 10, 30, -20, 30},
  };
  const struct {
    std::vector<std::string> Options;
    long double A, InverseFlattening;
  } ellipsoids[] = {
      {{}, 6378137, 298.257223563L},  // the default, WGS84 South
      {{"--datum", "GRS80 South"}, 6378137, 298.257222101L},
      {{"--a", "6378160", "--invf", "298.25"}, 6378160, 298.25L},
  };
  for (const auto& e : ellipsoids) {
    const TGeodesic core(TEllipsoid::FromInverseFlattening(e.A, e.InverseFlattening));
    std::string inverseInput, directInput;
    for (const auto& l : lines) {
      inverseInput += Fixed(l.Lat1, 15) + " " + Fixed(l.Lon1, 15) + " " + Fixed(l.Lat2, 15) + " " +
                      Fixed(l.Lon2, 15) + "\n";
      // The direct problem from the same point, along the azimuth and distance written.
      const TGeodesicInverse g = core.Inverse(l.Lat1, l.Lon1, l.Lat2, l.Lon2);
      directInput += Fixed(l.Lat1, 15) + " " + Fixed(l.Lon1, 15) + " " + Fixed(g.Azimuth12, 15) +
                     " " + Fixed(g.Distance, 9) + "\n";
    }
    std::vector<std::string> args = {"geodesic", "--inverse", "--precision", "9"};
    args.insert(args.end(), e.Options.begin(), e.Options.end());
    const TRun inverse = RunCommand(args, inverseInput);
    args[1] = "--direct";
    const TRun direct = RunCommand(args, directInput);
    ASSERT_EQ(inverse.Status, kExitOk) << inverse.Err;
    ASSERT_EQ(direct.Status, kExitOk) << direct.Err;
    const std::vector<std::string> inverseLines = Lines(inverse.Out),
                                   directLines = Lines(direct.Out);
    ASSERT_EQ(inverseLines.size(), std::size(lines));
    ASSERT_EQ(directLines.size(), std::size(lines));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
      const auto& l = lines[i];
      SCOPED_TRACE(std::string(l.What) + ", a = " + Fixed(e.A, 0));
      const TGeodesicInverse g = core.Inverse(l.Lat1, l.Lon1, l.Lat2, l.Lon2);
      const std::vector<std::string> f = Fields(inverseLines[i]);
      ASSERT_EQ(f.size(), 3u);
      EXPECT_EQ(f[0], Fixed(g.Distance, 9));
      // Azimuths with 9 decimals, in [0°, 360°); AZIMUTH21 points back to point 1.
      EXPECT_LE(Seconds(std::stold(f[1]), g.Azimuth12), 0.6e-9L * 3600);
      EXPECT_LE(Seconds(std::stold(f[2]), g.Azimuth2 + 180), 0.6e-9L * 3600);
      for (const std::string& azimuth : {f[1], f[2]}) {
        EXPECT_GE(std::stold(azimuth), 0);
        EXPECT_LT(std::stold(azimuth), 360);
      }
      // The direct problem ends at point 2 (to the 9 decimals its input was
      // written with), and its reverse azimuth is the inverse's.
      const std::vector<std::string> d = Fields(directLines[i]);
      ASSERT_EQ(d.size(), 3u);
      const TGeodesicDirect end = core.Direct(
          l.Lat1, l.Lon1, std::stold(Fields(Lines(directInput)[i])[2]), std::stold(f[0]));
      EXPECT_EQ(d[0], Fixed(end.Latitude, 9));
      EXPECT_EQ(d[1], Fixed(end.Longitude, 9));
      if (l.Lat2 != -90 && l.Lat2 != 90) {
        EXPECT_NEAR(std::stod(d[0]), static_cast<double>(l.Lat2), 1e-9);
        EXPECT_NEAR(std::remainder(std::stod(d[1]) - static_cast<double>(l.Lon2), 360.0), 0, 1e-9);
      }
      EXPECT_LE(Seconds(std::stold(d[2]), g.Azimuth21), 1e-9L * 3600);
    }
  }
}

// Azimuths and bearings are written in [0°, 360°), in degrees or the angle
// field's unsigned DMS and DM layouts: one that rounds to 360° is written as 0°,
// a grid bearing below 0° as one below 360°. The direct problem's latitude and
// longitude take the hemisphere layouts.
TEST_F(GeodesicCommand, WritesAzimuthsWithin0To360InEachForm) {
  const struct {
    std::vector<std::string> Args;
    std::string Input, Expected;
  } cases[] = {
      // Due north, and a hair west of it, which rounds to 360°.
      {{"geodesic", "--inverse"},
       "0 0 1 0\n0 0 1 -1e-12\n",
       "110574.3886 0.000000000 180.000000000\n110574.3886 0.000000000 180.000000000\n"},
      {{"geodesic", "--inverse", "--to", "DMS"},
       "0 0 1 -1e-12\n",
       "110574.3886 000°00'00.0000\" 180°00'00.0000\"\n"},
      {{"geodesic", "--inverse", "--to", "dm", "--pods", "1"},
       "0 0 1 -1e-10\n",
       "110574.3886 000°00.0' 180°00.0'\n"},
      {{"geodesic", "--inverse", "--pods", "3", "--precision", "1"},
       "0 0 1 -1e-10\n",
       "110574.4 0.000 180.000\n"},
      {{"geodesic", "--direct", "--datum", "GRS80 South", "--to", "DMS"},
       "37°57'03.72030\"S 144°25'29.52440\"E 306°52'05.37\" 54972.271\n",
       "37°39'10.1561\"S 143°55'35.3839\"E 127°10'25.0671\"\n"},
      {{"geodesic", "--direct", "--datum", "GRS80 South", "--to", "DM", "--pods", "6"},
       "-37.951033416666667 144.424867888888889 306.868158333 54972.271\n",
       "37°39.169269'S 143°55.589731'E 127°10.417786'\n"},
      // East of the central meridian in the south the convergence is negative:
      // a line a little east of north has grid and plane bearings below 360°.
      {{"line", "--in", "geo", "--zone", "55", "--to", "DM", "--pods", "3"},
       "-37 145 -36.9 145.001\n",
       "11098.0280 000°27.609' 180°27.573' 11097.9224 359°15.456' 359°15.372' 179°15.539' "
       "0.9999904840 "
       "5.020 -5.021\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    const TRun run = RunCommand(c.Args, c.Input);
    EXPECT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_EQ(run.Out, c.Expected);
  }
  // The plane bearing is the grid bearing plus the arc-to-chord correction at
  // either end, to the formula's 0.01".
  const std::vector<std::string> f =
      Fields(RunCommand({"line", "--in", "geo", "--zone", "55"}, "-37 145 -36.9 145.001\n").Out);
  ASSERT_EQ(f.size(), 10u);
  EXPECT_LE(Seconds(std::stold(f[4]), std::stold(f[5]) + std::stold(f[8]) / 3600), 0.01L);
  EXPECT_LE(Seconds(std::stold(f[4]) + 180, std::stold(f[6]) + std::stold(f[9]) / 3600), 0.01L);
}

TEST_F(GeodesicCommand, CsvAndPassThroughFieldsAsInGrid) {
  const std::string line = "-37.95 144.42 -37.65 143.93";
  const std::string results = Lines(RunCommand({"geodesic", "--inverse"}, line + "\n").Out).at(0);
  const std::string grid = "273741.2966 5796489.7769 228854.0513 5828259.0384";
  const std::string lineResults =
      Lines(RunCommand({"line", "--in", "grid", "--zone", "55"}, grid + "\n").Out).at(0);
  const struct {
    std::vector<std::string> Args;
    std::string Input, Expected;
    int Status;
  } cases[] = {
      {{"geodesic", "--inverse"}, line + " P1 12.5\n", results + " P1 12.5\n", kExitOk},
      {{"geodesic", "--inverse", "--columns", "2,3,4,5"},
       "P1 " + line + "\n",
       results + " P1\n",
       kExitOk},
      // The columns found by their names in any case, among others; the failed
      // row kept in its place with empty results.
      {{"geodesic", "--inverse", "--csv"},
       "name,LON1,Lat1,lon2,LAT2\nP1,144.42,-37.95,143.93,-37.65\nP2,144.42,x,143.93,-37.65\n",
       "name,LON1,Lat1,lon2,LAT2,distance,azimuth12,azimuth21,error\n"
       "P1,144.42,-37.95,143.93,-37.65," +
           Replaced(results, ' ', ',') +
           ",\n"
           "P2,144.42,x,143.93,-37.65,,,,unreadable latitude 1\n",
       kExitFailedLines},
      {{"geodesic", "--inverse", "--csv", "--delimiter", ";"},
       "a;b;c;d\n-37.95;144.42;-37.65;143.93\n",
       "a;b;c;d;distance;azimuth12;azimuth21;error\n-37.95;144.42;-37.65;143.93;" +
           Replaced(results, ' ', ';') + ";\n",
       kExitOk},
      {{"geodesic", "--direct", "--csv"},
       "id,s12,azi1,lon,lat\n7,1000,90,0,0\n",
       "id,s12,azi1,lon,lat,latitude2,longitude2,azimuth21,error\n"
       "7,1000,90,0,0,0.000000000,0.008983153,270.000000000,\n",
       kExitOk},
      {{"line", "--in", "grid", "--zone", "55", "--csv", "--columns", "E1,N1,E2,N2"},
       "N2,E2,N1,E1\n5828259.0384,228854.0513,5796489.7769,273741.2966\n",
       "N2,E2,N1,E1,distance,azimuth12,azimuth21,plane_distance,plane_bearing,grid_bearing12,"
       "grid_bearing21,line_scale,arc_to_chord1,arc_to_chord2,error\n"
       "5828259.0384,228854.0513,5796489.7769,273741.2966," +
           Replaced(lineResults, ' ', ',') + ",\n",
       kExitOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    const TRun run = RunCommand(c.Args, c.Input);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_EQ(run.Out, c.Expected);
  }
}

TEST_F(GeodesicCommand, BadLinesFailInPlaceAndTheOthersConvert) {
  const struct {
    std::vector<std::string> Args;
    std::string Good, Bad, Reason, Message;
  } cases[] = {
      {{"geodesic", "--inverse"},
       "-37.95 144.42 -37.65 143.93",
       "-37.95 144.42 -37.65",
       "missing longitude 2",
       ":2: missing longitude 2 in \"-37.95 144.42 -37.65\""},
      {{"geodesic", "--inverse"},
       "-37.95 144.42 -37.65 143.93",
       "-37.95 144.42 x 143.93",
       "unreadable latitude 2",
       ":2: unreadable latitude 2: \"x\": not a number or an angle"},
      {{"geodesic", "--inverse"},
       "-37.95 144.42 -37.65 143.93",
       "37.95E 144.42 -37.65 143.93",
       "unreadable latitude 1",
       ":2: unreadable latitude 1"},
      {{"geodesic", "--inverse"},
       "-37.95 144.42 -37.65 143.93",
       "91 144.42 -37.65 143.93",
       "no such point",
       ":2: no such point: latitude 91.000000000 lies beyond 90 degrees"},
      {{"geodesic", "--direct"},
       "-37.95 144.42 30 1000",
       "-37.95 144.42 north 1000",
       "unreadable azimuth",
       ":2: unreadable azimuth"},
      {{"geodesic", "--direct"},
       "-37.95 144.42 30 1000",
       "-37.95 144.42 30 1km",
       "unreadable distance",
       ":2: unreadable distance"},
      {{"line", "--in", "grid", "--zone", "55"},
       "273741.2966 5796489.7769 228854.0513 5828259.0384",
       "273741.2966 30000000 228854.0513 5828259.0384",
       "outside the projection",
       ":2: outside the projection: northing 30000000.000 lies beyond the pole"},
      {{"line", "--in", "geo", "--zone", "55"},
       "-37.95 144.42 -37.65 143.93",
       "-37.95 144.42 -97.65 143.93",
       "outside the projection",
       ":2: outside the projection: latitude -97.650000000 lies beyond 90 degrees"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bad);
    const TRun good = RunCommand(c.Args, c.Good + "\n");
    const TRun run = RunCommand(c.Args, c.Good + "\n" + c.Bad + "\n" + c.Good + "\n");
    EXPECT_EQ(run.Status, kExitFailedLines);
    EXPECT_EQ(run.Out, good.Out + "error: " + c.Reason + "\n" + good.Out);
    EXPECT_EQ(run.Err.rfind("kestrane-convert: <stdin>" + c.Message, 0), 0u) << run.Err;
    EXPECT_EQ(Lines(run.Err).size(), 1u);
  }
}

TEST_F(GeodesicCommand, BadOptionsStopBeforeReadingWithUsage) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"geodesic"}, "geodesic needs --inverse or --direct"},
      {{"geodesic", "--inverse", "--direct"}, "give --inverse or --direct, not both"},
      {{"geodesic", "--inverse=yes"}, "option --inverse takes no value"},
      {{"geodesic", "--inverse", "--cm", "147"}, "unknown option \"--cm\" for geodesic"},
      {{"geodesic", "--inverse", "--method", "kruger"}, "unknown option \"--method\" for geodesic"},
      {{"geodesic", "--direct", "--in", "geo"}, "unknown option \"--in\" for geodesic"},
      {{"geodesic", "--inverse", "--invf", "50"},
       "--invf: \"50\": flattening 0.0200000000 lies outside 0 to 0.01"},
      {{"geodesic", "--inverse", "--a", "0"}, "--a: \"0\": semi-major axis"},
      {{"geodesic", "--inverse", "--datum", "Mars"}, "unknown datum \"Mars\""},
      {{"geodesic", "--inverse", "--k0", "x"}, "unknown option \"--k0\" for geodesic"},
      {{"geodesic", "--inverse", "--to", "LatDMS"},
       "--to: unknown format \"LatDMS\" (DEG, DMS or DM)"},
      {{"geodesic", "--inverse", "--pods", "19"},
       "--pods: \"19\" is not a whole number from 0 to 18"},
      {{"geodesic", "--inverse", "--precision", "19"}, "--precision"},
      {{"geodesic", "--inverse", "--columns", "1,2,3"}, "give four columns, A,B,C,D"},
      {{"geodesic", "--direct", "--columns", "a,b,c,d"}, "give column numbers"},
      {{"line", "--zone", "55"}, "line needs the form of its points: --in geo or --in grid"},
      {{"line", "--in", "geo"}, "line needs the central meridian: --cm ANGLE or --zone N"},
      {{"line", "--in", "utm", "--zone", "55"}, "--in: unknown input \"utm\" (geo or grid)"},
      {{"line", "--in", "geo", "--zone", "auto"},
       "--zone: \"auto\" is not a whole number from 1 to 60"},
      {{"line", "--in", "geo", "--cm", "147", "--zone", "55"}, "not both"},
      {{"line", "--in", "grid", "--zone", "55", "--invf", "50"}, "--invf: \"50\": flattening"},
      {{"line", "--in", "grid", "--zone", "55", "--method", "exact"}, "--method: unknown method"},
      {{"line", "--in", "grid", "--zone", "55", "--inverse"},
       "unknown option \"--inverse\" for line"},
      {{"line", "--in", "grid", "--zone", "55", "--columns", "1,2,3,4,5"}, "give four columns"},
  };
  for (const auto& c : cases) {
    const TRun run = RunCommand(c.Args, "-37.95 144.42 -37.65 143.93\n");
    SCOPED_TRACE(run.Err);
    EXPECT_EQ(run.Status, kExitUsage);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("kestrane-convert: ", 0), 0u);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Message;
    EXPECT_NE(run.Err.find("Usage: kestrane-convert grid"), std::string::npos);
  }
}

}  // namespace
}  // namespace kestrane
