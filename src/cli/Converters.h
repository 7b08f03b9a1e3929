#pragma once
// The line conversions of kestrane-convert, and where a new command plugs in.
//
// A point conversion (grid, geo, zone, datum, geodesic, line) turns the texts
// of a point's coordinates into result fields. The record converter finds
// those coordinates in each line, blank-separated or a CSV row under a header
// row, and writes the line's output around the results: the other fields
// passed through, the error column, the header row extended. "angle" converts
// a line that is one angle.
//
// Adding a command whose lines hold coordinates (a datum transformation's
// LAT LON [H], a geodesic's LAT1 LON1 LAT2 LON2, ...):
//
//  1. Describe its coordinates once, as a static TCoordinateList: each one's
//     kind (cli/AngleInput.h: metres, latitude, longitude, any angle), the
//     reasons a line fails with ("missing height", "unreadable height"; fixed
//     texts), its name in header messages and the header names it goes by.
//     The first Required are needed on every line; the rest are optional and
//     trailing (a height): a line or a CSV file may leave them out.
//  2. Derive a TPointConverter: Fields() gives that list and the names of its
//     result columns; Convert() reads the texts (TPointFields::Read, the one
//     reading of a coordinate) and appends the results in the line's
//     TFieldStyle: numbers with AppendNumbers, angles with AppendAngle
//     (cli/AngleOutput.h), texts with AppendTextField, the style's separator
//     between them. It is called concurrently, so it keeps no state per line;
//     it throws ELineError for a line that cannot convert (LineResult in
//     cli/LineError.h turns the core's refusal into one). (tests/cli/
//     RecordConverterTest.cpp has one of three coordinates, the last
//     optional.) Where the core converts many points at a call faster than
//     one at a time, NewBatch() may give a TPointBatch as well: Convert()
//     split into its reading, its computing and its writing, the first and
//     the last shared with Convert(), so that the record converter reads the
//     points of up to TLineRun::kMaxLines lines, converts them in one call and
//     writes each line as Convert() would. A line it cannot read, and every
//     line of a call that fails, goes by Convert() instead, which says why.
//  3. Add the command to the tables of cli/CommandOptions.cpp: kCommands (its
//     name, its coordinate list, a function building its point converter
//     from the command line); its bit in kRecords, which gives it --csv,
//     --delimiter and --columns, and in kGridCommands if it works on the grid
//     of the grid options (--preset, --a, --k0, ...), or in
//     kEllipsoidCommands if on their ellipsoid alone; kOptions for its own
//     options (name, commands, handler). What the options give is built, and
//     checked, before any line is read (cli/Builders.h).
//
// TRecordConverters then gives the command, unchanged and as for grid: CSV
// with a header row (its names found in any case, blanks ignored; a header
// problem reported once per file), --columns by name or number, the other
// fields passed through on blank-separated lines, the error column and the
// failed line kept in its place.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AngleInput.h"
#include "LinePipeline.h"
#include "kestrane/AngleMask.h"
#include "kestrane/NumberText.h"

namespace kestrane {

// The most coordinates a point conversion reads from a line.
inline constexpr std::size_t kMaxCoordinates = 8;

// One coordinate of a line.
struct TCoordinateField {
  TCoordinateKind Kind;
  std::string_view Name;                  // "latitude", for messages about headers
  std::string_view Missing, Unreadable;   // "missing latitude", "unreadable latitude"
  std::vector<std::string_view> Headers;  // "lat", "latitude": the header names it goes by
};

// The coordinates of a conversion's lines, in their order on a line.
struct TCoordinateList {
  std::vector<TCoordinateField> Fields;
  std::size_t Required = 0;  // the first Required are needed; the others may be left out
};

// How the texts of a line are read and its output fields written.
struct TFieldStyle {
  char Separator = ' ';      // between output fields
  bool Csv = false;          // the line is a CSV row
  char DecimalPoint = '.';   // of the numbers read and written: "," with --decimal-comma
};

// Appends numbers as fields of a line (AppendFixed), the separator between them.
inline void AppendNumbers(TTextBuffer& out, std::initializer_list<TFixed> numbers, const TFieldStyle& style) {
  AppendFixed(out, numbers, style.Separator, style.DecimalPoint);
}

// Appends a field of text (UTF-8); in a CSV row quoted, its quotes doubled,
// when it holds the separator, a quote, CR or LF (RFC 4180).
void AppendTextField(TTextBuffer& out, std::string_view text, const TFieldStyle& style);

// What a point conversion reads and writes, for the record converter.
struct TPointFields {
  const TCoordinateList& Coordinates;
  std::vector<std::string_view> Results;  // the result columns: "easting", "northing", ...

  // The value of coordinate i from its text (ReadCoordinate; the record
  // converter hands the texts without blanks around them); throws ELineError
  // with its Unreadable reason.
  long double Read(std::size_t i, std::string_view text, const TFieldStyle& style) const {
    const TCoordinateField& field = Coordinates.Fields[i];
    return ReadCoordinate(text, field.Kind, field.Unreadable, style.DecimalPoint);
  }
};

// The points of several lines converted together (TPointConverter::NewBatch),
// each in its place: read, all converted in one call, then written. Used by
// one thread at a time.
class TPointBatch {
public:
  static constexpr std::size_t kMaxPoints = TLineRun::kMaxLines;
  virtual ~TPointBatch() = default;
  // Reads the point of a line's coordinates (as TPointConverter::Convert
  // takes them) into place k, below kMaxPoints. Throws where Convert would
  // fail before converting.
  virtual void Read(std::size_t k, std::span<const std::string_view> coordinates, const TFieldStyle& style) = 0;
  // Converts the points of places [0, count) together, each bit for bit as
  // Convert converts it; throws where any has no answer.
  virtual void Convert(std::size_t count) = 0;
  // Appends place k's result fields, byte for byte as Convert appends them.
  virtual void Write(std::size_t k, const TFieldStyle& style, TTextBuffer& out) const = 0;
};

// The conversion of one point; called concurrently from several threads.
class TPointConverter {
public:
  virtual ~TPointConverter() = default;
  virtual const TPointFields& Fields() const = 0;
  // Appends the result fields for the coordinates' texts (one per coordinate
  // of Fields(); an optional one left out is empty) in the line's style.
  // Throws ELineError, or EMathError for an arithmetic fault.
  virtual void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                       TTextBuffer& out) const = 0;
  // Where the points convert faster together: a batch, one for each run of
  // lines (above). nullptr, the default: each point is converted alone.
  virtual std::unique_ptr<TPointBatch> NewBatch() const { return nullptr; }
};

// A column given by --columns: a header name (case and blanks ignored) or a
// 1-based number.
struct TColumnChoice {
  std::string Name;  // empty when Number is given
  int Number = 0;
};

struct TRecordSettings {
  bool Csv = false;     // CSV rows under a header row (RFC 4180), else blank-separated fields
  char Delimiter = ',';
  bool DecimalComma = false;  // numbers have "," as their decimal point; blanks alone separate fields
  std::vector<TColumnChoice> Columns;  // --columns, one per coordinate (the optional ones may be left out)
};

// The lines of a point conversion.
//
// Blank-separated lines: the fields are separated by runs of blanks, or by
// commas when the line holds one (blanks around them ignored; not with a
// decimal comma). The
// coordinates are the first fields or the numbered columns; the output is the
// results, then every other field in its order, each after one blank. A
// failed line's output is "error: REASON".
//
// CSV: the first line of each input is its header row, and its output is the
// header row unchanged with the result names and "error" appended. The
// coordinates are the columns given, else the columns named as the point
// conversion's coordinates are (any case, blanks ignored), else, when no
// needed coordinate is named, the first columns. A header that cannot serve
// (a column given that it lacks, only some of the coordinates named) is
// reported once for the input, and its rows keep their fields with
// "unusable header" in the error field. Each row's output is
// the row unchanged (short rows padded with empty fields to the header's
// count), the result fields and the error field, empty when the row
// converted. A failed row gets empty result fields and the reason; a row that
// cannot be kept as it stands (a quote left open, more fields than the
// header) becomes its whole text as one quoted field, so that every output
// row has the same fields.
class TRecordConverters : public TInputConverters {
public:
  TRecordConverters(const TPointConverter& point, TRecordSettings settings);
  ~TRecordConverters() override;
  bool ReadsHeader() const override { return settings_.Csv; }
  std::shared_ptr<const TLineConverter> ForInput(const TInputHead& head, std::string& problem) const override;

  class TConverter;
  class TRun;

private:
  const TPointConverter& point_;
  TRecordSettings settings_;
  std::shared_ptr<const TLineConverter> blankSeparated_;  // the same for every input
};

struct TAngleSettings {
  bool ToValue = false;    // write decimal degrees, 21 significant digits
  TAngleMask To = amDMS;   // otherwise this layout
  int Decimals = 4;        // of the last component
  char DecimalPoint = '.';  // of the angles read and written
};

// A line holds one angle; the output is it in the layout asked for, exactly as
// the angle field shows that value (UTF-8).
class TAngleLineConverter : public TLineConverter {
public:
  explicit TAngleLineConverter(const TAngleSettings& settings) : settings_(settings) {}
  void Convert(std::string_view line, TTextBuffer& out) const override;
  void AppendFailureLine(std::string_view line, std::string_view summary, TTextBuffer& out) const override;
  std::string FailureHint(std::string_view line, std::string_view summary) const override;

private:
  TAngleSettings settings_;
};

}  // namespace kestrane
