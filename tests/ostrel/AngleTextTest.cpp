#include "kestrane/AngleText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kestrane/Errors.h"
#include "platform/ForeignNumericLocales.h"
#include "platform/Latin1.h"

namespace kestrane {
namespace {

const TAngleMask kFormats[] = {amDMS,     amDM,     amDEG,     amSignDMS, amSignDM,
                               amSignDEG, amLatDMS, amLongDMS, amLatDM,   amLongDM};

constexpr long double kSouth = -33.6618513917L;
constexpr long double kEast = 151.319080033L;

std::string Latin1(const char* utf8) { return Utf8ToLatin1(utf8); }

std::string Text(long double value, TAngleMask mask, int pods) {
  const auto text = AngleToText(value, mask, pods);
  EXPECT_TRUE(text.has_value());
  return Latin1ToUtf8(text.value_or(""));
}

// Whether a text fills the mask of its format exactly, character by character.
::testing::AssertionResult FitsMask(const std::string& text, TAngleMask mask, int pods) {
  const std::string m = AngleEditMask(mask, pods);
  const std::string positions = m.substr(0, m.find(';'));
  std::size_t i = 0;
  for (char c : positions) {
    if (c == '>') continue;
    if (i >= text.size()) return ::testing::AssertionFailure() << "short text";
    const char t = text[i++];
    const bool ok = c == '0'   ? (t >= '0' && t <= '9')
                    : c == '#' ? (t == '+' || t == '-' || t == ' ' || (t >= '0' && t <= '9'))
                    : c == 'L' ? (t >= 'A' && t <= 'Z')
                               : t == c;
    if (!ok) return ::testing::AssertionFailure() << "position " << i - 1;
  }
  if (i != text.size()) return ::testing::AssertionFailure() << "long text";
  return ::testing::AssertionSuccess();
}

struct WriteCase {
  long double value;
  TAngleMask mask;
  int pods;
  const char* text;  // UTF-8
};

TEST(AngleToText, WritesEveryLayout) {
  const WriteCase cases[] = {
      {kSouth, amDMS, 4, "033°39'42.6650\""},
      {kEast, amDMS, 4, "151°19'08.6881\""},
      {kSouth, amDM, 4, "033°39.7111'"},
      {kEast, amDM, 4, "151°19.1448'"},
      {kSouth, amDEG, 4, "033.6619°"},
      {kEast, amDEG, 4, "151.3191°"},
      {kSouth, amSignDMS, 4, "-033°39'42.6650\""},
      {kEast, amSignDMS, 4, "+151°19'08.6881\""},
      {kSouth, amSignDM, 4, "-033°39.7111'"},
      {kEast, amSignDM, 4, "+151°19.1448'"},
      {kSouth, amSignDEG, 4, "-033.6619°"},
      {kEast, amSignDEG, 4, "+151.3191°"},
      {kSouth, amLatDMS, 4, "33°39'42.6650\"S"},
      {kEast, amLatDMS, 4, "51°19'08.6881\"N"},
      {kSouth, amLongDMS, 4, "033°39'42.6650\"W"},
      {kEast, amLongDMS, 4, "151°19'08.6881\"E"},
      {kSouth, amLatDM, 4, "33°39.7111'S"},
      {kEast, amLatDM, 4, "51°19.1448'N"},
      {kSouth, amLongDM, 4, "033°39.7111'W"},
      {kEast, amLongDM, 4, "151°19.1448'E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(c.value, c.mask, c.pods), c.text);
  }
}

TEST(AngleToText, WritesOtherNumbersOfDecimals) {
  const WriteCase cases[] = {
      {kSouth, amLatDMS, 0, "33°39'43\"S"},
      {kEast, amLongDM, 0, "151°19'E"},
      {kSouth, amSignDEG, 0, "-034°"},
      {kSouth, amLatDMS, 1, "33°39'42.7\"S"},
      {kEast, amLongDM, 1, "151°19.1'E"},
      {kSouth, amSignDEG, 1, "-033.7°"},
      {kSouth, amLatDMS, 8, "33°39'42.66501012\"S"},
      {kEast, amLongDM, 8, "151°19.14480198'E"},
      {kSouth, amSignDEG, 8, "-033.66185139°"},
      {kSouth, amLatDMS, 9, "33°39'42.665010120\"S"},
      {kEast, amLongDM, 9, "151°19.144801980'E"},
      {kSouth, amSignDEG, 9, "-033.661851392°"},
      {kSouth, amLatDMS, 10, "33°39'42.6650101200\"S"},
      {kEast, amLongDM, 10, "151°19.1448019800'E"},
      {kSouth, amSignDEG, 10, "-033.6618513917°"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(c.value, c.mask, c.pods), c.text);
  }
}

TEST(AngleToText, CarriesRoundsAndReduces) {
  const WriteCase cases[] = {
      // The main window's units.
      {153, amLongDMS, 4, "153°00'00.0000\"E"},
      {kSouth, amLatDM, 8, "33°39.71108350'S"},
      {kSouth, amSignDEG, 9, "-033.661851392°"},
      {kEast, amSignDEG, 9, "+151.319080033°"},
      {kEast, amLongDMS, 10, "151°19'08.6881188000\"E"},
      // Seconds carry into minutes, minutes into degrees, degrees wrap at 360
      // only through a carry.
      {61.0L / 60, amDMS, 4, "001°01'00.0000\""},
      {0.9925L, amDM, 0, "001°00'"},
      {359.995L, amDM, 0, "000°00'"},
      {359.999999L, amDM, 0, "360°00'"},
      {359.99999L, amDMS, 1, "360°00'00.0\""},
      {-(59 + 59.99999L / 60) / 60, amSignDMS, 4, "-001°00'00.0000\""},
      // Halves away from zero.
      {30.0L / 3600, amDM, 0, "000°01'"},
      {-30.0L / 3600, amSignDM, 0, "-000°01'"},
      {0.5L, amDEG, 0, "001°"},
      {1.5L, amDEG, 0, "002°"},
      {2.5L, amDEG, 0, "003°"},
      {-2.5L, amSignDEG, 0, "-003°"},
      {0.5L / 3600, amDMS, 0, "000°00'01\""},
      // Whole turns for DMS and DM, never a wrap to +-180; DEG is not reduced.
      {400, amDMS, 4, "040°00'00.0000\""},
      {-400, amSignDMS, 4, "-040°00'00.0000\""},
      {720, amDMS, 4, "360°00'00.0000\""},
      {-360, amSignDMS, 4, "-360°00'00.0000\""},
      {1080.5L, amDM, 2, "000°30.00'"},
      {200, amLongDMS, 4, "200°00'00.0000\"E"},
      {-200, amLongDMS, 4, "200°00'00.0000\"W"},
      {400, amDEG, 4, "400.0000°"},
      {1234.5L, amDEG, 4, "1234.5000°"},
      // A negative angle too small to show keeps its sign; zero is positive.
      {-0.000000001L, amSignDMS, 4, "-000°00'00.0000\""},
      {-0.000000001L, amLatDMS, 4, "00°00'00.0000\"S"},
      {-0.000000001L, amSignDEG, 4, "-000.0000°"},
      {-0.0L, amSignDMS, 4, "+000°00'00.0000\""},
      {-0.0L, amLongDM, 4, "000°00.0000'E"},
      {0, amLatDMS, 0, "00°00'00\"N"},
      // Formats without a sign show the magnitude.
      {kSouth, amDMS, 4, "033°39'42.6650\""},
      // A latitude of 100 degrees or more loses its first digit.
      {123.5L, amLatDMS, 4, "23°30'00.0000\"N"},
      // 10^14 degrees and more in DEG: the scientific form.
      {1e20L, amDEG, 4, "1E20°"},
      {-123456789012345.0L, amSignDEG, 2, "-1.2345678901235E14°"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " from " << static_cast<double>(c.value));
    EXPECT_EQ(Text(c.value, c.mask, c.pods), c.text);
  }
}

TEST(AngleToText, FitsTheMaskForEveryFiniteValue) {
  const long double values[] = {0,     kSouth, kEast,  -0.0L, 359.9999999L, 720,   -1e9L,
                                1e15L, -1e30L, 1e300L, 45,    -89.99999999L, 180.5L};
  for (TAngleMask mask : kFormats) {
    for (int pods = 0; pods <= 18; ++pods) {
      for (long double v : values) {
        if (IsDEGFormat(mask) && std::fabs(v) >= 1000) continue;
        if (IsLatFormat(mask) && std::fabs(v) >= 1e9L) continue;  // still fits, just slow
        const std::string text = AngleToText(v, mask, pods).value();
        EXPECT_TRUE(FitsMask(text, mask, pods))
            << Latin1ToUtf8(text) << " " << AngleMaskName(mask) << " " << pods;
      }
    }
  }
}

TEST(AngleToText, ClampsDecimalPlaces) {
  for (TAngleMask mask : kFormats) {
    SCOPED_TRACE(std::string(AngleMaskName(mask)));
    EXPECT_EQ(AngleToText(kSouth, mask, -1), AngleToText(kSouth, mask, 0));
    EXPECT_EQ(AngleToText(kSouth, mask, INT_MIN), AngleToText(kSouth, mask, 0));
    const auto eighteen = AngleToText(kEast, mask, 18);
    EXPECT_EQ(AngleToText(kEast, mask, 19), eighteen);
    EXPECT_EQ(AngleToText(kEast, mask, 100000000), eighteen);
    EXPECT_EQ(AngleToText(kEast, mask, INT_MAX), eighteen);
    EXPECT_EQ(TextToAngle(*eighteen, mask, INT_MAX), TextToAngle(*eighteen, mask, 18));
  }
}

TEST(AngleToText, RefusesValuesThatAreNotFinite) {
  const long double inf = std::numeric_limits<long double>::infinity();
  for (TAngleMask mask : kFormats) {
    for (long double v : {inf, -inf, std::numeric_limits<long double>::quiet_NaN()}) {
      EXPECT_THROW(AngleToText(v, mask, 4), EConvertError) << AngleMaskName(mask);
    }
  }
  // A finite value whose total of seconds overflows has no text either.
  EXPECT_THROW(AngleToText(std::numeric_limits<long double>::max(), amDMS, 4), EConvertError);
}

TEST(AngleText, NoneNeitherWritesNorReads) {
  EXPECT_EQ(AngleToText(kSouth, amNone, 4), std::nullopt);
  EXPECT_EQ(AngleToText(std::numeric_limits<long double>::infinity(), amNone, 4), std::nullopt);
  EXPECT_EQ(TextToAngle("3339426650S", amNone, 4), std::nullopt);
  EXPECT_EQ(TextToAngle("", amNone, 4), std::nullopt);
}

struct ReadCase {
  const char* text;  // UTF-8
  TAngleMask mask;
  int pods;
  long double value;
};

TEST(TextToAngle, ReadsTheComponents) {
  const ReadCase cases[] = {
      // The value at the shown precision, not the value written.
      {"33°39'42.6650\"S", amLatDMS, 4, -121182.665L / 60 / 60},
      {"151°19'08.6881\"E", amLongDMS, 4, 544748.6881L / 60 / 60},
      {"033°39'42.6650\"", amDMS, 4, 121182.665L / 60 / 60},
      {"33°39.7111'S", amLatDM, 4, -121182.666L / 60 / 60},
      // The total of seconds keeps 14 significant digits.
      {"151°19'08.6881188123\"E", amLongDMS, 10, 544748.68811881L / 60 / 60},
      // DEG: as read, no rounding, no reduction.
      {"-033.6619°", amSignDEG, 4, -33.6619L},
      {"033.66185139171234°", amDEG, 2, 33.66185139171234L},
      {"+400.0000°", amSignDEG, 4, 400},
      // Zero degrees keep their sign.
      {"-000°30'00.0000\"", amSignDMS, 4, -0.5L},
      {"-000°30.0000'", amSignDM, 4, -0.5L},
      {"00°30'00.0000\"S", amLatDMS, 4, -0.5L},
      {"000°30.0000'W", amLongDM, 4, -0.5L},
      // Only an upper-case S or W at the end negates, in either kind of format.
      {"10°30'00.0000\"W", amLatDMS, 4, -10.5L},
      {"010°30.0000'S", amLongDM, 4, -10.5L},
      {"10°30'00.0000\"s", amLatDMS, 4, 10.5L},
      {"10°30'00.0000\"X", amLatDMS, 4, 10.5L},
      {"10°30'00.0000\" ", amLatDMS, 4, 10.5L},
      {"+010°30'00.0000\"", amSignDMS, 4, 10.5L},
      {" 010°30'00.0000\"", amSignDMS, 4, 10.5L},
      // Unfilled positions read as 0.
      {"03 °  '  .    \"", amDMS, 4, 30},
      // Just below 60 minutes and 60 seconds.
      {"000°59'59.9999\"", amDMS, 4, 3599.9999L / 60 / 60},
      {"000°59.99'", amDM, 2, 3599.4L / 60 / 60},
      // Rounded to the decimal places read with.
      {"000°00'00.5\"", amDMS, 0, 1.0L / 60 / 60},
      {"000°00.0125'", amDM, 0, 1.0L / 60 / 60},
      // What lies around the components is not read.
      {"1°2'3\"xyz", amDMS, 0, 3723.0L / 60 / 60},
      {"001°02'", amDM, 0, 62.0L / 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = TextToAngle(Latin1(c.text), c.mask, c.pods);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, c.value);
  }
}

TEST(TextToAngle, MatchesTheDecimalValues) {
  // The values a reader expects, to 17 significant digits.
  EXPECT_NEAR(double(*TextToAngle(Latin1("33°39'42.6650\"S"), amLatDMS, 4)),
              -33.661851388888889, 1e-14);
  EXPECT_NEAR(double(*TextToAngle(Latin1("151°19'08.6881\"E"), amLongDMS, 4)),
              151.319080027777778, 1e-13);
  EXPECT_NEAR(double(*TextToAngle(Latin1("151°19'08.6881188123\"E"), amLongDMS, 10)),
              151.319080033002778, 1e-13);
}

TEST(TextToAngle, KeepsANegativeZero) {
  for (const auto& [text, mask] : {std::pair{"-000°00'00.0000\"", amSignDMS},
                                   std::pair{"00°00.0000'S", amLatDM},
                                   std::pair{"-000.0000°", amSignDEG}}) {
    const long double v = TextToAngle(Latin1(text), mask, 4).value();
    EXPECT_EQ(v, 0) << text;
    EXPECT_TRUE(std::signbit(v)) << text;
  }
}

TEST(TextToAngle, RefusesTextsThatDoNotRead) {
  const struct {
    const char* text;
    TAngleMask mask;
  } cases[] = {
      {"", amDMS},
      {"", amDEG},
      {"033 39'42.6650\"", amDMS},   // no degree sign
      {"033.6619", amDEG},
      {"033°'42.6650\"", amDMS},     // empty minutes
      {"033°39'\"", amDMS},          // empty seconds
      {"033°39'42.6650", amDMS},     // no second sign
      {"033°39.7111'", amDMS},       // a DM text has no seconds
      {"033°39.7111", amDM},         // no minute sign
      {"033'39°42.6650\"", amDMS},   // signs out of order
      {"°39.7111'", amDM},           // empty degrees
      {"0x3°39.7111'", amDM},
      {"03_°39.7111'", amDM},        // the platform's placeholder is no digit
      {"03°3,5'", amLatDM},
      {"-+33°39.7111'", amSignDM},
      {"033.66.19°", amSignDEG},
      {"1e99999°00'00\"", amDMS},
      // Minutes or seconds of 60 or more: a mistyped angle, never their sum.
      {"000°75'00.0000\"", amDMS},
      {"000°00'90.0000\"", amDMS},
      {"000°60'00.0000\"", amSignDMS},
      {"010°00'60.0000\"S", amLatDMS},
      {"000°99.5'", amDM},
      {"010°60.0000'W", amLongDM},
      {"6618513917°151'", amDM},
      // A sign and a hemisphere letter both: south, or north as minus south?
      {"-33°39'42.665\"S", amLatDMS},
      {"+33°39'42.665\"N", amLatDMS},
      {"-151°19.1448'E", amLongDM},
      {"-033°39'42.6650\"S", amSignDMS},
      {"-033.6619°S", amSignDEG},
  };
  for (const auto& c : cases) {
    const std::string text = Latin1(c.text);
    try {
      TextToAngle(text, c.mask, 4);
      ADD_FAILURE() << "'" << c.text << "' read";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("'" + text + "'"), std::string::npos) << e.what();
    }
  }
}

TEST(DMSToDegrees, RoundsTheTotalAndTakesTheSignOfTheDegrees) {
  EXPECT_EQ(DMSToDegrees(-0.0L, 30, 0, 4), -0.5L);
  EXPECT_EQ(DMSToDegrees(-1, -30, -0, 4), -1.5L);  // the magnitudes of M and S
  EXPECT_EQ(DMSToDegrees(1, 30, -36, 4), (3600 + 1800 + 36.0L) / 60 / 60);
  EXPECT_EQ(DMSToDegrees(0, 0, 0.00005L, 4), 0.0001L / 60 / 60);
  EXPECT_EQ(DMToDegrees(-0.0L, 30, 4), -0.5L);
  EXPECT_EQ(DMToDegrees(2, 0.00001L, 4), (7200 + 0.0006L) / 60 / 60);
  EXPECT_THROW(DMSToDegrees(std::numeric_limits<long double>::infinity(), 0, 0, 4),
               EConvertError);
}

TEST(DegreesToDMS, GivesTheComponentTexts) {
  const TDMSTexts dms = DegreesToDMS(61.0L / 60, 4);
  EXPECT_EQ(dms.Degrees, "001");
  EXPECT_EQ(dms.Minutes, "01");
  EXPECT_EQ(dms.Seconds, "00.0000");
  const TDMTexts dm = DegreesToDM(kSouth, 0);
  EXPECT_EQ(dm.Degrees, "033");
  EXPECT_EQ(dm.Minutes, "40");
  EXPECT_EQ(DegText(-5.25L, 1), Latin1("005.3°"));
}

// Writing the text that a written text reads as gives that text again.
TEST(AngleText, WrittenTextsReadBackToThemselves) {
  std::mt19937_64 rng(0x4b657374);
  std::uniform_real_distribution<double> wide(-800, 800);
  std::uniform_int_distribution<int> whole(0, 359), sixty(0, 59), sign(0, 1);
  for (int i = 0; i < 4000; ++i) {
    // Random values, and values on a half of the last unit of some decimals.
    long double v = wide(rng);
    if (i % 3 == 1) {
      const long double unit = std::pow(10.0L, -(i % 11));
      v = ((whole(rng) * 60.0L + sixty(rng)) * 60 + sixty(rng) + unit / 2) / 3600;
    } else if (i % 3 == 2) {
      v = whole(rng) + (sixty(rng) + std::pow(10.0L, -(i % 11)) / 2) / 60;
    }
    if (sign(rng)) v = -v;
    for (TAngleMask mask : kFormats) {
      for (int pods = 0; pods <= 10; ++pods) {
        const std::string text = AngleToText(v, mask, pods).value();
        const long double read = TextToAngle(text, mask, pods).value();
        // A negative angle too small to show reads as a negative zero, which is
        // written as zero: the one text that does not come back.
        const std::string expected =
            read == 0 ? AngleToText(0, mask, pods).value() : text;
        ASSERT_EQ(AngleToText(read, mask, pods).value(), expected)
            << Latin1ToUtf8(text) << " from " << static_cast<double>(v) << " "
            << AngleMaskName(mask) << " " << pods;
      }
    }
  }
}

// Every whole-minute latitude written in each format, and 0.001° in DEG, give
// the same text under a foreign LC_NUMERIC as under "C": the seconds of a
// whole minute come out a hair from 0, below 0.01, where the 18-digit
// expansion once went through the C library's printf.
TEST(AngleToText, DoesNotDependOnTheCLibraryLocale) {
  std::vector<long double> values;
  for (int minutes = -90 * 60; minutes <= 90 * 60; ++minutes) values.push_back(minutes / 60.0L);
  values.push_back(0.001L);
  values.push_back(-0.001L);
  const TAngleMask masks[] = {amLatDMS, amLatDM, amSignDEG};
  std::vector<std::string> inC;
  for (long double v : values)
    for (TAngleMask m : masks) inC.push_back(AngleToText(v, m, m == amSignDEG ? 6 : 4).value());
  EXPECT_EQ(Latin1ToUtf8(AngleToText(-33.65L, amLatDMS, 4).value()), "33°39'00.0000\"S");
  EXPECT_EQ(Latin1ToUtf8(AngleToText(0.001L, amSignDEG, 6).value()), "+000.001000°");
  ForEachForeignNumericLocale([&](const char*) {
    std::size_t i = 0;
    for (long double v : values) {
      for (TAngleMask m : masks) {
        std::string text;
        try {
          text = AngleToText(v, m, m == amSignDEG ? 6 : 4).value();
        } catch (const EConvertError& e) {
          text = e.what();
        }
        ASSERT_EQ(text, inC[i++]) << static_cast<double>(v) << " in format " << int(m);
      }
    }
  });
}

}  // namespace
}  // namespace kestrane
