#pragma once
// The inline part of the number texts (kestrane/NumberText.h): the common case
// of writing fixed decimals, and the list form of AppendFixed that uses it.
// Inline because a line's numbers are written in one place with their
// decimals known there: unrolled and folded, the list costs a tenth less than
// the same work done out of line, which would slow every line a program
// writes. Its only call out of line is AppendFixedGeneral, which the library
// exports. Programs include NumberText.h, not this; number_text_detail is not
// theirs to call.

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "kestrane/Export.h"
#include "kestrane/TextBuffer.h"

namespace kestrane {
namespace number_text_detail {

// 10^0 to 10^19, every power of ten a 64-bit unsigned integer holds.
inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;  // wraps once, after the last entry is written
  }
  return powers;
}();

// 5^0 to 5^27, every power of five below 2^63: x 10^p is x 5^p 2^p, and a
// 64-bit mantissa times 5^p (p <= 27) fits in 128 bits.
inline constexpr std::array<std::uint64_t, 28> kPowersOfFive = [] {
  std::array<std::uint64_t, 28> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 5;
  }
  return powers;
}();

// x's bits: its 64-bit mantissa (the integer bit explicit), its biased
// exponent and its sign. Read from where x is stored, so that x is passed by
// reference: a value stored from the x87 stack and read back at once as
// integers stalls.
struct TExtendedBits {
  std::uint64_t Mantissa;
  int Biased;
  bool Negative;
};

inline TExtendedBits BitsOf(const long double& x) {
  std::uint64_t m;
  std::uint16_t signExponent;
  std::memcpy(&m, &x, 8);
  std::memcpy(&signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  return {m, signExponent & 0x7FFF, (signExponent & 0x8000) != 0};
}

// AppendFixed for every value, without the common case's direct writing: what
// that writing leaves, and what the fuzz target and the tests hold it against.
KESTRANE_API void AppendFixedGeneral(TTextBuffer& out, const long double& x, int decimals,
                                     char decimalPoint = '.');

// The room WriteFixedDirect needs at p.
inline constexpr std::size_t kFixedDirectRoom = 40;

// For 2^b <= |x| < 2^(b+1), the whole part of |x| x 10^d has `lower` =
// d + floor(b log10 2) + 1 digits or one more (floor(b log10 2) is
// (b x 1233) >> 12 for |b| <= 64). The common case takes the b for which
// that whole part has 1 to 16 digits and |x| x 10^d x 2^64 is an exact
// 128-bit product Mantissa x 5^d x 2^(b+1+d) with a shift of 0 to 63.
struct TDirectRange {
  int MinBinary, MaxBinary;
};

inline constexpr int LowerDigits(int binary, int decimals) { return decimals + ((binary * 1233) >> 12) + 1; }

inline constexpr std::array<TDirectRange, 16> kDirectRanges = [] {
  std::array<TDirectRange, 16> ranges{};
  for (int d = 0; d < 16; ++d) {
    int low = -1 - d, high = 62 - d;
    while (LowerDigits(low, d) < 1) ++low;
    while (LowerDigits(high, d) + 1 > 16) --high;
    ranges[static_cast<std::size_t>(d)] = {low, high};
  }
  return ranges;
}();

// When the whole part I has k digits, the 18-digit expansion has cut = 18 - k
// (2 to 17) digits more, and I rounds up when they reach one half: when the
// fraction g / 2^64 >= (T - 1) / 2T, T = 10^cut, that is g >= the ceiling of
// (T - 1) x 2^63 / T, at [cut] (never equal in value: 5 divides no T - 1).
// A carry of the expansion into a new digit (I = 99..9, g near 2^64) rounds up
// alike.
inline constexpr std::array<std::uint64_t, 18> kHalfThresholds = [] {
  std::array<std::uint64_t, 18> thresholds{};
  for (std::size_t cut = 1; cut < thresholds.size(); ++cut) {
    const std::uint64_t t = kPowersOfTen[cut];
    const unsigned __int128 scaled = (static_cast<unsigned __int128>(t - 1) << 63) + (t - 1);
    thresholds[cut] = static_cast<std::uint64_t>(scaled / t);
  }
  return thresholds;
}();

// The digits of v < 10^16 as sixteen characters, the first eight in High and
// the rest in Low, each in memory order (the first in the low byte), computed
// at once in SSE2 lanes: v as two eight-digit halves, each as two four-digit
// numbers, each as two pairs, each pair as two digits. The divisions are
// products: x / 10^4 = (x 3518437209) >> 45 for x < 10^8, x / 100 =
// (x 5243) >> 19 for x < 10^4 and x / 10 = (x 6592) >> 16 for x < 100.
struct TSixteenCharacters {
  std::uint64_t High, Low;
};

inline TSixteenCharacters SixteenDigitCharacters(std::uint64_t v) {
  const std::uint64_t high = v / 100000000;
  const __m128i halves =
      _mm_set_epi64x(static_cast<long long>(v - high * 100000000), static_cast<long long>(high));
  const __m128i thousands = _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi64x(3518437209)), 45);
  const __m128i fours = _mm_or_si128(
      thousands, _mm_slli_epi64(_mm_sub_epi64(halves, _mm_mul_epu32(thousands, _mm_set1_epi64x(10000))), 32));
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi32(5243)), 3);
  const __m128i pairs = _mm_or_si128(
      hundreds, _mm_slli_epi32(_mm_sub_epi16(fours, _mm_mullo_epi16(hundreds, _mm_set1_epi32(100))), 16));
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6592));
  const __m128i digits =
      _mm_or_si128(tens, _mm_slli_epi16(_mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10))), 8));
  const __m128i characters = _mm_add_epi8(digits, _mm_set1_epi8('0'));
  return {static_cast<std::uint64_t>(_mm_cvtsi128_si64(characters)),
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(characters, characters)))};
}

inline void Store8(char* p, std::uint64_t characters) { std::memcpy(p, &characters, 8); }

// Writes the last n (1 to 16) of the sixteen characters at p; writes up to 7
// bytes more after them.
inline void StoreLast(char* p, const TSixteenCharacters& c, int n) {
  if (n > 8) {
    Store8(p, c.High >> (8 * (16 - n)));
    Store8(p + n - 8, c.Low);
  } else {
    Store8(p, c.Low >> (8 * (8 - n)));
  }
}

// AppendFixed for 0 to 15 decimals and |x| in the range above, whose result
// has at most 16 digits, written at p, which has kFixedDirectRoom bytes: the
// end of the text, or nullptr, having written nothing, for any other value.

inline char* WriteFixedDirect(char* p, const long double& x, int decimals, char decimalPoint) {
  if (static_cast<unsigned>(decimals) > 15) return nullptr;
  const TExtendedBits bits = BitsOf(x);
  const std::uint64_t mantissa = bits.Mantissa;
  const int binary = bits.Biased - 16383;
  const TDirectRange range = kDirectRanges[static_cast<std::size_t>(decimals)];
  if (binary < range.MinBinary || binary > range.MaxBinary || !(mantissa >> 63)) return nullptr;
  const unsigned __int128 scaled =
      (static_cast<unsigned __int128>(mantissa) * kPowersOfFive[static_cast<std::size_t>(decimals)])
      << ((binary + 1 + decimals) & 63);
  const auto whole = static_cast<std::uint64_t>(scaled >> 64);
  const auto fraction = static_cast<std::uint64_t>(scaled);
  const int lower = LowerDigits(binary, decimals);
  const int digits = lower + (whole >= kPowersOfTen[static_cast<std::size_t>(lower)] ? 1 : 0);
  const std::uint64_t units =
      whole + (fraction >= kHalfThresholds[static_cast<std::size_t>(18 - digits)] ? 1 : 0);
  if (units >= kPowersOfTen[16]) return nullptr;
  // The digits of units, one more where rounding carried into a new one, with
  // "0" before the point when there is no whole part.
  const int shown = std::max(digits + (units >= kPowersOfTen[static_cast<std::size_t>(digits)] ? 1 : 0),
                             decimals + 1);
  const TSixteenCharacters characters = SixteenDigitCharacters(units);
  *p = '-';
  p += bits.Negative;  // the sign without a branch: a convergence's is as good as random
  StoreLast(p, characters, shown);
  if (decimals == 0) return p + shown;
  // The decimals again, one place on, and the point before them.
  char* const point = p + shown - decimals;
  StoreLast(point + 1, characters, decimals);
  *point = decimalPoint;
  return p + shown + 1;
}


// AppendFixed at p, a place Reserve gave in `out`, which has `room` bytes
// from p on: p moves past the text. The common case takes kFixedDirectRoom
// bytes at p and writes 18 of them at most; the general writing commits what
// is before p, appends and reserves `room` bytes again.
inline void AppendFixedAt(TTextBuffer& out, char*& p, std::size_t room, const long double& x, int decimals,
                          char decimalPoint) {
  if (char* end = WriteFixedDirect(p, x, decimals, decimalPoint)) {
    p = end;
    return;
  }
  out.Commit(p);
  AppendFixedGeneral(out, x, decimals, decimalPoint);
  p = out.Reserve(room);
}

}  // namespace number_text_detail

inline void AppendFixed(TTextBuffer& out, std::initializer_list<TFixed> numbers, char separator,
                        char decimalPoint) {
  using number_text_detail::AppendFixedAt;
  if (numbers.size() == 0) return;
  const std::size_t room = numbers.size() * (number_text_detail::kFixedDirectRoom + 1);
  char* p = out.Reserve(room);
  const TFixed* const n = numbers.begin();
  AppendFixedAt(out, p, room, n[0].Value, n[0].Decimals, decimalPoint);
#pragma GCC unroll 8
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    *p++ = separator;
    AppendFixedAt(out, p, room, n[i].Value, n[i].Decimals, decimalPoint);
  }
  out.Commit(p);
}

}  // namespace kestrane
