#include "kestrane/QuotedInput.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrane {
namespace {

// Whatever a field holds, its quoted form is one line of printable bytes that a
// terminal shows as text, and no longer than the fixed bound.
TEST(QuotedInput, EscapesWhatATerminalWouldActOnAndStaysShort) {
  const struct {
    std::string Text;
    std::string Quoted;
  } cases[] = {
      {"-33.66 151.3", "\"-33.66 151.3\""},
      {"33°39'42.665\"S", "\"33°39'42.665\\\"S\""},
      {"a\\b", "\"a\\\\b\""},
      {"\x1B[2J\x1B]0;title\x07", "\"\\x1B[2J\\x1B]0;title\\x07\""},  // ESC, BEL
      {"12\r34", "\"12\\x0D34\""},                                    // CR
      {"12\n34", "\"12\\x0A34\""},                                    // LF inside a field
      {std::string("12\0" "34", 5), "\"12\\x0034\""},                 // NUL does not cut the message
      {"\x7F", "\"\\x7F\""},                                          // DEL
      {"\xC2\x9B" "31m", "\"\\xC2\\x9B31m\""},                        // C1 CSI, well-formed UTF-8
      {"caf\xE9", "\"caf\\xE9\""},                                    // Latin-1, not UTF-8
      {"\xC0\xAF", "\"\\xC0\\xAF\""},                                 // overlong
      {"\xED\xA0\x80", "\"\\xED\\xA0\\x80\""},                        // a surrogate
      {"\xE2\x82", "\"\\xE2\\x82\""},                                 // cut short
      {"\xF0\x9F\x97\xBA map", "\"\xF0\x9F\x97\xBA map\""},           // four-byte character
      {"a\xE2\x80\xAE" "b", "\"a\\xE2\\x80\\xAEb\""},                  // U+202E RIGHT-TO-LEFT OVERRIDE
      {"\xEF\xBB\xBF" "1", "\"\\xEF\\xBB\\xBF1\""},                 // U+FEFF
      {"\xC2\xAD\xF3\xA0\x80\x81", "\"\\xC2\\xAD\\xF3\\xA0\\x80\\x81\""},  // U+00AD, U+E0001 (Cf)
      {"\xE2\x80\xA9", "\"\\xE2\\x80\\xA9\""},                      // U+2029 PARAGRAPH SEPARATOR
      {"\xE2\x80\x90\xD8\xA3", "\"\xE2\x80\x90\xD8\xA3\""},         // U+2010 HYPHEN, an Arabic letter: shown
      {std::string(1 << 20, 'x'),
       "\"" + std::string(kQuotedInputBytes, 'x') + "\"... (1048576 bytes)"},  // a 1 MB field
      {std::string(kQuotedInputBytes, 'y'), "\"" + std::string(kQuotedInputBytes, 'y') + "\""},
      // Cut at a character's boundary, never inside one.
      {std::string(kQuotedInputBytes - 1, 'z') + "°", "\"" + std::string(kQuotedInputBytes - 1, 'z') + "\"... (65 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Quoted);
    const std::string quoted = QuotedInput(c.Text);
    EXPECT_EQ(quoted, c.Quoted);
    EXPECT_LE(quoted.size(), kQuotedInputMaxSize);
    for (unsigned char byte : quoted) EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << int(byte);
  }
  // The longest form: every byte escaped.
  EXPECT_LE(QuotedInput(std::string(1 << 20, '\x01')).size(), kQuotedInputMaxSize);
}

TEST(QuotedInput, ShowsPlainNamesAsGivenAndQuotesTheOthers) {
  EXPECT_EQ(ShownName("points.txt"), "points.txt");
  EXPECT_EQ(ShownName("<stdin>"), "<stdin>");
  EXPECT_EQ(ShownName("bad\x1B]0;x\x07.txt"), "\"bad\\x1B]0;x\\x07.txt\"");
}

}  // namespace
}  // namespace kestrane
