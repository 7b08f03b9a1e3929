// The command line's own part of reading angles: its errors, and the kind of
// each coordinate. The reading itself is the library's (tests/ostrel/AngleReadingTest.cpp).
#include "AngleInput.h"

#include <gtest/gtest.h>

#include <string>

#include "LineError.h"
#include "kestrane/AngleReading.h"
#include "kestrane/Errors.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/NumberText.h"
#include "kestrane/QuotedInput.h"

namespace kestrane {
namespace {

class AngleInput : public ::testing::Test {
protected:
  void SetUp() override { InitFloatEnvironment(); }
};

// The library's reason for refusing `text`.
std::string LibraryReason(std::string_view text) {
  TAngleReading reading;
  TAngleRefusal why;
  EXPECT_FALSE(ReadAngleText(text, reading, why)) << text;
  return std::string(why.View());
}

// A refusal is one exception, EConvertError or ELineError with the summary
// given, whose message quotes the text (its blanks around taken off) and says
// the library's reason.
TEST_F(AngleInput, RefusalsQuoteTheTextAndSayWhy) {
  const struct {
    const char* Text;
    const char* Quoted;
    const char* Reason;
  } cases[] = {
      {"", "", "empty"},
      {"abc", "abc", "not a number or an angle"},
      {"  33°30 ", "33°30", "minute sign"},
      {"+33°S", "+33°S", "the sign + and the hemisphere letter S disagree"},
      {"33°39'42.6650\"X", "33°39'42.6650\"X", "unexpected character \"X\""},
      {"33:39'42", "33:39'42", "an angle with colons has no degree, minute or second signs"},
      {"\t1..5°\x1B", "1..5°\x1B", "unexpected character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string message = QuotedInput(c.Quoted) + ": " + LibraryReason(c.Text);
    EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
    try {
      ReadAngleText(c.Text);
      ADD_FAILURE() << "read";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), message);
    }
    try {
      ReadAngleText(c.Text, "unreadable angle");
      ADD_FAILURE() << "read";
    } catch (const ELineError& e) {
      EXPECT_EQ(e.Summary(), "unreadable angle");
      EXPECT_EQ(e.what(), message);
    }
  }
}

// A coordinate reads as the library reads it, each kind refusing the
// hemisphere letters of the other axis, and metres only as a number.
TEST_F(AngleInput, CoordinatesReadByTheirKind) {
  for (const char* text : {"-33.6618513917", " -33.5 ", "33°39'42.6650\"S", "33 39 42.665 S", "S33:39"}) {
    SCOPED_TRACE(text);
    const long double expected = ReadAngleText(text).Value;
    for (TCoordinateKind kind : {TCoordinateKind::Latitude, TCoordinateKind::Angle})
      EXPECT_EQ(ReadCoordinate(text, kind, "unreadable latitude"), expected);
  }
  EXPECT_EQ(ReadCoordinate("151:19:08.6881E", TCoordinateKind::Meridian, {}),
            ReadAngleText("151°19'08.6881\"E").Value);
  EXPECT_EQ(ReadCoordinate(" 12,5", TCoordinateKind::Metres, "unreadable easting", ','), 12.5L);

  const struct {
    const char* Text;
    TCoordinateKind Kind;
    const char* Message;
  } refusals[] = {
      {"151°E", TCoordinateKind::Latitude, "\"151°E\": E and W are for longitudes"},
      {"33°S", TCoordinateKind::Longitude, "\"33°S\": N and S are for latitudes"},
      {"N33", TCoordinateKind::Meridian, "\"N33\": a meridian takes E or W, not N or S"},
      {" 33°S", TCoordinateKind::Metres, "\"33°S\": not a number of metres (the decimal point is \".\")"},
      {"x12", TCoordinateKind::Latitude, "\"x12\": not a number or an angle"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.Text);
    try {
      ReadCoordinate(r.Text, r.Kind, "unreadable coordinate");
      ADD_FAILURE() << "read";
    } catch (const ELineError& e) {
      EXPECT_EQ(e.Summary(), "unreadable coordinate");
      EXPECT_STREQ(e.what(), r.Message);
    }
    EXPECT_THROW(ReadCoordinate(r.Text, r.Kind, {}), EConvertError);
  }
}

}  // namespace
}  // namespace kestrane
