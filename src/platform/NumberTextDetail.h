#pragma once
// The parts of the number-text module (platform/NumberText.h) that its own
// sources share: with kestrane/NumberTextInline.h's (an extended value's bits,
// the powers of ten and five, the general writing), division by powers of ten
// and the SWAR digit test. Not for callers: they use
// NumberText.h. The tests and the fuzz targets include it to hold the fast
// paths against the general ones.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kestrane/NumberTextInline.h"
#include "platform/PowersOfTen.h"

namespace kestrane::number_text_detail {

// Division by 10^j of a dividend below 2^60 as one multiplication and a shift
// (Granlund and Montgomery 1994, theorem 4.2): with l = ceil(log2 10^j) and
// m = floor(2^(60+l) / 10^j) + 1, floor(n / 10^j) = (m n) >> (60 + l) for
// every n < 2^60. A runtime 64-bit division costs several times as much.
struct TReciprocal {
  std::uint64_t Multiplier;
  int Shift;
};

inline constexpr std::array<TReciprocal, 19> kReciprocalsOfTen = [] {
  std::array<TReciprocal, 19> reciprocals{};
  for (std::size_t j = 0; j < reciprocals.size(); ++j) {
    const std::uint64_t d = kPowersOfTen[j];
    int l = 0;
    while ((std::uint64_t{1} << l) < d) ++l;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(1) << (60 + l);
    reciprocals[j] = {static_cast<std::uint64_t>(scaled / d) + 1, 60 + l};
  }
  return reciprocals;
}();

// floor(n / 10^j) for n < 2^60 and j from 0 to 18.
inline std::uint64_t DivideByPowerOfTen(std::uint64_t n, int j) {
  const TReciprocal r = kReciprocalsOfTen[static_cast<std::size_t>(j)];
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(r.Multiplier) * n) >> r.Shift);
}

// The bytes of `word` that are not the digits '0' to '9', each a nonzero byte
// of the result: a high nibble other than 3, or a low nibble of 10 or more
// (the low nibbles are masked first, so that no sum carries into the next
// byte; the test is exact for every byte).
inline std::uint64_t NotDigitBytes(std::uint64_t word) {
  return ((word & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030) |
         (((word & 0x0F0F0F0F0F0F0F0F) + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0);
}

// ReadDecimal's fast reading: an optional "+" or "-", digits, optionally the
// decimal point and more digits (at least one digit in all; no blanks, no exponent), with at
// most 19 significant digits and at most 27 decimals, correctly rounded; "-0"
// gives a negative zero. False, leaving `value` untouched, for any text
// outside that form.
bool ReadPlainDecimal(std::string_view text, long double& value, char decimalPoint = '.');

}  // namespace kestrane::number_text_detail
