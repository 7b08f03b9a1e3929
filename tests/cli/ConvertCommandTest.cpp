#include "ConvertCommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AngleInput.h"
#include "CommandRun.h"
#include "CsvReadBack.h"
#include "kestrane/AngleMask.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/GridPresets.h"
#include "kestrane/NumberText.h"

namespace kestrane {
namespace {

using test::Fields;
using test::Lines;
using test::Replaced;
using test::RunCommand;
using test::TRun;

class ConvertCommand : public ::testing::Test {
protected:
  void SetUp() override { InitFloatEnvironment(); }
};

// The worked examples of the conversion, with the parameters given one by one.
TEST_F(ConvertCommand, GridGivesTheWorkedExamples) {
  const struct {
    const char *Latitude, *Longitude, *CentralMeridian, *A, *InverseFlattening, *FalseNorthing;
    const char* Expected;
  } cases[] = {
      {"-33.6618513917", "151.319080033", "153", "6378137", "298.257223563", "10000000",
       "344149.6161 6274068.8362 -0.931905575 0.9998994481"},
      {"-33.6618513917", "151.319080033", "153", "6378160", "298.25", "10000000",
       "344149.0502 6274055.9098 -0.931905575 0.9998994482"},
      {"-33.6618513917", "153", "153", "6378137", "298.257223563", "10000000",
       "500000.0000 6275336.2389 0.000000000 0.9996000000"},
      {"45", "3", "0", "6378137", "298.257223563", "0",
       "736446.0261 4987329.5050 -2.122299717 1.0002874980"},
      {"90", "151.319080033", "153", "6378137", "298.257223563", "10000000",
       "500000.0000 19997964.9432 1.680919967 0.9996000000"},
      {"-90", "151.319080033", "153", "6378137", "298.257223563", "10000000",
       "500000.0000 2035.0568 -1.680919967 0.9996000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    const TRun run = RunCommand({"grid", "--a", c.A, "--invf", c.InverseFlattening, "--k0", "0.9996", "--fe",
                          "500000", "--fn", c.FalseNorthing, "--cm", c.CentralMeridian, "--precision", "4"},
                         std::string(c.Latitude) + " " + c.Longitude + "\n");
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Out, std::string(c.Expected) + "\n");
    EXPECT_EQ(run.Err, "");
  }
}

// The window's example: the three angle fields' DMS texts, each grid preset.
TEST_F(ConvertCommand, GridGivesTheWindowsResultForEachPreset) {
  const struct {
    const char *Datum, *Easting, *Northing;
  } cases[] = {
      {"ANS", "344149.050", "6274055.910"},         {"Custom", "344149.616", "6274068.836"},
      {"GRS80 South", "344149.616", "6274068.837"}, {"WGS72 South", "344149.666", "6274069.809"},
      {"WGS84 South", "344149.616", "6274068.836"}, {"WGS84 North", "344149.616", "-3725931.164"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Datum);
    const TRun run = RunCommand({"grid", "--datum", c.Datum, "--cm", "153°00'00.0000\"E"},
                         "33°39'42.6650\"S 151°19'08.6881\"E\n");
    EXPECT_EQ(run.Status, kExitOk);
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find(' ', lines[0].find(' ') + 1)),
              std::string(c.Easting) + " " + c.Northing);
  }
}

TEST_F(ConvertCommand, GridDefaultsAndOverridesTheDatum) {
  const std::string point = "-33.6618513917 151.319080033\n";
  const TRun byDefault = RunCommand({"grid", "--cm", "153"}, point);
  EXPECT_EQ(byDefault.Out, "344149.616 6274068.836 -0.931905575 0.9998994481\n");
  EXPECT_EQ(RunCommand({"grid", "--zone", "56"}, point).Out, byDefault.Out);
  EXPECT_EQ(RunCommand({"grid", "--datum", "wgs84 north", "--fn=10000000", "--cm=153"}, point).Out, byDefault.Out);
  EXPECT_EQ(RunCommand({"grid", "--datum", "WGS84 South", "--cm", "153", "--fe", "0"}, point).Out,
            "-155850.384 6274068.836 -0.931905575 0.9998994481\n");
  EXPECT_EQ(RunCommand({"grid", "--zone", "56", "--precision", "0"}, point).Out,
            "344150 6274069 -0.931905575 0.9998994481\n");
}

TEST_F(ConvertCommand, GridReadsEachAngleFormAlike) {
  // One point in blank- and comma-separated lines, in the field's layouts.
  const std::string input =
      "33°39'42.6650\"S 151°19'08.6881\"E\n"
      "33d39'42.6650\"S,151d19'08.6881\"E\n"
      "33° 39' 42.6650\" S , 151° 19' 08.6881\" E\n"
      "-033°39'42.6650\" +151°19'08.6881\"\r\n"
      "\t33d39'42.665\"s\t151d19'8.6881\"e\n";
  const TRun run = RunCommand({"grid", "--zone", "56"}, input);
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(0, 22), "344149.616 6274068.836");
  for (const std::string& line : lines) EXPECT_EQ(line, lines[0]);

  // DM, DEG and plain decimal degrees read as the field reads them.
  const TRun other = RunCommand({"grid", "--zone", "56", "--precision", "6"},
                         "33°39.7111'S 151°19.1448'E\n-33.6619° +151.3191°\n33.6619S 151.3191E\n");
  const std::vector<std::string> otherLines = Lines(other.Out);
  ASSERT_EQ(otherLines.size(), 3u);
  const auto grid = [](const char* lat, const char* lon) {
    return RunCommand({"grid", "--zone", "56", "--precision", "6"},
               std::string(lat) + " " + lon + "\n").Out;
  };
  EXPECT_EQ(otherLines[0] + "\n", grid("-33.661851666666666667", "151.31908"));
  EXPECT_EQ(otherLines[1] + "\n", grid("-33.6619", "151.3191"));
  EXPECT_EQ(otherLines[2], otherLines[1]);
}

TEST_F(ConvertCommand, GridFailsBadLinesInPlaceAndGoesOn) {
  const std::string input =
      "-33.6618513917 151.319080033\n"
      "abc 151\n"
      "-33.66\n"
      "\n"
      "33.66E 151\n"
      "-33.66 33.66S\n"
      "-33.6618513917 151.319080033\n";
  const TRun run = RunCommand({"grid", "--zone", "56"}, input);
  EXPECT_EQ(run.Status, kExitFailedLines);
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "344149.616 6274068.836 -0.931905575 0.9998994481");
  EXPECT_EQ(lines[1], "error: unreadable latitude");
  EXPECT_EQ(lines[2], "error: missing longitude");
  EXPECT_EQ(lines[3], "error: missing latitude");
  EXPECT_EQ(lines[4], "error: unreadable latitude");
  EXPECT_EQ(lines[5], "error: unreadable longitude");
  EXPECT_EQ(lines[6], lines[0]);
  const std::vector<std::string> messages = Lines(run.Err);
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0],
            "kestrane-convert: <stdin>:2: unreadable latitude: \"abc\": not a number or an angle in \"abc 151\"");
  EXPECT_EQ(messages[1], "kestrane-convert: <stdin>:3: missing longitude in \"-33.66\"");
  EXPECT_EQ(messages[2], "kestrane-convert: <stdin>:4: missing latitude in \"\"");
  EXPECT_NE(messages[3].find("<stdin>:5: unreadable latitude: \"33.66E\": E and W are for longitudes"),
            std::string::npos);
  EXPECT_NE(messages[4].find("<stdin>:6: unreadable longitude"), std::string::npos);
}

TEST_F(ConvertCommand, GridReportsArithmeticFaultsPerLine) {
  // A scale factor near the largest extended value is a parameter; the
  // products with it overflow.
  const TRun run = RunCommand({"grid", "--zone", "56", "--k0", "1e4930"}, "-33 151\n-34 152\n");
  EXPECT_EQ(run.Status, kExitFailedLines);
  EXPECT_EQ(run.Out, "error: arithmetic fault\nerror: arithmetic fault\n");
  EXPECT_NE(run.Err.find("<stdin>:2: arithmetic fault: Floating point overflow in \"-34 152\""),
            std::string::npos);
}

// The projection is built from the options before any line is read: a
// parameter without meaning is a usage error naming the option and its value,
// whichever the method, with nothing on standard output.
TEST_F(ConvertCommand, DatumOptionsWithoutMeaningAreUsageErrors) {
  const struct {
    const char* Option;
    const char* Value;
  } cases[] = {
      {"--a", "0"},     {"--a", "-1"},   {"--invf", "0.5"},  {"--invf", "0"},    {"--invf", "nan"},
      {"--k0", "0"},    {"--k0", "nan"}, {"--k0", "-0.9996"}, {"--fe", "inf"},   {"--fn", "1e400"},
      {"--fe", "2e9"},  {"--fn", "-nan"},
  };
  for (const auto& c : cases) {
    for (const char* method : {"redfearn", "kruger"}) {
      for (const char* command : {"grid", "geo"}) {
        const TRun run = RunCommand({command, "--zone", "56", "--method", method, c.Option, c.Value},
                                    "-33 151\n");
        SCOPED_TRACE(std::string(command) + " " + method + " " + c.Option + " " + c.Value + ": " + run.Err);
        EXPECT_EQ(run.Status, kExitUsage);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.rfind(std::string("kestrane-convert: ") + c.Option + ": \"" + c.Value + "\"", 0), 0u);
      }
    }
  }
  const TRun zone = RunCommand({"zone", "--from", "56", "--to", "55", "--k0", "0"}, "500000 6000000\n");
  EXPECT_EQ(zone.Status, kExitUsage);
  EXPECT_EQ(zone.Out, "");
  EXPECT_NE(zone.Err.find("--k0: \"0\": scale factor"), std::string::npos);
}

// A latitude beyond 90 degrees is refused by either method, going in or coming
// out, as that line's error.
TEST_F(ConvertCommand, LatitudesBeyond90AreOutsideTheProjectionByEitherMethod) {
  for (const char* method : {"redfearn", "kruger"}) {
    SCOPED_TRACE(method);
    const TRun grid = RunCommand({"grid", "--zone", "56", "--method", method}, "95 151\n-33 151\n");
    EXPECT_EQ(grid.Status, kExitFailedLines);
    EXPECT_EQ(grid.Out.substr(0, grid.Out.find('\n')), "error: outside the projection");
    EXPECT_NE(grid.Err.find("latitude 95.000000000 lies beyond 90 degrees"), std::string::npos);
  }
  // Redfearn's series diverge for these eastings; no output reduces the
  // latitude they would give into a plausible one, in degrees or in DMS.
  for (const char* to : {"DEG", "DMS", "DM"}) {
    SCOPED_TRACE(to);
    const TRun geo = RunCommand({"geo", "--zone", "56", "--to", to},
                                "12345678.9 6000000\n34414961.6 6274068.836\n");
    EXPECT_EQ(geo.Status, kExitFailedLines);
    EXPECT_EQ(geo.Out, "error: outside the projection\nerror: outside the projection\n");
    EXPECT_NE(geo.Err.find("easting 12345678.900 lies outside the projection"), std::string::npos);
  }
  // Krüger's inverse maps the whole strip into the hemisphere about the
  // central meridian: what it answers lies there.
  const TRun krueger = RunCommand({"geo", "--zone", "56", "--method", "kruger"}, "12345678.9 6000000\n");
  if (krueger.Out.rfind("error: ", 0) != 0) {
    EXPECT_LE(std::fabs(std::stold(krueger.Out)), 90.0L) << krueger.Out;
  }
}

// The fields of a CSV row, as RFC 4180 counts them (quoted delimiters and
// doubled quotes inside a field).
std::size_t CsvFieldCount(const std::string& row, char delimiter) {
  std::size_t fields = 1;
  bool quoted = false;
  for (char c : row) {
    if (c == '"') quoted = !quoted;
    if (c == delimiter && !quoted) ++fields;
  }
  return fields;
}

// The results of the point -33.6618513917 151.319080033 in zone 56.
const std::string kResults = "344149.616,6274068.836,-0.931905575,0.9998994481";

TEST_F(ConvertCommand, CsvKeepsEachRowAndAppendsTheResults) {
  const std::string header = ",easting,northing,convergence,scale,error\n";
  const struct {
    const char* What;
    std::vector<std::string> Options;
    std::string Input, Expected;
    int Status;
  } cases[] = {
      {"quoted names with commas and quotes", {},
       "name,lat,lon\n\"Smith, \"\"Trig\"\" 12\",-33.6618513917,151.319080033\n",
       "name,lat,lon" + header + "\"Smith, \"\"Trig\"\" 12\",-33.6618513917,151.319080033," + kResults + ",\n",
       kExitOk},
      {"header names in any case, found among others", {},
       "Id,LONG,Height,Latitude\n7,151.319080033,12.5,-33.6618513917\n",
       "Id,LONG,Height,Latitude" + header + "7,151.319080033,12.5,-33.6618513917," + kResults + ",\n", kExitOk},
      {"no common names: the first two columns", {},
       "y,x,name\n-33.6618513917,151.319080033,P1\n",
       "y,x,name" + header + "-33.6618513917,151.319080033,P1," + kResults + ",\n", kExitOk},
      {"numbered columns", {"--columns", "3,2"},
       "name,x,y\nP1,151.319080033,-33.6618513917\n",
       "name,x,y" + header + "P1,151.319080033,-33.6618513917," + kResults + ",\n", kExitOk},
      {"named columns, quoted coordinates", {"--columns=Y,X"},
       "X,Y\n\"151.319080033\",\"-33.6618513917\"\n",
       "X,Y" + header + "\"151.319080033\",\"-33.6618513917\"," + kResults + ",\n", kExitOk},
      {"angle texts with doubled quotes", {},
       "lat,lon\n\"33°39'42.6650\"\"S\",\"151°19'08.6881\"\"E\"\n",
       "lat,lon" + header + "\"33°39'42.6650\"\"S\",\"151°19'08.6881\"\"E\",344149.616,6274068.836,-0.931905578,0.9998994481,\n",
       kExitOk},
      {"a missing column", {"--columns", "north,east"},
       "a,b\n-33.6618513917,151.319080033\n",
       "a,b" + header + "-33.6618513917,151.319080033,,,,,unusable header\n", kExitFailedLines},
      {"a column number beyond the header", {"--columns", "1,3"},
       "a,b\n-33.6618513917,151.319080033\n",
       "a,b" + header + "-33.6618513917,151.319080033,,,,,unusable header\n", kExitFailedLines},
      {"short rows padded", {},
       "name,lat,lon,height\nP1,-33.6618513917,151.319080033\nP2,-33.66\n",
       "name,lat,lon,height" + header + "P1,-33.6618513917,151.319080033,," + kResults + ",\n" +
           "P2,-33.66,,,,,,,missing longitude\n",
       kExitFailedLines},
      {"a failing row in the middle", {},
       "lat,lon\n-33.6618513917,151.319080033\nx,151\n,151\n-33.6618513917,151.319080033\n",
       "lat,lon" + header + "-33.6618513917,151.319080033," + kResults + ",\n" +
           "x,151,,,,,unreadable latitude\n,151,,,,,missing latitude\n" +
           "-33.6618513917,151.319080033," + kResults + ",\n",
       kExitFailedLines},
      {"a quoted line break refused for its record", {},
       "name,lat,lon\n\"P1\n2\",-33.6618513917,151.319080033\nP3,-33.6618513917,151.319080033\n",
       "name,lat,lon" + header + "\"\"\"P1\",,,,,,,unreadable row\n\"2\"\",-33.6618513917,151.319080033\",,,,,,,unreadable row\n" +
           "P3,-33.6618513917,151.319080033," + kResults + ",\n",
       kExitFailedLines},
      {"a quote inside an unquoted field", {},
       "lat,lon\n33°39'42.6650\"S,151\n",
       "lat,lon" + header + "\"33°39'42.6650\"\"S,151\",,,,,,unreadable row\n", kExitFailedLines},
      {"more fields than the header", {},
       "lat,lon\n-33.6618513917,151.319080033,extra\n",
       "lat,lon" + header + "\"-33.6618513917,151.319080033,extra\",,,,,,extra field\n", kExitFailedLines},
      {"tab delimiter", {"--delimiter", "tab"},
       "name\tlat\tlon\nP 1\t-33.6618513917\t151.319080033\n",
       Replaced("name,lat,lon" + header + "P 1,-33.6618513917,151.319080033," + kResults + ",\n", ',', '\t'),
       kExitOk},
      {"semicolon delimiter, a comma in a field", {"--delimiter", ";"},
       "name;lat;lon\nA, B;-33.6618513917;151.319080033\nC;x;1\n",
       "name;lat;lon" + Replaced(header, ',', ';') + "A, B;-33.6618513917;151.319080033;" +
           Replaced(kResults, ',', ';') + ";\nC;x;1;;;;;unreadable latitude\n",
       kExitFailedLines},
      {"a quoted field left open", {},
       "name,lat,lon\n\"P1,-33.6618513917,151.319080033\n",
       "name,lat,lon" + header + "\"\"\"P1,-33.6618513917,151.319080033\",,,,,,,unreadable row\n",
       kExitFailedLines},
      {"text after a closing quote", {},
       "name,lat,lon\n\"P1\"x,-33.6618513917,151.319080033\n",
       "name,lat,lon" + header + "\"\"\"P1\"\"x,-33.6618513917,151.319080033\",,,,,,,unreadable row\n",
       kExitFailedLines},
      {"an empty last field, and rows longer than sixty-four bytes", {},
       "lat,lon,note\n-33.6618513917,151.319080033,\n"
       "-33.6618513917,151.319080033,\"on the ridge above the river, \"\"north\"\" side\"\n"
       "-33.6618513917,151.319080033,\"on the ridge above the river, north side\"x\n",
       "lat,lon,note" + header + "-33.6618513917,151.319080033,," + kResults + ",\n" +
           "-33.6618513917,151.319080033,\"on the ridge above the river, \"\"north\"\" side\"," + kResults +
           ",\n\"-33.6618513917,151.319080033,\"\"on the ridge above the river, north side\"\"x\",,,,,,,unreadable row\n",
       kExitFailedLines},
      {"a header only", {}, "lat,lon\n", "lat,lon" + header, kExitOk},
      {"an empty file", {}, "", "", kExitOk},
      {"CR LF lines", {}, "lat,lon\r\n-33.6618513917,151.319080033\r\n",
       "lat,lon" + header + "-33.6618513917,151.319080033," + kResults + ",\n", kExitOk},
      {"a byte order mark before the header", {}, "\xEF\xBB\xBFlon,lat\n151.319080033,-33.6618513917\n",
       "\xEF\xBB\xBFlon,lat" + header + "151.319080033,-33.6618513917," + kResults + ",\n", kExitOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> args = {"grid", "--zone", "56", "--csv"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TRun run = RunCommand(args, c.Input);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_EQ(run.Out, c.Expected);
    // Rectangular: every row has the extended header's fields.
    const char delimiter = c.Options.size() == 2 && c.Options[0] == "--delimiter"
                               ? (c.Options[1] == "tab" ? '\t' : c.Options[1][0])
                               : ',';
    const std::vector<std::string> rows = Lines(run.Out);
    for (const std::string& row : rows)
        EXPECT_EQ(CsvFieldCount(row, delimiter), CsvFieldCount(rows[0], delimiter)) << row;
    // And as readers read it: Kestrane's and Python's csv module.
    csv_read_back::ExpectReadsBack(c.Input, run.Out, delimiter);
  }
}

TEST_F(ConvertCommand, CsvReportsEachFailedRowWithItsLine) {
  const TRun run = RunCommand({"grid", "--zone", "56", "--csv"}, "id,lat,lon\n1,x,151\n2,-33,151\n3,-33,\n");
  EXPECT_EQ(run.Status, kExitFailedLines);
  const std::vector<std::string> messages = Lines(run.Err);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "kestrane-convert: <stdin>:2: unreadable latitude: \"x\": not a number or an angle in \"1,x,151\"");
  EXPECT_EQ(messages[1], "kestrane-convert: <stdin>:4: missing longitude in \"3,-33,\"");
}

// Without --csv the other fields of a line follow the results, in their order.
TEST_F(ConvertCommand, BlankSeparatedLinesPassTheOtherFieldsThrough) {
  const std::string results = "344149.616 6274068.836 -0.931905575 0.9998994481";
  const struct {
    std::vector<std::string> Options;
    std::string Input, Expected;
  } cases[] = {
      {{}, "-33.6618513917 151.319080033 12.5 TRIG\n", results + " 12.5 TRIG\n"},
      {{}, "-33.6618513917\t151.319080033\tP1\n", results + " P1\n"},
      {{}, "-33.6618513917,151.319080033, P 1 \n", results + " P 1\n"},
      {{"--columns", "2,3"}, "P1 -33.6618513917 151.319080033 12.5\n", results + " P1 12.5\n"},
      {{"--columns", "3,1"}, "151.319080033 P1 -33.6618513917\n", results + " P1\n"},
      {{"--columns", "2,3"}, "P1 -33.66\n", "error: missing longitude\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    std::vector<std::string> args = {"grid", "--zone", "56"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    EXPECT_EQ(RunCommand(args, c.Input).Out, c.Expected);
  }
}

// Lines of every length up to and past 64 bytes, their fields apart by runs of
// blanks and tabs, up to more fields than a line is split into at once, give
// what the same fields give with commas between them.
TEST_F(ConvertCommand, BlankSeparatedFieldsOfEveryLengthAndLayout) {
  const std::vector<std::string> gaps = {" ", "\t", "  \t ", "                "};
  std::string blanks, commas;
  for (int fields = 2; fields <= 20; ++fields) {
    for (std::size_t layout = 0; layout < gaps.size() * 2; ++layout) {
      std::string line = layout % 2 ? "\t" : "", comma;
      for (int i = 0; i < fields; ++i) {
        const std::string field = i == 0 ? "-33.66185" : i == 1 ? "151.3190" : std::to_string(i * 7) + "f";
        if (i > 0) {
          line += gaps[(layout / 2 + static_cast<std::size_t>(i)) % gaps.size()];
          comma += ',';
        }
        line += field;
        comma += field;
      }
      if (layout % 3 == 0) line += ' ';
      blanks += line + '\n';
      commas += comma + '\n';
    }
  }
  const TRun byBlanks = RunCommand({"grid", "--zone", "56"}, blanks);
  EXPECT_EQ(byBlanks.Status, 0) << byBlanks.Err;
  EXPECT_EQ(byBlanks.Out, RunCommand({"grid", "--zone", "56"}, commas).Out);
  EXPECT_EQ(byBlanks.Out, RunCommand({"grid", "--zone", "56", "--columns", "1,2"}, blanks).Out);
  // The coordinates chosen from the far fields, and missing from short lines.
  EXPECT_EQ(RunCommand({"grid", "--zone", "56", "--columns", "18,2"}, blanks).Out,
            RunCommand({"grid", "--zone", "56", "--columns", "18,2"}, commas).Out);
}

// Messages quote input in one way: control bytes escaped, cut to a fixed length.
TEST_F(ConvertCommand, MessagesAreSafeOnATerminal) {
  // (A CR ends a line, as in old spreadsheet exports: a vertical tab stands in
  // the line, and a CR in an argument below.)
  const std::string hostile = "\x1B[2J\x07\x0B" + std::string(200000, 'x');
  const TRun run = RunCommand({"grid", "--zone", "56"}, "-33 " + hostile + "\n");
  EXPECT_EQ(run.Out, "error: unreadable longitude\n");
  EXPECT_LT(run.Err.size(), 1000u);
  ASSERT_FALSE(run.Err.empty());
  EXPECT_EQ(run.Err.find_first_of(std::string("\x1B\x07\x0B\0", 4)), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("\\x1B[2J\\x07\\x0B"), std::string::npos) << run.Err;
  const TRun argument = RunCommand({"angle", "--to", "DMS", "12\r\x1B[2J"});
  EXPECT_NE(argument.Err.find("\"12\\x0D\\x1B[2J\""), std::string::npos) << argument.Err;
  EXPECT_EQ(argument.Err.find_first_of("\r\x1B"), std::string::npos) << argument.Err;
  const TRun usage = RunCommand({"grid", "--zone", "56", "--datum", "\x1B]0;x\x07"});
  EXPECT_NE(usage.Err.find("unknown datum \"\\x1B]0;x\\x07\""), std::string::npos) << usage.Err;
}

// grid then geo gives the point back, for both methods; zone to zone equals
// grid in the other zone.
TEST_F(ConvertCommand, GeoAndZoneInvertGrid) {
  const struct {
    const char *Latitude, *Longitude, *Method;
    long double Degrees;  // the round trip's tolerance
  } cases[] = {
      {"-33.6618513917", "151.319080033", "redfearn", 1e-8L}, {"-33.6618513917", "151.319080033", "kruger", 1e-9L},
      {"-79.5", "154.5", "redfearn", 1e-8L},                  {"-79.5", "154.5", "kruger", 1e-9L},
      {"-0.5", "150.2", "redfearn", 1e-8L},                   {"-0.5", "150.2", "kruger", 1e-9L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Latitude) + " " + c.Longitude + " " + c.Method);
    const std::string point = std::string(c.Latitude) + " " + c.Longitude + "\n";
    const TRun grid = RunCommand({"grid", "--zone", "56", "--method", c.Method, "--precision", "6"}, point);
    const std::vector<std::string> en = Fields(grid.Out);
    ASSERT_EQ(en.size(), 4u) << grid.Err;
    const TRun geo = RunCommand({"geo", "--zone", "56", "--method", c.Method}, en[0] + " " + en[1] + "\n");
    EXPECT_EQ(geo.Status, kExitOk) << geo.Err;
    const std::vector<std::string> back = Fields(geo.Out);
    ASSERT_EQ(back.size(), 4u) << geo.Err;
    EXPECT_LE(std::fabs(ReadNumber(back[0]) - ReadNumber(c.Latitude)), c.Degrees);
    EXPECT_LE(std::fabs(ReadNumber(back[1]) - ReadNumber(c.Longitude)), c.Degrees);
    EXPECT_LE(std::fabs(ReadNumber(back[2]) - ReadNumber(en[2])), 1e-8L);  // the convergence at the same point
    EXPECT_LE(std::fabs(ReadNumber(back[3]) - ReadNumber(en[3])), 1e-9L);

    const TRun zone = RunCommand({"zone", "--from", "56", "--to", "55", "--method", c.Method}, en[0] + " " + en[1] + "\n");
    const TRun direct = RunCommand({"grid", "--zone", "55", "--method", c.Method}, point);
    const std::vector<std::string> viaZone = Fields(zone.Out), inZone55 = Fields(direct.Out);
    ASSERT_EQ(viaZone.size(), 4u) << zone.Err;
    ASSERT_EQ(inZone55.size(), 4u) << direct.Err;
    // Redfearn's inverse holds 1 mm within 3 degrees of the meridian, Krueger's series everywhere.
    const long double metres = std::string(c.Method) == "kruger" ? 0.0015L : 0.005L;
    EXPECT_LE(std::fabs(ReadNumber(viaZone[0]) - ReadNumber(inZone55[0])), metres);
    EXPECT_LE(std::fabs(ReadNumber(viaZone[1]) - ReadNumber(inZone55[1])), metres);
  }
}

TEST_F(ConvertCommand, GridZoneAutoPutsEachPointInItsZone) {
  const struct {
    const char* Longitude;
    int Zone;
  } cases[] = {{"151.319080033", 56}, {"150", 56}, {"149.999", 55}, {"180", 60},
               {"-180", 1},            {"0", 31},   {"-0.000001", 30}, {"179.9", 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Longitude);
    const std::string point = std::string("-33.66 ") + c.Longitude + "\n";
    const TRun automatic = RunCommand({"grid", "--zone", "auto"}, point);
    EXPECT_EQ(automatic.Status, kExitOk) << automatic.Err;
    EXPECT_EQ(automatic.Out, std::to_string(c.Zone) + " " +
                                 RunCommand({"grid", "--zone", std::to_string(c.Zone)}, point).Out);
  }
  const TRun csv = RunCommand({"grid", "--zone", "AUTO", "--csv"}, "id,lat,lon\n1,-33.66,150\n2,-33.66,181\n");
  const std::string inZone56 =
      Lines(RunCommand({"grid", "--zone", "56", "--csv"}, "id,lat,lon\n1,-33.66,150\n").Out).at(1);
  EXPECT_EQ(csv.Out, "id,lat,lon,zone,easting,northing,convergence,scale,error\n"
                     "1,-33.66,150,56," + inZone56.substr(13) + "\n"
                     "2,-33.66,181,,,,,,outside the projection\n");
  EXPECT_NE(csv.Err.find("<stdin>:3: outside the projection: longitude 181.000000000 lies outside -180 to 180 degrees"),
            std::string::npos) << csv.Err;
}

TEST_F(ConvertCommand, GeoWritesTheAngleFieldsLayouts) {
  const std::string point = "344149.616 6274068.836\n";
  const struct {
    std::vector<std::string> Options;
    const char *Latitude, *Longitude;
  } cases[] = {
      {{}, "-33.6618513934", "151.3190800315"},
      {{"--pods", "4"}, "-33.6619", "151.3191"},
      {{"--to", "dms", "--pods", "4"}, "33°39'42.6650\"S", "151°19'08.6881\"E"},
      {{"--to", "DMS", "--pods", "2"}, "33°39'42.67\"S", "151°19'08.69\"E"},
      {{"--to", "DM", "--pods", "6"}, "33°39.711084'S", "151°19.144802'E"},
      {{"--to", "DEG", "--pods", "0"}, "-34", "151"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"geo", "--zone", "56"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TRun run = RunCommand(args, point);
    SCOPED_TRACE(run.Out);
    EXPECT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_EQ(run.Out, std::string(c.Latitude) + " " + c.Longitude + " -0.931905576 0.9998994481\n");
  }
}

TEST_F(ConvertCommand, GeoAndZoneFailBadLinesInPlace) {
  const std::string input =
      "344149.616 6274068.836\n"
      "abc 6274068.836\n"
      "344149.616\n"
      "344149.616 62740x8.836\n"
      "500000 30000000\n"
      "344149.616 6274068.836 P1\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"geo", "--cm", "153"}, {"zone", "--from-cm", "153E", "--to-cm=147"}}) {
    SCOPED_TRACE(args[0]);
    const TRun run = RunCommand(args, input);
    EXPECT_EQ(run.Status, kExitFailedLines);
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "error: unreadable easting");
    EXPECT_EQ(lines[2], "error: missing northing");
    EXPECT_EQ(lines[3], "error: unreadable northing");
    EXPECT_EQ(lines[4], "error: outside the projection");
    EXPECT_EQ(lines[5], lines[0] + " P1");
    const std::vector<std::string> messages = Lines(run.Err);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], "kestrane-convert: <stdin>:2: unreadable easting: \"abc\": not a number of metres "
                           "(the decimal point is \".\") in \"abc 6274068.836\"");
    EXPECT_EQ(messages[3], "kestrane-convert: <stdin>:5: outside the projection: northing 30000000.000 lies "
                           "beyond the pole in \"500000 30000000\"");
  }
  const TRun csv = RunCommand({"geo", "--zone", "56", "--csv"}, "Point,N,E\nP1,6274068.836,344149.616\n");
  EXPECT_EQ(csv.Out, "Point,N,E,latitude,longitude,convergence,scale,error\n"
                     "P1,6274068.836,344149.616,-33.6618513934,151.3190800315,-0.931905576,0.9998994481,\n");
}

class TempFile {
public:
  explicit TempFile(const std::string& text) {
    char name[] = "/tmp/kestrane-convert-test-XXXXXX";
    const int fd = mkstemp(name);
    path_ = name;
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t n = write(fd, text.data(), text.size());
      close(fd);
    }
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

TEST_F(ConvertCommand, GridReadsFilesInOrderAndReportsOnesItCannotRead) {
  const TempFile first("-33.6618513917 151.319080033\n"), second("1 x\n-33.6618513917 153\n");
  const TRun run = RunCommand({"grid", "--zone", "56", first.Path(), "/nonexistent/points.txt", "/tmp",
                        second.Path(), "-"},
                       "0 153\n");
  EXPECT_EQ(run.Status, kExitFailedLines);
  EXPECT_EQ(run.Out,
            "344149.616 6274068.836 -0.931905575 0.9998994481\n"
            "error: unreadable longitude\n"
            "500000.000 6275336.239 0.000000000 0.9996000000\n"
            "500000.000 10000000.000 0.000000000 0.9996000000\n");
  const std::vector<std::string> messages = Lines(run.Err);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0],
            "kestrane-convert: /nonexistent/points.txt: cannot open: No such file or directory");
  EXPECT_EQ(messages[1], "kestrane-convert: /tmp: cannot open: Is a directory");
  EXPECT_EQ(messages[2].substr(0, 18 + second.Path().size() + 3), "kestrane-convert: " + second.Path() + ":1:");
}

// A header problem is each file's own: reported once for it, however many
// chunks and threads its rows take, and the next file is read by its own header.
TEST_F(ConvertCommand, HeaderProblemsAreReportedOnceForEachFile) {
  std::string rows;
  for (int i = 0; i < 30000; ++i) rows.append("P").append(std::to_string(i)).append(",-33,151\n");  // > a chunk
  const TempFile first("id,lat,x\n" + rows), second("id,lat,lon\n" + rows), third("id,x,lon\nP,-33,151\n");
  const TRun run = RunCommand({"grid", "--zone", "56", "--csv", first.Path(), second.Path(), third.Path()});
  EXPECT_EQ(run.Status, kExitFailedLines);
  EXPECT_EQ(run.Err, "kestrane-convert: " + first.Path() + ":1: unusable header: no longitude column in id, lat, x\n" +
                         "kestrane-convert: " + third.Path() + ":1: unusable header: no latitude column in id, x, lon\n");
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 2u * 30001 + 2);
  EXPECT_EQ(lines[30000], "P29999,-33,151,,,,,unusable header");
  EXPECT_EQ(lines[30001], "id,lat,lon,easting,northing,convergence,scale,error");
  EXPECT_EQ(lines[60001].substr(0, 26), "P29999,-33,151,313152.777,");
  EXPECT_EQ(lines.back(), "P,-33,151,,,,,unusable header");
}

TEST_F(ConvertCommand, BadOptionsStopBeforeReadingWithUsage) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"grid"}, "needs the central meridian"},
      {{"grid", "--cm", "153", "--zone", "56"}, "not both"},
      {{"grid", "--zone", "61"}, "--zone: \"61\" is not a whole number from 1 to 60"},
      {{"grid", "--zone", "0"}, "--zone"},
      {{"grid", "--cm"}, "option --cm needs a value"},
      {{"grid", "--cm", "abc"}, "--cm: \"abc\": not a number or an angle"},
      {{"grid", "--cm", "33°S"}, "E or W"},
      {{"grid", "--cm", "153", "--datum", "Mars"}, "unknown datum \"Mars\""},
      {{"grid", "--cm", "153", "--invf", "0"}, "--invf: \"0\": inverse flattening"},
      {{"grid", "--cm", "153", "--a", "6,378,137"}, "--a: \"6,378,137\" is not a number"},
      {{"grid", "--cm", "153", "--k0", ""}, "--k0"},
      {{"grid", "--cm", "153", "--precision", "19"}, "--precision"},
      {{"grid", "--cm", "153", "--threads", "-1"}, "--threads"},
      {{"grid", "--cm", "153", "--csv=yes"}, "--csv takes no value"},
      {{"grid", "--cm", "153", "--csv", "--delimiter", "ab"}, "--delimiter: \"ab\" cannot separate fields"},
      {{"grid", "--cm", "153", "--csv", "--delimiter", "."}, "cannot separate fields"},
      {{"grid", "--cm", "153", "--csv", "--delimiter", "\""}, "cannot separate fields"},
      {{"grid", "--cm", "153", "--delimiter", ";"}, "--delimiter is for --csv"},
      {{"grid", "--cm", "153", "--columns", "lat,lon"}, "give column numbers"},
      {{"grid", "--cm", "153", "--columns", "1"}, "give two columns"},
      {{"grid", "--cm", "153", "--columns", "1,2,3"}, "give two columns"},
      {{"grid", "--cm", "153", "--columns", "0,2"}, "count from 1"},
      {{"grid", "--cm", "153", "--csv", "--columns", "Lat,lat"}, "the same"},
      {{"grid", "--cm", "153", "--columns", ",2"}, "a column is empty"},
      {{"grid", "--cm", "153", "--pods", "4"}, "unknown option \"--pods\" for grid"},
      {{"grid", "--cm", "153", "-x"}, "unknown option \"-x\""},
      {{"angle"}, "angle needs --to FORMAT"},
      {{"angle", "--to", "XYZ"}, "unknown format \"XYZ\""},
      {{"angle", "--to", "DMS", "--pods", "-1"}, "--pods"},
      {{"angle", "--to", "DMS", "--pods", "19"}, "--pods"},
      {{"angle", "--to", "DMS", "--zone", "5"}, "unknown option \"--zone\" for angle"},
      {{"grid", "--zone", "56", "--method", "exact"}, "--method: unknown method \"exact\" (redfearn or kruger)"},
      {{"grid", "--zone", "56", "--to", "DMS"}, "unknown option \"--to\" for grid"},
      {{"geo"}, "geo needs the central meridian: --cm ANGLE or --zone N"},
      {{"geo", "--zone", "auto"}, "--zone: \"auto\" is not a whole number from 1 to 60"},
      {{"geo", "--zone", "56", "--to", "LatDMS"}, "--to: unknown format \"LatDMS\" (DEG, DMS or DM)"},
      {{"geo", "--zone", "56", "--pods", "19"}, "--pods"},
      {{"geo", "--zone", "56", "--precision", "3"}, "unknown option \"--precision\" for geo"},
      {{"zone", "--to", "55"}, "zone needs the zone the points are in: --from N or --from-cm ANGLE"},
      {{"zone", "--from", "56"}, "zone needs the zone to convert to: --to N or --to-cm ANGLE"},
      {{"zone", "--from", "56", "--from-cm", "153", "--to", "55"}, "not both"},
      {{"zone", "--from", "56", "--to-cm", "33S"}, "--to-cm: \"33S\": a meridian takes E or W"},
      {{"zone", "--from", "0", "--to", "55"}, "--from: \"0\" is not a whole number from 1 to 60"},
  };
  for (const auto& c : cases) {
    const TRun run = RunCommand(c.Args, "-33 151\n");
    SCOPED_TRACE(run.Err);
    EXPECT_EQ(run.Status, kExitUsage);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("kestrane-convert: ", 0), 0u);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos);
    EXPECT_NE(run.Err.find("Usage: kestrane-convert grid"), std::string::npos);
  }
}

TEST_F(ConvertCommand, HelpGoesToStandardOutput) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"grid", "--help"},
                                               {"angle", "--to", "DMS", "--help"}}) {
    const TRun run = RunCommand(args);
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_NE(run.Out.find("--datum NAME"), std::string::npos);
    EXPECT_NE(run.Out.find("Exit status"), std::string::npos);
    EXPECT_EQ(run.Err, "");
  }
}

// The help text comes from the manual's source; it must name what the code takes.
TEST_F(ConvertCommand, HelpNamesEveryDatumAndFormat) {
  std::string help;  // its words, wrapped lines joined
  for (char c : HelpText())
    if (!(std::isspace(static_cast<unsigned char>(c)) && !help.empty() && help.back() == ' '))
      help += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
  for (const TGridPreset& preset : GridPresets()) {
    const std::string item(preset.Name);
    EXPECT_NE(help.find(item.find(' ') == std::string::npos ? item : "\"" + item + "\""), std::string::npos)
        << item;
  }
  for (int i = 1; i < kAngleMaskCount; ++i) {
    std::string name(AngleMaskName(static_cast<TAngleMask>(i)));
    name.erase(0, 2);  // "am"
    EXPECT_TRUE(help.find(" " + name + ",") != std::string::npos || help.find(" " + name + " ") != std::string::npos)
        << name;
  }
}

// The layout tables: the stored angles with 4 decimals in every format, and
// other decimal places.
TEST_F(ConvertCommand, AngleWritesWhatTheFieldShows) {
  const struct {
    const char* Format;
    int Pods;
    const char *South, *East;  // -33.6618513917 and 151.319080033
  } cases[] = {
      {"DMS", 4, "033°39'42.6650\"", "151°19'08.6881\""},
      {"DM", 4, "033°39.7111'", "151°19.1448'"},
      {"DEG", 4, "033.6619°", "151.3191°"},
      {"SignDMS", 4, "-033°39'42.6650\"", "+151°19'08.6881\""},
      {"SignDM", 4, "-033°39.7111'", "+151°19.1448'"},
      {"SignDEG", 4, "-033.6619°", "+151.3191°"},
      // 151° is no latitude: the layout's two digits of degrees would show it as 51°N.
      {"LatDMS", 4, "33°39'42.6650\"S", "error: cannot write angle"},
      {"LongDMS", 4, "033°39'42.6650\"W", "151°19'08.6881\"E"},
      {"LatDM", 4, "33°39.7111'S", "error: cannot write angle"},
      {"LongDM", 4, "033°39.7111'W", "151°19.1448'E"},
      {"LatDMS", 0, "33°39'43\"S", nullptr},
      {"LatDMS", 1, "33°39'42.7\"S", nullptr},
      {"LatDMS", 8, "33°39'42.66501012\"S", nullptr},
      {"LatDMS", 9, "33°39'42.665010120\"S", nullptr},
      {"LatDMS", 10, "33°39'42.6650101200\"S", nullptr},
      {"LongDM", 0, nullptr, "151°19'E"},
      {"LongDM", 1, nullptr, "151°19.1'E"},
      {"LongDM", 8, nullptr, "151°19.14480198'E"},
      {"LongDM", 9, nullptr, "151°19.144801980'E"},
      {"LongDM", 10, nullptr, "151°19.1448019800'E"},
      {"SignDEG", 0, "-034°", nullptr},
      {"SignDEG", 1, "-033.7°", nullptr},
      {"SignDEG", 8, "-033.66185139°", nullptr},
      {"SignDEG", 9, "-033.661851392°", nullptr},
      {"SignDEG", 10, "-033.6618513917°", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Format) + " " + std::to_string(c.Pods));
    std::string expected;
    std::vector<std::string> args = {"angle", "--to", c.Format, "--pods", std::to_string(c.Pods)};
    if (c.South) {
      args.push_back("-33.6618513917");
      expected += std::string(c.South) + "\n";
    }
    if (c.East) {
      args.push_back("151.319080033");
      expected += std::string(c.East) + "\n";
    }
    const TRun run = RunCommand(args);
    EXPECT_EQ(run.Status, expected.find("error: ") == std::string::npos ? kExitOk : kExitFailedLines) << run.Err;
    EXPECT_EQ(run.Out, expected);
  }
}

TEST_F(ConvertCommand, AngleReadsEachLayoutWithTheDecimalsItShows) {
  // The field's texts read back at the precision shown, from arguments and from lines.
  const std::string input =
      "33°39'42.6650\"S\n151d19'08.6881\"E\n-033°39.7111'\n33.6619°S\n-33.6618513917\n";
  const TRun fromLines = RunCommand({"angle", "--to", "SignDMS"}, input);
  EXPECT_EQ(fromLines.Status, kExitOk) << fromLines.Err;
  EXPECT_EQ(fromLines.Out,
            "-033°39'42.6650\"\n+151°19'08.6881\"\n-033°39'42.6660\"\n-033°39'42.8400\"\n-033°39'42.6650\"\n");
  const TRun fromArgs = RunCommand({"angle", "--to", "signdms", "33°39'42.6650\"S", "151d19'08.6881\"E",
                             "-033°39.7111'", "33.6619°S", "-33.6618513917"});
  EXPECT_EQ(fromArgs.Out, fromLines.Out);
}

TEST_F(ConvertCommand, AngleValueGivesBackTheSameExtendedValue) {
  const std::vector<std::string> angles = {"33°39'42.6650\"S", "151°19'08.6881188123\"E", "-000°30'00.0000\"",
                                           "-33.6618513917", "1e-7", "359.999999"};
  std::vector<std::string> args = {"angle", "--to", "value"};
  args.insert(args.end(), angles.begin(), angles.end());
  const TRun run = RunCommand(args);
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), angles.size());
  for (std::size_t i = 0; i < angles.size(); ++i) {
    EXPECT_EQ(ReadNumber(lines[i]), ReadAngleText(angles[i]).Value) << lines[i];
  }
  EXPECT_EQ(lines[2], "-0.5");
}

// The angle forms people paste, each read as the field's own layout text of
// the same angle, through the command line; and the ones refused, with why.
TEST_F(ConvertCommand, AngleFormsPeoplePasteReadAsTheLayoutsDo) {
  const struct {
    const char *Pasted, *Layout;
  } forms[] = {
      {"-33:39:42.665", "-33°39'42.665\""},        {"33:39:42.665S", "33°39'42.665\"S"},
      {"33:39.7111s", "33°39.7111'S"},             {"-33:39", "-33°39'"},
      {"33°39′42.665″S", "33°39'42.665\"S"},       {"33º39’42.665”S", "33°39'42.665\"S"},
      {"33˚39‘42.665“S", "33°39'42.665\"S"},       {"33d39m42.665s", "33°39'42.665\""},
      {"33d 39m 42.665s S", "33°39'42.665\"S"},    {"33°39'42.665''S", "33°39'42.665\"S"},
      {"33°39′42.665′′S", "33°39'42.665\"S"},      {"S33°39'42.665\"", "33°39'42.665\"S"},
      {"s 33°39'42.665\"", "33°39'42.665\"S"},     {"33°39'42.665\"s", "33°39'42.665\"S"},
      {"−33.6618513917", "-33.6618513917"},        {"−33°39'42.665\"", "-33°39'42.665\""},
      {"33 39 42.665 S", "33°39'42.665\"S"},       {"-33 39 42.665", "-33°39'42.665\""},
      {"33 39.7111 S", "33°39.7111'S"},            {"W151 19 08.688", "151°19'08.688\"W"},
      {"e151 19 08.688", "151°19'08.688\"E"},      {"-33°39'42.665\"S", "33°39'42.665\"S"},
      {"+151°19'08.688\"E", "151°19'08.688\"E"},   {"N 33.66", "33.66N"},
      {"33.66 s", "33.66S"},                       {"151d19.1448m", "151°19.1448'"},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.Pasted);
    const TRun pasted = RunCommand({"angle", "--to", "value", "--", form.Pasted});
    const TRun layout = RunCommand({"angle", "--to", "value", "--", form.Layout});
    EXPECT_EQ(pasted.Status, kExitOk) << pasted.Err;
    EXPECT_EQ(pasted.Out, layout.Out);
    ASSERT_EQ(layout.Status, kExitOk) << layout.Err;
  }
  // The value they give, in the other commands alike: as a CSV field and a --cm.
  const TRun csv = RunCommand({"grid", "--zone", "56", "--csv"},
                              "lat,lon\n\"33 39 42.6650 S\",151:19:08.6881E\n");
  // (the same results as the field's DMS texts give: "angle texts with doubled quotes" above)
  EXPECT_EQ(csv.Out, "lat,lon,easting,northing,convergence,scale,error\n\"33 39 42.6650 S\",151:19:08.6881E,"
                     "344149.616,6274068.836,-0.931905578,0.9998994481,\n");
  EXPECT_EQ(RunCommand({"grid", "--cm", "153:00:00E"}, "-33 151\n").Out,
            RunCommand({"grid", "--cm", "153"}, "-33 151\n").Out);

  const struct {
    std::vector<std::string> Args;
    std::string Input;
    const char* Reason;
  } refusals[] = {
      {{"angle", "--to", "DMS", "--", "+33°39'42.665\"S"}, "", "the sign + and the hemisphere letter S disagree"},
      {{"angle", "--to", "DMS", "--", "−151°19'E"}, "", "the sign - and the hemisphere letter E disagree"},
      {{"angle", "--to", "DMS", "N33°S"}, "", "two hemisphere letters"},
      {{"angle", "--to", "DMS", "33:39'42"}, "", "an angle with colons has no degree, minute or second signs"},
      {{"angle", "--to", "DMS", "1:2:3:4"}, "", "too many components"},
      {{"angle", "--to", "DMS"}, "33 39 42 12\n", "too many components"},
      {{"grid", "--zone", "56", "--csv"}, "lat,lon\n151:19:08.6881E,-33\n", "E and W are for longitudes"},
      {{"grid", "--zone", "56", "--csv"}, "lat,lon\n-33,\"N33 39\"\n", "N and S are for latitudes"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.Reason);
    const TRun run = RunCommand(r.Args, r.Input);
    EXPECT_EQ(run.Status, kExitFailedLines);
    EXPECT_NE(run.Err.find(r.Reason), std::string::npos) << run.Err;
  }
}

// --decimal-comma reads and writes the numbers of every command with a decimal
// comma, as spreadsheets of many locales export them, on CSV and
// blank-separated lines alike; commas then separate no fields.
TEST_F(ConvertCommand, DecimalCommaReadsAndWritesEveryCommandsNumbers) {
  const struct {
    std::vector<std::string> Args;
    std::string Input, Out;
  } cases[] = {
      {{"grid", "--zone", "56"}, "-33,6618513917 151,319080033 P,1\n",
       "344149,616 6274068,836 -0,931905575 0,9998994481 P,1\n"},
      {{"grid", "--zone", "56", "--csv", "--delimiter", ";"}, "name;lat;lon\n\"P;1\";-33,6618513917;151,319080033\n",
       "name;lat;lon;easting;northing;convergence;scale;error\n\"P;1\";-33,6618513917;151,319080033;344149,616;"
       "6274068,836;-0,931905575;0,9998994481;\n"},
      {{"grid", "--zone", "56"}, "33°39'42,6650\"S 151°19'08,6881\"E\n",
       "344149,616 6274068,836 -0,931905578 0,9998994481\n"},
      {{"grid", "--zone", "56", "--csv", "--delimiter", "tab"}, "lat\tlon\n33 39 42,6650 S\t151:19:08,6881E\n",
       "lat\tlon\teasting\tnorthing\tconvergence\tscale\terror\n33 39 42,6650 S\t151:19:08,6881E\t344149,616\t"
       "6274068,836\t-0,931905578\t0,9998994481\t\n"},
      {{"geo", "--zone", "56"}, "344149,616 6274068,836\n", "-33,6618513934 151,3190800315 -0,931905576 0,9998994481\n"},
      {{"geo", "--zone", "56", "--to", "DMS", "--pods", "4"}, "344149,616 6274068,836\n",
       "33°39'42,6650\"S 151°19'08,6881\"E -0,931905576 0,9998994481\n"},
      {{"zone", "--from", "56", "--to", "55", "--precision", "1"}, "344149,616 6274068,836\n",
       "900578,5 6266957,9 2,397214010 1,0015787860\n"},
      {{"angle", "--to", "LatDMS"}, "-33,6618513917\n33 39 42,6650 S\n", "33°39'42,6650\"S\n33°39'42,6650\"S\n"},
      {{"angle", "--to", "value"}, "-0,5\n", "-0,5\n"},
      // A decimal point is then no number's.
      {{"grid", "--zone", "56"}, "-33.66 151.3\n", "error: unreadable latitude\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.Args;
    args.push_back("--decimal-comma");
    SCOPED_TRACE(c.Input);
    const TRun run = RunCommand(args, c.Input);
    EXPECT_EQ(run.Out, c.Out) << run.Err;
    if (c.Args.size() > 3 && c.Args[3] == "--csv")
      csv_read_back::ExpectReadsBack(c.Input, run.Out, c.Args[5] == "tab" ? '\t' : c.Args[5][0]);
    // The same without the option, the commas made points and the fields' commas blanks.
    if (c.Args[0] != "grid" || c.Input.find(';') != std::string::npos || c.Input.find('P') != std::string::npos ||
        c.Input.find('.') != std::string::npos)
      continue;
    std::string points = c.Input;
    std::replace(points.begin(), points.end(), ',', '.');
    std::string expected = c.Out;
    std::replace(expected.begin(), expected.end(), ',', '.');
    EXPECT_EQ(RunCommand(c.Args, points).Out, expected);
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"grid", "--zone", "56", "--csv", "--decimal-comma"},
        {"geo", "--zone", "56", "--csv", "--delimiter", ",", "--decimal-comma"}}) {
    const TRun run = RunCommand(args, "lat,lon\n");
    EXPECT_EQ(run.Status, kExitUsage);
    EXPECT_NE(run.Err.find("--decimal-comma: the CSV delimiter is a comma too"), std::string::npos) << run.Err;
  }
  EXPECT_EQ(RunCommand({"angle", "--to", "DMS", "--decimal-comma=yes"}).Status, kExitUsage);
}

TEST_F(ConvertCommand, AngleFailsBadAnglesInPlace) {
  const TRun run = RunCommand({"angle", "--to", "DMS", "33°30", "-33.5", "1e99999"});
  EXPECT_EQ(run.Status, kExitFailedLines);
  EXPECT_EQ(run.Out, "error: unreadable angle\n033°30'00.0000\"\nerror: unreadable angle\n");
  const std::vector<std::string> messages = Lines(run.Err);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "kestrane-convert: argument:1: unreadable angle: \"33°30\": the minutes need the minute sign ' "
            "in \"33°30\"");
  EXPECT_NE(messages[1].find("argument:3:"), std::string::npos);

  const TRun lines = RunCommand({"angle", "--to", "DEG"}, "\n12\n");
  EXPECT_EQ(lines.Out, "error: missing angle\n012.0000°\n");
  EXPECT_NE(lines.Err.find("<stdin>:1: missing angle"), std::string::npos);
}

}  // namespace
}  // namespace kestrane
