#include "cli/FastNumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/NumberText.h"
#include "platform/PowersOfTen.h"

namespace kestrane {

namespace {

// 10^0 to 10^27, each exact in extended precision (5^27 < 2^64).
constexpr long double kPow10L[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                     1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                     1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                     1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// The value of `digits` x 10^-decimals (decimals up to 27), negated when asked:
// both operands of the one division are exact, so it rounds correctly.
inline long double DecimalValue(std::uint64_t digits, std::ptrdiff_t decimals, bool negative) {
  const long double result = static_cast<long double>(digits) / kPow10L[decimals];
  return negative ? -result : result;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// x's bits: its 64-bit mantissa (the integer bit explicit) and its biased exponent.
struct TExtendedBits {
  std::uint64_t Mantissa;
  int Biased;
  bool Negative;
};

TExtendedBits BitsOf(const long double& x) {
  std::uint64_t m;
  std::uint16_t signExponent;
  std::memcpy(&m, &x, 8);
  std::memcpy(&signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  return {m, signExponent & 0x7FFF, (signExponent & 0x8000) != 0};
}

// Division by 10^j of a dividend below 2^60 as one multiplication and a shift
// (Granlund and Montgomery 1994, theorem 4.2): with l = ceil(log2 10^j) and
// m = floor(2^(60+l) / 10^j) + 1, floor(n / 10^j) = (m n) >> (60 + l) for
// every n < 2^60. A runtime 64-bit division costs several times as much.
struct TReciprocal {
  std::uint64_t Multiplier;
  int Shift;
};

constexpr std::array<TReciprocal, 19> kReciprocalsOfTen = [] {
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

constexpr std::uint64_t k17 = 100000000000000000ULL, k18 = 1000000000000000000ULL;

inline std::uint64_t DivideByPowerOfTen(std::uint64_t n, int j) {
  const TReciprocal r = kReciprocalsOfTen[static_cast<std::size_t>(j)];
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(r.Multiplier) * n) >> r.Shift);
}

// The window's rounding (RoundDecimalUnits with 18 significant digits) for
// 2^-33 <= |x| < 2^60, by integer arithmetic on x's bits: first the expansion
// to 18 significant digits, ties to even, then half away from zero at the last
// decimal kept. False outside that range, for the general rounding.
inline bool RoundUnitsFast(const TExtendedBits& bits, int decimals, TDecimalUnits& r) {
  const int binary = bits.Biased - 16383;  // 2^binary <= |x| < 2^(binary+1)
  if (binary < -33 || binary > 59 || !(bits.Mantissa >> 63)) return false;
  // |x| = Mantissa x 2^-s, and 0.g1...g18 x 10^e is its expansion; binary x
  // log10(2) (78913 / 2^18) gives e or one less. x 10^p is x 5^p 2^p, and
  // Mantissa x 5^p (p <= 27) fits in 128 bits.
  const int s = 63 - binary;
  int e = ((binary * 78913) >> 18) + 1;
  std::uint64_t q = 0;
  for (;;) {
    const int p = kMaxFixedDecimals - e;
    if (p < 0) return false;
    const int shift = s - p;  // 4 to 69 here
    const unsigned __int128 n = static_cast<unsigned __int128>(bits.Mantissa) * fixed_text_detail::kPowersOfFive[static_cast<std::size_t>(p)];
    q = static_cast<std::uint64_t>(n >> shift);
    if (q >= k18) {
      ++e;
      continue;
    }
    const unsigned __int128 rest = n & ((static_cast<unsigned __int128>(1) << shift) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    // Without branches: which way a value rounds is as good as random.
    q += static_cast<std::uint64_t>((rest > half) | ((rest == half) & (q & 1)));
    if (q == k18) {  // rounded up to the next power of ten
      q = k17;
      ++e;
    }
    break;
  }
  r.Negative = bits.Negative;
  const int k = std::min(e + decimals, kMaxFixedDecimals);  // digits kept
  if (k < 0) return true;                                     // zero at this precision
  r.Units = q;
  if (const int cut = kMaxFixedDecimals - k; cut > 0) {
    r.Units = DivideByPowerOfTen(q, cut);
    // Half away from zero: the (k+1)-th digit is 5 or more. A carry out of the
    // first digit (k = 0 included) gives 10^k, the single digit 1 one place up.
    const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(cut)];
    r.Units += static_cast<std::uint64_t>(q - r.Units * unit >= unit / 2);
  }
  r.Scale = e - k;
  return true;
}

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
void AppendLongFixed(TTextBuffer& out, long double x, int decimals) {
  const TDecimalDigits rounded = RoundDecimalDigits(x, decimals, kMaxFixedDecimals);
  const int e = rounded.Exponent;  // |x| = 0.Digits x 10^e, e > 0 here
  char* p = out.Reserve(static_cast<std::size_t>(e + decimals) + 2);
  if (rounded.Negative) *p++ = '-';
  for (int i = 0; i < e + decimals; ++i) {
    if (i == e) *p++ = '.';
    *p++ = i < rounded.Count ? rounded.Digits[i] : '0';
  }
  out.Commit(p);
}

}  // namespace

void AppendFixedGeneral(TTextBuffer& out, const long double& x, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
  const TExtendedBits bits = BitsOf(x);
  if (bits.Biased == 0x7FFF) {
    out.Append(std::isnan(x) ? "nan" : std::signbit(x) ? "-inf" : "inf");
    return;
  }
  // The window's rounding (platform/NumberText.h), with all 18 digits it keeps:
  // x x 10^decimals rounds to Units followed by `zeros` zeros.
  TDecimalUnits rounded;
  if (!RoundUnitsFast(bits, decimals, rounded)) rounded = RoundDecimalUnits(x, decimals, kMaxFixedDecimals);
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
      *p++ = '.';
      WriteFixedDigits(p, fraction, decimals);
      p += decimals;
    }
    out.Commit(p);
    return;
  }
  constexpr int kRoom = 64;
  if (zeros > kRoom - 24) {
    AppendLongFixed(out, x, decimals);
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
    *p++ = '.';
    std::memcpy(p, first + wholeDigits, static_cast<std::size_t>(decimals));
    p += decimals;
  }
  out.Commit(p);
}

namespace {

// The value of eight digits, each byte already less '0', the first in the
// low byte (Lemire, "Number parsing at a gigabyte per second", 2021).
inline std::uint64_t EightDigitsValue(std::uint64_t offsets) {
  offsets = offsets * 10 + (offsets >> 8);
  return (((offsets & 0x000000FF000000FF) * 0x000F424000000064) +
          (((offsets >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
         32;
}

// The digits that begin the eight characters of `word` (the first in its low
// byte): returns their count, and adds them to the end of `digits`. Carries and
// borrows between bytes run only towards later characters, past the first
// that is not a digit, so that they change nothing counted.
inline int TakeLeadingDigits(std::uint64_t word, std::uint64_t& digits) {
  const std::uint64_t notDigit = ((word & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030) |
                                 (((word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030);
  const int count = notDigit ? __builtin_ctzll(notDigit) / 8 : 8;
  if (count == 0) return 0;
  // The digits moved to the top bytes, leading zeros below them.
  digits = digits * kPowersOfTen[static_cast<std::size_t>(count)] +
           EightDigitsValue((word - 0x3030303030303030) << (8 * (8 - count)));
  return count;
}

// Reads the digits from p on into `digits` (which may wrap for more than 19;
// the caller counts them) and returns the end of the digits. `begin` is where
// the text starts: a text of 8 bytes or more is read eight at a time, its
// last bytes as the end of the eight that end it.
inline const char* ReadDigits(const char* begin, const char* p, const char* end, std::uint64_t& digits) {
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const int count = TakeLeadingDigits(word, digits);
    p += count;
    if (count < 8) return p;
  }
  const auto left = static_cast<int>(end - p);
  if (left == 0) return p;
  std::uint64_t word;
  if (end - begin >= 8) {
    std::memcpy(&word, end - 8, 8);
    word >>= 8 * (8 - left);
  } else {
    word = 0;
    for (int i = 0; i < left; ++i) word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return p + TakeLeadingDigits(word, digits);
}

// The reading digit by digit, for texts of more than 19 digits, some of them
// leading zeros.
bool ReadManyDigits(std::string_view text, long double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t digits = 0;
  int significant = 0;  // digits counted into `digits`, leading zeros excepted
  int decimals = 0;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    if (significant == 0 && *p == '0') continue;
    if (++significant > 19) return false;
    digits = digits * 10 + static_cast<unsigned>(*p - '0');
  }
  if (p != end && *p == '.') {
    for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
      if (++decimals > 27) return false;
      if (significant == 0 && *p == '0') continue;
      if (++significant > 19) return false;
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
  }
  value = DecimalValue(digits, decimals, negative);
  return true;
}

// The bytes of `word` that are not digits, each a nonzero byte of the result:
// a high nibble other than 3, or a low nibble of 10 or more (the low nibbles
// are masked first, so that no sum carries into the next byte).
inline std::uint64_t NotDigitBytes(std::uint64_t word) {
  return ((word & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030) |
         (((word & 0x0F0F0F0F0F0F0F0F) + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0);
}

// Keeps the top n bytes of `word` (n from 0 to 8), the characters that end it.
inline std::uint64_t TopBytes(std::uint64_t word, int n) {
  return n == 0 ? 0 : word & (~std::uint64_t{0} << (8 * (8 - n)));
}

// The common reading: 9 to 16 characters (after the sign), digits with one
// "." among the first eight and one digit after it at least. The text is two
// overlapping 8-byte words, `first` and `last`; the whole part is the digits
// before the point in `first`, the decimals are the last f = n - point - 1
// characters: the top f bytes of `last`, and for f > 8 the f - 8 before them,
// which are in `first`. Each part is valued eight digits at a time, its digits
// right-aligned with zeros before them. False, for the reading by parts, for
// anything else.
inline bool ReadShortDecimal(const char* p, std::size_t n, std::uint64_t& digits, int& decimals) {
  if (n < 9 || n > 16) return false;
  std::uint64_t first, last;
  std::memcpy(&first, p, 8);
  std::memcpy(&last, p + n - 8, 8);
  const int count = static_cast<int>(n);
  // Every character after the first eight is a digit; in `first` only the point is not.
  if (TopBytes(NotDigitBytes(last), count - 8)) return false;
  const std::uint64_t others = NotDigitBytes(first);
  if (!others) return false;
  const int point = __builtin_ctzll(others) / 8;
  if ((others & (others - 1) & ~(std::uint64_t{0xFF} << (8 * point))) || p[point] != '.') return false;
  const int f = count - point - 1;  // the decimals, 1 to 15 here
  constexpr std::uint64_t kZeros = 0x3030303030303030;
  // The whole part: the bytes below the point, moved to the top ('0' taken
  // from every byte first: the point's borrow runs only into the bytes above).
  const std::uint64_t whole = point == 0 ? 0 : EightDigitsValue((first - kZeros) << (8 * (8 - point)));
  std::uint64_t fraction;
  if (f <= 8) {
    fraction = EightDigitsValue(TopBytes(last, f) - TopBytes(kZeros, f));
  } else {
    const std::uint64_t before = TopBytes(first << (8 * (16 - count)), f - 8);
    fraction = EightDigitsValue(before - TopBytes(kZeros, f - 8)) * 100000000 + EightDigitsValue(last - kZeros);
  }
  digits = whole * kPowersOfTen[static_cast<std::size_t>(f)] + fraction;
  decimals = f;
  return true;
}

}  // namespace

bool ReadPlainDecimal(std::string_view text, long double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t digits = 0;
  if (int shortDecimals; ReadShortDecimal(p, static_cast<std::size_t>(end - p), digits, shortDecimals)) {
    value = DecimalValue(digits, shortDecimals, negative);
    return true;
  }
  digits = 0;
  const char* const wholeStart = p;
  p = ReadDigits(text.data(), p, end, digits);
  std::ptrdiff_t count = p - wholeStart, decimals = 0;
  if (p != end && *p == '.') {
    const char* const fractionStart = ++p;
    p = ReadDigits(text.data(), p, end, digits);
    decimals = p - fractionStart;
    count += decimals;
  }
  if (count == 0 || p != end) return false;
  // 19 digits always fit; beyond, leading zeros decide.
  if (count > 19) return ReadManyDigits(text, value);
  // Both operands are exact, so the one division rounds correctly.
  value = DecimalValue(digits, decimals, negative);
  return true;
}

}  // namespace kestrane
