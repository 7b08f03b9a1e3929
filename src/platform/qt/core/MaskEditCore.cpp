#include "platform/qt/core/MaskEditCore.h"

#include <algorithm>
#include <cstdlib>

#include "platform/qt/core/WidgetErrors.h"

namespace kestrane {

namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsControl(char c) { return Byte(c) < 0x20 || Byte(c) == 0x7F; }

[[noreturn]] void BadMask(std::string_view mask, const char* reason) {
  std::string message = "Invalid edit mask \"";
  message.append(mask).append("\": ").append(reason);
  throw EMaskError(message);
}

}  // namespace

bool IsLatin1Letter(char c) {
  const unsigned char b = Byte(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  // À..ÿ without the multiplication and division signs.
  return b >= 0xC0 && b != 0xD7 && b != 0xF7;
}

char Latin1UpperCase(char c) {
  const unsigned char b = Byte(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
  // à..þ map to À..Þ; ß and ÿ have no upper case in Latin-1.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
  return c;
}

bool TMaskPosition::Accepts(char c) const {
  switch (Kind) {
    case TKind::Digit:
      return IsDigit(c);
    case TKind::DigitOrSign:
      return IsDigit(c) || c == '+' || c == '-' || c == ' ';
    case TKind::Letter:
      return IsLatin1Letter(c);
    case TKind::Literal:
      break;
  }
  return false;
}

TParsedMask ParseEditMask(std::string_view mask) {
  TParsedMask parsed;
  bool upper = false;
  std::size_t i = 0;
  for (; i < mask.size() && mask[i] != ';'; ++i) {
    const char c = mask[i];
    TMaskPosition position;
    position.Upper = upper;
    switch (c) {
      case '0':
        position.Kind = TMaskPosition::TKind::Digit;
        break;
      case '#':
        position.Kind = TMaskPosition::TKind::DigitOrSign;
        break;
      case 'L':
        position.Kind = TMaskPosition::TKind::Letter;
        break;
      case '>':
        upper = true;
        continue;
      case '\\':
        if (++i == mask.size()) BadMask(mask, "it ends with \"\\\"");
        if (IsControl(mask[i])) BadMask(mask, "it holds a control character");
        position.Literal = mask[i];
        break;
      case '9': case 'a': case 'A': case 'C': case 'c': case 'l':
      case '<': case '!': case ':': case '/':
        BadMask(mask, "it uses a mask character this field does not support");
      default:
        if (IsControl(c)) BadMask(mask, "it holds a control character");
        position.Literal = c;
        break;
    }
    parsed.Positions.push_back(position);
  }
  if (parsed.Positions.empty()) BadMask(mask, "it has no position");
  if (i == mask.size()) return parsed;

  // The tail: ";1" or ";1;c".
  const std::string_view tail = mask.substr(i);
  if (tail.size() < 2 || tail[1] != '1' || (tail.size() > 2 && tail[2] != ';'))
    BadMask(mask, "only \";1\" (literals kept in the text) is supported after the mask");
  if (tail.size() == 2) return parsed;
  if (tail.size() != 4) BadMask(mask, "the blank must be one character");
  const char blank = tail[3];
  if (IsControl(blank) || IsDigit(blank) || IsLatin1Letter(blank) || blank == '+' ||
      blank == '-')
    BadMask(mask, "the blank must not be a character that can be entered");
  parsed.Blank = blank;
  return parsed;
}

// ---- mask and text ----------------------------------------------------------

void TMaskEditCore::SetEditMask(std::string_view mask) {
  if (mask == FEditMask) return;
  // The characters less the old literals, unfilled positions as spaces.
  std::string chars;
  const std::string text = Text();
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!IsMasked() || !FMask.Positions[i].IsLiteral()) chars.push_back(text[i]);

  if (mask.empty()) {
    FEditMask.clear();
    FMask = TParsedMask{};
    FText = chars;
    FMaxLength = 0;
  } else {
    TParsedMask parsed = ParseEditMask(mask);  // throws before anything changes
    std::string laid(parsed.Positions.size(), parsed.Blank);
    std::size_t next = 0;
    for (std::size_t i = 0; i < laid.size(); ++i) {
      const TMaskPosition& position = parsed.Positions[i];
      if (position.IsLiteral()) {
        laid[i] = position.Literal;
      } else if (next < chars.size()) {
        const char c = chars[next++];
        laid[i] = c == ' ' ? parsed.Blank : c;
      }
    }
    FEditMask.assign(mask);
    FMask = std::move(parsed);
    FText = std::move(laid);
  }
  SetByProgram();
}

int TMaskEditCore::MaxLength() const {
  return IsMasked() ? static_cast<int>(FMask.Positions.size()) : FMaxLength;
}

void TMaskEditCore::SetMaxLength(int value) {
  if (IsMasked()) return;
  FMaxLength = std::max(value, 0);
}

std::string TMaskEditCore::Text() const {
  if (!IsMasked()) return FText;
  std::string text = FText;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (IsUnfilled(static_cast<int>(i))) text[i] = ' ';
  return text;
}

std::string TMaskEditCore::LaidIn(std::string_view text) const {
  const std::vector<TMaskPosition>& positions = FMask.Positions;
  const std::size_t n = positions.size();
  std::string s(text);
  std::string out(n, FMask.Blank);
  std::size_t from = 0;  // where the search for the next literal starts
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i;
    while (j < n && !positions[j].IsLiteral()) ++j;
    std::string_view field;
    if (j < n) {
      const char literal = positions[j].Literal;
      std::size_t at = s.find(literal, from);
      if (at == std::string::npos) {
        s.push_back(literal);
        at = s.size() - 1;
      }
      field = std::string_view(s).substr(from, at - from);
      from = at + 1;
    } else {
      field = std::string_view(s).substr(from);
      from = s.size();
    }
    const std::size_t width = std::min(j - i, field.size());
    for (std::size_t k = 0; k < width; ++k)
      out[i + k] = field[k] == ' ' ? FMask.Blank : field[k];
    if (j < n) out[j] = positions[j].Literal;
    i = j + 1;
  }
  return out;
}

void TMaskEditCore::SetText(std::string_view text) {
  FText = IsMasked() ? LaidIn(text) : std::string(text);
  SetByProgram();
}

void TMaskEditCore::SetByProgram() {
  FHeld = FText;
  FModified = false;
  FCaret = FAnchor = 0;
}

bool TMaskEditCore::IsUnfilled(int pos) const {
  return IsMasked() && !FMask.Positions[pos].IsLiteral() && FText[pos] == FMask.Blank;
}

int TMaskEditCore::NextEditable(int pos) const {
  for (int i = std::max(pos, 0); i < Length(); ++i)
    if (!FMask.Positions[i].IsLiteral()) return i;
  return -1;
}

// ---- caret and selection ----------------------------------------------------

int TMaskEditCore::SelStart() const { return std::min(FCaret, FAnchor); }

int TMaskEditCore::SelLength() const { return std::abs(FCaret - FAnchor); }

void TMaskEditCore::SetCaret(int pos) { Select(pos, pos); }

void TMaskEditCore::Select(int anchor, int caret) {
  FAnchor = std::clamp(anchor, 0, Length());
  FCaret = std::clamp(caret, 0, Length());
}

void TMaskEditCore::BeginEdit() {
  FHeld = FText;
  FModified = false;
}

void TMaskEditCore::Beep() {
  if (FOnBeep) FOnBeep();
}

// ---- editing ----------------------------------------------------------------

void TMaskEditCore::ClearRange(int start, int end) {
  for (int i = start; i < end; ++i)
    if (!FMask.Positions[i].IsLiteral()) FText[i] = FMask.Blank;
}

// Removes the selection (masked: clears its positions) and leaves the caret at its
// start.
void TMaskEditCore::ClearSelection() {
  const int start = SelStart();
  const int end = start + SelLength();
  if (IsMasked())
    ClearRange(start, end);
  else
    FText.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  FCaret = FAnchor = start;
}

bool TMaskEditCore::TypeMasked(char c) {
  const int from = SelStart();
  // The literal that ends the current field: typing it jumps to the next field.
  int literal = from;
  while (literal < Length() && !FMask.Positions[literal].IsLiteral()) ++literal;
  if (literal < Length() && FMask.Positions[literal].Literal == c) {
    SetCaret(literal + 1);
    return true;
  }
  const int at = NextEditable(from);
  if (at < 0 || !FMask.Positions[at].Accepts(c)) return false;
  const std::string before = FText;
  ClearSelection();
  FText[at] = FMask.Positions[at].Upper ? Latin1UpperCase(c) : c;
  SetCaret(at + 1);
  if (FText != before) FModified = true;
  return true;
}

void TMaskEditCore::TypeMaskedOrBeep(char c) {
  if (!TypeMasked(c)) Beep();
}

void TMaskEditCore::TypeChar(char c) {
  if (IsMasked()) {
    TypeMaskedOrBeep(c);
    return;
  }
  if (IsControl(c)) return;
  if (FMaxLength > 0 && Length() - SelLength() + 1 > FMaxLength) {
    Beep();
    return;
  }
  ClearSelection();
  FText.insert(FText.begin() + FCaret, c);
  SetCaret(FCaret + 1);
  FModified = true;
}

void TMaskEditCore::KeyPress(char& key) {
  if (key == 0 || !IsMasked()) return;
  switch (key) {
    case '\x03':
    case '\x16':
    case '\x18':
      return;  // copy, paste and cut are the caller's
    case '\x08':
      break;  // Backspace has already deleted
    case '\x1B':
      Restore();
      break;
    case '\r':
      key = 0;
      ValidateIfModified();
      return;
    default:
      if (!IsControl(key)) TypeChar(key);
      break;
  }
  key = 0;
}

void TMaskEditCore::Backspace() {
  const std::string before = FText;
  if (SelLength() > 0) {
    ClearSelection();
  } else if (IsMasked()) {
    int at = FCaret - 1;
    while (at >= 0 && FMask.Positions[at].IsLiteral()) --at;
    if (at < 0) return;
    FText[at] = FMask.Blank;
    SetCaret(at);
  } else {
    if (FCaret == 0) return;
    FText.erase(static_cast<std::size_t>(FCaret - 1), 1);
    SetCaret(FCaret - 1);
  }
  if (FText != before) FModified = true;
}

void TMaskEditCore::Delete() {
  const std::string before = FText;
  if (SelLength() > 0) {
    ClearSelection();
  } else if (IsMasked()) {
    const int at = NextEditable(FCaret);
    if (at < 0) return;
    FText[at] = FMask.Blank;
    SetCaret(at + 1);
  } else {
    if (FCaret == Length()) return;
    FText.erase(static_cast<std::size_t>(FCaret), 1);
  }
  if (FText != before) FModified = true;
}

std::string TMaskEditCore::SelectedText() const {
  return Text().substr(static_cast<std::size_t>(SelStart()),
                       static_cast<std::size_t>(SelLength()));
}

std::string TMaskEditCore::Cut() {
  std::string cut = SelectedText();
  if (!cut.empty()) {
    const std::string before = FText;
    ClearSelection();
    if (FText != before) FModified = true;
  }
  return cut;
}

void TMaskEditCore::Paste(std::string_view text) {
  const std::string before = FText;
  if (!IsMasked()) {
    const std::size_t end = std::find_if(text.begin(), text.end(), IsControl) - text.begin();
    std::string_view insert = text.substr(0, end);
    if (FMaxLength > 0) {
      const int room = std::max(FMaxLength - (Length() - SelLength()), 0);
      if (insert.size() > static_cast<std::size_t>(room)) {
        Beep();
        if (room == 0) return;
        insert = insert.substr(0, static_cast<std::size_t>(room));
      }
    }
    ClearSelection();
    FText.insert(static_cast<std::size_t>(FCaret), insert);
    SetCaret(FCaret + static_cast<int>(insert.size()));
  } else {
    ClearSelection();
    for (const char c : text) {
      if (c == ' ' || c == FMask.Blank) {
        const int at = NextEditable(FCaret);
        if (at < 0) {
          Beep();
          break;
        }
        FText[at] = FMask.Blank;
        SetCaret(at + 1);
      } else if (!TypeMasked(c)) {
        Beep();
        break;
      }
    }
  }
  if (FText != before) FModified = true;
}

void TMaskEditCore::Restore() {
  FText = FHeld;
  FModified = false;
  Select(FAnchor, FCaret);  // the held text may be shorter on a plain field
}

// ---- validation -------------------------------------------------------------

int TMaskEditCore::FirstUnfilledRequired() const {
  if (!IsMasked()) return -1;
  for (int i = 0; i < Length(); ++i)
    if (FMask.Positions[i].IsRequired() && IsUnfilled(i)) return i;
  return -1;
}

void TMaskEditCore::Validate() {
  const int at = FirstUnfilledRequired();
  if (at < 0) return;
  Beep();
  SetCaret(at);
  throw EDBEditError();
}

void TMaskEditCore::ValidateIfModified() {
  if (FModified) Validate();
}

}  // namespace kestrane
