#pragma once
// Reading an angle as people write it: the one reading of the angles that are
// typed or pasted into Kestrane (kestrane-convert's arguments and lines, a
// paste into an angle field). No Qt.
//
// An angle text (UTF-8) is either
//   - a decimal number, as ReadDecimal reads it (an optional sign, digits with
//     an optional decimal point, an optional exponent): decimal degrees as they
//     stand; or
//   - degrees, minutes and seconds (or degrees and minutes, or degrees alone),
//     recognised by their symbols and read exactly as the angle field reads the
//     same angle in its own layout (TextToAngle), with the decimal places the
//     text has.
//
// The symbols, with the look-alikes that other keyboards and fonts give:
//
//   after the degrees     °  d  D  º (U+00BA)  ˚ (U+02DA)
//   after the minutes     '  m  M  ′ (U+2032)  ’ (U+2019)  ‘ (U+2018)
//   after the seconds     "  ″ (U+2033)  ” (U+201D)  “ (U+201C), two minute
//                         signs together (''), and an "s" straight after the
//                         number that follows a minute sign (33d39m42.665s)
//   between components    ":" (33:39:42.665, 33:39), with no other symbols;
//                         or blanks alone (33 39 42.665)
//   first                 a sign: "+", "-" or "−" (U+2212, the minus sign)
//   first or last         a hemisphere letter N, S, E or W, either case; an
//                         "s" that is no second sign is South
//
// Blanks (spaces and tabs) around the text and between its parts are ignored.
// Three components are a DMS layout, two a DM layout, one a DEG layout: with a
// hemisphere letter the latitude (N, S) or longitude (E, W) layout, with a sign
// the Sign layout, else the plain one. Decimal degrees with a hemisphere
// letter (33.66S, 33.66°S), which no layout has, are read as the Sign DEG
// layout with the letter's sign; a sign and a number of degrees with neither
// degree sign nor letter ("− 33.66") are a decimal number.
//
// Only the last component may have decimals (one decimal point); its digits
// after the point are the decimal places read with. A sign with a hemisphere
// letter must agree with it (-33°S; +33°S is refused). Minutes and seconds of
// 60 or more add up as they stand, as in the field. Whether the letter suits
// the axis (a latitude given with E) is the caller's to judge:
// TAngleReading::Hemisphere tells it.
//
// Examples, each read as the field reads the same angle:
//   33°39'42.6650"S   -033°39'42.6650"   +151°19.1448'   33°39.7111'S
//   -033.6619°        33.66S             151:19:08.6881E  33°39′42.665″S
//   S33°39'42.665"    33d39m42.665s S    33º39’42.665”S   33°39'42.665''S
//   33 39 42.665 S    −33.6618513917

#include <cstddef>
#include <string_view>

#include "kestrane/AngleMask.h"
#include "kestrane/Export.h"

namespace kestrane {

// An angle text, read.
struct TAngleReading {
  long double Value = 0;     // decimal degrees, north and east positive
  TAngleMask Mask = amNone;  // the layout recognised; amNone for a decimal number
  int Pods = 0;              // the decimal places of its last component
  char Hemisphere = 0;       // 'N', 'S', 'E', 'W', or 0 when the text has none
};

// Why a text is no angle: a phrase to follow the quoted text in a message
// ("empty", "not a number or an angle", "two hemisphere letters", "the sign +
// and the hemisphere letter S disagree", "the minutes need the minute sign
// '", ...), of at most kAngleRefusalMaxSize bytes, held in place: a refusal
// allocates nothing and leaves nothing to destroy, so that a caller that
// reports many (a file's failed lines) pays for no more than its own report.
inline constexpr std::size_t kAngleRefusalMaxSize = 128;
struct TAngleRefusal {
  char Text[kAngleRefusalMaxSize];
  std::size_t Size = 0;
  std::string_view View() const { return {Text, Size}; }
};

// Reads an angle text in any of the forms above.
//
// @param utf8          the text, UTF-8; blanks around it are ignored.
// @param reading       [out] the angle read; left as it was when the text does
//                      not read.
// @param why           [out] when the text does not read, why; left as it was
//                      otherwise.
// @param decimalPoint  the decimal point of a decimal number and of the last
//                      component: "." or, for a spreadsheet's texts, ",".
// @return              true when the text reads as an angle, false when not.
//
// A text that does not read is no error here: nothing is thrown for any text,
// and nothing allocated for a refusal, so that a caller that refuses many texts
// pays no exception for each (the command line throws its own, once). Plain
// decimal numbers, the common case, are read in the one call to ReadDecimal.
KESTRANE_API bool ReadAngleText(std::string_view utf8, TAngleReading& reading, TAngleRefusal& why,
                                char decimalPoint = '.');

}  // namespace kestrane
