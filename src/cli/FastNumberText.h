#pragma once
// Number text on the converter's hot path: writing fixed-decimal numbers and
// reading plain decimal numbers, both without allocation and both exact.

#include <cstddef>
#include <string_view>

#include "cli/TextBuffer.h"

namespace kestrane {

// Largest number of decimals AppendFixed takes.
inline constexpr int kMaxFixedDecimals = 18;

// Appends x with exactly `decimals` decimals (0 to kMaxFixedDecimals) and "."
// as the decimal point, correctly rounded from the exact binary value with ties
// to even: the text printf("%.*Lf") gives under rounding to nearest, except that
// a result that is zero at the precision shown never carries a minus sign.
// Infinities and NaNs, and any value with more than kMaxFixedDecimals decimals,
// are written as printf writes them, however long the text.
void AppendFixed(TTextBuffer& out, long double x, int decimals);

// Reads a plain decimal number, an optional "+" or "-", digits, optionally "."
// and more digits (at least one digit in all; no blanks, no exponent), with at
// most 19 significant digits and at most 27 decimals. The result is the decimal
// value correctly rounded to extended precision, as the general number reading
// gives it; "-0" gives a negative zero. Returns false, leaving `value` untouched,
// for any text outside that form: the caller then takes the general reading.
bool ReadPlainDecimal(std::string_view text, long double& value);

}  // namespace kestrane
