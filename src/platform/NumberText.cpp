#include "platform/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

#include "platform/Errors.h"
#include "platform/PowersOfTen.h"

namespace kestrane {
namespace {

constexpr int kExpansionDigits = 18;

// The "C" locale, so that reading never depends on LC_NUMERIC (the window sets
// the user's locale at start-up).
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The expansion by exact integer arithmetic, for 0.01 <= ax < 10^18, where
// ax = M / 2^s with a 64-bit M and 1 <= s <= 70, and ax x 10^p (p = 18 - e, at
// most 19) fits in 128 bits. False outside that range.
bool FastExpansion18(long double ax, TDecimalExpansion& out) {
  if (!(ax >= 0.01L && ax < 1e18L)) return false;
  int exp2 = 0;
  const long double fraction = std::frexp(ax, &exp2);  // ax = fraction x 2^exp2
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const int s = 64 - exp2;
  // First guess of e from the binary exponent (log10(2) = 0.30103); corrected below.
  int e = static_cast<int>(std::floor((exp2 - 1) * 0.30102999566398120L)) + 1;
  constexpr std::uint64_t k17 = 100000000000000000ULL, k18 = 1000000000000000000ULL;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int p = kExpansionDigits - e;
    if (p < 0 || p > 19) return false;
    const unsigned __int128 n = static_cast<unsigned __int128>(m) * kPowersOfTen[p];
    std::uint64_t q = static_cast<std::uint64_t>(n >> s);
    if (q >= k18) {
      ++e;
      continue;
    }
    if (q < k17) {
      --e;
      continue;
    }
    const unsigned __int128 rest = n & ((static_cast<unsigned __int128>(1) << s) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
    if (q == k18) {  // rounded up to the next power of ten
      q = k17;
      ++e;
    }
    std::to_chars(out.Digits, out.Digits + kExpansionDigits, q);
    out.Exponent = e;
    return true;
  }
  return false;
}

}  // namespace

std::string NonFiniteText(long double x) {
  if (std::isnan(x)) return "NAN";
  return std::signbit(x) ? "-INF" : "INF";
}

TDecimalExpansion DecimalExpansion18(long double x) {
  TDecimalExpansion r;
  const long double ax = std::fabs(x);
  if (FastExpansion18(ax, r)) return r;
  // "d.ddddddddddddddddde+XXXX", correctly rounded by the C library.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Le", kExpansionDigits - 1, ax);
  r.Digits[0] = buf[0];
  std::copy(buf + 2, buf + 1 + kExpansionDigits, r.Digits + 1);
  r.Exponent = std::atoi(buf + kExpansionDigits + 2) + 1;
  return r;
}

TDecimalDigits RoundDecimalDigits(long double x, int decimals, int maxSignificant) {
  decimals = std::clamp(decimals, 0, kMaxFixedPointDecimals);
  maxSignificant = std::clamp(maxSignificant, 1, kExpansionDigits);
  TDecimalDigits r;
  r.Negative = std::signbit(x);
  if (x == 0) return r;

  const TDecimalExpansion x18 = DecimalExpansion18(x);
  const char* g = x18.Digits;
  int e = x18.Exponent;  // |x| = 0.g1 g2 ... g18 x 10^e

  const int k = std::min(e + decimals, maxSignificant);
  if (k < 0) return r;
  std::string digits(g, g + k);
  if (k < kExpansionDigits && g[k] >= '5') {  // g[k] is the (k+1)-th digit
    int i = k - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      // Carry out of the first digit (k = 0 included): the single digit 1.
      digits.assign(1, '1');
      ++e;
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) return r;
  r.Digits = std::move(digits);
  r.Exponent = e;
  return r;
}

std::string FormatDecimalDigits(const TDecimalDigits& r, int decimals, int maxWholeDigits,
                                char decimalSeparator, char thousandSeparator) {
  const std::string& d = r.Digits;
  const int e = r.Exponent;
  const auto digitAt = [&](int i) { return i >= 0 && i < int(d.size()) ? d[i] : '0'; };

  std::string text;
  if (!d.empty() && r.Negative) text += '-';
  if (e > maxWholeDigits) {
    // No fixed-point form: the significant digits in scientific form.
    text += d[0];
    if (d.size() > 1) {
      text += decimalSeparator;
      text.append(d, 1);
    }
    char exp[16];
    const auto end = std::to_chars(exp, exp + sizeof exp, e - 1).ptr;
    text.append("E").append(exp, end);
    return text;
  }
  if (e <= 0) {
    text += '0';
  } else {
    for (int i = 0; i < e; ++i) {
      if (thousandSeparator != 0 && i > 0 && (e - i) % 3 == 0) text += thousandSeparator;
      text += digitAt(i);
    }
  }
  if (decimals > 0) {
    text += decimalSeparator;
    for (int j = 0; j < decimals; ++j) text += digitAt(e + j);
  }
  return text;
}

std::string FixedPointText(long double x, int decimals) {
  if (!std::isfinite(x)) throw EConvertError::NotANumber(NonFiniteText(x));
  decimals = std::clamp(decimals, 0, kMaxFixedPointDecimals);
  return FormatDecimalDigits(RoundDecimalDigits(x, decimals, kFixedPointSignificantDigits),
                             decimals, kFixedPointSignificantDigits, '.', 0);
}

std::string WholeNumberText(long double wholeNumber) {
  if (!std::isfinite(wholeNumber) || wholeNumber < 0 ||
      std::trunc(wholeNumber) != wholeNumber) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.18Lg", wholeNumber);
    throw EConvertError(std::string("'") + buf + "' is not a whole number of 0 or more");
  }
  if (wholeNumber < 18446744073709551616.0L) {  // 2^64
    char buf[24];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(wholeNumber)).ptr;
    return std::string(buf, end);
  }
  // A whole long double prints exactly, in at most 4933 digits.
  char buf[5000];
  const int n = std::snprintf(buf, sizeof buf, "%.0Lf", wholeNumber);
  return std::string(buf, static_cast<std::size_t>(n));
}

long double ReadNumberWithSeparator(std::string_view text, char decimalSeparator) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // The number handed to strtold_l: digits, ".", digits, "e", sign, digits.
  std::string number;
  std::size_t mantissaDigits = 0;
  while (i < n && IsDigit(text[i])) {
    number += text[i++];
    ++mantissaDigits;
  }
  bool point = false;
  if (i < n && text[i] == decimalSeparator) {
    point = true;
    number += '.';
    ++i;
    while (i < n && IsDigit(text[i])) {
      number += text[i++];
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0 && !point) throw EConvertError::NotANumber(text);
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    std::string exponent = "e";
    if (i < n && (text[i] == '+' || text[i] == '-')) exponent += text[i++];
    const std::size_t start = i;
    while (i < n && IsDigit(text[i])) exponent += text[i++];
    if (i > start) number += exponent;  // no exponent digits counts as exponent 0
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) throw EConvertError::NotANumber(text);

  long double value = 0;
  if (mantissaDigits > 0) {
    errno = 0;
    char* end = nullptr;
    value = strtold_l(number.c_str(), &end, CLocale());
    if (end != number.c_str() + number.size()) throw EConvertError::NotANumber(text);
    // Overflow is an error; underflow (a denormal or zero) is not.
    if (std::isinf(value)) throw EConvertError::NotANumber(text);
  }
  return negative ? -value : value;
}

long double ReadNumber(std::string_view text) { return ReadNumberWithSeparator(text, '.'); }

long double ReduceToWholeTurns(long double seconds) {
  // Repeated subtraction (or addition) of a turn leaves the remainder of the total
  // by whole turns, except that an exact multiple keeps a full turn. fmod gives
  // that remainder exactly, with the sign of the total, in a bounded time.
  if (!std::isfinite(seconds)) return seconds;
  if (seconds > kSecondsPerTurn) {
    const long double r = std::fmod(seconds, kSecondsPerTurn);
    return r == 0 ? kSecondsPerTurn : r;
  }
  if (seconds < -kSecondsPerTurn) {
    const long double r = std::fmod(seconds, kSecondsPerTurn);
    return r == 0 ? -kSecondsPerTurn : r;
  }
  return seconds;
}

}  // namespace kestrane
