#pragma once
// Angle texts: writing an angle in decimal degrees as the text of a format, and
// reading such a text back. Texts are Latin-1; the degree sign is the byte 0xB0,
// the minute sign "'" and the second sign the double quote. No Qt.
//
// All arithmetic is in extended precision, each product and quotient formed in the
// order written (x * 60 * 60 is two multiplications by 60).
//
// Decimal places (pods): the formats are defined for 0 to 18. Every function here
// clamps pods into that range, so a negative pods writes and reads as 0 and one
// above 18 as 18 (beyond 18 decimals the 14-significant-digit limit leaves only
// zeros anyway); no text is longer than 18 decimals, however large pods is.

#include <optional>
#include <string>
#include <string_view>

#include "kestrane/Export.h"

#include "kestrane/AngleMask.h"

namespace kestrane {

struct TDMSTexts {
  std::string Degrees, Minutes, Seconds;
};
struct TDMTexts {
  std::string Degrees, Minutes;
};

// The unsigned component texts of x (degrees "000" to "360", minutes "00" to "59",
// seconds left-padded to two whole digits with pods decimals). The total of
// seconds is rounded to pods decimals and 14 significant digits, reduced to whole
// turns, and carried into minutes and degrees when the seconds round to 60.
// Throws EConvertError for a value that is not finite (or whose total of seconds
// overflows).
KESTRANE_API TDMSTexts DegreesToDMS(long double x, int pods);
// The same for the DM formats: the total of seconds is rounded to pods decimals
// of seconds, then the minutes are written with pods decimals.
KESTRANE_API TDMTexts DegreesToDM(long double x, int pods);

// ((|d| * 60 * 60 + |m| * 60) + |s|) seconds rounded as a written text rounds them,
// negated when d is negative (a negative zero included), then / 60 / 60.
KESTRANE_API long double DMSToDegrees(long double d, long double m, long double s, int pods);
// The same with |d| * 60 * 60 + |m| * 60.
KESTRANE_API long double DMToDegrees(long double d, long double m, int pods);

// The DEG text: the fixed-point text of |x| with pods decimals and the degree
// sign, left-padded with "0" to at least three whole digits ("033.6619\xB0").
// Not reduced to whole turns. From 10^14 degrees on, the scientific form of
// FixedPointText followed by the degree sign, unpadded. Throws EConvertError for
// a value that is not finite.
KESTRANE_API std::string DegText(long double x, int pods);

// The text that the angle field shows for `value` in format `mask`; nullopt for
// amNone (and a value outside the enumeration): the field's text is left alone.
// Throws EConvertError for a value that is not finite.
KESTRANE_API std::optional<std::string> AngleToText(long double value, TAngleMask mask, int pods);

// The angle that a field's text (its full text, each unfilled position a space)
// reads as in format `mask`; nullopt for amNone (and a value outside the
// enumeration): nothing is read. Spaces read as "0". Throws EConvertError when a
// component the format needs is missing, empty or not a number, when minutes
// or seconds are 60 or more, and when the degrees have a sign and the text ends
// in a hemisphere letter (N, S, E or W), in any format.
KESTRANE_API std::optional<long double> TextToAngle(std::string_view text, TAngleMask mask, int pods);

}  // namespace kestrane
