// The record converter (cli/Converters.h): a point conversion's coordinates
// found in blank-separated lines or CSV rows, and the line written around its
// results.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "BlankFields.h"
#include "Blanks.h"
#include "Converters.h"
#include "CsvRow.h"
#include "LineError.h"
#include "kestrane/QuotedInput.h"

namespace kestrane {

namespace {

// The texts of a line's coordinates, left unset past the count in use: zeroing
// the whole array for every line would cost a good part of the line's own
// handling.
struct TCoordinateTexts {
  TCoordinateTexts() {}
  union {
    std::string_view Items[kMaxCoordinates];
  };
  // The first `count`, empty.
  void Clear(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) Items[k] = {};
  }
};

}  // namespace

// Where one input's coordinates are, and the conversion of its lines.
class TRecordConverters::TConverter : public TLineConverter {
public:
  // Columns[k] is coordinate k's 0-based column, -1 where it is left out.
  struct TColumns {
    std::vector<int> Columns;
    std::size_t HeaderFields = 0;  // CSV: the header's fields (1 at least when it cannot be read)
    std::string Problem;           // CSV: why the header cannot serve; empty when it can
    bool ByteOrderMark = false;    // CSV: the input began with one, which its output keeps
  };

  TConverter(const TPointConverter& point, const TRecordSettings& settings, TColumns columns)
      : point_(point),
        coordinates_(point.Fields().Coordinates),
        csv_(settings.Csv),
        delimiter_(settings.Delimiter),
        commas_(!settings.Csv && !settings.DecimalComma),
        style_{settings.Csv ? settings.Delimiter : ' ', settings.Csv, settings.DecimalComma ? ',' : '.'},
        columns_(std::move(columns)),
        count_(coordinates_.Fields.size()),
        required_(coordinates_.Required) {
    for (std::size_t k = 0; k < count_; ++k) {
      const auto column = static_cast<std::size_t>(columns_.Columns[k]);
      column_[k] = column;
      if (column < 64)
        nearColumns_ |= std::uint64_t{1} << column;
      else if (columns_.Columns[k] >= 0)
        farColumns_ = true;
    }
  }

  // Where a line's coordinates are, and what its output needs of the line
  // again.
  struct TLocated {
    TCoordinateTexts Texts;
    TFewFields Few;             // blank-separated: the line's fields, when SplitAtBlanks took them
    bool FewFields = false;
    std::size_t CsvFields = 0;  // CSV: the row's fields
    std::string Plain;          // CSV: the texts of fields with doubled quotes, made single
  };

  void Convert(std::string_view line, TTextBuffer& out) const override {
    if (!ReadsRows()) {
      // The header's problem is reported once for the input; each row keeps
      // its fields and says why it has no results.
      AppendFailureLine(line, "unusable header", out);
      return;
    }
    TLocated at;
    Locate(line, at);
    Write(line, at, out, [&] { point_.Convert(Texts(at), style_, out); });
  }
  std::string FailureHint(std::string_view line, std::string_view summary) const override {
    // A CSV row between commas cannot tell a decimal comma from its delimiter.
    if (style_.DecimalPoint == ',' || (csv_ && delimiter_ == ',')) return {};
    return DecimalCommaHint(line, summary);
  }
  void AppendFailureLine(std::string_view line, std::string_view summary, TTextBuffer& out) const override;
  void AppendHeader(std::string_view header, TTextBuffer& out) const override;
  std::unique_ptr<TLineRun> NewRun() const override;

  // The steps of Convert, for TRun too. Whether the lines are read at all
  // (not under a header that cannot serve).
  bool ReadsRows() const { return !csv_ || columns_.Problem.empty(); }
  // Finds the line's coordinates; throws ELineError where the line cannot
  // give them.
  void Locate(std::string_view line, TLocated& at) const {
    if (csv_)
      LocateInRow(line, at);
    else
      LocateInFields(line, at);
  }
  std::span<const std::string_view> Texts(const TLocated& at) const { return {at.Texts.Items, count_}; }
  const TFieldStyle& Style() const { return style_; }
  // Appends the line's output, the result fields appended by results() in
  // their place.
  template <class Results>
  void Write(std::string_view line, const TLocated& at, TTextBuffer& out, Results&& results) const {
    if (csv_) {
      out.Append(line);
      if (const std::size_t padding = columns_.HeaderFields - at.CsvFields; padding == 0)
        out.Append(delimiter_);
      else
        AppendRepeated(out, delimiter_, padding + 1);
      results();
      out.Append(delimiter_);  // and no error
      return;
    }
    results();
    if (at.FewFields) {
      // The other fields (at most TFewFields::kMax, so all below 64), in their order.
      const TFewFields& few = at.Few;
      for (std::uint64_t others = LowBits(few.Count) & ~nearColumns_; others; others &= others - 1) {
        out.Append(' ');
        out.Append(few.Field(static_cast<std::size_t>(__builtin_ctzll(others))));
      }
      return;
    }
    ForEachField(line, commas_, [&](std::size_t index, std::string_view field) {
      if (IsCoordinateColumn(index)) return;
      out.Append(' ');
      out.Append(field);
    });
  }

private:
  void LocateInFields(std::string_view line, TLocated& at) const;
  void LocateInRow(std::string_view line, TLocated& at) const;
  // The texts of the coordinates, empty where one is left out: the required
  // ones must be there.
  void CheckRequired(const std::string_view* texts) const {
    for (std::size_t k = 0, required = required_; k < required; ++k)
      if (texts[k].empty()) throw ELineError(coordinates_.Fields[k].Missing, "");
  }
  bool IsCoordinateColumn(std::size_t index) const {
    if (index < 64) return (nearColumns_ >> index) & 1;
    if (farColumns_)
      for (std::size_t k = 0; k < count_; ++k)
        if (column_[k] == index) return true;
    return false;
  }

  const TPointConverter& point_;
  const TCoordinateList& coordinates_;
  bool csv_;
  char delimiter_;
  bool commas_;        // blank-separated lines: a comma separates fields
  TFieldStyle style_;  // of the coordinates and the results
  TColumns columns_;
  std::size_t count_;                     // the coordinates
  std::size_t required_;                  // ... needed on every line
  std::size_t column_[kMaxCoordinates];   // columns_.Columns, a column left out as SIZE_MAX
  std::uint64_t nearColumns_ = 0;         // the coordinates' columns below 64, as bits
  bool farColumns_ = false;               // ... and whether any is beyond
};

void TRecordConverters::TConverter::LocateInFields(std::string_view line, TLocated& at) const {
  const std::size_t count = count_;
  std::string_view* const texts = at.Texts.Items;
  TFewFields& few = at.Few;
  few.Count = 0;
  at.FewFields = SplitAtBlanks(line, commas_, few);
  if (at.FewFields) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t column = column_[k];
      texts[k] = column < few.Count ? few.Field(column) : std::string_view();
    }
  } else {
    at.Texts.Clear(count);
    ForEachField(line, commas_, [&](std::size_t index, std::string_view field) {
      for (std::size_t k = 0; k < count; ++k)
        if (column_[k] == index) texts[k] = field;
    });
  }
  CheckRequired(texts);
}

void TRecordConverters::TConverter::LocateInRow(std::string_view line, TLocated& at) const {
  const std::size_t count = count_;
  at.Texts.Clear(count);
  std::string_view* const texts = at.Texts.Items;
  bool escaped = false;
  const TCsvRowScan scan = ScanCsvRow(line, delimiter_, [&](std::size_t index, std::string_view text, bool doubled) {
    for (std::size_t k = 0; k < count; ++k) {
      if (column_[k] == index) {
        texts[k] = text;
        escaped = escaped || doubled;
      }
    }
  });
  if (scan.Problem) throw ELineError("unreadable row", scan.Problem);
  if (scan.Fields > columns_.HeaderFields)
    throw ELineError("extra field", std::to_string(scan.Fields) + " fields where the header has " +
                                        std::to_string(columns_.HeaderFields));
  at.CsvFields = scan.Fields;
  if (escaped) {
    // Only for fields with doubled quotes.
    std::string& plain = at.Plain;
    plain.clear();
    plain.reserve(line.size());
    for (std::size_t k = 0; k < count; ++k) {
      if (texts[k].find('"') == std::string_view::npos) continue;
      const std::size_t start = plain.size();
      AppendUnescaped(plain, texts[k]);
      texts[k] = std::string_view(plain).substr(start);
    }
  }
  for (std::size_t k = 0; k < count; ++k) texts[k] = TrimBlanks(texts[k]);
  CheckRequired(texts);
}

// Up to TLineRun::kMaxLines lines whose points the point conversion's batch
// converts together: each line located and its point read, the points
// converted in one call, each line written around its results. A line that
// cannot be located or read, and every line of a call that fails, is left to
// TConverter::Convert, which fails or converts it exactly as it would alone.
class TRecordConverters::TRun : public TLineRun {
public:
  TRun(const TConverter& converter, std::unique_ptr<TPointBatch> batch)
      : converter_(converter), batch_(std::move(batch)) {}

  void Prepare(const std::string_view* lines, std::size_t count) override {
    lines_ = lines;
    std::size_t points = 0;
    for (std::size_t j = 0; j < count; ++j) {
      place_[j] = kAlone;
      try {
        converter_.Locate(lines[j], located_[j]);
        batch_->Read(points, converter_.Texts(located_[j]), converter_.Style());
        place_[j] = points++;
      } catch (...) {
        // Convert says what is wrong with it, in its place.
      }
    }
    if (points == 0) return;
    try {
      batch_->Convert(points);
    } catch (...) {
      std::fill(place_, place_ + count, kAlone);
    }
  }

  void Convert(std::size_t j, TTextBuffer& out) override {
    const std::size_t place = place_[j];
    if (place == kAlone) {
      converter_.Convert(lines_[j], out);
      return;
    }
    converter_.Write(lines_[j], located_[j], out, [&] { batch_->Write(place, converter_.Style(), out); });
  }

private:
  static constexpr std::size_t kAlone = SIZE_MAX;  // the line's place: none, converted alone
  const TConverter& converter_;
  std::unique_ptr<TPointBatch> batch_;
  const std::string_view* lines_ = nullptr;
  std::size_t place_[kMaxLines];  // each line's point in the batch
  TConverter::TLocated located_[kMaxLines];
};

std::unique_ptr<TLineRun> TRecordConverters::TConverter::NewRun() const {
  if (!ReadsRows()) return nullptr;
  std::unique_ptr<TPointBatch> batch = point_.NewBatch();
  if (!batch) return nullptr;
  return std::make_unique<TRun>(*this, std::move(batch));
}

void TRecordConverters::TConverter::AppendFailureLine(std::string_view line, std::string_view summary,
                                                      TTextBuffer& out) const {
  if (!csv_) {
    out.Append("error: ");
    out.Append(summary);
    return;
  }
  const TCsvRowScan scan = ScanCsvRow(line, delimiter_);
  const std::size_t headerFields = std::max<std::size_t>(columns_.HeaderFields, 1);
  if (!scan.Problem && scan.Fields <= headerFields) {
    out.Append(line);
    AppendRepeated(out, delimiter_, headerFields - scan.Fields);
  } else {
    // The row's whole text in its first field: kept, and the row has the header's fields.
    AppendQuotedField(out, line);
    AppendRepeated(out, delimiter_, headerFields - 1);
  }
  AppendRepeated(out, delimiter_, point_.Fields().Results.size() + 1);  // empty results, then the error
  AppendCsvField(out, summary, delimiter_);
}

void TRecordConverters::TConverter::AppendHeader(std::string_view header, TTextBuffer& out) const {
  if (columns_.ByteOrderMark) out.Append("\xEF\xBB\xBF");
  if (ScanCsvRow(header, delimiter_).Problem)
    AppendQuotedField(out, header);
  else
    out.Append(header);
  for (std::string_view name : point_.Fields().Results) {
    out.Append(delimiter_);
    out.Append(name);
  }
  out.Append(delimiter_);
  out.Append("error");
}

namespace {

// A header name or a name to find among them, as they are compared: blanks
// dropped, letters in lower case ("Lat itude " is "latitude").
std::string Comparable(std::string_view name) {
  std::string plain;
  for (char c : name)
    if (!IsBlank(c)) plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain;
}

// The header's names as a message lists them: "id, lat, lng", each as messages
// show input (cli/QuotedInput.h), the first dozen and then their count.
std::string NameList(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 12;
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
    list.append(i ? ", " : "").append(names[i].empty() ? "\"\"" : ShownName(names[i]));
  if (names.size() > kShown) list.append(", ... (" + std::to_string(names.size()) + " columns)");
  return list;
}

// The columns of a CSV input, from its header row, and what keeps them from
// serving if anything.
TRecordConverters::TConverter::TColumns ReadHeader(const TPointFields& fields, const TRecordSettings& settings,
                                                   const TInputHead& head) {
  TRecordConverters::TConverter::TColumns columns;
  columns.ByteOrderMark = head.ByteOrderMark;
  const TCoordinateList& coordinates = fields.Coordinates;
  const std::size_t count = coordinates.Fields.size();
  columns.Columns.assign(count, -1);
  if (head.TooLong) {
    columns.Problem = "the header row is too long";
    return columns;
  }
  const char delimiter = settings.Delimiter;
  // The header's names, blanks around them ignored.
  std::vector<std::string> names, comparable;
  const TCsvRowScan scan = ScanCsvRow(head.Header, delimiter, [&](std::size_t, std::string_view text, bool escaped) {
    std::string name;
    if (escaped)
      AppendUnescaped(name, text);
    else
      name = text;
    names.emplace_back(TrimBlanks(name));
    comparable.push_back(Comparable(name));
  });
  // A header of another delimiter (a spreadsheet's ";" between fields): the
  // option that reads it.
  std::string otherDelimiter;
  for (const auto& [c, option] : {std::pair{';', "--delimiter ';'"}, std::pair{'\t', "--delimiter tab"}})
    if (delimiter != c && head.Header.find(c) != std::string_view::npos && otherDelimiter.empty())
      otherDelimiter = std::string(c == ';' ? "\";\"" : "tabs") + " between its fields: give " + option;
  if (scan.Problem) {
    columns.HeaderFields = 1;
    columns.Problem = std::string("the header row cannot be read: ") + scan.Problem;
    if (!otherDelimiter.empty()) columns.Problem += "; it has " + otherDelimiter;
    return columns;
  }
  columns.HeaderFields = scan.Fields;
  if (scan.Fields == 1 && !otherDelimiter.empty() && coordinates.Required > 1) {
    columns.Problem = "the header row is one field, " + QuotedInput(names.empty() ? "" : names[0]) +
                      ", with " + otherDelimiter;
    return columns;
  }
  const auto find = [&](std::string_view name) {
    const std::string wanted = Comparable(name);
    for (std::size_t i = 0; i < comparable.size(); ++i)
      if (comparable[i] == wanted) return static_cast<int>(i);
    return -1;
  };
  if (!settings.Columns.empty()) {
    for (std::size_t k = 0; k < settings.Columns.size() && k < count; ++k) {
      const TColumnChoice& choice = settings.Columns[k];
      int& column = columns.Columns[k];
      if (choice.Name.empty()) {
        column = choice.Number - 1;
        if (static_cast<std::size_t>(choice.Number) > names.size() && columns.Problem.empty())
          columns.Problem = "no column " + std::to_string(choice.Number) + ": the header has " +
                            std::to_string(names.size()) + " (" + NameList(names) + ")";
      } else {
        column = find(choice.Name);
        if (column < 0 && columns.Problem.empty())
          columns.Problem = "no column " + QuotedInput(choice.Name) + " in " + NameList(names);
      }
    }
    return columns;
  }
  // The columns named as the coordinates go by. When none of the needed ones
  // is named, the first columns; when only some are, no guess.
  std::size_t found = 0;
  const TCoordinateField* missing = nullptr;
  for (std::size_t k = 0; k < count; ++k) {
    for (std::string_view name : coordinates.Fields[k].Headers)
      if (columns.Columns[k] = find(name); columns.Columns[k] >= 0) break;
    if (k < coordinates.Required) {
      if (columns.Columns[k] >= 0)
        ++found;
      else if (!missing)
        missing = &coordinates.Fields[k];
    }
  }
  if (found == 0) {
    for (std::size_t k = 0; k < coordinates.Required; ++k) columns.Columns[k] = static_cast<int>(k);
  } else if (missing) {
    columns.Problem = "no " + std::string(missing->Name) + " column in " + NameList(names);
  }
  return columns;
}

}  // namespace

TRecordConverters::TRecordConverters(const TPointConverter& point, TRecordSettings settings)
    : point_(point), settings_(std::move(settings)) {
  if (point_.Fields().Coordinates.Fields.size() > kMaxCoordinates)
    throw std::logic_error("more coordinates than a line is read for");
  if (settings_.Csv) return;
  // Blank-separated lines: the coordinates are the numbered fields, else the first ones.
  TConverter::TColumns columns;
  const std::size_t count = point_.Fields().Coordinates.Fields.size();
  for (std::size_t k = 0; k < count; ++k) {
    if (settings_.Columns.empty())
      columns.Columns.push_back(static_cast<int>(k));
    else
      columns.Columns.push_back(k < settings_.Columns.size() ? settings_.Columns[k].Number - 1 : -1);
  }
  blankSeparated_ = std::make_shared<TConverter>(point_, settings_, std::move(columns));
}

TRecordConverters::~TRecordConverters() = default;

std::shared_ptr<const TLineConverter> TRecordConverters::ForInput(const TInputHead& head,
                                                                  std::string& problem) const {
  if (!settings_.Csv) return blankSeparated_;
  TConverter::TColumns columns = ReadHeader(point_.Fields(), settings_, head);
  if (!columns.Problem.empty()) problem = "unusable header: " + columns.Problem;
  return std::make_shared<TConverter>(point_, settings_, std::move(columns));
}

void AppendTextField(TTextBuffer& out, std::string_view text, const TFieldStyle& style) {
  if (style.Csv)
    AppendCsvField(out, text, style.Separator);  // quoted where it must be (an angle's ' and ")
  else
    out.Append(text);
}

}  // namespace kestrane
