#pragma once
// Reading the angles a user types on the command line or in a file: signed
// decimal degrees, or a text in one of the angle field's layouts, recognised by
// its symbols and read exactly as the field reads it.
//
// Symbols (blanks between them are ignored):
//   degree sign   "°" or "d"          after the degrees
//   minute sign   "'"                 after the minutes
//   second sign   "\""                after the seconds
//   sign          leading "+" or "-"  the Sign layouts
//   hemisphere    trailing N, S, E, W (either case): N/S the latitude layouts,
//                 E/W the longitude layouts
// The decimal places are the digits after "." in the last component; only the
// last component may have them. "33°39'42.665\"S" reads as amLatDMS with 3
// decimal places; "-33.5°" as amSignDEG; "33.5S" and "33.5°S" as decimal degrees
// with a hemisphere, read like "-33.5°" in amSignDEG.

#include <cstdint>
#include <string_view>

#include "Blanks.h"
#include "kestrane/AngleMask.h"
#include "kestrane/NumberText.h"

namespace kestrane {

// What a coordinate text stands for, and so how it may be written.
enum class TCoordinateKind : std::uint8_t {
  Metres,     // a decimal number (an easting, a northing, a height)
  Latitude,   // a decimal number of degrees or an angle text, not with E or W
  Longitude,  // the same, not with N or S
  Meridian,   // a longitude given as an option: not with N or S
  Angle,      // a decimal number of degrees or an angle text, any hemisphere
};

// The one place that decides how a coordinate text reads (blanks around it
// ignored): a decimal number (ReadDecimal) stands as it is, degrees or metres;
// for the angle kinds any other text is read as an angle text (ReadAngleText
// below), and a hemisphere letter of the other axis is refused. Throws
// ELineError(unreadable, the reason) when `unreadable` is not empty (a fixed
// text: "unreadable latitude"), else EConvertError; the message quotes the
// text. With a decimal point of "," (--decimal-comma) numbers and the last
// component of an angle are written with it.
inline long double ReadCoordinate(std::string_view text, TCoordinateKind kind, std::string_view unreadable,
                                  char decimalPoint = '.');

struct TAngleReading {
  long double Value = 0;   // decimal degrees
  TAngleMask Mask = amNone;  // the layout recognised; amNone for a plain decimal number
  int Pods = 0;            // its decimal places
  char Hemisphere = 0;     // 'N', 'S', 'E', 'W', or 0 when the text has none
};

// Reads an angle text (UTF-8). A plain decimal number (with an optional sign and
// exponent, as the number reading takes it) is decimal degrees as they stand; any
// other text is recognised as above and handed to the angle field's reading.
// Throws EConvertError whose message quotes the text and says what is wrong.
TAngleReading ReadAngleText(std::string_view utf8, char decimalPoint = '.');
// The same, throwing ELineError(failureSummary, the same message) instead: a
// failed line costs one exception, not two.
TAngleReading ReadAngleText(std::string_view utf8, std::string_view failureSummary, char decimalPoint = '.');

// ReadCoordinate for what is not a decimal number: out of line, so that the
// common case below does without it.
long double ReadCoordinateText(std::string_view text, TCoordinateKind kind, std::string_view unreadable,
                               char decimalPoint);

inline long double ReadCoordinate(std::string_view text, TCoordinateKind kind, std::string_view unreadable,
                                  char decimalPoint) {
  // The common case: a decimal number, its blanks already taken off as the
  // fields of a line are (the rest, blanks included, is read out of line).
  long double value;
  if (ReadDecimal(text, value, decimalPoint)) return value;
  return ReadCoordinateText(text, kind, unreadable, decimalPoint);
}

}  // namespace kestrane
