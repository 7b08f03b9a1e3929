#pragma once
// The error a line of input fails with.

#include <string>
#include <string_view>

#include "kestrane/Errors.h"

namespace kestrane {

// Why a line failed: a short fixed summary for its output line ("unreadable
// latitude") and the detail, the message's what(), for standard error.
class ELineError : public Exception {
public:
  ELineError(std::string_view summary, const std::string& detail)
      : Exception(detail), summary_(summary) {}
  // A fixed text (a literal), not a copy.
  std::string_view Summary() const { return summary_; }

private:
  std::string_view summary_;
};

// What `compute` returns. A value that has no answer, refused by the core
// with EConvertError, fails the line with `summary` (a literal) and the
// refusal's message: "outside the projection", "no such point".
template <class Compute>
auto LineResult(std::string_view summary, Compute compute) {
  try {
    return compute();
  } catch (const EConvertError& e) {
    throw ELineError(summary, e.what());
  }
}

}  // namespace kestrane
