#include "kestrane/QuotedInput.h"

#include <cstdio>

namespace kestrane {

namespace {

// The length of the well-formed UTF-8 character at the start of `s` (RFC 3629:
// no overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t Utf8CharacterLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto continuation = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (b0 == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (b0 == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (b0 == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (b0 == 0xF4 && byte(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// The code point of the well-formed character of `length` (2 to 4) bytes at s.
char32_t CodePoint(std::string_view s, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  char32_t c = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

// Characters a terminal does not show but acts on: the C1 controls, the
// format characters (Unicode's category Cf: the bidirectional controls such as
// U+202E RIGHT-TO-LEFT OVERRIDE, which reorder what follows them on screen,
// zero-width characters, U+FEFF) and the line and paragraph separators.
bool IsHidden(char32_t c) {
  static constexpr struct {
    char32_t First, Last;
  } kRanges[] = {
      {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},
      {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
      {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  for (const auto& range : kRanges)
    if (c >= range.First && c <= range.Last) return true;
  return false;
}

constexpr char kHex[] = "0123456789ABCDEF";

// The length of the piece of `text` at its start that stands as it is in a
// message (a printable ASCII byte or a visible character), or 0 where the
// piece at the start is to be escaped, `escaped` then its length in bytes.
std::size_t ShownAsIs(std::string_view text, std::size_t& escaped) {
  const auto c = static_cast<unsigned char>(text[0]);
  const std::size_t length = Utf8CharacterLength(text);
  if ((length == 1 && c >= 0x20 && c != 0x7F) ||
      (length >= 2 && !IsHidden(CodePoint(text, length))))
    return length;
  // A control, a character a terminal acts on unseen, or a byte that begins
  // no character.
  escaped = length ? length : 1;
  return 0;
}

// Writes the escaped form of `text` by put(bytes, count), up to `limit` bytes
// of the text, a double quote escaped too where `quote` is; gives the bytes
// of the text written.
template <class TPut>
std::size_t WriteEscaped(std::string_view text, std::size_t limit, bool quote, TPut put) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t escaped = 0;
    const std::size_t length = ShownAsIs(text.substr(i), escaped);
    if (i + (length ? length : escaped) > limit) break;
    if (length) {
      if (text[i] == '\\' || (quote && text[i] == '"')) put("\\", 1);
      put(text.data() + i, length);
    }
    for (std::size_t k = 0; k < escaped; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      const char escape[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
      put(escape, 4);
    }
    i += length ? length : escaped;
  }
  return i;
}

}  // namespace

std::size_t QuoteInput(std::string_view text, char (&out)[kQuotedInputMaxSize]) {
  std::size_t n = 0;
  out[n++] = '"';
  const std::size_t shown = WriteEscaped(text, kQuotedInputBytes, true, [&](const char* p, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) out[n++] = p[k];
  });
  out[n++] = '"';
  if (shown < text.size()) {
    const int written = std::snprintf(out + n, kQuotedInputMaxSize - n, "... (%zu bytes)", text.size());
    if (written > 0) n += static_cast<std::size_t>(written);
  }
  return n;
}

std::string EscapedText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  WriteEscaped(text, text.size(), false,
               [&](const char* p, std::size_t count) { shown.append(p, count); });
  return shown;
}

void AppendQuotedInput(std::string& out, std::string_view text) {
  char quoted[kQuotedInputMaxSize];
  out.append(quoted, QuoteInput(text, quoted));
}

std::string QuotedInput(std::string_view text) {
  std::string quoted;
  AppendQuotedInput(quoted, text);
  return quoted;
}

std::string ShownName(std::string_view name) {
  const std::string quoted = QuotedInput(name);
  const bool asGiven = quoted.size() == name.size() + 2 && quoted.compare(1, name.size(), name) == 0;
  return asGiven ? std::string(name) : quoted;
}

}  // namespace kestrane
