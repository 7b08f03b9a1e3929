#include "cli/FastNumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "platform/FloatEnvironment.h"
#include "platform/NumberText.h"

namespace kestrane {
namespace {

std::string Fixed(long double x, int decimals) {
  TTextBuffer out;
  AppendFixed(out, x, decimals);
  return std::string(out.View());
}

// printf's text, with the one deliberate difference: no "-" on a zero result.
std::string Printf(long double x, int decimals) {
  char text[5000];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, x);
  std::string s = text;
  if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
  return s;
}

class FixedAgainstPrintf : public ::testing::Test {
protected:
  void SetUp() override { InitFloatEnvironment(); }
};

TEST_F(FixedAgainstPrintf, RandomValuesOfEveryMagnitudeAndPrecision) {
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 60000; ++i) {
    // A random 64-bit mantissa at a random binary exponent, either sign.
    const long double mantissa = static_cast<long double>(random() | (1ULL << 63)) * 0x1p-64L;
    const int exponent = static_cast<int>(random() % 200) - 100;
    long double x = std::ldexp(mantissa, exponent);
    if (random() & 1) x = -x;
    const int decimals = static_cast<int>(random() % (kMaxFixedDecimals + 1));
    ASSERT_EQ(Fixed(x, decimals), Printf(x, decimals)) << "decimals " << decimals;
  }
}

TEST_F(FixedAgainstPrintf, ExactHalvesRoundToEven) {
  // odd / 2^(d+1) lies exactly halfway between two d-decimal numbers.
  std::mt19937_64 random(7);
  for (int decimals = 0; decimals <= kMaxFixedDecimals; ++decimals) {
    for (int i = 0; i < 200; ++i) {
      const long double odd = static_cast<long double>((random() % (1ULL << 40)) | 1);
      const long double x = std::ldexp(odd, -(decimals + 1));
      ASSERT_EQ(Fixed(x, decimals), Printf(x, decimals)) << "decimals " << decimals;
      ASSERT_EQ(Fixed(-x, decimals), Printf(-x, decimals)) << "decimals " << decimals;
    }
  }
  EXPECT_EQ(Fixed(0.125L, 2), "0.12");
  EXPECT_EQ(Fixed(0.375L, 2), "0.38");
  EXPECT_EQ(Fixed(2.5L, 0), "2");
  EXPECT_EQ(Fixed(-3.5L, 0), "-4");
}

TEST_F(FixedAgainstPrintf, EdgesOfTheRange) {
  const long double values[] = {0.0L,     1.0L,       0.5L,          9.9995L,      999.9995L,
                                LDBL_MAX, LDBL_MIN,   LDBL_TRUE_MIN, 1e19L,        1.8446744073709551615e19L,
                                3.4e38L,  1e25L,      0x1p63L,       0x1p64L,      0x1p100L,
                                6274068.83649118L, 344149.61565057L, 19997964.9432L, 1e-30L};
  for (long double v : values)
    for (int decimals : {0, 1, 3, 9, 10, 18}) {
      EXPECT_EQ(Fixed(v, decimals), Printf(v, decimals)) << static_cast<double>(v) << " " << decimals;
      EXPECT_EQ(Fixed(-v, decimals), Printf(-v, decimals)) << static_cast<double>(v) << " " << decimals;
    }
}

TEST_F(FixedAgainstPrintf, ZeroResultsHaveNoSign) {
  EXPECT_EQ(Fixed(-0.0L, 3), "0.000");
  EXPECT_EQ(Fixed(-0.0004L, 3), "0.000");
  EXPECT_EQ(Fixed(-0.0006L, 3), "-0.001");
  EXPECT_EQ(Fixed(-1e-300L, 0), "0");
}

TEST_F(FixedAgainstPrintf, MoreDecimalsThanTheFastPathTakesGiveTheWholeTextOfPrintf) {
  // The widest values with many decimals: texts longer than any fixed buffer.
  for (const long double x : {LDBL_MAX, -LDBL_MAX, 1e4000L, 0.5L}) {
    for (const int decimals : {kMaxFixedDecimals + 1, 60, 200, 5000}) {
      // At most 4933 whole digits, a sign, the point and the decimals.
      std::string expected(4940 + static_cast<std::size_t>(decimals), '\0');
      const int n = std::snprintf(expected.data(), expected.size(), "%.*Lf", decimals, x);
      ASSERT_LT(static_cast<std::size_t>(n), expected.size());
      expected.resize(static_cast<std::size_t>(n));
      EXPECT_EQ(Fixed(x, decimals), expected) << static_cast<double>(x) << " " << decimals;
    }
  }
}

TEST(ReadPlainDecimal, AgreesWithTheGeneralNumberReading) {
  InitFloatEnvironment();
  std::mt19937_64 random(99);
  for (int i = 0; i < 50000; ++i) {
    // Up to 19 significant digits with the point anywhere, some leading zeros.
    std::string text = (random() & 1) ? "-" : ((random() & 3) == 0 ? "+" : "");
    const int whole = static_cast<int>(random() % 10), fraction = static_cast<int>(random() % 20);
    for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + random() % 10);
    if (whole == 0 || fraction > 0) text += '.';
    for (int k = 0; k < fraction; ++k) text += static_cast<char>('0' + random() % 10);
    if (whole == 0 && fraction == 0) text += '0';
    long double fast = 0;
    const bool taken = ReadPlainDecimal(text, fast);
    const long double general = ReadNumber(text);
    if (whole + fraction <= 19) {
      ASSERT_TRUE(taken) << text;
    }
    if (taken) {
      ASSERT_EQ(fast, general) << text;
      ASSERT_EQ(std::signbit(fast), std::signbit(general)) << text;
    }
  }
}

TEST(ReadPlainDecimal, LeavesOtherFormsToTheGeneralReading) {
  for (const char* text : {"", "-", "+", ".", "1e5", "1 ", " 1", "1.2.3", "--1", "12a", "0x10",
                           "12345678901234567890", "0.1234567890123456789012345678", "inf", "nan"}) {
    long double value = 42;
    EXPECT_FALSE(ReadPlainDecimal(text, value)) << '"' << text << '"';
    EXPECT_EQ(value, 42) << text;
  }
  long double value;
  ASSERT_TRUE(ReadPlainDecimal("-0", value));
  EXPECT_TRUE(std::signbit(value));
  ASSERT_TRUE(ReadPlainDecimal("000000000000000000000000012.5", value));  // leading zeros are free
  EXPECT_EQ(value, 12.5L);
  ASSERT_TRUE(ReadPlainDecimal("5.", value));
  EXPECT_EQ(value, 5);
}

}  // namespace
}  // namespace kestrane
