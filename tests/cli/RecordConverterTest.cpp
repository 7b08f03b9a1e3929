// The record converter with a point conversion of three coordinates, the last
// optional (LAT LON [H]), as a command built on it gets them: CSV, --columns,
// the other fields passed through and the error column, as for grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Converters.h"
#include "LinePipeline.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/NumberText.h"

namespace kestrane {
namespace {

const TCoordinateList& LatitudeLongitudeHeight() {
  static const TCoordinateList list{
      {{TCoordinateKind::Latitude, "latitude", "missing latitude", "unreadable latitude", {"lat", "latitude"}},
       {TCoordinateKind::Longitude, "longitude", "missing longitude", "unreadable longitude", {"lon", "longitude"}},
       {TCoordinateKind::Metres, "height", "missing height", "unreadable height", {"h", "height"}}},
      2};
  return list;
}

// Writes the three values read, 2 decimals each, the height 0 when left out,
// and whether it was given.
class TEchoPoints : public TPointConverter {
public:
  const TPointFields& Fields() const override { return fields_; }
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override {
    EXPECT_EQ(coordinates.size(), 3u);
    const long double latitude = fields_.Read(0, coordinates[0], style);
    const long double longitude = fields_.Read(1, coordinates[1], style);
    const long double height = coordinates[2].empty() ? 0 : fields_.Read(2, coordinates[2], style);
    AppendNumbers(out, {{latitude, 2}, {longitude, 2}, {height, 2}}, style);
    out.Append(style.Separator);
    AppendTextField(out, coordinates[2].empty() ? "none" : "given", style);
  }

private:
  TPointFields fields_{LatitudeLongitudeHeight(), {"phi", "lambda", "h", "height_given"}};
};

std::string ConvertLines(const TRecordSettings& settings, const std::string& input, TPipelineStats* stats = nullptr,
                         std::string* messages = nullptr) {
  InitFloatEnvironment();
  const TEchoPoints points;
  const TRecordConverters converters(points, settings);
  TStringSource in(input);
  TStringSink out, err;
  TLinePipeline pipeline(converters, out, err, TPipelineSettings{});
  pipeline.Process(in, "in");
  if (stats) *stats = pipeline.Finish();
  if (messages) *messages = err.Text();
  return out.Text();
}

TRecordSettings Csv(std::vector<TColumnChoice> columns = {}) {
  TRecordSettings settings;
  settings.Csv = true;
  settings.Columns = std::move(columns);
  return settings;
}

TEST(RecordConverterOfThreeCoordinates, BlankSeparatedLinesTakeTheOptionalOneWhereItIs) {
  const struct {
    std::vector<TColumnChoice> Columns;
    const char *Input, *Expected;
  } cases[] = {
      {{}, "-33.5 151.25 12.5 P1 x\n", "-33.50 151.25 12.50 given P1 x\n"},
      {{}, "-33.5 151.25\n", "-33.50 151.25 0.00 none\n"},
      {{}, "-33.5,151.25, 7 ,P1\n", "-33.50 151.25 7.00 given P1\n"},
      {{}, "-33.5 151.25 P1\n", "error: unreadable height\n"},
      {{}, "-33.5\n", "error: missing longitude\n"},
      {{{"", 3}, {"", 1}}, "151.25 P1 -33.5 9\n", "-33.50 151.25 0.00 none P1 9\n"},
      {{{"", 3}, {"", 1}, {"", 4}}, "151.25 P1 -33.5 9\n", "-33.50 151.25 9.00 given P1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    TRecordSettings settings;
    settings.Columns = c.Columns;
    EXPECT_EQ(ConvertLines(settings, c.Input), c.Expected);
  }
}

TEST(RecordConverterOfThreeCoordinates, CsvFindsTheOptionalColumnByItsNamesOrLeavesItOut) {
  const std::string results = ",phi,lambda,h,height_given,error\n";
  const struct {
    TRecordSettings Settings;
    std::string Input, Expected;
  } cases[] = {
      {Csv(), "name,Lat,LON,Height\nP1,-33.5,151.25,12.5\nP2,-33.5,151.25,\nP3,-33.5,,1\n",
       "name,Lat,LON,Height" + results + "P1,-33.5,151.25,12.5,-33.50,151.25,12.50,given,\n" +
           "P2,-33.5,151.25,,-33.50,151.25,0.00,none,\nP3,-33.5,,1,,,,,missing longitude\n"},
      {Csv(), "name,lat,lon\nP1,-33.5,151.25\n",
       "name,lat,lon" + results + "P1,-33.5,151.25,-33.50,151.25,0.00,none,\n"},
      {Csv({{"B", 0}, {"A", 0}, {"", 4}}), "A,B,name,z\n151.25,-33.5,P1,3\n",
       "A,B,name,z" + results + "151.25,-33.5,P1,3,-33.50,151.25,3.00,given,\n"},
      {Csv({{"B", 0}, {"A", 0}}), "A,B,h\n151.25,-33.5,3\n",
       "A,B,h" + results + "151.25,-33.5,3,-33.50,151.25,0.00,none,\n"},
      {Csv(), "name,lat,lon,h\n\"P \"\"1\"\"\",-33.5,151.25,x\n",
       "name,lat,lon,h" + results + "\"P \"\"1\"\"\",-33.5,151.25,x,,,,,unreadable height\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(ConvertLines(c.Settings, c.Input), c.Expected);
  }
}

}  // namespace
}  // namespace kestrane
