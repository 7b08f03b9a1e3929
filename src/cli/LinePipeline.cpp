#include "cli/LinePipeline.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/FloatEnvironment.h"

namespace kestrane {

struct TLinePipeline::TChunk {
  std::unique_ptr<char[]> In;  // ChunkBytes; holds Lines whole lines
  std::size_t InSize = 0;
  bool Overlong = false;     // In holds the start of one line longer than a chunk
  bool MessageOnly = false;  // nothing to convert: Out and Err are written as they are
  bool WholeLine = false;    // In is one line, whatever it holds
  std::string Name;
  std::uint64_t FirstLine = 0;
  std::uint64_t Lines = 0;
  std::uint64_t Failures = 0;
  TTextBuffer Out, Err;
  TState State = TState::Free;
};

namespace {

// The longest piece of an offending text quoted in a message.
constexpr std::size_t kQuotedBytes = 120;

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

// Appends `text` in double quotes, cut to kQuotedBytes and with control
// characters shown as "?", so that a message stays one short line.
void AppendQuoted(TTextBuffer& out, std::string_view text) {
  out.Append('"');
  const std::size_t n = std::min(text.size(), kQuotedBytes);
  char* p = out.Reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    *p++ = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  out.Commit(p);
  if (text.size() > n) out.Append("...");
  out.Append('"');
}

TLinePipeline::TLinePipeline(const TLineConverter& converter, TByteSink& out, TByteSink& err,
                             TPipelineSettings settings)
    : converter_(converter), out_(out), err_(err), settings_(std::move(settings)) {
  settings_.Threads = std::max(1u, settings_.Threads);
  settings_.ChunkBytes = std::max<std::size_t>(settings_.ChunkBytes, 64);
  settings_.ChunkLines = std::max<std::size_t>(settings_.ChunkLines, 1);
  const std::size_t slots =
      settings_.Threads > 1 ? settings_.Threads * std::max<std::size_t>(settings_.SlotsPerThread, 1) + 2 : 1;
  for (std::size_t i = 0; i < slots; ++i) ring_.push_back(std::make_unique<TChunk>());
  stats_.Slots = slots;
}

TLinePipeline::~TLinePipeline() {
  if (threaded_ && writer_.joinable()) Finish();
}

bool TLinePipeline::Stopped() {
  if (!threaded_) return writeFailed_;
  std::lock_guard<std::mutex> lock(mutex_);
  return writeFailed_;
}

TLinePipeline::TChunk& TLinePipeline::AcquireFree() {
  // Until the threads start, one slot serves: each chunk is written before the next is read.
  if (!threaded_) return *ring_[0];
  std::unique_lock<std::mutex> lock(mutex_);
  TChunk& chunk = *ring_[nextFill_ % ring_.size()];
  slotFreed_.wait(lock, [&] { return chunk.State == TState::Free; });
  return chunk;
}

void TLinePipeline::Submit(TChunk& chunk, bool moreFollows) {
  if (!threaded_) {
    if (!(moreFollows && settings_.Threads > 1)) {
      if (!chunk.MessageOnly) Convert(chunk);
      Write(chunk);
      return;
    }
    StartThreads();  // `chunk` is ring_[0], the first of the ring
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chunk.State = TState::Filled;
    ++nextFill_;
  }
  chunkFilled_.notify_one();
}

void TLinePipeline::StartThreads() {
  threaded_ = true;
  nextFill_ = nextWork_ = nextWrite_ = 0;
  for (unsigned i = 0; i < settings_.Threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  writer_ = std::thread([this] { WriterLoop(); });
  stats_.ThreadsStarted = settings_.Threads;
}

void TLinePipeline::WorkerLoop() {
  // The floating-point control word and flags belong to each thread.
  InitFloatEnvironment();
  for (;;) {
    TChunk* chunk;
    bool skip;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      chunkFilled_.wait(lock, [&] { return nextWork_ < nextFill_ || stopping_; });
      if (nextWork_ == nextFill_) return;
      chunk = ring_[nextWork_++ % ring_.size()].get();
      skip = writeFailed_ || chunk->MessageOnly;
    }
    if (!skip) Convert(*chunk);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      chunk->State = TState::Done;
    }
    chunkDone_.notify_one();
  }
}

void TLinePipeline::WriterLoop() {
  for (;;) {
    TChunk* chunk;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      chunkDone_.wait(lock, [&] {
        return ring_[nextWrite_ % ring_.size()]->State == TState::Done ||
               (stopping_ && nextWrite_ == nextFill_);
      });
      chunk = ring_[nextWrite_ % ring_.size()].get();
      if (chunk->State != TState::Done) return;
    }
    Write(*chunk);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      chunk->State = TState::Free;
      ++nextWrite_;
    }
    slotFreed_.notify_one();
  }
}

void TLinePipeline::Convert(TChunk& chunk) const {
  chunk.Out.Clear();
  chunk.Err.Clear();
  chunk.Failures = 0;
  TLineFailure failure;
  const char* p = chunk.In.get();
  const char* const end = p + chunk.InSize;
  for (std::uint64_t i = 0; i < chunk.Lines; ++i) {
    const char* lineEnd =
        chunk.WholeLine ? nullptr
                        : static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lineEnd) lineEnd = end;
    std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
    p = lineEnd == end ? end : lineEnd + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::size_t mark = chunk.Out.Size();
    bool converted = false;
    if (chunk.Overlong) {
      failure.Summary = "line too long";
      failure.Detail = "more than " + std::to_string(settings_.ChunkBytes) + " bytes";
    } else {
      try {
        converted = converter_.Convert(line, chunk.Out, failure);
      } catch (const std::exception& e) {
        failure.Summary = "cannot convert";
        failure.Detail = e.what();
      }
    }
    if (!converted) {
      chunk.Out.Truncate(mark);
      converter_.AppendFailureLine(failure, chunk.Out);
      ++chunk.Failures;
      TTextBuffer& err = chunk.Err;
      err.Append(settings_.ProgramName);
      err.Append(": ");
      err.Append(chunk.Name);
      err.Append(':');
      AppendUnsigned(err, chunk.FirstLine + i);
      err.Append(": ");
      err.Append(failure.Summary);
      if (!failure.Detail.empty()) {
        err.Append(": ");
        err.Append(failure.Detail);
      }
      err.Append(" in ");
      AppendQuoted(err, line);
      err.Append('\n');
    }
    chunk.Out.Append('\n');
  }
}

void TLinePipeline::Write(TChunk& chunk) {
  stats_.Lines += chunk.Lines;
  stats_.Failures += chunk.Failures;
  if (writeFailed_) return;
  if (chunk.Out.Size() && !out_.Write(chunk.Out.View())) {
    std::lock_guard<std::mutex> lock(mutex_);
    writeFailed_ = true;
    stats_.WriteFailed = true;
    stats_.ReaderGone = out_.ReaderGone();
    stats_.WriteError = out_.ErrorText();
  }
  if (chunk.Err.Size()) err_.Write(chunk.Err.View());
}

bool TLinePipeline::Process(TByteSource& source, std::string_view name) {
  const std::size_t capacity = settings_.ChunkBytes;
  if (!carry_) carry_.reset(new char[capacity]);
  std::size_t carrySize = 0;
  std::uint64_t nextLine = 1;
  bool eof = false, readError = false;
  const bool interactive = source.Interactive();

  while (!Stopped()) {
    TChunk& chunk = AcquireFree();
    if (!chunk.In) chunk.In.reset(new char[capacity]);
    char* const buf = chunk.In.get();
    std::memcpy(buf, carry_.get(), carrySize);
    std::size_t size = carrySize;
    carrySize = 0;
    while (size < capacity && !eof) {
      // A person typing gets each line answered at once.
      if (interactive && std::memchr(buf, '\n', size)) break;
      const std::ptrdiff_t got = source.Read(buf + size, capacity - size);
      if (got <= 0) {
        readError = got < 0;
        eof = true;
        break;
      }
      size += static_cast<std::size_t>(got);
    }

    // Whole lines, at most ChunkLines of them; the rest waits for the next chunk.
    std::size_t lines = 0, cut = 0;
    while (lines < settings_.ChunkLines) {
      const char* nl = static_cast<const char*>(std::memchr(buf + cut, '\n', size - cut));
      if (!nl) break;
      ++lines;
      cut = static_cast<std::size_t>(nl - buf) + 1;
    }
    chunk.Overlong = false;
    if (lines < settings_.ChunkLines && eof && cut < size) {
      ++lines;  // the last line, without an end of line
      cut = size;
    } else if (lines == 0 && size == capacity) {
      // A line longer than a chunk: its output is an error; skip to its end.
      chunk.Overlong = true;
      lines = 1;
      cut = size;
      while (!eof) {
        const std::ptrdiff_t got = source.Read(carry_.get(), capacity);
        if (got <= 0) {
          readError = got < 0;
          eof = true;
          break;
        }
        const char* nl = static_cast<const char*>(std::memchr(carry_.get(), '\n', static_cast<std::size_t>(got)));
        if (nl) {
          const std::size_t after = static_cast<std::size_t>(nl - carry_.get()) + 1;
          carrySize = static_cast<std::size_t>(got) - after;
          std::memmove(carry_.get(), carry_.get() + after, carrySize);
          break;
        }
      }
    } else if (lines == 0) {
      break;  // the input is over
    }
    if (!chunk.Overlong) {
      carrySize = size - cut;
      std::memcpy(carry_.get(), buf + cut, carrySize);
    }

    chunk.InSize = cut;
    chunk.Lines = lines;
    chunk.MessageOnly = chunk.WholeLine = false;
    chunk.Name.assign(name);
    chunk.FirstLine = nextLine;
    nextLine += lines;
    const bool more = !eof || carrySize > 0;
    Submit(chunk, more && !interactive);
    if (!more) break;
  }

  if (readError) {
    std::string message(name);
    message += ": cannot read: ";
    message += source.ErrorText();
    ReportFailure(message);
  }
  return !readError;
}

void TLinePipeline::ProcessLine(std::string_view text, std::string_view name,
                                std::uint64_t number) {
  TChunk& chunk = AcquireFree();
  if (!chunk.In) chunk.In.reset(new char[settings_.ChunkBytes]);
  chunk.Overlong = text.size() > settings_.ChunkBytes;
  chunk.InSize = std::min(text.size(), settings_.ChunkBytes);
  std::memcpy(chunk.In.get(), text.data(), chunk.InSize);
  chunk.WholeLine = true;
  chunk.MessageOnly = false;
  chunk.Lines = 1;
  chunk.Name.assign(name);
  chunk.FirstLine = number;
  Submit(chunk, false);
}

void TLinePipeline::WriteOutput(std::string_view text) {
  TChunk& chunk = AcquireFree();
  chunk.MessageOnly = true;
  chunk.Lines = chunk.Failures = 0;
  chunk.Out.Clear();
  chunk.Err.Clear();
  chunk.Out.Append(text);
  Submit(chunk, false);
}

void TLinePipeline::ReportFailure(std::string_view message) {
  TChunk& chunk = AcquireFree();
  chunk.MessageOnly = true;
  chunk.Lines = 0;
  chunk.Failures = 1;
  chunk.Out.Clear();
  chunk.Err.Clear();
  chunk.Err.Append(settings_.ProgramName);
  chunk.Err.Append(": ");
  chunk.Err.Append(message);
  chunk.Err.Append('\n');
  Submit(chunk, false);
}

TPipelineStats TLinePipeline::Finish() {
  if (threaded_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    chunkFilled_.notify_all();
    chunkDone_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    if (writer_.joinable()) writer_.join();
  }
  std::size_t bytes = carry_ ? settings_.ChunkBytes : 0;
  for (const auto& chunk : ring_)
    bytes += (chunk->In ? settings_.ChunkBytes : 0) + chunk->Out.Capacity() + chunk->Err.Capacity() +
             chunk->Name.capacity();
  stats_.BufferBytes = bytes;
  return stats_;
}

}  // namespace kestrane
