// Random editing on the masked edit core: typing, Backspace, Delete, caret moves,
// selections, cut, copy, paste, Escape, Enter and validation. After every step the
// text keeps its mask's shape, the caret and the anchor stay inside it, and while
// only the user edited, every filled position holds a character it accepts (upper
// case after ">"); a plain field never grows past MaxLength by editing.
//
// Input: byte 0 picks the mask, then operations, each one byte with its arguments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kestrane/Errors.h"
#include "platform/qt/core/MaskEditCore.h"

using namespace kestrane;

namespace {

[[noreturn]] void Fail(const char* what) {
  (void)what;
  std::abort();
}

constexpr const char* kMasks[] = {
    "00\xB0" "00'00.0000\">L;1;_",
    "000\xB0" "00'00.0000\";1;_",
    "#000.0000\xB0;1;_",
    "000\xB0" "00.0000'>L;1;_",
    "#0L>L\\0.;1;*",
    "00;1; ",
    "",  // plain field
};

class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(std::size_t most) {
    std::string s;
    for (std::size_t n = Byte() % (most + 1); n > 0 && !Empty(); --n) s.push_back(static_cast<char>(Byte()));
    return s;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void Check(const TMaskEditCore& core, bool clean, int plainLimit) {
  const int length = core.Length();
  if (core.Caret() < 0 || core.Caret() > length || core.Anchor() < 0 || core.Anchor() > length)
    Fail("caret outside the text");
  if (core.SelStart() + core.SelLength() > length) Fail("selection outside the text");
  if (!core.IsMasked()) {
    if (clean && plainLimit > 0 && length > plainLimit) Fail("plain field past MaxLength");
    return;
  }
  const auto& positions = core.Mask().Positions;
  const std::string& shown = core.DisplayText();
  if (length != core.MaxLength() || positions.size() != shown.size()) Fail("text length is not the mask length");
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const TMaskPosition& p = positions[i];
    if (p.IsLiteral()) {
      if (shown[i] != p.Literal) Fail("literal out of place");
    } else if (clean && shown[i] != core.Mask().Blank) {
      if (!p.Accepts(shown[i])) Fail("a position holds what it refuses");
      if (p.Upper && Latin1UpperCase(shown[i]) != shown[i]) Fail("lower case after >");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  TMaskEditCore core;
  core.SetEditMask(kMasks[in.Byte() % (sizeof kMasks / sizeof kMasks[0])]);
  int plainLimit = 0;
  if (!core.IsMasked()) {
    plainLimit = static_cast<int>(in.Byte() % 8);
    core.SetMaxLength(plainLimit);
  }
  bool clean = true;  // only the user has edited the text so far
  std::string clipboard;
  int steps = 0;
  while (!in.Empty() && ++steps < 400) {
    switch (in.Byte() % 14) {
      case 0:
      case 1:
        core.TypeChar(static_cast<char>(in.Byte()));
        break;
      case 2:
        core.Backspace();
        break;
      case 3:
        core.Delete();
        break;
      case 4:
        core.SetCaret(static_cast<int>(in.Byte()) - 8);  // also out of range
        break;
      case 5: {
        const int anchor = static_cast<int>(in.Byte()) % 20;
        core.Select(anchor, static_cast<int>(in.Byte()) % 20);
        break;
      }
      case 6:
        clipboard = core.SelectedText();
        break;
      case 7:
        clipboard = core.Cut();
        break;
      case 8:
        core.Paste(clipboard);
        break;
      case 9:
        core.Paste(in.Bytes(24));
        break;
      case 10: {
        char key = static_cast<char>(in.Byte());
        try {
          core.KeyPress(key);
        } catch (const EDBEditError&) {
          if (core.Caret() != core.FirstUnfilledRequired() || core.SelLength() != 0)
            Fail("validation left the caret elsewhere");
        }
        break;
      }
      case 11:
        try {
          core.Validate();
          if (core.FirstUnfilledRequired() >= 0) Fail("validation passed a blank");
        } catch (const EDBEditError&) {
          if (core.Caret() != core.FirstUnfilledRequired()) Fail("validation left the caret elsewhere");
        }
        break;
      case 12:
        if (in.Byte() % 2)
          core.BeginEdit();
        else
          core.Restore();
        break;
      case 13:
        core.SetText(in.Bytes(24));
        clean = false;
        break;
    }
    Check(core, clean, plainLimit);
  }
  return 0;
}
