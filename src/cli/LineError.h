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

// Whether `line` holds a number written with a decimal comma: a field (apart
// at blanks, ";" or tabs, quotes around it ignored) of digits, one comma and
// digits, a sign before them if any ("-33,6618513917").
inline bool HoldsDecimalCommaNumber(std::string_view line) {
  std::size_t i = 0;
  const auto apart = [](char c) { return c == ' ' || c == '\t' || c == ';' || c == '"'; };
  while (i < line.size()) {
    while (i < line.size() && apart(line[i])) ++i;
    std::size_t j = i;
    while (j < line.size() && !apart(line[j])) ++j;
    std::string_view field = line.substr(i, j - i);
    i = j;
    if (!field.empty() && (field[0] == '-' || field[0] == '+')) field.remove_prefix(1);
    const std::size_t comma = field.find(',');
    const auto digits = [](std::string_view t) {
      if (t.empty()) return false;
      for (char c : t)
        if (c < '0' || c > '9') return false;
      return true;
    };
    if (comma != std::string_view::npos && digits(field.substr(0, comma)) && digits(field.substr(comma + 1)))
      return true;
  }
  return false;
}

// The hint for a line that failed as unreadable (`summary`) and holds a
// number written with a decimal comma, where the numbers are read with ".";
// "" for any other.
inline std::string DecimalCommaHint(std::string_view line, std::string_view summary) {
  if (summary.rfind("unreadable", 0) != 0 || !HoldsDecimalCommaNumber(line)) return {};
  return "the line has a number with a decimal comma: for \",\" as the decimal point give --decimal-comma";
}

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
