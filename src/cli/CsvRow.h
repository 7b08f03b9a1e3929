#pragma once
// CSV rows (RFC 4180, one record per line): scanning a row into its fields,
// and writing fields and rows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ByteScan.h"
#include "kestrane/TextBuffer.h"

namespace kestrane {

// What a scan found: the row's fields, and what keeps it from being read, if
// anything (a fixed text; the scan stops there).
struct TCsvRowScan {
  std::size_t Fields = 0;
  const char* Problem = nullptr;
};

namespace csv_detail {

// Where a row's next quote and next delimiter are, found by search, for any row.
struct TSearchedBytes {
  std::string_view Line;
  char Delimiter;
  std::size_t NextQuote(std::size_t from) const { return Line.find('"', from); }
  std::size_t NextDelimiter(std::size_t from) const { return std::min(Line.find(Delimiter, from), Line.size()); }
  bool QuoteBetween(std::size_t from, std::size_t to) const {
    return Line.substr(from, to - from).find('"') != std::string_view::npos;
  }
};

// The same read off the bit masks of a row of 16 to 64 bytes, with no search.
class TMaskedBytes {
public:
  TMaskedBytes(std::string_view line, char delimiter)
      : size_(line.size()),
        delimiters_(BytesEqual(line.data(), line.size(), delimiter)),
        quotes_(BytesEqual(line.data(), line.size(), '"')) {}
  std::size_t NextQuote(std::size_t from) const {
    const std::uint64_t next = From(quotes_, from);
    return next ? static_cast<std::size_t>(__builtin_ctzll(next)) : std::string_view::npos;
  }
  std::size_t NextDelimiter(std::size_t from) const {
    const std::uint64_t next = From(delimiters_, from);
    return next ? static_cast<std::size_t>(__builtin_ctzll(next)) : size_;
  }
  bool QuoteBetween(std::size_t from, std::size_t to) const { return From(quotes_, from) & ~From(quotes_, to); }

private:
  // The bits from i on (i <= 64).
  static std::uint64_t From(std::uint64_t mask, std::size_t i) { return i < 64 ? mask >> i << i : 0; }
  std::size_t size_;
  std::uint64_t delimiters_, quotes_;
};

// One pass over a row with `bytes` (either of the above), calling
// visit(index, text, escaped) for each field: its text without its quotes,
// and whether that text holds doubled quotes.
template <class Bytes, class Visit>
TCsvRowScan ScanCsvRowWith(const Bytes& bytes, std::string_view line, char delimiter, Visit&& visit) {
  TCsvRowScan scan;
  std::size_t i = 0;
  for (;;) {
    const std::size_t index = scan.Fields++;
    std::string_view text;
    bool escaped = false;
    if (i < line.size() && line[i] == '"') {
      const std::size_t start = ++i;
      for (;;) {
        const std::size_t quote = bytes.NextQuote(i);
        if (quote == std::string_view::npos) {
          scan.Problem = "a quoted field is not closed on its line (a line break inside a field is not taken)";
          return scan;
        }
        if (quote + 1 < line.size() && line[quote + 1] == '"') {
          escaped = true;
          i = quote + 2;
          continue;
        }
        text = line.substr(start, quote - start);
        i = quote + 1;
        break;
      }
      if (i < line.size() && line[i] != delimiter) {
        scan.Problem = "a quoted field goes on after its closing quote";
        return scan;
      }
    } else {
      const std::size_t end = bytes.NextDelimiter(i);
      // Also what a line holds after a quoted line break, up to the closing quote.
      if (bytes.QuoteBetween(i, end)) {
        scan.Problem = "a quote inside an unquoted field (quote the field and double its quotes)";
        return scan;
      }
      text = line.substr(i, end - i);
      i = end;
    }
    visit(index, text, escaped);
    if (i >= line.size()) return scan;
    ++i;  // the delimiter
  }
}

}  // namespace csv_detail

// Scans a row, calling visit(index, text, escaped) for each field (see
// ScanCsvRowWith): rows of 16 to 64 bytes from their bit masks, others by
// search.
template <class Visit>
TCsvRowScan ScanCsvRow(std::string_view line, char delimiter, Visit&& visit) {
  if (line.size() >= 16 && line.size() <= 64)
    return csv_detail::ScanCsvRowWith(csv_detail::TMaskedBytes(line, delimiter), line, delimiter, visit);
  return csv_detail::ScanCsvRowWith(csv_detail::TSearchedBytes{line, delimiter}, line, delimiter, visit);
}

// The row's fields and problem, the fields' texts not wanted.
inline TCsvRowScan ScanCsvRow(std::string_view line, char delimiter) {
  return ScanCsvRow(line, delimiter, [](std::size_t, std::string_view, bool) {});
}

// A field's text with its doubled quotes made single, appended to `plain`.
void AppendUnescaped(std::string& plain, std::string_view text);

// Appends a field as RFC 4180 writes it: quoted, its quotes doubled, when it
// holds the delimiter, a quote, CR or LF; as it stands otherwise.
void AppendCsvField(TTextBuffer& out, std::string_view field, char delimiter);

// Appends a text as one quoted field, its quotes doubled: a row that cannot
// stand as it is, kept whole.
void AppendQuotedField(TTextBuffer& out, std::string_view text);

// Appends c n times.
void AppendRepeated(TTextBuffer& out, char c, std::size_t n);

}  // namespace kestrane
