#pragma once
// Reading the coordinates a user types on the command line or in a file:
// metres, and angles in any of the forms of kestrane/AngleReading.h (signed
// decimal degrees, or degrees, minutes and seconds recognised by their symbols
// and read exactly as the angle field reads them). What is the command line's
// own: the kind of each coordinate and the hemisphere letters it allows, and
// its errors (EConvertError, or ELineError where a failed line costs one
// exception).

#include <cstdint>
#include <string_view>

#include "Blanks.h"
#include "kestrane/AngleReading.h"
#include "kestrane/NumberText.h"

namespace kestrane {

// What a coordinate text stands for, and so how it may be written.
enum class TCoordinateKind : std::uint8_t {
  Metres,     // a decimal number (an easting, a northing, a height)
  Latitude,   // a decimal number of degrees or an angle text, not with E or W
  Longitude,  // the same, not with N or S
  Meridian,   // a longitude given as an option: not with N or S
  Angle,      // a decimal number of degrees or an angle text, any hemisphere
  Text,       // a text its conversion reads itself (an MGRS reference), not ReadCoordinate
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

// Reads an angle text (UTF-8) as the library's ReadAngleText does
// (kestrane/AngleReading.h). Throws EConvertError whose message quotes the
// text and says what is wrong.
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
