#include "cli/Converters.h"

#include <cstdio>
#include <string>

#include "cli/Blanks.h"
#include "cli/AngleInput.h"
#include "cli/FastNumberText.h"
#include "geodesy/UGeodesy.h"
#include "ostrel/AngleText.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"

namespace kestrane {

namespace {

// Splits a line into at most `max` fields and says how many it has (max + 1
// meaning "more"). Commas separate when there is one; otherwise runs of blanks.
int SplitFields(std::string_view line, std::string_view* fields, int max) {
  int count = 0;
  if (line.find(',') != std::string_view::npos) {
    for (;;) {
      const std::size_t comma = line.find(',');
      if (count == max) return max + 1;
      fields[count++] = TrimBlanks(line.substr(0, comma));
      if (comma == std::string_view::npos) return count;
      line.remove_prefix(comma + 1);
    }
  }
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return count;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (count == max) return max + 1;
    fields[count++] = line.substr(start, i - start);
  }
}

void Quote(std::string& detail, std::string_view text) {
  detail.clear();
  detail += '"';
  detail += text;
  detail += '"';
}

// Reads a latitude or a longitude into `value`. False, with `failure` filled,
// when the field does not read as an angle or carries the hemisphere letter
// `other1` or `other2` of the other coordinate.
bool ReadCoordinate(std::string_view field, std::string_view unreadable, char other1,
                    char other2, std::string_view otherWhy, long double& value,
                    TLineFailure& failure) {
  try {
    const TAngleReading reading = ReadAngleText(field);
    if (reading.Hemisphere == other1 || reading.Hemisphere == other2) {
      failure.Summary = unreadable;
      Quote(failure.Detail, field);
      failure.Detail += otherWhy;
      return false;
    }
    value = reading.Value;
    return true;
  } catch (const EConvertError& e) {
    failure.Summary = unreadable;
    failure.Detail = e.what();
    return false;
  }
}

}  // namespace

bool TGridLineConverter::Convert(std::string_view line, TTextBuffer& out,
                                 TLineFailure& failure) const {
  std::string_view fields[2];
  const int count = SplitFields(line, fields, 2);
  if (count < 2 || fields[0].empty() || fields[1].empty()) {
    const bool noLatitude = count == 0 || fields[0].empty();
    failure.Summary = noLatitude ? "missing latitude" : "missing longitude";
    failure.Detail.clear();
    return false;
  }
  if (count > 2) {
    failure.Summary = "extra field";
    failure.Detail = "a line holds a latitude and a longitude only";
    return false;
  }

  long double latitude, longitude;
  if (!ReadCoordinate(fields[0], "unreadable latitude", 'E', 'W',
                      ": E and W are for longitudes", latitude, failure) ||
      !ReadCoordinate(fields[1], "unreadable longitude", 'N', 'S',
                      ": N and S are for latitudes", longitude, failure))
    return false;

  TGridCoordinates grid;
  try {
    grid = GeographicToGrid(latitude, longitude, settings_.CentralMeridian, settings_.A,
                            settings_.F, settings_.K0, settings_.FalseEasting,
                            settings_.FalseNorthing);
  } catch (const EMathError& e) {
    failure.Summary = "arithmetic fault";
    failure.Detail = e.what();
    return false;
  }
  const char separator = settings_.Csv ? ',' : ' ';
  AppendFixed(out, grid.Easting, settings_.Precision);
  out.Append(separator);
  AppendFixed(out, grid.Northing, settings_.Precision);
  out.Append(separator);
  AppendFixed(out, grid.Convergence, kConvergenceDecimals);
  out.Append(separator);
  AppendFixed(out, grid.Scale, kScaleDecimals);
  return true;
}

void TGridLineConverter::AppendFailureLine(const TLineFailure& failure, TTextBuffer& out) const {
  out.Append("error: ");
  out.Append(failure.Summary);
  if (settings_.Csv) out.Append(",,,");  // the row keeps its four columns
}

bool TAngleLineConverter::Convert(std::string_view line, TTextBuffer& out,
                                  TLineFailure& failure) const {
  const std::string_view text = TrimBlanks(line);
  if (text.empty()) {
    failure.Summary = "missing angle";
    failure.Detail.clear();
    return false;
  }
  long double value;
  try {
    value = ReadAngleText(text).Value;
  } catch (const EConvertError& e) {
    failure.Summary = "unreadable angle";
    failure.Detail = e.what();
    return false;
  }
  if (settings_.ToValue) {
    char digits[64];
    const int n = std::snprintf(digits, sizeof digits, "%.21Lg", value);
    out.Append(std::string_view(digits, static_cast<std::size_t>(n)));
    return true;
  }
  try {
    const std::optional<std::string> shown = AngleToText(value, settings_.To, settings_.Pods);
    out.Append(Latin1ToUtf8(shown.value_or(std::string())));
  } catch (const EConvertError& e) {
    failure.Summary = "cannot write angle";
    failure.Detail = e.what();
    return false;
  }
  return true;
}

void TAngleLineConverter::AppendFailureLine(const TLineFailure& failure, TTextBuffer& out) const {
  out.Append("error: ");
  out.Append(failure.Summary);
}

}  // namespace kestrane
