#include "LinePipeline.h"

#include <gtest/gtest.h>
#include <tbb/info.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "PointConverters.h"
#include "kestrane/FloatEnvironment.h"

namespace kestrane {
namespace {

// The processors the program may use: the most threads a pipeline starts.
unsigned Processors() { return static_cast<unsigned>(std::max(1, tbb::info::default_concurrency())); }

// Writes "[line]" and fails on lines holding "bad".
class TBracketConverter : public TLineConverter {
public:
  void Convert(std::string_view line, TTextBuffer& out) const override {
    out.Append('[');
    out.Append(line);
    if (line.find("bad") != std::string_view::npos) throw ELineError("bad line", "");
    out.Append(']');
  }
  void AppendFailureLine(std::string_view, std::string_view summary, TTextBuffer& out) const override {
    out.Append("error: ");
    out.Append(summary);
  }
};

// What the pipeline must give for `input`, worked out line by line.
std::string ExpectedBrackets(const std::string& input) {
  std::string expected;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    expected += line.find("bad") != std::string::npos ? "error: bad line\n" : "[" + line + "]\n";
    start = end + 1;
  }
  return expected;
}

struct TResult {
  std::string Out, Err;
  TPipelineStats Stats;
  bool Read = true;
};

TResult RunPipeline(const TLineConverter& converter, TByteSource& source,
                    const TPipelineSettings& settings) {
  TStringSink out, err;
  TLinePipeline pipeline(converter, out, err, settings);
  TResult result;
  result.Read = pipeline.Process(source, "in");
  result.Stats = pipeline.Finish();
  result.Out = out.Text();
  result.Err = err.Text();
  return result;
}

TEST(LinePipeline, KeepsEveryLineInPlaceAcrossChunkAndReadBoundaries) {
  // Tiny chunks, so that lines straddle chunks and reads; CR LF, empty lines, a
  // bad line, and a last line without its end of line.
  std::string input;
  for (int i = 0; i < 300; ++i) {
    input += i % 17 == 0 ? "" : "point " + std::to_string(i);
    input += i % 5 == 0 ? "\r\n" : i % 41 == 0 ? " bad\n" : "\n";
  }
  input += "last";
  const TBracketConverter converter;
  for (unsigned threads : {1u, 3u}) {
    for (std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{1} << 20}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", reads of " + std::to_string(step));
      TPipelineSettings settings;
      settings.Threads = threads;
      settings.ChunkBytes = 64;
      settings.ChunkLines = 5;
      TStringSource source(input, step);
      const TResult result = RunPipeline(converter, source, settings);
      EXPECT_EQ(result.Out, ExpectedBrackets(input));
      EXPECT_EQ(result.Stats.Lines, 301u);
      EXPECT_EQ(result.Stats.Failures, 6u);  // i = 41, 82, 123, 164, 246, 287
      EXPECT_NE(result.Err.find("kestrane-convert: in:42: bad line in \"point 41 bad\""), std::string::npos)
          << result.Err;
      EXPECT_EQ(result.Stats.ThreadsStarted, threads > 1 ? std::min(threads, Processors()) : 0u);
    }
  }
}

TEST(LinePipeline, ALineLongerThanAChunkFailsInItsPlace) {
  const std::string input = "one\n" + std::string(1000, 'x') + "\nthree\n" + std::string(70, 'y');
  const TBracketConverter converter;
  for (unsigned threads : {1u, 2u}) {
    TPipelineSettings settings;
    settings.Threads = threads;
    settings.ChunkBytes = 64;
    TStringSource source(input, 10);
    const TResult result = RunPipeline(converter, source, settings);
    EXPECT_EQ(result.Out, "[one]\nerror: line too long\n[three]\nerror: line too long\n");
    EXPECT_NE(result.Err.find("in:2: line too long: more than 64 bytes"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("in:4: line too long"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Stats.Failures, 2u);
  }
}

// The limit is on the line's own bytes: the same for LF, CR LF and a last line
// without an end of line, and a line of exactly the limit is taken.
TEST(LinePipeline, TheLineLimitIsExactForEveryEnding) {
  const TBracketConverter converter;
  const std::string atLimit(64, 'a'), overLimit(65, 'b');
  const struct {
    std::string Input;
    const char* Expected;
  } cases[] = {
      {atLimit + "\n", "[" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" "]\n"},
      {atLimit + "\r\n", "[" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" "]\n"},
      {atLimit, "[" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" "]\n"},
      {overLimit + "\n", "error: line too long\n"},
      {overLimit + "\r\n", "error: line too long\n"},
      {overLimit, "error: line too long\n"},
      {overLimit + "x\r\nnext\n", "error: line too long\n[next]\n"},
      // A lone CR ends a line too, an overlong one included.
      {overLimit + "x\rnext\n", "error: line too long\n[next]\n"},
      {atLimit + "\r", "[" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" "]\n"},
  };
  for (unsigned threads : {1u, 2u}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(c.Input.size()) + " bytes");
      TPipelineSettings settings;
      settings.Threads = threads;
      settings.ChunkBytes = 64;
      TStringSource source(c.Input, 7);
      const TResult result = RunPipeline(converter, source, settings);
      EXPECT_EQ(result.Out, c.Expected);
      if (result.Stats.Failures) {
        EXPECT_NE(result.Err.find("in:1: line too long: more than 64 bytes, the end of line not counted"),
                  std::string::npos) << result.Err;
      }
    }
  }
}

// Lines ended by LF, CR LF and lone CRs (old spreadsheet exports), mixed, give
// the same lines, wherever the chunks and the reads cut them, a CR at the end
// of a read included; a byte order mark before the first line is dropped.
TEST(LinePipeline, LoneCarriageReturnsEndLinesWhereverTheReadsCut) {
  const char* const ends[] = {"\n", "\r\n", "\r", "\r", "\n\r", "\r\r"};
  std::string input = "\xEF\xBB\xBF";
  for (int i = 0; i < 200; ++i) input += (i % 13 == 0 ? "" : "point " + std::to_string(i)) + ends[i % 6];
  input += "last\r";
  // The lines as the reference reading takes them: CR LF, LF and CR each end one.
  std::string expected, line;
  for (std::size_t i = 3; i < input.size(); ++i) {
    if (input[i] != '\r' && input[i] != '\n') {
      line += input[i];
      continue;
    }
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') ++i;
    expected += "[" + line + "]\n";
    line.clear();
  }
  const TBracketConverter converter;
  for (unsigned threads : {1u, 3u}) {
    for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, std::size_t{1} << 20}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", reads of " + std::to_string(step));
      TPipelineSettings settings;
      settings.Threads = threads;
      settings.ChunkBytes = 64;
      settings.ChunkLines = 5;
      TStringSource source(input, step);
      EXPECT_EQ(RunPipeline(converter, source, settings).Out, expected);
    }
  }
}

// Gives its text, then a read error.
class TFailingSource : public TByteSource {
public:
  std::ptrdiff_t Read(char* buffer, std::size_t n) override {
    if (done_) return -1;
    done_ = true;
    const std::string text = "a\nb\npart";
    const std::size_t count = std::min(n, text.size());
    text.copy(buffer, count);
    return static_cast<std::ptrdiff_t>(count);
  }
  std::string ErrorText() const override { return "Input/output error"; }

private:
  bool done_ = false;
};

TEST(LinePipeline, AReadErrorIsReportedAfterTheLinesReadBeforeIt) {
  const TBracketConverter converter;
  TFailingSource source;
  const TResult result = RunPipeline(converter, source, TPipelineSettings{});
  EXPECT_FALSE(result.Read);
  EXPECT_EQ(result.Out, "[a]\n[b]\n[part]\n");
  EXPECT_EQ(result.Err, "kestrane-convert: in: cannot read: Input/output error\n");
  EXPECT_EQ(result.Stats.Failures, 1u);
}

// A large input made on the fly: grid points, every 997th line unreadable.
class TPointSource : public TByteSource {
public:
  explicit TPointSource(std::size_t lines) : lines_(lines) {}
  std::ptrdiff_t Read(char* buffer, std::size_t n) override {
    std::size_t count = 0;
    while (count < n) {
      if (pos_ == pending_.size()) {
        if (made_ == lines_) break;
        MakeLine();
      }
      const std::size_t take = std::min(n - count, pending_.size() - pos_);
      pending_.copy(buffer + count, take, pos_);
      pos_ += take;
      count += take;
    }
    return static_cast<std::ptrdiff_t>(count);
  }

private:
  void MakeLine() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    char line[64];
    int length;
    if (++made_ % 997 == 0) {
      length = std::snprintf(line, sizeof line, "-33.5 x%llu\n", static_cast<unsigned long long>(made_));
    } else {
      const double lat = -80 + static_cast<double>(state_ >> 40) / (1ULL << 24) * 160;
      const double lon = 150 + static_cast<double>((state_ >> 16) & 0xFFFFFF) / (1ULL << 24) * 6;
      length = std::snprintf(line, sizeof line, "%.9f %.9f\n", lat, lon);
    }
    pending_.assign(line, static_cast<std::size_t>(length));
    pos_ = 0;
  }
  std::size_t lines_, made_ = 0, pos_ = 0;
  std::uint64_t state_ = 1;
  std::string pending_;
};

// Keeps a digest and a count of what is written, not the text.
class TDigestSink : public TByteSink {
public:
  bool Write(std::string_view data) override {
    for (unsigned char c : data) {
      hash_ = (hash_ ^ c) * 1099511628211ULL;
      lines_ += c == '\n';
    }
    bytes_ += data.size();
    return true;
  }
  std::uint64_t hash_ = 14695981039346656037ULL, bytes_ = 0, lines_ = 0;
};

struct TDigestRun {
  TDigestSink Out, Err;
  TPipelineStats Stats;
};

void RunPoints(std::size_t lines, unsigned threads, TDigestRun& run) {
  InitFloatEnvironment();
  TGridOptions options;  // WGS84 South
  options.CentralMeridian = 153;
  TGridSettings grid;
  grid.Grid.emplace(options);
  const TGridPointConverter points(grid);
  const TRecordConverters converter(points, TRecordSettings{});
  TPipelineSettings settings;
  settings.Threads = threads;
  settings.ChunkBytes = 16 * 1024;
  settings.ChunkLines = 256;
  TPointSource source(lines);
  TLinePipeline pipeline(converter, run.Out, run.Err, settings);
  pipeline.Process(source, "points");
  run.Stats = pipeline.Finish();
}

TEST(LinePipeline, ALargeInputRunsInBoundedBuffersWithTheSingleThreadedOutput) {
  constexpr std::size_t kLines = 400000;
  TDigestRun single, threaded, small;
  RunPoints(kLines, 1, single);
  RunPoints(kLines, 4, threaded);
  RunPoints(kLines / 4, 4, small);

  EXPECT_EQ(threaded.Stats.ThreadsStarted, std::min(4u, Processors()));
  EXPECT_EQ(single.Stats.ThreadsStarted, 0u);
  EXPECT_EQ(threaded.Out.lines_, kLines);
  EXPECT_EQ(threaded.Out.bytes_, single.Out.bytes_);
  EXPECT_EQ(threaded.Out.hash_, single.Out.hash_);
  EXPECT_EQ(threaded.Err.hash_, single.Err.hash_);
  EXPECT_EQ(threaded.Err.lines_, kLines / 997);
  EXPECT_EQ(threaded.Stats.Failures, kLines / 997);

  // The pool has Threads × 2 + 2 chunks, each with one input buffer and output
  // buffers that grew at most to twice one chunk's output (256 lines of at most
  // 60 bytes, messages of at most 300); nothing grows with the input's length.
  EXPECT_EQ(threaded.Stats.Chunks, 10u);
  const std::size_t perSlot = 16 * 1024 + 2 * 256 * 60 + 2 * 256 * 300 + 64;
  EXPECT_LE(threaded.Stats.BufferBytes, threaded.Stats.Chunks * perSlot + 16 * 1024);
  // Which chunks of the pool a run touches is up to the scheduler; a run four
  // times as long stays under the same bound.
  EXPECT_EQ(small.Stats.Chunks, threaded.Stats.Chunks);
  EXPECT_LE(small.Stats.BufferBytes, threaded.Stats.Chunks * perSlot + 16 * 1024);
  EXPECT_LE(single.Stats.BufferBytes, perSlot + 16 * 1024);
}

// However many threads are asked for, the chunks alive at once stay few: memory
// does not grow with --threads.
TEST(LinePipeline, ThePoolDoesNotGrowWithTheThreads) {
  const TBracketConverter converter;
  TStringSink out, err;
  const std::size_t limit = 2 * kMaxChunkThreads + 2;
  for (unsigned threads : {kMaxChunkThreads, 64u, 256u}) {
    TPipelineSettings settings;
    settings.Threads = threads;
    TLinePipeline pipeline(converter, out, err, settings);
    EXPECT_EQ(pipeline.Finish().Chunks, limit);
  }
}

}  // namespace
}  // namespace kestrane
