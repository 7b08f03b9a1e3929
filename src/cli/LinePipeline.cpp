#include "LinePipeline.h"

#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "ByteScan.h"
#include "kestrane/QuotedInput.h"
#include "ThreadHandOff.h"
#include "kestrane/FloatEnvironment.h"

namespace kestrane {

struct TLinePipeline::TChunk {
  std::unique_ptr<char[]> In;  // ChunkBytes + 2 (room for the longest line's CR LF)
  std::size_t InSize = 0;
  bool Overlong = false;     // In holds the start of one line longer than a chunk
  bool WholeLine = false;    // In is one line, whatever it holds
  bool HeaderFirst = false;  // the first line is the input's header row
  std::string Name;
  std::uint64_t FirstLine = 0;
  std::uint64_t Lines = 0;
  std::uint64_t Failures = 0;
  std::shared_ptr<const TLineConverter> Converter;  // the input's
  std::string Problem;  // the input's, reported after its first line (in the first chunk only)
  TTextBuffer Out, Err;
};

namespace {

void AppendUnsigned(TTextBuffer& out, std::uint64_t v) {
  char digits[24];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  out.Append(std::string_view(p, static_cast<std::size_t>(digits + sizeof digits - p)));
}

}  // namespace

// Reads an input into chunks of whole lines.
class TLinePipeline::TReader {
public:
  TReader(TLinePipeline& pipeline, TByteSource& source, std::string_view name)
      : pipeline_(pipeline), source_(source), name_(ShownName(name)),
        interactive_(source.Interactive()) {}

  // Fills `chunk` with the input's next lines; false when the input is over.
  bool Fill(TChunk& chunk);
  // More of the input may follow the chunk filled last.
  bool More() const { return !done_; }
  bool Interactive() const { return interactive_; }
  bool ReadError() const { return readError_; }

private:
  std::ptrdiff_t Read(char* buffer, std::size_t n) {
    const std::ptrdiff_t got = source_.Read(buffer, n);
    if (got <= 0) {
      readError_ = readError_ || got < 0;
      eof_ = true;
    }
    return got;
  }

  TLinePipeline& pipeline_;
  TByteSource& source_;
  std::string name_;
  bool interactive_;
  std::size_t carrySize_ = 0;
  const char* carryFrom_ = nullptr;  // where the carried bytes are
  std::uint64_t nextLine_ = 1;
  bool eof_ = false, done_ = false, readError_ = false;
  bool dropLineFeed_ = false;  // an overlong line ended in a CR at the end of a read
  std::shared_ptr<const TLineConverter> converter_;  // the input's, from the first chunk on
};

bool TLinePipeline::TReader::Fill(TChunk& chunk) {
  if (done_) return false;
  const TPipelineSettings& settings = pipeline_.settings_;
  const std::size_t capacity = settings.ChunkBytes + 2;
  char* const carry = pipeline_.carry_.get();
  if (!chunk.In) chunk.In.reset(new char[capacity]);
  char* const buf = chunk.In.get();
  // The part line left over is still where it was read (or in the carry after
  // an overlong line); the chunk it is in may be this one again.
  if (carrySize_) std::memmove(buf, carryFrom_, carrySize_);
  std::size_t size = carrySize_;
  carrySize_ = 0;
  while (size < capacity && !eof_) {
    // A person typing gets each line answered at once.
    if (interactive_ && std::memchr(buf, '\n', size)) break;
    const std::ptrdiff_t got = Read(buf + size, capacity - size);
    if (got > 0) size += static_cast<std::size_t>(got);
  }
  if (dropLineFeed_ && size > 0) {
    // The LF of a CR LF that ended an overlong line.
    if (buf[0] == '\n') std::memmove(buf, buf + 1, --size);
    dropLineFeed_ = false;
  }
  // A UTF-8 byte order mark before the input's first line is no part of it.
  bool byteOrderMark = false;
  if (nextLine_ == 1 && size >= 3 && std::memcmp(buf, "\xEF\xBB\xBF", 3) == 0) {
    std::memmove(buf, buf + 3, size - 3);
    size -= 3;
    byteOrderMark = true;
  }
  // Lone CRs end lines too (old spreadsheet exports), as LFs.
  EndLinesAtLoneCarriageReturns(buf, size, eof_);

  // Whole lines, at most ChunkLines of them; the rest waits for the next chunk.
  std::size_t lines = 0, cut = 0;
  CountLines(buf, size, settings.ChunkLines, lines, cut);
  chunk.Overlong = false;
  if (lines < settings.ChunkLines && eof_ && cut < size) {
    ++lines;  // the last line, without an end of line
    cut = size;
  } else if (lines == 0 && size == capacity) {
    // No end of line in ChunkBytes + 2 bytes: a line too long whatever its end.
    // Its output is an error; skip to its end.
    chunk.Overlong = true;
    lines = 1;
    cut = size;
    while (!eof_) {
      const std::ptrdiff_t got = Read(carry, capacity);
      if (got <= 0) break;
      const auto n = static_cast<std::size_t>(got);
      if (const std::size_t end = FindLineEnd(carry, n); end < n) {
        // After a CR, its LF if any; one that is still to be read is dropped then.
        std::size_t after = end + 1;
        if (carry[end] == '\r') {
          if (after < n && carry[after] == '\n')
            ++after;
          else if (after == n)
            dropLineFeed_ = true;
        }
        carrySize_ = n - after;
        carryFrom_ = carry + after;
        break;
      }
    }
  } else if (lines == 0) {
    done_ = true;  // the input is over
    return false;
  }
  if (!chunk.Overlong) {
    // Left where it is: only this reading refills a chunk, and the conversion
    // of this one reads no further than `cut`.
    carrySize_ = size - cut;
    carryFrom_ = buf + cut;
  }

  chunk.InSize = cut;
  chunk.Lines = lines;
  chunk.WholeLine = false;
  const TInputConverters& converters = pipeline_.converters_;
  chunk.HeaderFirst = nextLine_ == 1 && converters.ReadsHeader();
  chunk.Problem.clear();
  if (nextLine_ == 1) {
    TInputHead head;
    head.ByteOrderMark = byteOrderMark;
    if (chunk.HeaderFirst) {
      const char* nl = static_cast<const char*>(std::memchr(buf, '\n', cut));
      head.Header = std::string_view(buf, nl ? static_cast<std::size_t>(nl - buf) : cut);
      if (!head.Header.empty() && head.Header.back() == '\r') head.Header.remove_suffix(1);
      if (chunk.Overlong || head.Header.size() > settings.ChunkBytes) {
        head.Header = {};
        head.TooLong = true;
      }
    }
    converter_ = converters.ForInput(head, chunk.Problem);
  }
  chunk.Converter = converter_;
  chunk.Name.assign(name_);
  chunk.FirstLine = nextLine_;
  nextLine_ += lines;
  done_ = eof_ && carrySize_ == 0;
  return true;
}

TLinePipeline::TLinePipeline(const TLineConverter& converter, TByteSink& out, TByteSink& err,
                             TPipelineSettings settings)
    : same_(std::make_unique<TSameConverter>(converter)),
      converters_(*same_),
      out_(out),
      err_(err),
      settings_(std::move(settings)) {
  MakePool();
}

TLinePipeline::TLinePipeline(const TInputConverters& converters, TByteSink& out, TByteSink& err,
                             TPipelineSettings settings)
    : converters_(converters), out_(out), err_(err), settings_(std::move(settings)) {
  MakePool();
}

void TLinePipeline::MakePool() {
  settings_.Threads = std::max(1u, settings_.Threads);
  settings_.ChunkBytes = std::max<std::size_t>(settings_.ChunkBytes, 64);
  settings_.ChunkLines = std::max<std::size_t>(settings_.ChunkLines, 1);
  const std::size_t chunks =
      settings_.Threads > 1 ? 2 * std::min(settings_.Threads, kMaxChunkThreads) + 2 : 1;
  for (std::size_t i = 0; i < chunks; ++i) {
    pool_.push_back(std::make_unique<TChunk>());
    free_.push_back(pool_.back().get());
  }
  stats_.Chunks = chunks;
}

TLinePipeline::~TLinePipeline() = default;

TLinePipeline::TChunk& TLinePipeline::TakeChunk() {
  // The pipeline's live tokens are the pool's size, so a chunk is always free here.
  std::lock_guard<std::mutex> lock(freeMutex_);
  TChunk* chunk = free_.back();
  free_.pop_back();
  return *chunk;
}

void TLinePipeline::ReturnChunk(TChunk& chunk) {
  std::lock_guard<std::mutex> lock(freeMutex_);
  free_.push_back(&chunk);
}

void TLinePipeline::Convert(TChunk& chunk) const {
  chunk.Out.Clear();
  chunk.Err.Clear();
  chunk.Failures = 0;
  const TLineConverter& converter = *chunk.Converter;
  const char* p = chunk.In.get();
  const char* const end = p + chunk.InSize;
  std::string detail;  // a failed line's, kept from line to line: most lines need none
  // A message's start on standard error: "kestrane-convert: points.txt:12: ".
  const auto appendPlace = [&](std::uint64_t number) {
    TTextBuffer& err = chunk.Err;
    err.Append(settings_.ProgramName);
    err.Append(": ");
    err.Append(chunk.Name);
    err.Append(':');
    AppendUnsigned(err, number);
    err.Append(": ");
  };
  // The next line, its end of line removed.
  const auto nextLine = [&] {
    const char* lineEnd =
        chunk.WholeLine ? nullptr
                        : static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lineEnd) lineEnd = end;
    std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
    p = lineEnd == end ? end : lineEnd + 1;
    if (!chunk.WholeLine && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  // Where the converter converts lines together: the lines ahead, up to a
  // run's worth (the header row left out), prepared at once, then each
  // line's output taken in its turn below.
  const std::unique_ptr<TLineRun> run = chunk.Overlong || chunk.WholeLine ? nullptr : converter.NewRun();
  std::string_view window[TLineRun::kMaxLines];
  std::uint64_t windowStart = 0, windowEnd = 0;  // the lines of the window
  for (std::uint64_t i = 0; i < chunk.Lines; ++i) {
    std::string_view line;
    if (!run || (i == 0 && chunk.HeaderFirst)) {
      line = nextLine();
    } else {
      if (i >= windowEnd) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(TLineRun::kMaxLines, chunk.Lines - i));
        for (std::size_t k = 0; k < count; ++k) window[k] = nextLine();
        windowStart = i;
        windowEnd = i + count;
        run->Prepare(window, count);
      }
      line = window[i - windowStart];
    }

    const std::size_t mark = chunk.Out.Size();
    std::string_view summary;
    const bool tooLong = chunk.Overlong || line.size() > settings_.ChunkBytes;
    if (tooLong) {
      summary = "line too long";
      detail = "more than " + std::to_string(settings_.ChunkBytes) + " bytes, the end of line not counted";
    } else if (i == 0 && chunk.HeaderFirst) {
      converter.AppendHeader(line, chunk.Out);
    } else {
      try {
        if (run)
          run->Convert(static_cast<std::size_t>(i - windowStart), chunk.Out);
        else
          converter.Convert(line, chunk.Out);
      } catch (const ELineError& e) {
        summary = e.Summary();
        detail = e.what();
        if (const std::string hint = converter.FailureHint(line, summary); !hint.empty())
          detail.append(detail.empty() ? "" : "; ").append(hint);
      } catch (const EMathError& e) {
        summary = "arithmetic fault";
        detail = e.what();
      } catch (const std::exception& e) {
        summary = "cannot convert";
        detail = e.what();
      }
    }
    if (!summary.empty()) {
      chunk.Out.Truncate(mark);
      if (tooLong) line = line.substr(0, std::min(line.size(), settings_.ChunkBytes));
      converter.AppendFailureLine(line, summary, chunk.Out);
      ++chunk.Failures;
      TTextBuffer& err = chunk.Err;
      appendPlace(chunk.FirstLine + i);
      err.Append(summary);
      if (!detail.empty()) {
        err.Append(": ");
        err.Append(detail);
      }
      err.Append(" in ");
      char quoted[kQuotedInputMaxSize];
      err.Append(std::string_view(quoted, QuoteInput(line, quoted)));
      err.Append('\n');
    }
    if (i == 0 && !chunk.Problem.empty()) {
      // The input's own problem, once, after its first line's.
      ++chunk.Failures;
      appendPlace(chunk.FirstLine);
      chunk.Err.Append(chunk.Problem);
      chunk.Err.Append('\n');
    }
    chunk.Out.Append('\n');
  }
}

void TLinePipeline::Write(TChunk& chunk) {
  stats_.Lines += chunk.Lines;
  stats_.Failures += chunk.Failures;
  if (writeFailed_.load(std::memory_order_relaxed)) return;
  if (chunk.Out.Size() && !out_.Write(chunk.Out.View())) {
    stats_.WriteFailed = true;
    stats_.ReaderGone = out_.ReaderGone();
    stats_.WriteError = out_.ErrorText();
    writeFailed_.store(true);
  }
  if (chunk.Err.Size()) err_.Write(chunk.Err.View());
}

void TLinePipeline::RunParallel(TReader& reader, TChunk* first) {
  const auto writeFailed = [this] { return writeFailed_.load(); };
  // More threads than the processors the program may use convert nothing
  // faster, and oneTBB would say on standard error that it ignores them.
  const unsigned threads =
      std::min(settings_.Threads, static_cast<unsigned>(std::max(1, tbb::info::default_concurrency())));
  tbb::task_arena arena(static_cast<int>(threads));
  stats_.ThreadsStarted = threads;
  // Each stage takes over what the stage before it handed on: the pipeline
  // itself (this) from the calling thread, a chunk from the stage before, a
  // serial stage's state from its last run; and hands what it did back to the
  // calling thread, which takes it over when the pipeline ends.
  const int reading = 0, writing = 0;
  const tbb::filter<void, void> stages =
        tbb::make_filter<void, TChunk*>(
            tbb::filter_mode::serial_in_order,
            [&](tbb::flow_control& control) -> TChunk* {
              TakeOver(this);
              TakeOver(&reading);
              TChunk* next = std::exchange(first, nullptr);
              if (!next) {
                if (writeFailed()) {
                  control.stop();
                } else {
                  TChunk& chunk = TakeChunk();
                  if (reader.Fill(chunk)) {
                    next = &chunk;
                  } else {
                    ReturnChunk(chunk);
                    control.stop();
                  }
                }
              }
              HandOff(&reading);
              if (next) HandOff(next);
              HandOff(this);
              return next;
            }) &
            tbb::make_filter<TChunk*, TChunk*>(
                tbb::filter_mode::parallel,
                [&](TChunk* chunk) {
                  TakeOver(this);
                  TakeOver(chunk);
                  // The floating-point control word belongs to each thread.
                  thread_local const bool ready = (InitFloatEnvironment(), true);
                  (void)ready;
                  if (!writeFailed()) Convert(*chunk);
                  HandOff(chunk);
                  HandOff(this);
                  return chunk;
                }) &
            tbb::make_filter<TChunk*, void>(tbb::filter_mode::serial_in_order, [&](TChunk* chunk) {
              TakeOver(chunk);
              TakeOver(&writing);
              Write(*chunk);
              ReturnChunk(*chunk);
              HandOff(&writing);
              HandOff(this);
            });
  HandOff(this);
  arena.execute([&] { tbb::parallel_pipeline(pool_.size(), stages); });
  TakeOver(this);
}

bool TLinePipeline::Process(TByteSource& source, std::string_view name) {
  if (!carry_) carry_.reset(new char[settings_.ChunkBytes + 2]);
  TReader reader(*this, source, name);
  while (!writeFailed_.load()) {
    TChunk& chunk = TakeChunk();
    if (!reader.Fill(chunk)) {
      ReturnChunk(chunk);
      break;
    }
    if (settings_.Threads > 1 && reader.More() && !reader.Interactive()) {
      RunParallel(reader, &chunk);
      break;
    }
    Convert(chunk);
    Write(chunk);
    ReturnChunk(chunk);
  }
  if (reader.ReadError()) {
    std::string message = ShownName(name);
    message += ": cannot read: ";
    message += source.ErrorText();
    ReportFailure(message);
  }
  return !reader.ReadError();
}

void TLinePipeline::ProcessLine(std::string_view text, std::string_view name,
                                std::uint64_t number) {
  TChunk& chunk = TakeChunk();
  const std::size_t capacity = settings_.ChunkBytes + 2;
  if (!chunk.In) chunk.In.reset(new char[capacity]);
  chunk.Overlong = text.size() > settings_.ChunkBytes;
  chunk.InSize = std::min(text.size(), capacity);
  std::memcpy(chunk.In.get(), text.data(), chunk.InSize);
  chunk.WholeLine = true;
  chunk.HeaderFirst = false;
  chunk.Problem.clear();
  chunk.Converter = converters_.ForInput(TInputHead{}, chunk.Problem);
  chunk.Lines = 1;
  chunk.Name.assign(ShownName(name));
  chunk.FirstLine = number;
  Convert(chunk);
  Write(chunk);
  ReturnChunk(chunk);
}

void TLinePipeline::ReportFailure(std::string_view message) {
  TChunk& chunk = TakeChunk();
  chunk.Lines = 0;
  chunk.Failures = 1;
  chunk.Out.Clear();
  chunk.Err.Clear();
  chunk.Err.Append(settings_.ProgramName);
  chunk.Err.Append(": ");
  chunk.Err.Append(message);
  chunk.Err.Append('\n');
  Write(chunk);
  ReturnChunk(chunk);
}

TPipelineStats TLinePipeline::Finish() {
  std::size_t bytes = carry_ ? settings_.ChunkBytes + 2 : 0;
  for (const auto& chunk : pool_)
    bytes += (chunk->In ? settings_.ChunkBytes + 2 : 0) + chunk->Out.Capacity() + chunk->Err.Capacity() +
             chunk->Name.capacity();
  stats_.BufferBytes = bytes;
  return stats_;
}

}  // namespace kestrane
