#pragma once
// Decimal number texts as Kestrane reads and writes them, whatever the C
// library's locale: reading a decimal correctly rounded to extended
// precision, and writing fixed decimals rounded half away from zero as judged
// on the 18-significant-digit expansion, the window's rounding (6274068.8365,
// whose binary value lies just below the half, gives "6274068.837"). The
// fast forms read and write numbers in lines of text without allocation:
// ReadDecimal, and AppendFixed into a TTextBuffer, whose common case is
// inline (kestrane/NumberTextInline.h). A value that is not finite, where a
// text is wanted of it, and a text that is not a number throw EConvertError
// naming it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "kestrane/Export.h"
#include "kestrane/TextBuffer.h"

namespace kestrane {

// Decimals a fixed-point text can have, the angle texts' and AppendFixed's.
inline constexpr int kMaxFixedPointDecimals = 18;

// --- Texts ---

// The fixed-point text of x with `decimals` decimals (0 to 18; values outside are
// clamped into that range), keeping at most 14 significant digits. The digits come
// from the decimal expansion of |x| to 18 significant digits, rounded half away
// from zero as judged on that expansion; trailing decimals beyond the 14th
// significant digit are zeros. A result of zero has no sign ("-0.00001" with 4
// decimals gives "0.0000").
//
// A number that needs more than 14 whole digits after rounding has no fixed-point
// form; it is written in scientific form with its 14 significant digits, trailing
// zeros dropped, as ReadNumber reads it back: "1.2345678901235E14", "-1E20".
//
// A value that is not finite throws EConvertError naming "INF", "-INF" or "NAN".
KESTRANE_API std::string FixedPointText(long double x, int decimals);

// The text of a value that is not finite: "NAN", "INF" or "-INF".
KESTRANE_API std::string NonFiniteText(long double x);

// Reads a number text: optional spaces; an optional "+" or "-"; digits, optionally
// followed by "." and more digits, with at least one digit or the "." present (a
// lone "." reads as 0); optionally "E" or "e", an optional sign and exponent
// digits (none counts as 0); optional spaces; the end of the text. The result is
// the decimal value correctly rounded to extended precision, whatever the C
// library's locale; a "-" negates it, so "-000" reads as negative zero. Underflow
// gives a denormal or zero. An empty text, a lone sign, any other character
// (tabs included) and a value that overflows throw EConvertError naming the text.
KESTRANE_API long double ReadNumber(std::string_view text);

// The decimal digits of a rounded number: |x| = 0.Digits x 10^Exponent, with
// no trailing zeros in its Count digits (none for a result of zero, Exponent
// then 0).
struct TDecimalDigits {
  bool Negative = false;  // x is negative (negative zero included)
  char Digits[18] = {};
  int Count = 0;
  int Exponent = 0;
  std::string_view View() const { return {Digits, static_cast<std::size_t>(Count)}; }
};

// The rounding behind FixedPointText, FloatToStrF and AppendFixed: x rounded
// to `decimals` decimals (0 to 18) but to no more than `maxSignificant`
// significant digits (1 to 18), halves away from zero, judged on the
// 18-significant-digit expansion of |x|. x must be finite. Allocates nothing.
KESTRANE_API TDecimalDigits RoundDecimalDigits(long double x, int decimals, int maxSignificant);

// Writes rounded digits: a "-" when negative and not zero, the whole part ("0"
// when there is none; grouped by threes with `thousandSeparator` unless it is 0),
// then `decimalSeparator` and exactly `decimals` decimals (none when 0). With more
// than `maxWholeDigits` whole digits, the scientific form instead: the digits
// with `decimalSeparator` after the first, "E" and the exponent ("1.25E14").
KESTRANE_API std::string FormatDecimalDigits(const TDecimalDigits& rounded, int decimals,
                                             int maxWholeDigits, char decimalSeparator,
                                             char thousandSeparator);

// --- Numbers in lines of text, read and written without allocation ---

// Reads a decimal number as a file or a command line gives it: an optional "+"
// or "-", digits, optionally the decimal point ("." or the one given, a
// spreadsheet's ",") and more digits, at least one digit in all, optionally
// "E" or "e", a sign and exponent digits; no blanks. The result is the decimal
// value correctly rounded to extended precision, as ReadNumber gives it; "-0"
// gives a negative zero. Returns false, leaving `value` untouched, for any
// other text and for a value that overflows. Plain decimals of up to 19
// significant digits, the common case, are read without the C library, in
// the one call.
KESTRANE_API bool ReadDecimal(std::string_view text, long double& value, char decimalPoint = '.');

// Appends x with exactly `decimals` decimals (clamped to 0 to
// kMaxFixedPointDecimals) and "." (or the decimal point given) before them,
// rounded as the window rounds its numbers: half away from zero, judged on the
// 18-significant-digit expansion of x, with at most 18 significant digits
// (zeros after them). A result that is zero at the precision shown carries no
// minus sign. The whole part is always written out, up to the 4933 digits of
// the largest value. Infinities and NaNs are written "inf", "-inf" and "nan".
// x is taken by reference so that its bits are read from where it is stored.
KESTRANE_API void AppendFixed(TTextBuffer& out, const long double& x, int decimals,
                              char decimalPoint = '.');

// A number for the list form of AppendFixed: the value, where it is stored,
// and its decimals.
struct TFixed {
  const long double& Value;
  int Decimals;
};

// Appends each number as AppendFixed does, `separator` between them: the
// numbers of a line in one call, worked on side by side (inline, in
// kestrane/NumberTextInline.h).
inline void AppendFixed(TTextBuffer& out, std::initializer_list<TFixed> numbers, char separator,
                        char decimalPoint = '.');

}  // namespace kestrane

#include "kestrane/NumberTextInline.h"
