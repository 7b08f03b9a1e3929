// The number-text module's writing of fixed decimals (platform/NumberText.h):
// the general writing, and AppendFixed over the common case in
// NumberTextInline.h.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/NumberText.h"
#include "platform/NumberTextDetail.h"
#include "platform/PowersOfTen.h"

namespace kestrane {

namespace number_text_detail {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The count of decimal digits of v, 1 for 0: floor(bits x log10 2) (1233 / 2^12)
// is the count or one less.
inline int DigitCount(std::uint64_t v) {
  const int bits = 64 - __builtin_clzll(v | 1);
  const int guess = (bits * 1233) >> 12;
  return std::max(1, guess + (v >= kPowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0));
}

// Writes the 8 decimal digits of v < 10^8, leading zeros included, at p; in
// 32-bit arithmetic, whose divisions by constants are cheap multiplications.
inline void WriteEightDigits(char* p, std::uint32_t v) {
  const std::uint32_t high = v / 10000, low = v % 10000;
  std::memcpy(p, kDigitPairs + 2 * (high / 100), 2);
  std::memcpy(p + 2, kDigitPairs + 2 * (high % 100), 2);
  std::memcpy(p + 4, kDigitPairs + 2 * (low / 100), 2);
  std::memcpy(p + 6, kDigitPairs + 2 * (low % 100), 2);
}

// Writes exactly `count` digits of v < 10^count at p, leading zeros included.
// The branches follow the count, the same for every number of a column.
inline void WriteFixedDigits(char* p, std::uint64_t v, int count) {
  char* end = p + count;
  while (count >= 8) {
    const std::uint64_t rest = v / 100000000;
    end -= 8;
    WriteEightDigits(end, static_cast<std::uint32_t>(v - rest * 100000000));
    v = rest;
    count -= 8;
  }
  auto w = static_cast<std::uint32_t>(v);
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, kDigitPairs + (w % 100) * 2, 2);
    w /= 100;
  }
  if (count) *--end = static_cast<char>('0' + w);
}

// Writes the decimal digits of v backwards, ending just before `end`; returns
// the first digit's position. Writes "0" for 0.
char* WriteDigitsBackward(char* end, std::uint64_t v) {
  while (v >= 100000000) {
    const std::uint64_t rest = v / 100000000;
    end -= 8;
    WriteEightDigits(end, static_cast<std::uint32_t>(v - rest * 100000000));
    v = rest;
  }
  auto w = static_cast<std::uint32_t>(v);
  while (w >= 100) {
    const std::uint32_t pair = (w % 100) * 2;
    w /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + pair, 2);
  }
  if (w >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + w * 2, 2);
  } else {
    *--end = static_cast<char>('0' + w);
  }
  return end;
}

// The whole text from the rounded digits, for values whose whole part is too
// long for the fast path's buffer (from about 10^40).
void AppendLongFixed(TTextBuffer& out, long double x, int decimals, char decimalPoint) {
  const TDecimalDigits rounded = RoundDecimalDigits(x, decimals, kExpansionDigits);
  const int e = rounded.Exponent;  // |x| = 0.Digits x 10^e, e > 0 here
  char* p = out.Reserve(static_cast<std::size_t>(e + decimals) + 2);
  if (rounded.Negative) *p++ = '-';
  for (int i = 0; i < e + decimals; ++i) {
    if (i == e) *p++ = decimalPoint;
    *p++ = i < rounded.Count ? rounded.Digits[i] : '0';
  }
  out.Commit(p);
}

}  // namespace

void AppendFixedGeneral(TTextBuffer& out, const long double& x, int decimals, char decimalPoint) {
  decimals = std::clamp(decimals, 0, kMaxFixedPointDecimals);
  if (BitsOf(x).Biased == 0x7FFF) {
    out.Append(std::isnan(x) ? "nan" : std::signbit(x) ? "-inf" : "inf");
    return;
  }
  // The window's rounding (platform/NumberText.h), with all 18 digits it keeps:
  // x x 10^decimals rounds to Units followed by `zeros` zeros.
  const TDecimalUnits rounded = RoundDecimalUnits(x, decimals, kExpansionDigits);
  const int zeros = rounded.Units == 0 ? 0 : rounded.Scale + decimals;
  if (zeros == 0) {
    // The common case: Units holds every digit. Its whole part and decimals
    // are written in place, each backwards from its end (digits copied after
    // being stored in pairs would wait for the stores).
    const std::uint64_t whole = DivideByPowerOfTen(rounded.Units, decimals);
    const std::uint64_t fraction = rounded.Units - whole * kPowersOfTen[static_cast<std::size_t>(decimals)];
    const int wholeDigits = DigitCount(whole);
    char* p = out.Reserve(static_cast<std::size_t>(wholeDigits + decimals) + 2);
    if (rounded.Negative && rounded.Units != 0) *p++ = '-';
    p += wholeDigits;
    WriteDigitsBackward(p, whole);
    if (decimals > 0) {
      *p++ = decimalPoint;
      WriteFixedDigits(p, fraction, decimals);
      p += decimals;
    }
    out.Commit(p);
    return;
  }
  constexpr int kRoom = 64;
  if (zeros > kRoom - 24) {
    AppendLongFixed(out, x, decimals, decimalPoint);
    return;
  }
  char digits[kRoom];
  char* const end = digits + kRoom;
  char* first = end - zeros;
  std::memset(first, '0', static_cast<std::size_t>(zeros));
  first = WriteDigitsBackward(first, rounded.Units);
  while (end - first < decimals + 1) *--first = '0';
  const std::size_t count = static_cast<std::size_t>(end - first);
  char* p = out.Reserve(count + 2);
  if (rounded.Negative) *p++ = '-';
  const std::size_t wholeDigits = count - static_cast<std::size_t>(decimals);
  std::memcpy(p, first, wholeDigits);
  p += wholeDigits;
  if (decimals > 0) {
    *p++ = decimalPoint;
    std::memcpy(p, first + wholeDigits, static_cast<std::size_t>(decimals));
    p += decimals;
  }
  out.Commit(p);
}

}  // namespace number_text_detail

void AppendFixed(TTextBuffer& out, const long double& x, int decimals, char decimalPoint) {
  using namespace number_text_detail;
  if (char* end = WriteFixedDirect(out.Reserve(kFixedDirectRoom), x, decimals, decimalPoint))
    out.Commit(end);
  else
    AppendFixedGeneral(out, x, decimals, decimalPoint);
}

}  // namespace kestrane
