#pragma once
// Line-by-line conversion of a stream in bounded memory.
//
// The input is read in chunks of whole lines. A small input, a terminal's, or
// any input with one thread is converted on the calling thread as it is read.
// Once an input proves larger than one chunk and more threads are allowed, its
// chunks go through tbb::parallel_pipeline: read in order, converted in
// parallel, written strictly in input order, so that output line N always
// belongs to input line N. The chunks live in a fixed pool whose size does not
// grow with the thread count or the input: the reading waits for a free chunk
// rather than read ahead.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ByteStreams.h"
#include "LineError.h"
#include "kestrane/Errors.h"
#include "kestrane/TextBuffer.h"

namespace kestrane {

class TLineRun;

// The conversion of the lines of one input; called concurrently from several
// threads.
class TLineConverter {
public:
  virtual ~TLineConverter() = default;
  // Appends the output for `line` (its end of line removed) to out, without an
  // end of line. Throws ELineError, or EMathError for an arithmetic fault; what
  // was appended to out is then discarded.
  virtual void Convert(std::string_view line, TTextBuffer& out) const = 0;
  // Appends the output line that stands in place of a failed line.
  virtual void AppendFailureLine(std::string_view line, std::string_view summary,
                                 TTextBuffer& out) const = 0;
  // For inputs whose first line is a header row (TInputConverters::ReadsHeader):
  // appends that line's output.
  virtual void AppendHeader(std::string_view /*header*/, TTextBuffer& /*out*/) const {}
  // What to add to a failed line's message, where the line shows what would
  // have read it ("give --decimal-comma"); "" for nothing.
  virtual std::string FailureHint(std::string_view /*line*/, std::string_view /*summary*/) const { return {}; }
  // For a converter that converts several lines together (TLineRun): a run,
  // which the pipeline makes for each chunk it converts. nullptr, the
  // default: each line is converted alone.
  virtual std::unique_ptr<TLineRun> NewRun() const { return nullptr; }
};

// Lines of a chunk converted together: the pipeline hands the converter up
// to kMaxLines lines at a time (the header row and lines too long left out),
// then asks for each line's output in its place, with the same handling of
// failures as for Convert. Used by one thread at a time.
class TLineRun {
public:
  static constexpr std::size_t kMaxLines = 64;
  virtual ~TLineRun() = default;
  // Takes lines[0, count) (count at most kMaxLines, their ends of line
  // removed; kept by the caller until the next Prepare) and converts together
  // what it can of them. Throws nothing: a line it cannot convert so is left
  // to Convert.
  virtual void Prepare(const std::string_view* lines, std::size_t count) = 0;
  // Appends line j's output, byte for byte as TLineConverter::Convert appends
  // it, or throws as Convert throws for that line.
  virtual void Convert(std::size_t j, TTextBuffer& out) = 0;
};

// The start of an input, as the converters see it.
struct TInputHead {
  std::string_view Header;     // the first line, its end of line removed, when headers are read
  bool TooLong = false;        // ... which is longer than a line may be: Header is empty
  bool ByteOrderMark = false;  // a UTF-8 byte order mark stood before the first line (and is
                               // no part of it)
};

// The per-input hook: gives each input the converter of its lines. Called on
// the reading thread as an input begins, before any of its lines is
// converted; what it gives is kept until the input is done. A problem it sets
// is reported once, after the input's first line, as a failure of the input.
class TInputConverters {
public:
  virtual ~TInputConverters() = default;
  // Whether each input's first line is a header row, handed to ForInput and
  // written by the converter's AppendHeader rather than converted.
  virtual bool ReadsHeader() const { return false; }
  virtual std::shared_ptr<const TLineConverter> ForInput(const TInputHead& head, std::string& problem) const = 0;
};

// The same converter for every input.
class TSameConverter : public TInputConverters {
public:
  explicit TSameConverter(const TLineConverter& converter)
      : converter_(std::shared_ptr<const TLineConverter>(), &converter) {}
  std::shared_ptr<const TLineConverter> ForInput(const TInputHead&, std::string&) const override {
    return converter_;
  }

private:
  std::shared_ptr<const TLineConverter> converter_;  // not owned
};

// The longest line read, its end of line (LF or CR LF) not counted.
inline constexpr std::size_t kMaxLineBytes = 256 * 1024;

struct TPipelineSettings {
  unsigned Threads = 1;                // converting threads; 1 converts on the caller's thread
  std::size_t ChunkBytes = kMaxLineBytes;  // input bytes per chunk, and the longest line
  std::size_t ChunkLines = 4096;       // lines per chunk at most
  std::string ProgramName = "kestrane-convert";
};

// Chunks alive at once at most, whatever the thread count: two per thread up
// to this many threads, and two more.
inline constexpr unsigned kMaxChunkThreads = 16;

struct TPipelineStats {
  std::uint64_t Lines = 0;     // input lines converted (failed ones included)
  std::uint64_t Failures = 0;  // failed lines and failed inputs
  bool WriteFailed = false;    // the output could not be written; the rest was dropped
  bool ReaderGone = false;     // ... because its reader closed the pipe
  std::string WriteError;
  // Threads of the parallel pipeline, at most the processors the program may use
  // (0: all on the caller's thread).
  unsigned ThreadsStarted = 0;
  std::size_t BufferBytes = 0;  // bytes held by every buffer at the end, the peak
  std::size_t Chunks = 0;       // chunks of the pool
};

class TLinePipeline {
public:
  TLinePipeline(const TInputConverters& converters, TByteSink& out, TByteSink& err,
                TPipelineSettings settings);
  // The same converter for every input.
  TLinePipeline(const TLineConverter& converter, TByteSink& out, TByteSink& err,
                TPipelineSettings settings);
  ~TLinePipeline();
  TLinePipeline(const TLinePipeline&) = delete;
  TLinePipeline& operator=(const TLinePipeline&) = delete;

  // Converts every line of `source`; `name` labels its messages ("points.txt:12:").
  // False when reading failed part-way (the lines read before are converted and a
  // message is written in its place).
  bool Process(TByteSource& source, std::string_view name);
  // Converts `text` as one line (an end of line in it included), labelled
  // "name:number" in its message; for angles given as arguments.
  void ProcessLine(std::string_view text, std::string_view name, std::uint64_t number);
  // Writes a message, the program name and ": " before it and an end of line
  // after, in its place among the line messages; it counts as a failure.
  void ReportFailure(std::string_view message);
  // Gives the totals; everything is written by then.
  TPipelineStats Finish();

private:
  struct TChunk;
  class TReader;

  void MakePool();
  TChunk& TakeChunk();
  void ReturnChunk(TChunk& chunk);
  void Convert(TChunk& chunk) const;
  void Write(TChunk& chunk);
  void RunParallel(TReader& reader, TChunk* first);

  std::unique_ptr<TSameConverter> same_;  // for the constructor with one converter
  const TInputConverters& converters_;
  TByteSink& out_;
  TByteSink& err_;
  TPipelineSettings settings_;
  std::unique_ptr<char[]> carry_;  // the part line left over from the last chunk
  std::vector<std::unique_ptr<TChunk>> pool_;
  std::vector<TChunk*> free_;
  std::mutex freeMutex_;  // the pool's free list: taken by the reading, given back by the writing
  std::atomic<bool> writeFailed_ = false;  // set by the writing, read by the reading and converting
  TPipelineStats stats_;
};

}  // namespace kestrane
