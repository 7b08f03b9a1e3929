#pragma once
// Numbers read and written with the user's locale settings: the parameter fields
// of the main window and its easting and northing outputs. The settings are an
// argument, so that the window can take them from the locale once at start-up and
// tests can use several side by side. The same rounding as kestrane/NumberText.h,
// with the locale's separators.

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrane/Export.h"

namespace kestrane {

// The separators of a locale, as single 8-bit (Latin-1) characters.
struct TFormatSettings {
  char DecimalSeparator;
  char ThousandSeparator;
};

inline constexpr TFormatSettings kEnglishFormatSettings{'.', ','};
inline constexpr TFormatSettings kGermanFormatSettings{',', '.'};

// The number formats of FloatToStrF that the program uses.
enum TFloatFormat : std::uint8_t {
  ffFixed,   // no thousands separators
  ffNumber,  // thousands separators between groups of three whole digits
};

// Reads a number with the locale's decimal separator: optional spaces; an optional
// "+" or "-"; digits, optionally followed by the decimal separator and more digits
// (at least one digit or the separator; a lone separator reads as 0); optionally
// "E" or "e", an optional sign and exponent digits (none counts as 0, as in the
// number reading of angle texts); optional spaces. Thousands separators and every
// other character, an empty text, a text of spaces only, a lone sign and an
// overflow throw EConvertError naming the text.
KESTRANE_API long double StrToFloat(std::string_view text, const TFormatSettings& settings);

// Writes x rounded to `digits` decimals (clamped to 0 to 18), halves away from
// zero, but to no more than `precision` significant digits (clamped to 1 to 18),
// judged on the 18-digit decimal expansion as FixedPointText does: a "-" for a
// negative result that is not zero, the whole part (grouped by threes with the
// thousands separator for ffNumber), the decimal separator and exactly `digits`
// decimals (none and no separator when `digits` is 0).
//
// A value that so rounded has more than `precision` whole digits is written in the
// general (scientific) format instead: the significant digits with trailing zeros
// dropped, the decimal separator after the first one (when more follow), "E" and
// the decimal exponent with a "-" only when negative, no "+" and no leading zeros:
// FloatToStrF(123456789012345, ffNumber, 14, 3) is "1.2345678901235E14" and 1e14
// gives "1E14"; with German settings "1,2345678901235E14". StrToFloat reads it
// back with the same settings.
//
// Values that are not finite are written "INF", "-INF" and "NAN".
KESTRANE_API std::string FloatToStrF(long double x, TFloatFormat format, int precision,
                                     int digits, const TFormatSettings& settings);

}  // namespace kestrane
