#include "ostrel/qt/PastedAngle.h"

#include <array>
#include <cstddef>
#include <string>

#include "kestrane/AngleText.h"
#include "kestrane/Errors.h"
#include "kestrane/Text.h"
#include "kestrane/NumberText.h"

namespace kestrane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char HemisphereLetter(char c) {
  switch (c) {
    case 'N': case 'n': return 'N';
    case 'S': case 's': return 'S';
    case 'E': case 'e': return 'E';
    case 'W': case 'w': return 'W';
    default: return 0;
  }
}

enum class TKind { Number, Mark, Colon, Sign, Hemisphere };
struct TToken {
  TKind Kind;
  std::string_view Text;  // a number's digits and point
  int Mark = 0;           // 1 degrees, 2 minutes, 3 seconds
  char Letter = 0;        // '+', '-', or 'N', 'S', 'E', 'W'
  bool Prime = false;     // a minute mark of the prime's shape (' ′ ’ ‘)
};

// The UTF-8 symbols of other keyboards and fonts, with what they stand for.
struct TSymbol {
  std::string_view Bytes;
  TKind Kind;
  int Mark;
  char Letter;
};
constexpr TSymbol kSymbols[] = {
    {"\xC2\xB0", TKind::Mark, 1, 0},        // ° DEGREE SIGN
    {"\xC2\xBA", TKind::Mark, 1, 0},        // º MASCULINE ORDINAL INDICATOR
    {"\xCB\x9A", TKind::Mark, 1, 0},        // ˚ RING ABOVE
    {"\xE2\x80\xB2", TKind::Mark, 2, 0},    // ′ PRIME
    {"\xE2\x80\x99", TKind::Mark, 2, 0},    // ’ RIGHT SINGLE QUOTATION MARK
    {"\xE2\x80\x98", TKind::Mark, 2, 0},    // ‘ LEFT SINGLE QUOTATION MARK
    {"\xE2\x80\xB3", TKind::Mark, 3, 0},    // ″ DOUBLE PRIME
    {"\xE2\x80\x9D", TKind::Mark, 3, 0},    // ” RIGHT DOUBLE QUOTATION MARK
    {"\xE2\x80\x9C", TKind::Mark, 3, 0},    // “ LEFT DOUBLE QUOTATION MARK
    {"\xE2\x88\x92", TKind::Sign, 0, '-'},  // − MINUS SIGN
    {"'", TKind::Mark, 2, 0},
    {"\"", TKind::Mark, 3, 0},
};

// The most parts an angle text has: a sign, a hemisphere letter, three
// components with their marks.
constexpr std::size_t kMaxTokens = 12;
// The longest component taken.
constexpr std::size_t kMaxComponent = 64;

struct TTokens {
  std::array<TToken, kMaxTokens> Items;
  std::size_t Count = 0;
  bool Add(TToken token) {
    if (Count == Items.size()) return false;
    Items[Count++] = token;
    return true;
  }
};

// Splits `text` into its parts; false for a character that no angle has. Two
// minute marks together are a second mark; "d" marks degrees, "m" minutes, and
// an "s" straight after the number that follows a minute mark seconds; any
// other letter N, S, E or W is a hemisphere.
bool Tokenize(std::string_view text, TTokens& tokens) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '.') {
      const std::size_t start = i;
      while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
      if (!tokens.Add({TKind::Number, text.substr(start, i - start)})) return false;
      continue;
    }
    const TSymbol* symbol = nullptr;
    for (const TSymbol& candidate : kSymbols)
      if (text.substr(i, candidate.Bytes.size()) == candidate.Bytes) {
        symbol = &candidate;
        break;
      }
    TToken token{TKind::Mark, {}};
    std::size_t length = 1;
    const TToken* last = tokens.Count ? &tokens.Items[tokens.Count - 1] : nullptr;
    if (symbol) {
      token.Kind = symbol->Kind;
      token.Mark = symbol->Mark;
      token.Letter = symbol->Letter;
      length = symbol->Bytes.size();
      token.Prime = symbol->Kind == TKind::Mark && symbol->Mark == 2;
      // A prime straight after another makes the pair a second mark ('').
      if (token.Prime && last && last->Prime && i > 0 && !IsBlank(text[i - 1])) {
        tokens.Items[tokens.Count - 1].Mark = 3;
        tokens.Items[tokens.Count - 1].Prime = false;
        i += length;
        continue;
      }
    } else if (c == 'd' || c == 'D') {
      token.Mark = 1;
    } else if (c == 'm' || c == 'M') {
      token.Mark = 2;
    } else if (c == ':') {
      token.Kind = TKind::Colon;
    } else if (c == '+' || c == '-') {
      token.Kind = TKind::Sign;
      token.Letter = c;
    } else if (c == 's' && tokens.Count >= 2 && last->Kind == TKind::Number &&
               tokens.Items[tokens.Count - 2].Kind == TKind::Mark &&
               tokens.Items[tokens.Count - 2].Mark == 2) {
      token.Mark = 3;
    } else if (HemisphereLetter(c)) {
      token.Kind = TKind::Hemisphere;
      token.Letter = HemisphereLetter(c);
    } else {
      return false;
    }
    if (!tokens.Add(token)) return false;
    i += length;
  }
  return true;
}

bool IsLatitudeLayout(TAngleMask mask) { return mask == amLatDMS || mask == amLatDM; }
bool IsLongitudeLayout(TAngleMask mask) { return mask == amLongDMS || mask == amLongDM; }

}  // namespace

std::optional<long double> ReadPastedAngle(std::string_view utf8, TAngleMask mask) {
  while (!utf8.empty() && IsBlank(utf8.front())) utf8.remove_prefix(1);
  while (!utf8.empty() && IsBlank(utf8.back())) utf8.remove_suffix(1);
  if (utf8.empty()) return std::nullopt;
  if (long double value; ReadDecimal(utf8, value)) return value;  // decimal degrees

  TTokens tokens;
  if (!Tokenize(utf8, tokens)) return std::nullopt;
  std::size_t first = 0, end = tokens.Count;
  const auto& t = tokens.Items;
  char sign = 0, hemisphere = 0;
  if (first < end && t[first].Kind == TKind::Sign) sign = t[first++].Letter;
  if (first < end && t[first].Kind == TKind::Hemisphere && !sign) hemisphere = t[first++].Letter;
  if (end > first && t[end - 1].Kind == TKind::Hemisphere && !hemisphere) hemisphere = t[--end].Letter;
  if (first == end) return std::nullopt;
  bool marked = false, colons = false;
  for (std::size_t i = first; i < end; ++i) {
    if (t[i].Kind == TKind::Sign || t[i].Kind == TKind::Hemisphere) return std::nullopt;
    marked = marked || t[i].Kind == TKind::Mark;
    colons = colons || t[i].Kind == TKind::Colon;
  }
  if (marked && colons) return std::nullopt;
  const bool southOrWest = hemisphere == 'S' || hemisphere == 'W';
  if (sign && hemisphere && (sign == '-') != southOrWest) return std::nullopt;
  const bool latitudeLetter = hemisphere == 'N' || hemisphere == 'S';
  if (hemisphere && IsLatitudeLayout(mask) && !latitudeLetter) return std::nullopt;
  if (hemisphere && IsLongitudeLayout(mask) && latitudeLetter) return std::nullopt;

  // The components: each number before its mark, or apart by colons or blanks.
  std::string_view components[3];
  int found = 0;
  if (marked) {
    std::string_view pending;
    for (std::size_t i = first; i < end; ++i) {
      if (t[i].Kind == TKind::Number) {
        if (!pending.empty()) return std::nullopt;
        pending = t[i].Text;
        continue;
      }
      if (t[i].Mark != found + 1 || pending.empty()) return std::nullopt;
      components[found++] = pending;
      pending = {};
    }
    if (!pending.empty()) return std::nullopt;
  } else {
    for (std::size_t i = first; i < end; ++i) {
      const bool wantNumber = colons ? (i - first) % 2 == 0 : true;
      if (wantNumber != (t[i].Kind == TKind::Number)) return std::nullopt;
      if (t[i].Kind != TKind::Number) continue;
      if (found == 3) return std::nullopt;
      components[found++] = t[i].Text;
    }
    if (colons && t[end - 1].Kind == TKind::Colon) return std::nullopt;
  }
  int pods = 0;
  for (int k = 0; k < found; ++k) {
    const std::string_view component = components[k];
    const std::size_t point = component.find('.');
    if (component.find_first_of("0123456789") == std::string_view::npos ||
        component.size() > kMaxComponent)
      return std::nullopt;
    if (point != std::string_view::npos &&
        (k + 1 < found || component.find('.', point + 1) != std::string_view::npos))
      return std::nullopt;  // only the last component has decimals, one point
    if (k + 1 == found && point != std::string_view::npos)
      pods = static_cast<int>(component.size() - point - 1);
  }

  // The field's own text of the form, read as the field reads it: the sign
  // first, or the hemisphere letter last (decimal degrees take it as a sign).
  TAngleMask form;
  if (found == 1) {
    if (hemisphere) sign = southOrWest ? '-' : '+';
    form = sign ? amSignDEG : amDEG;
  } else if (hemisphere) {
    sign = 0;
    form = found == 3 ? (latitudeLetter ? amLatDMS : amLongDMS)
                      : (latitudeLetter ? amLatDM : amLongDM);
  } else {
    form = found == 3 ? (sign ? amSignDMS : amDMS) : (sign ? amSignDM : amDM);
  }
  std::string text;
  if (sign) text += sign;
  static constexpr char kMarks[] = {kDegreeSign, '\'', '"'};
  for (int k = 0; k < found; ++k) {
    text.append(components[k]);
    text += kMarks[k];
  }
  if (found >= 2 && hemisphere) text += hemisphere;
  try {
    return TextToAngle(text, form, pods);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace kestrane
