#include "AngleInput.h"

#include <string>

#include "Blanks.h"
#include "LineError.h"
#include "kestrane/AngleReading.h"
#include "kestrane/Errors.h"
#include "kestrane/NumberText.h"
#include "kestrane/QuotedInput.h"

namespace kestrane {

namespace {

// The text being read, and the summary of the ELineError to throw instead of
// EConvertError when there is one.
struct TReading {
  std::string_view Text;
  std::string_view Summary;
};

[[noreturn]] void Fail(const TReading& reading, std::string_view why) {
  std::string message = QuotedInput(reading.Text);
  message.append(": ").append(why);
  if (!reading.Summary.empty()) throw ELineError(reading.Summary, message);
  throw EConvertError(message);
}

}  // namespace

TAngleReading ReadAngleText(std::string_view utf8, char decimalPoint) { return ReadAngleText(utf8, {}, decimalPoint); }

TAngleReading ReadAngleText(std::string_view utf8, std::string_view failureSummary, char decimalPoint) {
  // The library's reading says why a text is no angle without throwing or
  // allocating: the one exception of a failed line is this one.
  TAngleReading reading;
  TAngleRefusal why;
  if (!ReadAngleText(utf8, reading, why, decimalPoint)) Fail({TrimBlanks(utf8), failureSummary}, why.View());
  return reading;
}

long double ReadCoordinateText(std::string_view text, TCoordinateKind kind, std::string_view unreadable,
                               char decimalPoint) {
  const std::string_view trimmed = TrimBlanks(text);
  if (long double value; trimmed.size() != text.size() && ReadDecimal(trimmed, value, decimalPoint)) return value;
  if (kind == TCoordinateKind::Metres) {
    const TReading context{trimmed, unreadable};
    Fail(context, std::string("not a number of metres (the decimal point is \"") + decimalPoint + "\")");
  }
  const TAngleReading reading = ReadAngleText(text, unreadable, decimalPoint);
  const char h = reading.Hemisphere;
  const char* why = nullptr;
  if (kind == TCoordinateKind::Latitude && (h == 'E' || h == 'W')) why = "E and W are for longitudes";
  if (kind == TCoordinateKind::Longitude && (h == 'N' || h == 'S')) why = "N and S are for latitudes";
  if (kind == TCoordinateKind::Meridian && (h == 'N' || h == 'S')) why = "a meridian takes E or W, not N or S";
  if (why) Fail({trimmed, unreadable}, why);
  return reading.Value;
}

}  // namespace kestrane
