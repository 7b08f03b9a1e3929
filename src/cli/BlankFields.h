#pragma once
// The fields of a blank-separated line: separated by runs of blanks (spaces
// and tabs), or by commas when the line holds one (blanks around them
// ignored).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Blanks.h"
#include "ByteScan.h"

namespace kestrane {

// Calls visit(index, field) for each field of a line; commas separate when the
// line holds one and `commas` allows it (blanks around the fields ignored),
// otherwise runs of blanks.
template <class Visit>
void ForEachField(std::string_view line, bool commas, Visit&& visit) {
  std::size_t index = 0;
  if (commas && line.find(',') != std::string_view::npos) {
    for (;;) {
      const std::size_t comma = line.find(',');
      visit(index++, TrimBlanks(line.substr(0, comma)));
      if (comma == std::string_view::npos) return;
      line.remove_prefix(comma + 1);
    }
  }
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    visit(index++, line.substr(start, i - start));
  }
}

// The fields of a line without commas, found in one pass: the common case,
// which then needs no second look at the line.
struct TFewFields {
  static constexpr std::size_t kMax = 16;
  // Start and size of each field, left unset past Count: a string_view array
  // would be zeroed whole for every line.
  struct TSpan {
    const char* Start;
    std::size_t Size;
  };
  TSpan Spans[kMax];
  std::size_t Count = 0;
  void Add(const char* start, std::size_t size) { Spans[Count++] = {start, size}; }
  std::string_view Field(std::size_t i) const { return {Spans[i].Start, Spans[i].Size}; }
};

// Splits a line at runs of blanks into at most TFewFields::kMax fields; false
// when the line holds more fields or, where `commas` separate, a comma: for
// ForEachField to read. Lines of 16 to 64 bytes are split off their bit masks.
inline bool SplitAtBlanks(std::string_view line, bool commas, TFewFields& fields) {
  const std::size_t n = line.size();
  if (n >= 16 && n <= 64) {
    if (commas && BytesEqual(line.data(), n, ',')) return false;
    const std::uint64_t blanks = BytesEqual(line.data(), n, ' ') | BytesEqual(line.data(), n, '\t');
    const std::uint64_t solid = ~blanks & LowBits(n);
    for (std::uint64_t starts = solid & ~(solid << 1); starts; starts &= starts - 1) {
      const int start = __builtin_ctzll(starts);
      const std::uint64_t after = ~(solid >> start);
      const int length = after ? __builtin_ctzll(after) : 64 - start;
      if (fields.Count == TFewFields::kMax) return false;
      fields.Add(line.data() + start, static_cast<std::size_t>(length));
    }
    return true;
  }
  const char* p = line.data();
  const char* const end = p + n;
  for (;;) {
    while (p != end && IsBlank(*p)) ++p;
    if (p == end) return true;
    const char* const start = p;
    while (p != end && !IsBlank(*p)) {
      if (commas && *p == ',') return false;
      ++p;
    }
    if (fields.Count == TFewFields::kMax) return false;
    fields.Add(start, static_cast<std::size_t>(p - start));
  }
}


}  // namespace kestrane
