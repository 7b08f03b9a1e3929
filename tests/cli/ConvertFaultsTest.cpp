// Files from spreadsheets and GIS programs and texts pasted from elsewhere, as
// kestrane-convert takes them: one table per thing they do that a converter
// must not get wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteStreams.h"
#include "CommandRun.h"
#include "ConvertCommand.h"
#include "CsvReadBack.h"
#include "kestrane/FloatEnvironment.h"

namespace kestrane {
namespace {

using test::RunCommand;
using test::TRun;

struct TCase {
  std::vector<std::string> Args;
  std::string Input, Out;
  int Status;
  std::string Err = "";  // a text the messages hold, when given
};

void Check(const TCase& c) {
  std::string command;
  for (const std::string& arg : c.Args) command += arg + " ";
  SCOPED_TRACE(command + "<<< " + c.Input);
  const TRun run = RunCommand(c.Args, c.Input);
  EXPECT_EQ(run.Status, c.Status) << run.Err;
  EXPECT_EQ(run.Out, c.Out);
  // CSV output as readers read it: Kestrane's and Python's csv module.
  bool csv = false;
  char delimiter = ',';
  for (std::size_t i = 0; i < c.Args.size(); ++i) {
    csv = csv || c.Args[i] == "--csv";
    if (c.Args[i] == "--delimiter" && i + 1 < c.Args.size()) delimiter = c.Args[i + 1] == "tab" ? '\t' : c.Args[i + 1][0];
  }
  if (csv) csv_read_back::ExpectReadsBack(c.Input, run.Out, delimiter);
  if (!c.Err.empty()) {
    EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
  }
}

// The point -33.6618513917 151.319080033 in zone 56, and the way back.
const std::string kGrid = "344149.616,6274068.836,-0.931905575,0.9998994481";
const std::string kGridHeader = "easting,northing,convergence,scale,error";
const std::string kGeoHeader = "latitude,longitude,convergence,scale,error";

// An output field that holds a quote, the delimiter, CR or LF is quoted, its
// quotes doubled (RFC 4180): the angle texts of geo --to DMS and DM.
TEST(ConvertFaults, CsvOutputFieldsAreQuotedAsTheyMustBe) {
  const std::string point = "P,344149.616,6274068.836\n";
  const TCase cases[] = {
      {{"geo", "--zone", "56", "--csv", "--to", "DMS", "--pods", "4"}, "name,e,n\n" + point,
       "name,e,n," + kGeoHeader + "\nP,344149.616,6274068.836,\"33°39'42.6650\"\"S\",\"151°19'08.6881\"\"E\","
       "-0.931905576,0.9998994481,\n",
       kExitOk},
      {{"geo", "--zone", "56", "--csv", "--to", "DMS", "--pods", "4", "--delimiter", "'"},
       "name'e'n\nP'344149.616'6274068.836\n",
       "name'e'n'latitude'longitude'convergence'scale'error\nP'344149.616'6274068.836'\"33°39'42.6650\"\"S\"'"
       "\"151°19'08.6881\"\"E\"'-0.931905576'0.9998994481'\n",
       kExitOk},
      {{"geo", "--zone", "56", "--csv", "--to", "DM", "--pods", "4", "--delimiter", "'"},
       "name'e'n\nP'344149.616'6274068.836\n",
       "name'e'n'latitude'longitude'convergence'scale'error\nP'344149.616'6274068.836'\"33°39.7111'S\"'"
       "\"151°19.1448'E\"'-0.931905576'0.9998994481'\n",
       kExitOk},
      // Without a quote or the delimiter in it a field stands as it is.
      {{"geo", "--zone", "56", "--csv", "--to", "DM", "--pods", "4"}, "name,e,n\n" + point,
       "name,e,n," + kGeoHeader + "\nP,344149.616,6274068.836,33°39.7111'S,151°19.1448'E,-0.931905576,0.9998994481,\n",
       kExitOk},
  };
  for (const TCase& c : cases) Check(c);
}

// A UTF-8 byte order mark before the first line is ignored, before a quoted
// header as Excel writes one, before blank-separated lines and before angles;
// a CSV header keeps it.
TEST(ConvertFaults, AByteOrderMarkIsIgnored) {
  const std::string bom = "\xEF\xBB\xBF";
  const TCase cases[] = {
      {{"grid", "--zone", "56", "--csv"},
       bom + "\"name\",\"lat\",\"lon\"\r\n\"P1\",\"-33.6618513917\",\"151.319080033\"\r\n",
       bom + "\"name\",\"lat\",\"lon\"," + kGridHeader + "\n\"P1\",\"-33.6618513917\",\"151.319080033\"," + kGrid +
           ",\n",
       kExitOk},
      {{"grid", "--zone", "56"}, bom + "-33.6618513917 151.319080033\n",
       "344149.616 6274068.836 -0.931905575 0.9998994481\n", kExitOk},
      {{"geo", "--zone", "56", "--pods", "4"}, bom + "344149.616 6274068.836\n",
       "-33.6619 151.3191 -0.931905576 0.9998994481\n", kExitOk},
      {{"angle", "--to", "SignDEG", "--pods", "2"}, bom + "-33.5\n", "-033.50°\n", kExitOk},
      // Only before the first line: elsewhere U+FEFF is a character of the line.
      {{"grid", "--zone", "56"}, "-33.6618513917 151.319080033\n" + bom + "-33 151\n",
       "344149.616 6274068.836 -0.931905575 0.9998994481\nerror: unreadable latitude\n", kExitFailedLines},
  };
  for (const TCase& c : cases) Check(c);
}

// ".", "-.", ".e5", "1e" and "1e+" are no numbers: refused as coordinates and
// as options, not read as 0 or 1.
TEST(ConvertFaults, TextsThatAreNotNumbersAreRefused) {
  for (const char* text : {".", "-.", ".e5", "1e", "1e+", "+.e-"}) {
    for (const char* command : {"geo", "zone"}) {
      std::vector<std::string> args = {command, "--zone", "56"};
      if (std::string(command) == "zone") args = {"zone", "--from", "56", "--to", "55"};
      Check({args, std::string(text) + " 6274068.836\n", "error: unreadable easting\n", kExitFailedLines,
             "unreadable easting: \"" + std::string(text) + "\": not a number of metres"});
      Check({args, std::string("344149.616 ") + text + "\n", "error: unreadable northing\n", kExitFailedLines});
    }
    for (const char* option : {"--a", "--invf", "--k0", "--fe", "--fn"})
      Check({{"grid", "--zone", "56", option, text}, "-33 151\n", "", kExitUsage,
             std::string(option) + ": \"" + text + "\" is not a number"});
  }
  // Degrees alike, where no hemisphere letter makes them an angle ("1e" is 1°E).
  for (const char* text : {".", "-.", ".e5", "1e+", "+.e-"})
    Check({{"grid", "--zone", "56"}, std::string("-33 ") + text + "\n", "error: unreadable longitude\n",
           kExitFailedLines});
}

// No output path shows a latitude beyond 90 degrees reduced into a plausible
// one: the latitude layouts refuse it.
TEST(ConvertFaults, NoLatitudeIsReducedIntoAPlausibleOne) {
  const TCase cases[] = {
      {{"angle", "--to", "LatDMS", "--", "-504.63"}, "", "error: cannot write angle\n", kExitFailedLines,
       "cannot write angle: latitude -504.630000000 lies beyond 90 degrees"},
      {{"angle", "--to", "LatDM", "135"}, "", "error: cannot write angle\n", kExitFailedLines},
      {{"angle", "--to", "LatDMS", "90.00001"}, "", "error: cannot write angle\n", kExitFailedLines},
      {{"angle", "--to", "LatDMS", "--pods", "0", "90", "-90"}, "", "90°00'00\"N\n90°00'00\"S\n", kExitOk},
      // A longitude beyond 180 degrees is the same meridian, and longitudes keep their layouts.
      {{"angle", "--to", "LongDMS", "--pods", "0", "190"}, "", "190°00'00\"E\n", kExitOk},
      // geo refuses what the projection gives no latitude for, in every format.
      {{"geo", "--zone", "56", "--to", "DMS"}, "12345678.9 6000000\n", "error: outside the projection\n",
       kExitFailedLines},
      {{"geo", "--zone", "56", "--to", "DM"}, "12345678.9 6000000\n", "error: outside the projection\n",
       kExitFailedLines},
      {{"geo", "--zone", "56"}, "12345678.9 6000000\n", "error: outside the projection\n", kExitFailedLines},
  };
  for (const TCase& c : cases) Check(c);
}

// A header that cannot serve is reported once for its file, naming the
// missing column and listing the header's; every row keeps its fields with
// the reason in its error field, and the exit status is 1.
TEST(ConvertFaults, AHeaderProblemIsReportedOncePerFile) {
  std::string rows;
  for (int i = 0; i < 1000; ++i) rows.append("P").append(std::to_string(i)).append(",-33,151\n");
  const struct {
    std::vector<std::string> Args;
    std::string Header, Message;
  } cases[] = {
      {{"--columns", "nope,lat"}, "name,lat,lon",
       "kestrane-convert: <stdin>:1: unusable header: no column \"nope\" in name, lat, lon\n"},
      {{"--columns", "1,5"}, "name,lat,lon",
       "kestrane-convert: <stdin>:1: unusable header: no column 5: the header has 3 (name, lat, lon)\n"},
      {{}, "id,lat,x", "kestrane-convert: <stdin>:1: unusable header: no longitude column in id, lat, x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Header);
    std::vector<std::string> args = {"grid", "--zone", "56", "--csv"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun run = RunCommand(args, c.Header + "\n" + rows);
    EXPECT_EQ(run.Status, kExitFailedLines);
    EXPECT_EQ(run.Err, c.Message);
    std::string expected = c.Header + "," + kGridHeader + "\n";
    for (int i = 0; i < 1000; ++i)
      expected.append("P").append(std::to_string(i)).append(",-33,151,,,,,unusable header\n");
    EXPECT_EQ(run.Out, expected);
  }
}

// The names people give the columns, in any case and with blanks, are found;
// a header that names only some of the coordinates is refused, not guessed
// at; the first columns are taken only when none is named.
TEST(ConvertFaults, HeadersAreMatchedWholeOrRefused) {
  const std::string point = "1,-33.6618513917,151.319080033\n";
  const std::string en = "1,344149.616,6274068.836\n";
  const std::string geo = "-33.6618513934,151.3190800315,-0.931905576,0.9998994481,";
  const TCase cases[] = {
      {{"grid", "--zone", "56", "--csv"}, "id,lat,lng\n" + point,
       "id,lat,lng," + kGridHeader + "\n1,-33.6618513917,151.319080033," + kGrid + ",\n", kExitOk},
      {{"grid", "--zone", "56", "--csv"}, "id, Latitude ,LONG\n" + point,
       "id, Latitude ,LONG," + kGridHeader + "\n1,-33.6618513917,151.319080033," + kGrid + ",\n", kExitOk},
      {{"grid", "--zone", "56", "--csv"}, "id,LAT,Lon gitude\n" + point,
       "id,LAT,Lon gitude," + kGridHeader + "\n1,-33.6618513917,151.319080033," + kGrid + ",\n", kExitOk},
      {{"grid", "--zone", "56", "--csv", "--columns", " l a t ,LNG"}, "id,lat,lng\n" + point,
       "id,lat,lng," + kGridHeader + "\n1,-33.6618513917,151.319080033," + kGrid + ",\n", kExitOk},
      {{"geo", "--zone", "56", "--csv"}, "id,East,NORTH\n" + en,
       "id,East,NORTH," + kGeoHeader + "\n1,344149.616,6274068.836," + geo + "\n", kExitOk},
      {{"geo", "--zone", "56", "--csv"}, "id,E,N\n" + en,
       "id,E,N," + kGeoHeader + "\n1,344149.616,6274068.836," + geo + "\n", kExitOk},
      // Half a pair: refused once, not the first two columns guessed.
      {{"grid", "--zone", "56", "--csv"}, "id,lat,lgn\n" + point,
       "id,lat,lgn," + kGridHeader + "\n1,-33.6618513917,151.319080033,,,,,unusable header\n", kExitFailedLines,
       "no longitude column in id, lat, lgn"},
      {{"grid", "--zone", "56", "--csv"}, "id,x,lon\n" + point,
       "id,x,lon," + kGridHeader + "\n1,-33.6618513917,151.319080033,,,,,unusable header\n", kExitFailedLines,
       "no latitude column in id, x, lon"},
      {{"geo", "--zone", "56", "--csv"}, "id,easting,y\n" + en,
       "id,easting,y," + kGeoHeader + "\n1,344149.616,6274068.836,,,,,unusable header\n", kExitFailedLines,
       "no northing column in id, easting, y"},
      // Neither named: the first two.
      {{"grid", "--zone", "56", "--csv"}, "y,x,id\n-33.6618513917,151.319080033,1\n",
       "y,x,id," + kGridHeader + "\n-33.6618513917,151.319080033,1," + kGrid + ",\n", kExitOk},
  };
  for (const TCase& c : cases) Check(c);
}

// A lone CR ends a line, as in old spreadsheet exports, as Python's csv
// module and spreadsheets take it; CR LF and LF as before, mixed alike.
TEST(ConvertFaults, ALoneCarriageReturnEndsALine) {
  const std::string grid = "344149.616 6274068.836 -0.931905575 0.9998994481\n";
  const TCase cases[] = {
      {{"grid", "--zone", "56", "--csv"}, "lat,lon\r-33.6618513917,151.319080033\r-33.6618513917,151.319080033\r",
       "lat,lon," + kGridHeader + "\n-33.6618513917,151.319080033," + kGrid + ",\n-33.6618513917,151.319080033," +
           kGrid + ",\n",
       kExitOk},
      {{"grid", "--zone", "56"}, "-33.6618513917 151.319080033\r-33.6618513917 151.319080033", grid + grid,
       kExitOk},
      {{"grid", "--zone", "56"}, "-33.6618513917 151.319080033\r\r\n-33.6618513917 151.319080033\n",
       grid + "error: missing latitude\n" + grid, kExitFailedLines},
      {{"grid", "--zone", "56"}, "-33.6618513917 151.319080033\r\n-33.6618513917 151.319080033\r" +
                                     std::string("-33.6618513917 151.319080033\n"),
       grid + grid + grid, kExitOk},
      {{"angle", "--to", "SignDEG", "--pods", "1"}, "1\r2\r\n3\n4\r", "+001.0°\n+002.0°\n+003.0°\n+004.0°\n",
       kExitOk},
  };
  for (const TCase& c : cases) Check(c);
}

// Characters a terminal acts on unseen are escaped in messages as control
// bytes are: the bidirectional controls, U+FEFF, zero-width characters.
TEST(ConvertFaults, MessagesEscapeFormatCharacters) {
  const struct {
    const char *Character, *Escaped;
  } cases[] = {
      {"\xE2\x80\xAE", "\\xE2\\x80\\xAE"},  // U+202E RIGHT-TO-LEFT OVERRIDE
      {"\xE2\x80\xAB", "\\xE2\\x80\\xAB"},  // U+202B RIGHT-TO-LEFT EMBEDDING
      {"\xE2\x81\xA6", "\\xE2\\x81\\xA6"},  // U+2066 LEFT-TO-RIGHT ISOLATE
      {"\xE2\x81\xA9", "\\xE2\\x81\\xA9"},  // U+2069 POP DIRECTIONAL ISOLATE
      {"\xE2\x80\x8F", "\\xE2\\x80\\x8F"},  // U+200F RIGHT-TO-LEFT MARK
      {"\xD8\x9C", "\\xD8\\x9C"},           // U+061C ARABIC LETTER MARK
      {"\xE2\x80\x8B", "\\xE2\\x80\\x8B"},  // U+200B ZERO WIDTH SPACE
      {"\xEF\xBB\xBF", "\\xEF\\xBB\\xBF"},  // U+FEFF within a line
      {"\xE2\x80\xA8", "\\xE2\\x80\\xA8"},  // U+2028 LINE SEPARATOR
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Escaped);
    const TRun run = RunCommand({"grid", "--zone", "56"}, std::string("-33 x") + c.Character + "151\n");
    EXPECT_EQ(run.Out, "error: unreadable longitude\n");
    EXPECT_NE(run.Err.find(std::string("\"x") + c.Escaped + "151\""), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find(c.Character), std::string::npos) << run.Err;
  }
  // Characters that show as themselves stay as they are.
  const TRun shown = RunCommand({"grid", "--zone", "56"}, "-33 151°x\xD7\x90\n");
  EXPECT_NE(shown.Err.find("\"151°x\xD7\x90\""), std::string::npos) << shown.Err;
}

}  // namespace
}  // namespace kestrane
