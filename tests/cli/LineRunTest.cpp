// The points of a run of lines converted together (TLineRun, TPointBatch):
// datum and geodesic --inverse through the core's many-point calls give, byte
// for byte, what each line converted alone gives, good and failed lines mixed
// at the edges of the runs and of the chunks, CSV, the fields passed through,
// one thread and several; and the runs are taken where they are offered.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ByteStreams.h"
#include "CommandRun.h"
#include "ConvertCommand.h"
#include "Converters.h"
#include "LinePipeline.h"
#include "geodesy/GtxTestFile.h"
#include "geodesy/Ntv2TestFile.h"
#include "kestrane/FloatEnvironment.h"

namespace kestrane {
namespace {

using test::TTestFile;

// What the wrapped point conversion was asked to do.
struct TCounts {
  std::atomic<std::size_t> Alone{0};      // points converted by Convert, one at a time
  std::atomic<std::size_t> Calls{0};      // batches' many-point calls
  std::atomic<std::size_t> Together{0};   // points of the calls that gave every answer
};

// A point conversion's batch, its calls counted.
class TCountedBatch : public TPointBatch {
public:
  TCountedBatch(std::unique_ptr<TPointBatch> batch, TCounts& counts) : batch_(std::move(batch)), counts_(counts) {}
  void Read(std::size_t k, std::span<const std::string_view> coordinates, const TFieldStyle& style) override {
    batch_->Read(k, coordinates, style);
  }
  void Convert(std::size_t count) override {
    ++counts_.Calls;
    batch_->Convert(count);
    counts_.Together += count;
  }
  void Write(std::size_t k, const TFieldStyle& style, TTextBuffer& out) const override {
    batch_->Write(k, style, out);
  }

private:
  std::unique_ptr<TPointBatch> batch_;
  TCounts& counts_;
};

// A command's point conversion as it is (its batch, if it has one, counted),
// or without its batch: every line converted alone, as before there were
// runs.
class TWrappedPoints : public TPointConverter {
public:
  TWrappedPoints(const TPointConverter& points, bool batches, TCounts& counts)
      : points_(points), batches_(batches), counts_(counts) {}
  const TPointFields& Fields() const override { return points_.Fields(); }
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override {
    ++counts_.Alone;
    points_.Convert(coordinates, style, out);
  }
  std::unique_ptr<TPointBatch> NewBatch() const override {
    if (!batches_) return nullptr;
    std::unique_ptr<TPointBatch> batch = points_.NewBatch();
    return batch ? std::make_unique<TCountedBatch>(std::move(batch), counts_) : nullptr;
  }

private:
  const TPointConverter& points_;
  bool batches_;
  TCounts& counts_;
};

struct TOutput {
  std::string Out, Err;
  TPipelineStats Stats;
};

// The command's standard input converted as kestrane-convert converts it, in
// chunks of chunkLines lines on `threads` threads, by runs where `batches`.
TOutput Convert(const std::vector<std::string>& args, const std::string& input, bool batches, unsigned threads,
                std::size_t chunkLines, TCounts& counts) {
  InitFloatEnvironment();
  const TCommandLine command = ParseCommandLine(args);
  const std::unique_ptr<TPointConverter> points = MakePointConverter(command);
  const TWrappedPoints wrapped(*points, batches, counts);
  const TRecordConverters converters(wrapped, command.Records);
  TStringSource in(input);
  TStringSink out, err;
  TPipelineSettings settings;
  settings.Threads = threads;
  settings.ChunkLines = chunkLines;
  TLinePipeline pipeline(converters, out, err, settings);
  pipeline.Process(in, "<stdin>");
  const TPipelineStats stats = pipeline.Finish();
  return {out.Text(), err.Text(), stats};
}

TOutput Convert(const std::vector<std::string>& args, const std::string& input, bool batches,
                TCounts& counts) {
  return Convert(args, input, batches, 1, TPipelineSettings{}.ChunkLines, counts);
}

std::string Printed(const char* format, double a, double b, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// Where the odd lines go among the good ones: the first, last and middle
// lines of the runs of 64 and of chunks of 150 lines, and the input's last.
bool OddPlace(std::size_t i, std::size_t lines) {
  for (std::size_t place : {0, 1, 63, 64, 100, 127, 128, 149, 150, 151, 213, 214, 300, 449, 450})
    if (i == place) return true;
  return i + 1 == lines;
}

// `lines` lines: good(i), in every way a line may hold a point, and in the
// odd places the odd lines in turn (lines that fail as they are read, lines
// that read but have no answer, blank lines, ...).
template <class Good>
std::string Input(std::size_t lines, const std::string& header, const std::vector<std::string>& odd, Good good) {
  std::string text = header.empty() ? "" : header + "\n";
  std::size_t next = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    text += OddPlace(i, lines) ? odd[next++ % odd.size()] : good(i);
    text += i % 13 == 5 ? "\r\n" : "\n";
  }
  return text;
}

struct TCase {
  std::string Name;
  std::vector<std::string> Args;
  std::string Input;
  bool Batches;  // whether the form converts its points together
};

std::vector<TCase> Cases(const std::string& ntv2, const std::string& geoid) {
  std::mt19937_64 random(7);
  const auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  const std::size_t n = 520;
  const std::vector<std::string> datum{"datum", "--from", "GDA94", "--to", "GDA2020"};
  const auto with = [](std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
  };
  // Passed-through fields, no height, commas: every few lines.
  const auto geographic = [&](double south, double north, double west, double east) {
    return [&, south, north, west, east](std::size_t i) {
      const double lat = uniform(south, north), lon = uniform(west, east), h = uniform(-50, 1500);
      if (i % 5 == 1) return Printed("%.9f %.9f", lat, lon);
      if (i % 7 == 2) return Printed("%.9f %.9f %.3f P%.0f note", lat, lon, h, static_cast<double>(i));
      if (i % 11 == 3) return Printed("%.9f, %.9f ,%.3f", lat, lon, h);
      return Printed("%.9f %.9f %.3f", lat, lon, h);
    };
  };
  const auto grid = [&](std::size_t i) {
    const double e = uniform(200000, 800000), nn = uniform(5800000, 7200000), h = uniform(0, 1500);
    if (i % 5 == 1) return Printed("%.3f %.3f", e, nn);
    if (i % 7 == 2) return Printed("%.3f %.3f %.3f P%.0f", e, nn, h, static_cast<double>(i));
    return Printed("%.3f %.3f %.3f", e, nn, h);
  };
  const auto ends = [&](std::size_t i) {
    const double lat1 = uniform(-89, 89), lon1 = uniform(-180, 180);
    if (i % 3 == 0) return Printed("%.9f %.9f %.9f %.9f", lat1, lon1, uniform(-89, 89), uniform(-180, 180));
    if (i % 7 == 2)
      return Printed("%.9f %.9f %.9f %.9f L1", lat1, lon1, -lat1 + uniform(-0.5, 0.5), lon1 + 179.5 + uniform(0, 0.5));
    return Printed("%.9f %.9f %.9f %.9f", lat1, lon1, lat1 + uniform(-0.9, 0.9), lon1 + uniform(-0.9, 0.9));
  };
  const std::string many = " a b c d e f g h i j k l m n o p q r";  // more fields than one pass splits
  const std::vector<std::string> oddGeographic{
      "91 151.2 5",  "-33.9x 151.2", "",          "   ",         "-33.9",      "-33.9 151.2 1m",
      "-33.9 1e4000 0", "-33.9 151.2 0" + many, "33°39'42.6650\"S 151°19'08.6881\"E 10", "-33,9 151,2"};
  std::vector<TCase> cases{
      {"datum geographic", datum, Input(n, "", oddGeographic, geographic(-43.5, -10.5, 113, 154)), true},
      {"datum grid",
       with(datum, {"--in", "grid", "--zone", "56"}),
       Input(n, "",
             {"500000 30000000", "500000 6000000 1x", "", "-1e30 6000000 0", "500000,6000000,10, P1", "1 2 3" + many,
              "5e5 6.2e6"},
             grid),
       true},
      {"datum grid, each point's zone",
       with(datum, {"--in", "grid", "--zone", "auto", "--precision", "4"}),
       Input(n, "", {"5.5 500000 6000000", "61 500000 6000000", "500000 6000000", "0 500000 6000000 1", "56N 500000 100"},
             [&](std::size_t i) {
               const char* zones[] = {"54", "55S", "56", "56S"};
               return zones[i % 4] + Printed(" %.3f %.3f %.3f", uniform(200000, 800000), uniform(5800000, 7200000),
                                             uniform(0, 1500));
             }),
       true},
      {"datum geocentric to grid",
       with(datum, {"--in", "xyz", "--out", "grid", "--zone", "auto"}),
       Input(n, "", {"-4052051.7643 4212836.2017", "1 2 z", "0 0 0", "1e30 0 0"},
             [&](std::size_t) {
               return Printed("%.4f %.4f %.4f", -4052051.7643 + uniform(-2e4, 2e4), 4212836.2017 + uniform(-2e4, 2e4),
                              -2545106.0245 + uniform(-2e4, 2e4));
             }),
       true},
      {"datum AGD66 grid to GDA2020 geographic",
       {"datum", "--from", "AGD66", "--to", "GDA2020", "--in", "grid", "--zone", "56", "--out", "geo"},
       Input(n, "", {"500000 30000000", "x 6000000"}, grid),
       true},
      {"datum grid, CSV",
       with(datum, {"--in", "grid", "--zone", "56", "--csv"}),
       Input(n, "id,e,n,h,note",
             {"P9,abc,6000000,1", "P10,500000,30000000,1", "P11,\"unclosed", "P12,1,2,3,4,5,6", "",
              "\"P,13\",\"500000\",\"6000000\"", "P14,,6000000"},
             [&](std::size_t i) {
               const double e = uniform(200000, 800000), nn = uniform(5800000, 7200000);
               if (i % 5 == 1) return Printed("Q%.0f,%.3f,%.3f", static_cast<double>(i), e, nn);
               return Printed("P%.0f,%.3f,%.3f,%.3f,x", static_cast<double>(i), e, nn, uniform(0, 1500));
             }),
       true},
      {"datum geographic, CSV with a decimal comma and columns",
       with(datum, {"--csv", "--delimiter", ";", "--decimal-comma", "--columns", "3,2,4"}),
       Input(n, "id;lon;lat;h", {"P1;151,2;91;0", "P2;151.2;-33.9;0", "P3;;-33,9", ""},
             [&](std::size_t i) {
               std::string row = Printed("P%.0f;%.9f;%.9f;%.3f", static_cast<double>(i), uniform(113, 154),
                                         uniform(-43.5, -10.5), uniform(0, 1500));
               for (char& c : row)
                 if (c == '.') c = ',';
               return row;
             }),
       true},
      {"datum through a grid file",
       with(datum, {"--grid", ntv2, "--pods", "12"}),
       Input(n, "", {"-33.9 151.2 100", "-25.1 134.2 x"}, geographic(-29.9, -20.1, 130.1, 139.9)),
       true},
      // AHD heights: the geoid takes each point alone.
      {"datum to AHD heights",
       with(datum, {"--geoid", geoid, "--height-out", "ahd"}),
       Input(200, "", {"-35.25 149.05", "-40 149 10", "-35.25 149.05 x"},
             [&](std::size_t) { return Printed("%.9f %.9f %.3f", uniform(-35.5, -33.5), uniform(148.5, 151.5), uniform(0, 900)); }),
       false},
  };
  const std::vector<std::string> oddEnds{"0 0 0 180",      "0 0 0.5 179.5", "90 0 -90 0", "10 10 10 10",
                                         "91 0 0 0",       "0 0 1 -0.0000000001", "1x 2 3 4", "1 2 3",
                                         "",               "-33.9, 151.2, -34, 151.3", "0 1e4000 0 0",
                                         "0 0 0 0" + many};
  cases.push_back({"geodesic --inverse", {"geodesic", "--inverse"}, Input(n, "", oddEnds, ends), true});
  cases.push_back({"geodesic --inverse in DMS",
                   {"geodesic", "--inverse", "--to", "DMS", "--datum", "WGS84 South"},
                   Input(n, "", oddEnds, ends),
                   true});
  cases.push_back({"geodesic --inverse, CSV",
                   {"geodesic", "--inverse", "--csv"},
                   Input(n, "name,lat1,lon1,lat2,lon2,note", {"A,91,0,0,0", "B,0,0,0,180", "C,x,0,0,0", "D,1,2"},
                         [&](std::size_t i) {
                           std::string row = "L";
                           row.append(std::to_string(i)).append(",").append(test::Replaced(ends(i), ' ', ','));
                           return row;
                         }),
                   true});
  cases.push_back({"geodesic --direct",
                   {"geodesic", "--direct"},
                   Input(200, "", {"91 0 30 1000", "0 0 x 10"},
                         [&](std::size_t) { return Printed("%.9f %.9f %.6f %.3f", uniform(-80, 80), uniform(-180, 180), uniform(0, 360), uniform(0, 1e7)); }),
                   false});
  return cases;
}

// Every form of datum and geodesic, converted by runs and line by line: the
// same output and messages, byte for byte, and the same counts.
TEST(LineRun, ConvertsEachLineAsItConvertsAlone) {
  const TTestFile ntv2(test::Ntv2Bytes(test::ParentAndChild()), ".gsb");
  const TTestFile geoid(
      test::GtxBytes(-36, 148, 0.1, 0.1, 31, 41, [](double latitude, double longitude) { return 20 + 0.8 * (longitude - 148) - 0.5 * (latitude + 36); }),
      ".gtx");
  for (const TCase& c : Cases(ntv2.Path(), geoid.Path())) {
    SCOPED_TRACE(c.Name);
    TCounts aloneCounts;
    const TOutput alone = Convert(c.Args, c.Input, false, aloneCounts);
    ASSERT_GT(alone.Stats.Failures, 0u);  // the odd lines failed...
    ASSERT_LT(alone.Stats.Failures, alone.Stats.Lines / 10);  // ... and the others converted
    for (const unsigned threads : {1u, 4u}) {
      for (const std::size_t chunkLines : {std::size_t{150}, TPipelineSettings{}.ChunkLines}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " + std::to_string(chunkLines) + " lines");
        TCounts counts;
        const TOutput runs = Convert(c.Args, c.Input, true, threads, chunkLines, counts);
        EXPECT_EQ(runs.Out, alone.Out);
        EXPECT_EQ(runs.Err, alone.Err);
        EXPECT_EQ(runs.Stats.Lines, alone.Stats.Lines);
        EXPECT_EQ(runs.Stats.Failures, alone.Stats.Failures);
        if (c.Batches) {
          EXPECT_GE(counts.Together, TLineRun::kMaxLines);  // a run at least, the odd lines among them
        } else {
          EXPECT_EQ(counts.Calls, 0u);
        }
      }
    }
    // The program itself, as it runs.
    const test::TRun program = test::RunCommand(c.Args, c.Input);
    EXPECT_EQ(program.Out, alone.Out);
    EXPECT_EQ(program.Err, alone.Err);
  }
}

// The lines of a run go by the many-point call, 64 at a time; a line that
// cannot be read goes alone; a point without an answer sends its run's lines
// alone, each to its own answer or error, and the next run goes together
// again.
TEST(LineRun, TakesTheManyPointCallAndFallsBackLineByLine) {
  const std::vector<std::string> args{"datum", "--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--zone", "56"};
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) lines.push_back(std::to_string(300000 + 1000 * i) + " " + std::to_string(6000000 + 997 * i) + " 10");
  const auto input = [&](std::size_t at, const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i == at ? line : lines[i]) + "\n";
    return text;
  };
  const struct {
    const char* Name;
    std::string Input;
    std::size_t Calls, Together, Alone;
  } cases[] = {
      {"good lines", input(SIZE_MAX, ""), 4, 200, 0},
      {"an unreadable line", input(70, "500000 6000000 1x"), 4, 199, 1},
      {"a point beyond the pole", input(70, "500000 30000000 1"), 4, 136, 64},
      {"a header row and rows", "e,n,h\n" + test::Replaced(input(SIZE_MAX, ""), ' ', ','), 4, 200, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> a = args;
    if (c.Input.rfind("e,n,h", 0) == 0) a.push_back("--csv");
    TCounts counts;
    const TOutput runs = Convert(a, c.Input, true, counts);
    EXPECT_EQ(counts.Calls, c.Calls);
    EXPECT_EQ(counts.Together, c.Together);
    EXPECT_EQ(counts.Alone, c.Alone);
    TCounts aloneCounts;
    EXPECT_EQ(runs.Out, Convert(a, c.Input, false, aloneCounts).Out);
    EXPECT_EQ(aloneCounts.Alone, 200u);
  }
}

}  // namespace
}  // namespace kestrane
