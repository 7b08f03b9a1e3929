#include "platform/Latin1.h"

#include <gtest/gtest.h>

namespace kestrane {
namespace {

TEST(Latin1, ConvertsTheDegreeSignBothWays) {
  EXPECT_EQ(Utf8ToLatin1("33°39'"), std::string("33\xB0" "39'"));
  EXPECT_EQ(Latin1ToUtf8("33\xB0" "39'"), "33°39'");
}

TEST(Latin1, ReplacesWhatLatin1CannotHold) {
  EXPECT_EQ(Utf8ToLatin1("a€b"), "a?b");      // beyond Latin-1
  EXPECT_EQ(Utf8ToLatin1("a\xC2"), "a?");      // cut sequence
  EXPECT_EQ(Utf8ToLatin1("\x80x"), "?x");      // stray continuation byte
}

}  // namespace
}  // namespace kestrane
