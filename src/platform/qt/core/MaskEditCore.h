#pragma once
// The masked edit without its window: the edit mask, the text with its literals,
// the caret and the selection, and every editing operation. TMaskEdit (the Qt
// widget) keeps one of these and routes all editing through it; the tests and the
// fuzz targets drive it directly. All texts are 8-bit Latin-1. No Qt.
//
// Edit masks
//   A mask is "body", "body;1" or "body;1;c". In the body:
//     "0"  a required digit
//     "#"  an optional digit, "+", "-" or space
//     "L"  a required letter (A-Z, a-z and the Latin-1 letters)
//     ">"  letters typed after it become upper case; it takes no position
//     "\x" the character x as a literal (so "\0" shows a zero that is not edited)
//     any other printable character is a literal, shown in place and skipped
//   The tail ";1" keeps the literals in Text; "c" is the character shown at an
//   unfilled position ("_" when it is left out).
//   Refused with EMaskError naming the mask: the platform mask characters this
//   field does not implement ("9", "a", "A", "C", "c", "l", "<", "!", ":", "/"),
//   a tail other than ";1" or ";1;c" (";0", which drops the literals from Text, is
//   not supported), a blank character that is a digit, a letter, "+", "-" or a
//   control character, control characters in the body, a trailing "\" and a body
//   with no position at all. The empty mask means no mask: a plain field.
//
// Text
//   Read: the full mask length, literals in place, each unfilled position as a
//   space. Write (the lay-in): for each literal of the mask in turn, the string is
//   searched for it after the previous literal; the characters before it fill the
//   field in front of that literal, padded with blanks or cut to their first
//   characters; a literal that is missing is appended first, so the rest of the
//   string fills that field. The rest after the last literal fills the last field
//   alike. Spaces at editable positions become blanks; other characters are taken
//   as given, without checking them against their positions (the program may write
//   a letter where a digit belongs). Writing the text puts the caret at 0.
//
// Changing the mask
//   An equal mask is ignored. Any other mask (or the empty one) re-lays the
//   current Text less the old literals, position by position, into the editable
//   positions of the new mask; what does not fit is dropped, the rest stays blank,
//   spaces become blanks. To the empty mask the characters are simply joined
//   ("33°39'42.6650"S" under "00°00'00.0000">L;1;_" becomes "3339426650S";
//   unfilled positions become spaces). MaxLength becomes the new text length, 0
//   for the empty mask. Like writing Text, this counts as a text set by the program.
//
// MaxLength
//   On a masked field it is the mask's text length and writing it changes nothing.
//   On a plain field it limits what typing and paste may add (0: no limit;
//   a negative value is taken as 0); text the program writes is not cut.
//
// Editing a masked field (the caret is a position 0..length; typing overwrites)
//   - A typed character: when it equals the literal that ends the current field
//     (the first literal at or after the caret), the caret jumps past that literal
//     to the next field and nothing changes. Otherwise it goes to the first editable
//     position at or after the caret, skipping literals, if that position accepts
//     it (letters upper-cased after ">"); a selection is cleared first, and the
//     character is then entered at the selection's start. The caret ends just after
//     the entered character. A character no position takes is refused with a beep,
//     and then the selection stays as it was.
//   - Backspace: with a selection, clears it. Otherwise clears the nearest editable
//     position before the caret (skipping literals) and puts the caret on it; at the
//     start, or with only literals before the caret, it does nothing.
//   - Delete: with a selection, clears it. Otherwise clears the first editable
//     position at or after the caret and puts the caret after it, so repeated
//     Delete clears forward.
//   - Copy gives the selected part of Text (unfilled positions as spaces); cut gives
//     the same and clears the selection.
//   - Paste clears the selection, then enters the pasted text character by
//     character from the caret as if typed, except that a space or the blank
//     character clears the next editable position. The first character that does
//     not fit (refused, or no position left) stops the paste with a beep; what was
//     entered before it stays.
//   - Escape restores the text held on entering the field (BeginEdit) or last set
//     by the program (SetText, SetEditMask), and the field counts as unchanged.
//   - Enter validates as on leaving.
//   Validation: when the user changed the field (since BeginEdit or the last text
//   set by the program) and a required position ("0" or "L") is unfilled, it beeps,
//   puts the caret on the first such position and throws EDBEditError.
//
// Editing a plain field: a line edit. Typing inserts a printable character,
// replacing the selection, and is refused with a beep when MaxLength is reached;
// Backspace and Delete remove the selection or one character; paste inserts its
// text up to the first control character, cut to what MaxLength still allows
// (a beep when something is cut; nothing at all changes when nothing fits).
// Escape and Enter do nothing; validation never fails.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/core/WidgetErrors.h"

namespace kestrane {

// One position of a parsed edit mask.
struct TMaskPosition {
  enum class TKind : char {
    Literal,      // shown as Literal, never edited
    Digit,        // "0"
    DigitOrSign,  // "#"
    Letter        // "L"
  };
  TKind Kind = TKind::Literal;
  char Literal = 0;    // the character shown, for a literal
  bool Upper = false;  // letters entered here become upper case (after ">")

  bool IsLiteral() const { return Kind == TKind::Literal; }
  bool IsRequired() const { return Kind == TKind::Digit || Kind == TKind::Letter; }
  // Whether a typed character may stand here (never true for a literal).
  bool Accepts(char c) const;
};

struct TParsedMask {
  std::vector<TMaskPosition> Positions;
  char Blank = '_';
};

// Parses a non-empty edit mask; throws EMaskError naming the mask for one this
// field cannot handle.
TParsedMask ParseEditMask(std::string_view mask);

// Latin-1 letter classes used by the "L" position.
bool IsLatin1Letter(char c);
char Latin1UpperCase(char c);

class TMaskEditCore {
public:
  TMaskEditCore() = default;

  // The mask. SetEditMask throws EMaskError (and changes nothing) for a mask it
  // cannot parse.
  const std::string& EditMask() const { return FEditMask; }
  void SetEditMask(std::string_view mask);
  bool IsMasked() const { return !FEditMask.empty(); }
  const TParsedMask& Mask() const { return FMask; }

  int MaxLength() const;
  void SetMaxLength(int value);

  // Text as the program reads it (unfilled positions as spaces) and writes it.
  std::string Text() const;
  void SetText(std::string_view text);
  // What the field shows: the text with the blank character at unfilled positions.
  const std::string& DisplayText() const { return FText; }
  int Length() const { return static_cast<int>(FText.size()); }

  // Caret and selection. The selection runs between the anchor and the caret;
  // positions are clamped to 0..Length().
  int Caret() const { return FCaret; }
  int Anchor() const { return FAnchor; }
  int SelStart() const;
  int SelLength() const;
  void SetCaret(int pos);
  void Select(int anchor, int caret);

  // The field was entered: the current text is held for Escape and the field counts
  // as unchanged.
  void BeginEdit();
  // Whether the user changed the text since it was entered or last set by the program.
  bool Modified() const { return FModified; }

  // A key character after OnKeyPress. On a masked field: Backspace (0x08, already
  // done), Escape (0x1B), Enter (0x0D, may throw EDBEditError), other control
  // characters and every printable character are acted on here and consumed
  // (key becomes 0); Ctrl+C (0x03), Ctrl+V (0x16) and Ctrl+X (0x18) are left for
  // the caller. On a plain field nothing happens and the key is left as it is.
  void KeyPress(char& key);

  // The editing operations described above.
  void TypeChar(char c);
  void Backspace();
  void Delete();
  std::string SelectedText() const;  // copy
  std::string Cut();
  void Paste(std::string_view text);
  void Restore();  // Escape

  // Validation of a masked field (never throws on a plain one): Validate checks
  // always, ValidateIfModified only when the user changed the field.
  void Validate();
  void ValidateIfModified();
  // The first required position that is unfilled, or -1.
  int FirstUnfilledRequired() const;

  // Called for every beep (a refused character, a failed validation).
  void SetOnBeep(std::function<void()> onBeep) { FOnBeep = std::move(onBeep); }

private:
  bool IsUnfilled(int pos) const;
  void ClearRange(int start, int end);
  void ClearSelection();
  bool TypeMasked(char c);  // false when refused (no beep)
  void TypeMaskedOrBeep(char c);
  int NextEditable(int pos) const;  // first editable position >= pos, or -1
  void Beep();
  std::string LaidIn(std::string_view text) const;
  void SetByProgram();  // held text = text, unchanged, caret at 0

  std::string FEditMask;
  TParsedMask FMask;
  std::string FText;  // masked: display form, blank character at unfilled positions
  std::string FHeld;  // the text Escape restores
  int FMaxLength = 0;
  int FCaret = 0;
  int FAnchor = 0;
  bool FModified = false;
  std::function<void()> FOnBeep;
};

}  // namespace kestrane
