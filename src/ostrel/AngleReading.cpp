#include "kestrane/AngleReading.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "kestrane/AngleText.h"
#include "kestrane/Errors.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/Text.h"
#include "platform/NumberText.h"

namespace kestrane {

namespace {

// The longest component of an angle text taken.
constexpr std::size_t kMaxAngleText = 256;

// The blanks of an angle text: spaces and tabs (a line's fields are apart by
// them; a line break ends a line, and is no part of an angle).
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Says why the text is no angle, its parts one after another (cut at the
// refusal's size): `return Refuse(why, "...")`.
bool Refuse(TAngleRefusal& why, std::initializer_list<std::string_view> parts) {
  why.Size = 0;
  for (std::string_view part : parts) {
    const std::size_t n = std::min(part.size(), kAngleRefusalMaxSize - why.Size);
    std::copy_n(part.data(), n, why.Text + why.Size);
    why.Size += n;
  }
  return false;
}
bool Refuse(TAngleRefusal& why, std::string_view reason) { return Refuse(why, {reason}); }

char HemisphereLetter(char c) {
  switch (c) {
    case 'N': case 'n': return 'N';
    case 'S': case 's': return 'S';
    case 'E': case 'e': return 'E';
    case 'W': case 'w': return 'W';
    default: return 0;
  }
}

// The parts of an angle text, in their order.
enum class TTokenKind : std::uint8_t { Number, Mark, Colon, Sign, Hemisphere };
struct TToken {
  TTokenKind Kind;
  std::string_view Text;  // a number's digits and point; the bytes of any other token
  int Mark = 0;           // 1 degrees, 2 minutes, 3 seconds
  char Letter = 0;        // a sign ('+', '-') or a hemisphere ('N', 'S', 'E', 'W')
};

// The UTF-8 look-alikes people paste, with what they stand for.
struct TLookAlike {
  std::string_view Bytes;
  TTokenKind Kind;
  int Mark;
  char Letter;
};
constexpr TLookAlike kLookAlikes[] = {
    {"\xC2\xB0", TTokenKind::Mark, 1, 0},      // ° DEGREE SIGN
    {"\xC2\xBA", TTokenKind::Mark, 1, 0},      // º MASCULINE ORDINAL INDICATOR
    {"\xCB\x9A", TTokenKind::Mark, 1, 0},      // ˚ RING ABOVE
    {"\xE2\x80\xB2", TTokenKind::Mark, 2, 0},  // ′ PRIME
    {"\xE2\x80\x99", TTokenKind::Mark, 2, 0},  // ’ RIGHT SINGLE QUOTATION MARK
    {"\xE2\x80\x98", TTokenKind::Mark, 2, 0},  // ‘ LEFT SINGLE QUOTATION MARK
    {"\xE2\x80\xB3", TTokenKind::Mark, 3, 0},  // ″ DOUBLE PRIME
    {"\xE2\x80\x9D", TTokenKind::Mark, 3, 0},  // ” RIGHT DOUBLE QUOTATION MARK
    {"\xE2\x80\x9C", TTokenKind::Mark, 3, 0},  // “ LEFT DOUBLE QUOTATION MARK
    {"\xE2\x88\x92", TTokenKind::Sign, 0, '-'},  // − MINUS SIGN
};

// The most parts an angle text has: a sign, a hemisphere letter at each end,
// three components with their marks.
constexpr std::size_t kMaxTokens = 12;

// The length of the prime-like minute mark at text[i] (' ′ ’ ‘), or 0: two
// together are a second mark.
std::size_t PrimeAt(std::string_view text, std::size_t i) {
  if (i < text.size() && text[i] == '\'') return 1;
  for (std::string_view prime : {"\xE2\x80\xB2", "\xE2\x80\x99", "\xE2\x80\x98"})
    if (text.substr(i, prime.size()) == prime) return prime.size();
  return 0;
}

// Whether `text` has any of an angle's signs or colons (° ' " : and their
// look-alikes, d and m).
bool HasAngleSymbols(std::string_view text) {
  if (text.find_first_of("dDmM'\":") != std::string_view::npos) return true;
  for (const TLookAlike& lookAlike : kLookAlikes)
    if (lookAlike.Kind == TTokenKind::Mark && text.find(lookAlike.Bytes) != std::string_view::npos) return true;
  return false;
}

// Whether `text` is no angle at first sight: a character that no angle text
// has, and none of an angle's symbols to say what was meant. Such a text is
// refused before it is taken apart, as a number that is not one.
bool PlainlyNoAngle(std::string_view text, char decimalPoint) {
  for (char c : text) {
    const bool part = (c >= '0' && c <= '9') || c == decimalPoint || IsBlank(c) || c == '+' || c == '-' ||
                      HemisphereLetter(c) || static_cast<unsigned char>(c) >= 0x80;
    if (!part) return !HasAngleSymbols(text);
  }
  return false;
}

// Splits `text` into its parts; blanks separate them and are dropped. A
// minute mark straight after another is a second mark (''), and "s" straight
// after the number that follows a minute mark is one too; any other "s" is
// the hemisphere.
bool Tokenize(std::string_view text, char decimalPoint, TToken (&tokens)[kMaxTokens], std::size_t& count,
              TAngleRefusal& why) {
  // A text with none of an angle's signs or colons is no angle: whatever else
  // it holds, it is read as a number that is not one.
  const bool symbols = HasAngleSymbols(text);
  count = 0;
  const auto add = [&](TToken token) {
    if (count == kMaxTokens) return Refuse(why, "too many parts for an angle");
    tokens[count++] = token;
    return true;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if ((c >= '0' && c <= '9') || c == decimalPoint) {
      const std::size_t start = i;
      while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == decimalPoint)) ++i;
      if (!add({TTokenKind::Number, text.substr(start, i - start)})) return false;
      continue;
    }
    const TLookAlike* lookAlike = nullptr;
    for (const TLookAlike& candidate : kLookAlikes)
      if (text.substr(i, candidate.Bytes.size()) == candidate.Bytes) lookAlike = &candidate;
    std::size_t length = lookAlike ? lookAlike->Bytes.size() : 1;
    if (const std::size_t prime = PrimeAt(text, i), second = prime ? PrimeAt(text, i + prime) : 0; second) {
      if (!add({TTokenKind::Mark, text.substr(i, prime + second), 3})) return false;  // '' as a second mark
      i += prime + second;
      continue;
    }
    TToken token{TTokenKind::Mark, text.substr(i, length)};
    if (lookAlike) {
      token.Kind = lookAlike->Kind;
      token.Mark = lookAlike->Mark;
      token.Letter = lookAlike->Letter;
    } else if (c == 'd' || c == 'D') {
      token.Mark = 1;
    } else if (c == '\'' || c == 'm' || c == 'M') {
      token.Mark = 2;
    } else if (c == '"') {
      token.Mark = 3;
    } else if (c == ':') {
      token.Kind = TTokenKind::Colon;
    } else if (c == '+' || c == '-') {
      token.Kind = TTokenKind::Sign;
      token.Letter = c;
    } else if (c == 's' && count >= 2 && tokens[count - 1].Kind == TTokenKind::Number &&
               tokens[count - 2].Kind == TTokenKind::Mark && tokens[count - 2].Mark == 2) {
      token.Mark = 3;
    } else if (HemisphereLetter(c)) {
      token.Kind = TTokenKind::Hemisphere;
      token.Letter = HemisphereLetter(c);
    } else if (!symbols) {
      return Refuse(why, "not a number or an angle");
    } else if (static_cast<unsigned char>(c) < 0x80) {
      char quoted[kQuotedInputMaxSize];
      return Refuse(why, {"unexpected character ", {quoted, QuoteInput(text.substr(i, 1), quoted)}});
    } else {
      return Refuse(why, "unexpected character");
    }
    if (!add(token)) return false;
    i += length;
  }
  return true;
}

}  // namespace

bool ReadAngleText(std::string_view utf8, TAngleReading& result, TAngleRefusal& why, char decimalPoint) {
  const std::string_view text = TrimBlanks(utf8);
  TAngleReading reading;
  if (text.empty()) return Refuse(why, "empty");
  if (ReadDecimal(text, reading.Value, decimalPoint)) {
    result = reading;
    return true;
  }
  // (Refused here, what is plainly no angle is not taken apart.)
  if (PlainlyNoAngle(text, decimalPoint)) return Refuse(why, "not a number or an angle");

  TToken tokens[kMaxTokens];
  std::size_t count = 0;
  if (!Tokenize(text, decimalPoint, tokens, count, why)) return false;
  // A sign first; a hemisphere letter first (after no sign) or last.
  std::size_t first = 0, end = count;
  char sign = 0;
  if (first < end && tokens[first].Kind == TTokenKind::Sign) sign = tokens[first++].Letter;
  if (first < end && tokens[first].Kind == TTokenKind::Hemisphere) {
    if (sign) return Refuse(why, "a sign stands first, a hemisphere letter first or last");
    reading.Hemisphere = tokens[first++].Letter;
  }
  if (end > first && tokens[end - 1].Kind == TTokenKind::Hemisphere) {
    if (reading.Hemisphere) return Refuse(why, "two hemisphere letters");
    reading.Hemisphere = tokens[--end].Letter;
  }
  for (std::size_t i = first; i < end; ++i) {
    if (tokens[i].Kind == TTokenKind::Sign || tokens[i].Kind == TTokenKind::Hemisphere)
      return Refuse(why, "a sign stands first, a hemisphere letter first or last");
  }
  const bool southOrWest = reading.Hemisphere == 'S' || reading.Hemisphere == 'W';
  if (sign && reading.Hemisphere && (sign == '-') != southOrWest)
    return Refuse(why, {"the sign ", {&sign, 1}, " and the hemisphere letter ", {&reading.Hemisphere, 1},
                        " disagree"});

  // The components: marked with their signs (33°39'42.665"), apart by colons
  // (33:39:42.665) or by blanks (33 39 42.665), or one number of degrees.
  std::string_view components[3];
  int found = 0;
  bool marked = false, colons = false;
  for (std::size_t i = first; i < end; ++i) {
    if (tokens[i].Kind == TTokenKind::Mark) marked = true;
    if (tokens[i].Kind == TTokenKind::Colon) colons = true;
  }
  if (marked && colons) return Refuse(why, "an angle with colons has no degree, minute or second signs");
  if (first == end) return Refuse(why, "not a number or an angle");
  if (marked) {
    static constexpr const char* kNeeds[] = {"", "degrees before the degree sign",
                                             "minutes between the degree sign and the minute sign",
                                             "seconds between the minute sign and the second sign"};
    std::string_view pending;  // a number whose mark is still to come
    for (std::size_t i = first; i < end; ++i) {
      const TToken& token = tokens[i];
      if (token.Kind == TTokenKind::Number) {
        if (!pending.empty()) return Refuse(why, "two numbers in one component");
        pending = token.Text;
        continue;
      }
      if (token.Mark != found + 1) {
        if (found == 0) return Refuse(why, "the degrees need the degree sign (\xC2\xB0 or d)");
        return Refuse(why, "the symbols must come in the order \xC2\xB0 ' \"");
      }
      if (pending.find_first_of("0123456789") == std::string_view::npos)
        return Refuse(why, {"no ", kNeeds[token.Mark]});
      components[found++] = pending;
      pending = {};
    }
    if (!pending.empty()) {
      if (found == 1) return Refuse(why, "the minutes need the minute sign '");
      if (found == 2) return Refuse(why, "the seconds need the second sign \"");
      return Refuse(why, "nothing may follow the second sign but N, S, E or W");
    }
  } else {
    for (std::size_t i = first; i < end; ++i) {
      const TToken& token = tokens[i];
      const bool wantNumber = colons ? (i - first) % 2 == 0 : true;
      if (wantNumber != (token.Kind == TTokenKind::Number)) return Refuse(why, "not a number or an angle");
      if (token.Kind != TTokenKind::Number) continue;
      if (found == 3) return Refuse(why, "too many components: an angle has degrees, minutes and seconds");
      components[found++] = token.Text;
    }
    if (colons && tokens[end - 1].Kind == TTokenKind::Colon) return Refuse(why, "not a number or an angle");
  }
  for (int k = 0; k < found; ++k) {
    const std::string_view component = components[k];
    if (component.find_first_of("0123456789") == std::string_view::npos)
      return Refuse(why, "not a number or an angle");
    if (component.size() > kMaxAngleText) return Refuse(why, "too long for an angle");
    const std::size_t point = component.find(decimalPoint);
    if (point != std::string_view::npos && component.find(decimalPoint, point + 1) != std::string_view::npos)
      return Refuse(why, "two decimal points in one component");
    if (point != std::string_view::npos && k + 1 < found)
      return Refuse(why, "only the last component may have decimals");
    if (k + 1 == found) reading.Pods = point == std::string_view::npos ? 0 : static_cast<int>(component.size() - point - 1);
  }

  // One number of degrees with a sign and no mark is a decimal number.
  if (found == 1 && !marked && !reading.Hemisphere) {
    std::string number(1, sign ? sign : '+');
    number.append(components[0]);
    if (!ReadDecimal(number, reading.Value, decimalPoint)) return Refuse(why, "not a number or an angle");
    result = reading;
    return true;
  }

  // The field's own text of the layout (Latin-1): the components with the
  // field's symbols, a sign first or the hemisphere letter last; decimal
  // degrees take a hemisphere letter as their sign (no DEG layout has one).
  const bool latitude = reading.Hemisphere == 'N' || reading.Hemisphere == 'S';
  std::string form;
  if (found == 1) {
    if (reading.Hemisphere) sign = southOrWest ? '-' : '+';
    reading.Mask = sign ? amSignDEG : amDEG;
  } else if (reading.Hemisphere) {
    sign = 0;  // the letter says it (and agrees)
    reading.Mask = found == 3 ? (latitude ? amLatDMS : amLongDMS) : (latitude ? amLatDM : amLongDM);
  } else {
    reading.Mask = found == 3 ? (sign ? amSignDMS : amDMS) : (sign ? amSignDM : amDM);
  }
  if (sign) form += sign;
  static constexpr char kSymbols[] = {kDegreeSign, '\'', '"'};
  // (the field's decimal point is ".")
  for (int k = 0; k < found; ++k) {
    const std::size_t start = form.size();
    form.append(components[k]);
    std::replace(form.begin() + static_cast<std::ptrdiff_t>(start), form.end(), decimalPoint, '.');
    form.push_back(kSymbols[k]);
  }
  if (found >= 2 && reading.Hemisphere) form += reading.Hemisphere;

  std::optional<long double> value;
  try {
    value = TextToAngle(form, reading.Mask, reading.Pods);
  } catch (const EConvertError&) {
    return Refuse(why, "cannot be read as an angle (out of range)");
  }
  if (!value) return Refuse(why, "not a number or an angle");
  reading.Value = *value;
  result = reading;
  return true;
}

}  // namespace kestrane
