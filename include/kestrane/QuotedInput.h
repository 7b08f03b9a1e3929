#pragma once
// The one way a piece of input appears in a message: in double quotes, with
// every byte a terminal could act on written as an escape, and cut to a fixed
// length, so that a message is one short line whatever the input holds.

#include <cstddef>
#include <string>
#include <string_view>

#include "kestrane/Export.h"

namespace kestrane {

// Input bytes shown at most; a longer text is cut there (at a character's
// boundary) and its length follows the closing quote: "abc..." (1048576 bytes).
inline constexpr std::size_t kQuotedInputBytes = 64;
// The longest quoted text: each byte shown as a four-byte escape, the quotes
// and the note of the length.
inline constexpr std::size_t kQuotedInputMaxSize = 2 + 4 * kQuotedInputBytes + 40;

// Writes `text` quoted into `out` and gives the length written. Printable ASCII
// and well-formed UTF-8 characters of U+00A0 and above stand as they are; a
// backslash and a double quote are written \\ and \"; control bytes (0x00-0x1F,
// 0x7F), the C1 controls U+0080-U+009F, the format characters (the
// bidirectional controls such as U+202E, zero-width characters, U+FEFF and the
// rest of Unicode's category Cf), U+2028 and U+2029 and bytes that are not
// well-formed UTF-8 are written \xHH, one escape per byte.
KESTRANE_API std::size_t QuoteInput(std::string_view text, char (&out)[kQuotedInputMaxSize]);

// QuoteInput's text as a string, and appended to one.
KESTRANE_API std::string QuotedInput(std::string_view text);
KESTRANE_API void AppendQuotedInput(std::string& out, std::string_view text);

// An input's name (a file name) as messages show it: as given, unless it holds
// a byte that needs an escape or is longer than kQuotedInputBytes; then quoted.
KESTRANE_API std::string ShownName(std::string_view name);

// The whole of `text` with the same escapes but no quotes and no cut, and a
// double quote left as it is: for messages that quote in their own way (the
// Python module's '...').
KESTRANE_API std::string EscapedText(std::string_view text);

}  // namespace kestrane
