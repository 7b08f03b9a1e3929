#pragma once
// The loop over the points of a call: the inputs broadcast against each other
// as numpy broadcasts a ufunc's operands, read where they lie (float32,
// float64 or long double, any strides), split into chunks over oneTBB threads, and the first
// failing element kept. No Python: it runs with the GIL released.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <cstddef>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "kestrane/FloatEnvironment.h"

namespace kestrane::python {

// The element types the loop reads where they lie.
enum class TElement { Float32, Float64, LongDouble };

// One input as the loop reads it: its first element, its element type, and
// its byte strides over the broadcast shape (0 along a dimension it is
// broadcast over).
struct TLoopInput {
  const char* Data = nullptr;
  TElement Element = TElement::Float64;
  std::vector<std::ptrdiff_t> Strides;
};

// The inputs of a call over their broadcast shape, with the dimensions that
// can be walked as one merged (a C-contiguous array of any shape is walked as
// one run).
template <std::size_t K>
class TBroadcastLoop {
public:
  // shape: the broadcast shape; each input's strides already laid over it.
  TBroadcastLoop(const std::vector<std::ptrdiff_t>& shape, std::array<TLoopInput, K> inputs)
      : inputs_(std::move(inputs)) {
    count_ = 1;
    for (std::ptrdiff_t extent : shape) count_ *= static_cast<std::size_t>(extent);
    // Dimensions of extent 1 go; a dimension merges into the one inside it when
    // every input steps over the inner one's whole extent by its own stride.
    for (std::size_t d = 0; d < shape.size(); ++d) {
      if (shape[d] == 1) continue;
      bool merges = !extents_.empty();
      for (std::size_t k = 0; k < K && merges; ++k)
        merges = merged_[k].back() == inputs_[k].Strides[d] * shape[d];
      if (merges) {
        extents_.back() *= shape[d];
        for (std::size_t k = 0; k < K; ++k) merged_[k].back() = inputs_[k].Strides[d];
      } else {
        extents_.push_back(shape[d]);
        for (std::size_t k = 0; k < K; ++k) merged_[k].push_back(inputs_[k].Strides[d]);
      }
    }
    if (extents_.empty()) {
      extents_.push_back(1);
      for (std::size_t k = 0; k < K; ++k) merged_[k].push_back(0);
    }
  }

  std::size_t Count() const { return count_; }

  // Calls visit(i, offsets, run) for the runs of elements begin to end - 1 in
  // C order along the innermost (merged) dimension: i the flat index of a
  // run's first element in the broadcast shape, offsets[k] the byte offset of
  // input k's element there from its Data, run the run's length, along which
  // input k steps by InnerStride(k) bytes; stops early when visit returns
  // false.
  template <class Visit>
  void ForEachRun(std::size_t begin, std::size_t end, Visit&& visit) const {
    if (begin >= end) return;  // and an empty shape has nothing to unravel
    const std::size_t nd = extents_.size();
    std::vector<std::ptrdiff_t> index(nd);
    std::array<std::ptrdiff_t, K> offset{};
    std::size_t rest = begin;
    for (std::size_t d = nd; d-- > 0;) {
      index[d] = static_cast<std::ptrdiff_t>(rest % static_cast<std::size_t>(extents_[d]));
      rest /= static_cast<std::size_t>(extents_[d]);
      for (std::size_t k = 0; k < K; ++k) offset[k] += index[d] * merged_[k][d];
    }
    const std::ptrdiff_t inner = extents_[nd - 1];
    std::size_t i = begin;
    while (i < end) {
      const std::size_t run = std::min(end - i, static_cast<std::size_t>(inner - index[nd - 1]));
      if (!visit(i, offset, run)) return;
      i += run;
      if (i == end) break;
      // The inner run is done: back to its start, and carry into the outer ones.
      for (std::size_t k = 0; k < K; ++k) offset[k] -= index[nd - 1] * merged_[k][nd - 1];
      index[nd - 1] = 0;
      for (std::size_t d = nd - 1; d-- > 0;) {
        for (std::size_t k = 0; k < K; ++k) offset[k] += merged_[k][d];
        if (++index[d] < extents_[d]) break;
        for (std::size_t k = 0; k < K; ++k) offset[k] -= extents_[d] * merged_[k][d];
        index[d] = 0;
      }
    }
  }
  std::ptrdiff_t InnerStride(std::size_t k) const { return merged_[k].back(); }
  const TLoopInput& Input(std::size_t k) const { return inputs_[k]; }

  // Calls visit(i, values) for the elements begin to end - 1 in C order, i the
  // element's flat index in the broadcast shape, values its inputs in extended
  // precision; stops early when visit returns false.
  template <class Visit>
  void ForEach(std::size_t begin, std::size_t end, Visit&& visit) const {
    std::array<long double, K> values;
    ForEachRun(begin, end, [&](std::size_t first, std::array<std::ptrdiff_t, K> offset,
                               std::size_t run) {
      for (std::size_t j = 0; j < run; ++j) {
        for (std::size_t k = 0; k < K; ++k) {
          values[k] = Read(inputs_[k], offset[k]);
          offset[k] += merged_[k].back();
        }
        if (!visit(first + j, values)) return false;
      }
      return true;
    });
  }

private:
  // memcpy: an array's elements need not be aligned.
  template <class T>
  static long double ReadAs(const char* p) {
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
  }
  static long double Read(const TLoopInput& in, std::ptrdiff_t offset) {
    switch (in.Element) {
      case TElement::Float32:
        return ReadAs<float>(in.Data + offset);
      case TElement::Float64:
        break;
      case TElement::LongDouble:
        return ReadAs<long double>(in.Data + offset);
    }
    return ReadAs<double>(in.Data + offset);
  }

  std::array<TLoopInput, K> inputs_;
  std::size_t count_;
  std::vector<std::ptrdiff_t> extents_;
  std::array<std::vector<std::ptrdiff_t>, K> merged_;
};

// What a call does with an element that has no answer.
enum class TErrorMode { Raise, Nan };

// The first failing element of a call (the lowest index, whichever thread met
// it) and its reason. With Raise, chunks that start beyond it are skipped.
template <std::size_t K>
class TFirstFailure {
public:
  explicit TFirstFailure(TErrorMode mode) : mode_(mode) {}

  // Keeps element i's failure if it is the first so far; false when the chunk
  // should stop (Raise: nothing after a failure is needed).
  bool Record(std::size_t i, const std::array<long double, K>& values, const char* reason) {
    std::lock_guard lock(mutex_);
    if (i < index_.load(std::memory_order_relaxed)) {
      index_.store(i, std::memory_order_relaxed);
      values_ = values;
      reason_ = reason;
    }
    return mode_ == TErrorMode::Nan;
  }
  // Whether a chunk starting at `begin` has anything left to do.
  bool Skips(std::size_t begin) const {
    return mode_ == TErrorMode::Raise && begin > index_.load(std::memory_order_relaxed);
  }

  bool Any() const { return index_.load() != kNone; }
  std::size_t Index() const { return index_.load(); }
  const std::array<long double, K>& Values() const { return values_; }
  const std::string& Reason() const { return reason_; }

private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  TErrorMode mode_;
  std::atomic<std::size_t> index_{kNone};
  std::mutex mutex_;
  std::array<long double, K> values_{};
  std::string reason_;
};

// The caller's floating-point environment, put back when the call ends: the
// library's environment is set for the call on the caller's thread (which also
// works chunks when there are threads), and the caller's flags and modes are
// its own again afterwards.
class TCallerFloatEnvironment {
public:
  TCallerFloatEnvironment() { std::fegetenv(&saved_); }
  ~TCallerFloatEnvironment() { std::fesetenv(&saved_); }
  TCallerFloatEnvironment(const TCallerFloatEnvironment&) = delete;
  TCallerFloatEnvironment& operator=(const TCallerFloatEnvironment&) = delete;

private:
  std::fenv_t saved_;
};

// Points per chunk: a few milliseconds of work, so that splitting costs
// nothing noticeable and the chunks still spread evenly over the threads.
inline constexpr std::size_t kChunkPoints = 8192;
// Points of a block that a call converts at once (ConvertEach's convertBlock).
inline constexpr std::size_t kBlockPoints = 64;

// Runs chunk(begin, end) over 0 to count - 1: on the caller's thread alone
// with threads 1 (or fewer points than two chunks), else on a oneTBB arena of
// `threads` threads that the caller joins. Each chunk first sets the library's
// floating-point environment (extended precision, rounding to nearest, clear
// flags) on the thread that runs it: the x87 control word and the flags
// belong to each thread, and a pool thread may come from anywhere.
template <class Chunk>
void RunChunks(std::size_t count, unsigned threads, Chunk&& chunk) {
  const auto run = [&](std::size_t begin, std::size_t end) {
    InitFloatEnvironment();
    chunk(begin, end);
  };
  TCallerFloatEnvironment caller;
  if (threads <= 1 || count < 2 * kChunkPoints) {
    run(0, count);
    return;
  }
  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, kChunkPoints),
                      [&](const tbb::blocked_range<std::size_t>& r) { run(r.begin(), r.end()); });
  });
}

}  // namespace kestrane::python
