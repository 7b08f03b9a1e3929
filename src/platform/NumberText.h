#pragma once
// Decimal number texts, the one module that reads and writes them: the texts
// of the angle fields, which always use "." as the decimal point, whatever the
// user's locale, and are the same on every machine; and the fast reading and
// writing of numbers in kestrane-convert's lines, without allocation. What
// programs use is public (kestrane/NumberText.h, kestrane/NumberTextInline.h);
// this adds what only the library's own parts use. Its parts are in
// NumberText.cpp, FixedText.cpp and DecimalReading.cpp.

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrane/NumberText.h"
#include "platform/TextBuffer.h"

namespace kestrane {

// Significant digits that a fixed-point text keeps at most.
inline constexpr int kFixedPointSignificantDigits = 14;
// Significant digits of the decimal expansion the roundings are judged on.
inline constexpr int kExpansionDigits = 18;
// Seconds in a full turn (360 x 3600).
inline constexpr long double kSecondsPerTurn = 1296000.0L;

// The decimal digits of a whole number of 0 or more, without sign and without
// leading zeros ("0", "59", "360"). Throws EConvertError for a value that is
// negative (a negative zero counts as 0), not whole or not finite.
std::string WholeNumberText(long double wholeNumber);

// The decimal expansion of |x| to 18 significant digits, correctly rounded (ties
// to even): |x| = 0.Digits x 10^Exponent, Digits[0] not '0'. x must be finite and
// not zero. Formed without the C library's printf, so no locale enters.
struct TDecimalExpansion {
  char Digits[18];
  int Exponent;
};
TDecimalExpansion DecimalExpansion18(long double x);

// The same rounding as a whole number of units of the last place kept: the
// rounded |x| is Units x 10^Scale (Units 0 for a result of zero; a carry out
// of the first digit leaves Units a power of ten). The fast form of it, for
// writers that place the digits themselves.
struct TDecimalUnits {
  bool Negative = false;  // x is negative (negative zero included)
  std::uint64_t Units = 0;
  int Scale = 0;
};
TDecimalUnits RoundDecimalUnits(const long double& x, int decimals, int maxSignificant);

// ReadNumber with another character as the decimal point (the locale-aware
// reading uses it with the locale's separator).
long double ReadNumberWithSeparator(std::string_view text, char decimalSeparator);

// Reduces a total of seconds to whole turns: the result of subtracting 1296000
// while s > 1296000, then adding it while s < -1296000. It lies in
// [-1296000, 1296000]; an exact multiple of a turn keeps a full turn, a positive
// total stays positive and a negative one negative (negative zero included).
// Below 2^63 every step of that loop is exact and the result equals it exactly;
// beyond, the result is the exact remainder of the total by whole turns (with a
// full turn for a remainder of 0). The time taken does not grow with the total.
// A value that is not finite is returned unchanged.
long double ReduceToWholeTurns(long double seconds);

}  // namespace kestrane
