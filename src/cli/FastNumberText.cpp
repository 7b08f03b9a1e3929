#include "cli/FastNumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/PowersOfTen.h"

namespace kestrane {

namespace {

using u128 = unsigned __int128;

// 10^0 to 10^27, each exact in extended precision (5^27 < 2^64).
constexpr long double kPow10L[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                     1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                     1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                     1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of v backwards, ending just before `end`; returns
// the first digit's position. Writes "0" for 0.
char* WriteDigitsBackward(char* end, std::uint64_t v) {
  while (v >= 100) {
    const unsigned pair = static_cast<unsigned>(v % 100) * 2;
    v /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (v >= 10) {
    const unsigned pair = static_cast<unsigned>(v) * 2;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

char* WriteDigitsBackward(char* end, u128 v) {
  // Nineteen digits at a time while the rest does not fit 64 bits.
  while (v > UINT64_MAX) {
    const u128 high = v / kPowersOfTen[19];
    std::uint64_t low = static_cast<std::uint64_t>(v - high * kPowersOfTen[19]);
    for (int i = 0; i < 19; ++i) {
      *--end = static_cast<char>('0' + low % 10);
      low /= 10;
    }
    v = high;
  }
  return WriteDigitsBackward(end, static_cast<std::uint64_t>(v));
}

void AppendWithPrintf(TTextBuffer& out, long double x, int decimals) {
  // The widest fixed text of a finite long double has 4933 whole digits; many
  // decimals may need more room than this, and then get it.
  char text[4992];
  std::string longer;
  const int n = std::snprintf(text, sizeof text, "%.*Lf", decimals, x);
  std::string_view written(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  if (written.size() >= sizeof text) {
    longer.resize(written.size() + 1);
    std::snprintf(longer.data(), longer.size(), "%.*Lf", decimals, x);
    written = std::string_view(longer.data(), written.size());
  }
  // A value that rounds to zero is written without its sign, as on the fast path.
  if (written.size() > 1 && written[0] == '-' &&
      written.find_first_not_of("0.", 1) == std::string_view::npos)
    written.remove_prefix(1);
  out.Append(written);
}

}  // namespace

void AppendFixed(TTextBuffer& out, long double x, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxFixedDecimals || !std::isfinite(x)) {
    AppendWithPrintf(out, x, decimals);
    return;
  }
  // x = mantissa × 2^exponent, the mantissa with its explicit leading bit.
  std::uint64_t mantissa;
  std::uint16_t signExponent;
  static_assert(sizeof(long double) >= 10);
  std::memcpy(&mantissa, &x, 8);
  std::memcpy(&signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  const bool negative = (signExponent & 0x8000) != 0;
  const int biased = signExponent & 0x7FFF;
  const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;

  // x × 10^decimals = scaled × 2^exponent, scaled exact in 128 bits.
  const u128 scaled = static_cast<u128>(mantissa) * kPowersOfTen[decimals];
  u128 units;  // x × 10^decimals rounded to a whole number, ties to even
  if (exponent >= 0) {
    if (exponent >= 128 || (exponent > 0 && (scaled >> (128 - exponent)) != 0)) {
      AppendWithPrintf(out, x, decimals);
      return;
    }
    units = scaled << exponent;
  } else {
    const int shift = -exponent;
    if (shift > 128) {
      units = 0;  // below a half unit
    } else if (shift == 128) {
      const u128 half = static_cast<u128>(1) << 127;
      units = scaled > half ? 1 : 0;  // a tie goes to the even 0
    } else {
      units = scaled >> shift;
      const u128 rest = scaled & ((static_cast<u128>(1) << shift) - 1);
      const u128 half = static_cast<u128>(1) << (shift - 1);
      if (rest > half || (rest == half && (units & 1) != 0)) ++units;
    }
  }

  // Digits of `units`, at least decimals + 1 of them, with the point inserted.
  char digits[48];
  char* const end = digits + sizeof digits;
  char* first = WriteDigitsBackward(end, units);
  while (end - first < decimals + 1) *--first = '0';
  const std::size_t count = static_cast<std::size_t>(end - first);
  char* p = out.Reserve(count + 2);
  if (negative && units != 0) *p++ = '-';
  const std::size_t whole = count - static_cast<std::size_t>(decimals);
  std::memcpy(p, first, whole);
  p += whole;
  if (decimals > 0) {
    *p++ = '.';
    std::memcpy(p, first + whole, static_cast<std::size_t>(decimals));
    p += decimals;
  }
  out.Commit(p);
}

bool ReadPlainDecimal(std::string_view text, long double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t digits = 0;
  int significant = 0;  // digits counted into `digits`, leading zeros excepted
  int decimals = 0;
  bool anyDigit = false;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    anyDigit = true;
    if (significant == 0 && *p == '0') continue;
    if (++significant > 19) return false;
    digits = digits * 10 + static_cast<unsigned>(*p - '0');
  }
  if (p != end && *p == '.') {
    for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
      anyDigit = true;
      if (++decimals > 27) return false;
      if (significant == 0 && *p == '0') continue;
      if (++significant > 19) return false;
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
  }
  if (!anyDigit || p != end) return false;
  // Both operands are exact, so the one division rounds correctly.
  long double result = static_cast<long double>(digits) / kPow10L[decimals];
  value = negative ? -result : result;
  return true;
}

}  // namespace kestrane
