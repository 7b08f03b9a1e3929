#pragma once
// Line-by-line conversion of a stream in bounded memory.
//
// The input is read in chunks of whole lines. A small input is converted on the
// calling thread as it is read. Once an input proves larger than one chunk and
// more than one thread is allowed, chunks go to a fixed ring of slots: worker
// threads convert them in any order and a writer thread writes them strictly in
// input order, so output line N always belongs to input line N. The ring and its
// buffers are allocated once and reused, whatever the input's size: the reader
// waits for a free slot rather than read ahead.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/ByteStreams.h"
#include "cli/TextBuffer.h"

namespace kestrane {

// Why a line failed: a short summary for the output line in its place (a fixed
// text such as "unreadable latitude") and the detail for the message.
struct TLineFailure {
  std::string_view Summary;
  std::string Detail;
};

// The conversion of one line; called concurrently from several threads.
class TLineConverter {
public:
  virtual ~TLineConverter() = default;
  // Appends the output for `line` (its end of line removed) to out, without an
  // end of line. On failure returns false and fills `failure`; what was appended
  // to out is then discarded.
  virtual bool Convert(std::string_view line, TTextBuffer& out, TLineFailure& failure) const = 0;
  // Appends the output line that stands in place of a failed line.
  virtual void AppendFailureLine(const TLineFailure& failure, TTextBuffer& out) const = 0;
};

struct TPipelineSettings {
  unsigned Threads = 1;               // converting threads; 1 converts on the caller's thread
  std::size_t ChunkBytes = 256 * 1024;  // input bytes per chunk, and the longest line read
  std::size_t ChunkLines = 4096;      // lines per chunk at most
  std::size_t SlotsPerThread = 2;     // ring size is Threads × this + 2
  std::string ProgramName = "kestrane-convert";
};

struct TPipelineStats {
  std::uint64_t Lines = 0;     // input lines converted (failed ones included)
  std::uint64_t Failures = 0;  // failed lines and failed inputs
  bool WriteFailed = false;    // the output could not be written; the rest was dropped
  bool ReaderGone = false;     // ... because its reader closed the pipe
  std::string WriteError;
  unsigned ThreadsStarted = 0;       // worker threads that ran (0: all on the caller's thread)
  std::size_t BufferBytes = 0;       // bytes held by every buffer at the end, the peak
  std::size_t Slots = 0;             // slots of the ring
};

class TLinePipeline {
public:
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
  // Writes `text` to the output in its place among the converted lines.
  void WriteOutput(std::string_view text);
  // Writes a message, the program name and ": " before it and an end of line
  // after, in its place among the line messages; it counts as a failure.
  void ReportFailure(std::string_view message);
  // Waits until everything is written, stops the threads and gives the totals.
  TPipelineStats Finish();

private:
  struct TChunk;
  enum class TState { Free, Filled, Done };

  TChunk& AcquireFree();
  void Submit(TChunk& chunk, bool moreFollows);
  void Convert(TChunk& chunk) const;
  void Write(TChunk& chunk);
  void StartThreads();
  void WorkerLoop();
  void WriterLoop();
  bool Stopped();

  const TLineConverter& converter_;
  TByteSink& out_;
  TByteSink& err_;
  TPipelineSettings settings_;
  std::unique_ptr<char[]> carry_;  // the part line left over from the last chunk
  std::vector<std::unique_ptr<TChunk>> ring_;

  std::mutex mutex_;
  std::condition_variable slotFreed_, chunkFilled_, chunkDone_;
  std::uint64_t nextFill_ = 0, nextWork_ = 0, nextWrite_ = 0;  // chunk sequence numbers
  bool threaded_ = false, stopping_ = false;
  bool writeFailed_ = false;  // written by the writer, read by the reader
  std::vector<std::thread> workers_;
  std::thread writer_;
  TPipelineStats stats_;
};

}  // namespace kestrane
