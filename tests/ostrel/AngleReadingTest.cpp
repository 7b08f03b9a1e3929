#include "kestrane/AngleReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "kestrane/AngleText.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/NumberText.h"
#include "kestrane/Text.h"

namespace kestrane {
namespace {

struct TLayoutCase {
  const char* Input;       // as a user types or pastes it (UTF-8)
  TAngleMask Mask;         // the layout it is recognised as
  int Pods;                // with these decimal places
  const char* FieldText;   // the same angle in the field's own text (Latin-1)
  char Hemisphere;
};

// Each input form, recognised and read as the angle field reads its own text.
const TLayoutCase kLayouts[] = {
    {"33°39'42.6650\"S", amLatDMS, 4, "33\xB0" "39'42.6650\"S", 'S'},
    {"151°19'08.6881\"E", amLongDMS, 4, "151\xB0" "19'08.6881\"E", 'E'},
    {"151d19'08.6881\"E", amLongDMS, 4, "151\xB0" "19'08.6881\"E", 'E'},
    {"  33° 39' 42.665\" s ", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"33d39'42\"N", amLatDMS, 0, "33\xB0" "39'42\"N", 'N'},
    {"-033°39'42.6650\"", amSignDMS, 4, "-033\xB0" "39'42.6650\"", 0},
    {"033°39'42.6650\"", amDMS, 4, "033\xB0" "39'42.6650\"", 0},
    {"+151°19.1448'", amSignDM, 4, "+151\xB0" "19.1448'", 0},
    {"033°39.7111'", amDM, 4, "033\xB0" "39.7111'", 0},
    {"33°39.71108350'S", amLatDM, 8, "33\xB0" "39.71108350'S", 'S'},
    {"151d19.1448'w", amLongDM, 4, "151\xB0" "19.1448'W", 'W'},
    {"-033.6619°", amSignDEG, 4, "-033.6619\xB0", 0},
    {"033.6619°", amDEG, 4, "033.6619\xB0", 0},
    {"33.6619°S", amSignDEG, 4, "-33.6619\xB0", 'S'},
    {"33.66 S", amSignDEG, 2, "-33.66\xB0", 'S'},
    {"151.5e", amSignDEG, 1, "+151.5\xB0", 'E'},
    {"151°19'08.6881188123\"E", amLongDMS, 10, "151\xB0" "19'08.6881188123\"E", 'E'},
    // The forms of other keyboards and of texts pasted from elsewhere.
    {"33:39:42.665S", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"-33:39.5", amSignDM, 1, "-33\xB0" "39.5'", 0},
    {"33 39 42.665 S", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"W151 19 08.688", amLongDMS, 3, "151\xB0" "19'08.688\"W", 'W'},
    {"s 33°39'42.665\"", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"33d39m42.665s S", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"33º39’42.665”S", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"33˚39‘42.665“S", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"33°39′42.665″S", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"33°39'42.665''S", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"33°39′42.665′′S", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},
    {"\xE2\x88\x92" "33°39'42.665\"", amSignDMS, 3, "-33\xB0" "39'42.665\"", 0},
    {"-33°39'42.665\"S", amLatDMS, 3, "33\xB0" "39'42.665\"S", 'S'},  // a sign that agrees
};

class AngleReading : public ::testing::Test {
protected:
  void SetUp() override { InitFloatEnvironment(); }
};

// The angle a text reads as; a failure names the text and says why.
TAngleReading Read(std::string_view text, char decimalPoint = '.') {
  TAngleReading reading;
  TAngleRefusal why;
  EXPECT_TRUE(ReadAngleText(text, reading, why, decimalPoint)) << "\"" << text << "\": " << why.View();
  return reading;
}

TEST_F(AngleReading, RecognisesEachLayoutAndReadsItAsTheFieldDoes) {
  for (const TLayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.Input);
    const TAngleReading reading = Read(c.Input);
    EXPECT_EQ(reading.Mask, c.Mask);
    EXPECT_EQ(reading.Pods, c.Pods);
    EXPECT_EQ(reading.Hemisphere, c.Hemisphere);
    const std::optional<long double> field = TextToAngle(c.FieldText, c.Mask, c.Pods);
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(reading.Value, *field);
  }
}

TEST_F(AngleReading, GivesTheValuesTheFieldShows) {
  // Read at the precision shown, not the value once written.
  EXPECT_LE(std::fabs(Read("33°39'42.6650\"S").Value - -33.661851388888889L), 1e-15L);
  EXPECT_LE(std::fabs(Read("151°19'08.6881\"E").Value - 151.319080027777778L), 1e-15L);
  EXPECT_LE(std::fabs(Read("151°19'08.6881188123\"E").Value - 151.319080033002778L), 1e-15L);
  // Out-of-range minutes add up as they stand; zero degrees keep their sign.
  EXPECT_EQ(Read("000°75'00.0000\"").Value, 1.25L);
  for (const char* text : {"-000°30'00.0000\"", "-000°30.0000'", "00°30'00.0000\"S", "000°30.0000'W"})
    EXPECT_EQ(Read(text).Value, -0.5L) << text;
}

TEST_F(AngleReading, TakesPlainNumbersAsDecimalDegrees) {
  for (const char* text : {"-33.6618513917", "151.319080033", " 12 ", "+7", "1.5e2", "-2.5E-1",
                           "0.12345678901234567890123456789"}) {
    const TAngleReading reading = Read(text);
    EXPECT_EQ(reading.Mask, amNone) << text;
    EXPECT_EQ(reading.Value, ReadNumber(text)) << text;
  }
  EXPECT_TRUE(std::signbit(Read("-0").Value));
  // A sign apart from its number, or the minus sign U+2212, is still a number.
  for (const char* text : {"\xE2\x88\x92" "33.6618513917", "- 33.6618513917", "\t-33.6618513917 "}) {
    const TAngleReading reading = Read(text);
    EXPECT_EQ(reading.Mask, amNone) << text;
    EXPECT_EQ(reading.Value, ReadNumber("-33.6618513917")) << text;
  }
}

TEST_F(AngleReading, ReadsWithTheDecimalPointGiven) {
  EXPECT_EQ(Read("-33,6618513917", ',').Value, ReadNumber("-33.6618513917"));
  const TAngleReading comma = Read("33°39'42,665\"S", ',');
  EXPECT_EQ(comma.Pods, 3);
  EXPECT_EQ(comma.Value, Read("33°39'42.665\"S").Value);
  EXPECT_EQ(Read("33 39,5 S", ',').Value, Read("33 39.5 S").Value);
  TAngleReading reading;
  TAngleRefusal why;
  EXPECT_FALSE(ReadAngleText("33°39'42.665\"S", reading, why, ','));
  EXPECT_EQ(why.View(), "unexpected character \".\"");
}

TEST_F(AngleReading, RefusesWhatNoLayoutHasWithAReason) {
  const struct {
    const char* Text;
    const char* Reason;
  } cases[] = {
      {"", "empty"},
      {" \t ", "empty"},
      {"abc", "not a number or an angle"},
      {".", "not a number or an angle"},
      {"3 3 3 3", "too many components"},
      {"3 3x", "not a number or an angle"},
      {"33°30", "minute sign"},
      {"33°39'42", "second sign"},
      {"33'", "degree sign"},
      {"°30'", "no degrees"},
      {"33°'", "no minutes"},
      {"33\"39'", "degree sign"},
      {"33°39\"", "order"},
      {"33.5°30'", "only the last component may have decimals"},
      {"33°39.5'42\"", "only the last component may have decimals"},
      {"+33°S", "the sign + and the hemisphere letter S disagree"},
      {"-151°E", "the sign - and the hemisphere letter E disagree"},
      {"\xE2\x88\x92" "151°19'E", "the sign - and the hemisphere letter E disagree"},
      {"N33°S", "two hemisphere letters"},
      {"-N33°", "a sign stands first, a hemisphere letter first or last"},
      {"33°39'42.6650\"X", "unexpected character \"X\""},
      {"33°39'42.6650\"S 12", "a hemisphere letter first or last"},
      {"33:39'42", "an angle with colons has no degree, minute or second signs"},
      {"33::39", "not a number or an angle"},
      {"33:39:", "not a number or an angle"},
      {"1:2:3:4", "too many components"},
      {"33°39'42.6650\" junk", "unexpected character \"j\""},
      {"1..5°", "two decimal points"},
      {"33°39'42\"12", "nothing may follow"},
      {"33\n39", "not a number or an angle"},  // a line break is no blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TAngleReading reading;
    reading.Value = 7;
    TAngleRefusal why;
    EXPECT_FALSE(ReadAngleText(c.Text, reading, why));
    EXPECT_NE(why.View().find(c.Reason), std::string::npos) << why.View();
    EXPECT_EQ(reading.Value, 7);  // left as it was
    EXPECT_EQ(reading.Mask, amNone);
  }
  // What reads leaves `why` as it was.
  TAngleReading reading;
  TAngleRefusal why;
  ASSERT_FALSE(ReadAngleText("before", reading, why));
  EXPECT_TRUE(ReadAngleText("33°39'42.6650\"S", reading, why));
  EXPECT_EQ(why.View(), "not a number or an angle");
}

// Whatever the angle field writes, in any layout and with any decimals, reads
// back as the field's own conversion reads it.
TEST_F(AngleReading, ReadsEveryTextTheFieldWritesAsTheFieldDoes) {
  std::mt19937_64 random(18);
  for (int i = 0; i < 20000; ++i) {
    const auto mask = static_cast<TAngleMask>(1 + random() % (kAngleMaskCount - 1));
    const int pods = static_cast<int>(random() % 11);
    const long double limit = IsLatFormat(mask) ? 90 : IsLongFormat(mask) ? 180 : 360;
    const long double value = (static_cast<long double>(random() >> 11) / 0x1p53L * 2 - 1) * limit;
    const std::string text = AngleToText(value, mask, pods).value();
    SCOPED_TRACE(text);
    const std::optional<long double> field = TextToAngle(text, mask, pods);
    ASSERT_TRUE(field.has_value());
    ASSERT_EQ(Read(Latin1ToUtf8(text)).Value, *field) << AngleMaskName(mask) << " " << pods;
  }
}

}  // namespace
}  // namespace kestrane
