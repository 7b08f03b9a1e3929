// Masks from a small alphabet and arbitrary texts laid into them: a mask either
// parses or raises EMaskError; after the lay-in the text has the mask's length,
// MaxLength equals it and every literal stands in place; a text with every literal
// and full-width fields lays in unchanged; re-masking keeps the same shape.
//
// Input: byte 0 = mask length, then that many bytes picking mask characters, one
// byte picking the tail, then the text (bytes as they are).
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

constexpr char kAlphabet[] = {'0', '#', 'L', '>', '\xB0', '\'', '"', '.', '-', ' ', '\\', '9', ':', ';', 'x', '_'};
constexpr const char* kTails[] = {"", ";1", ";1;_", ";1;*", ";1; ", ";0;_", ";1;0", ";1;__", ";"};

std::string TakeMask(std::string_view& in) {
  if (in.empty()) return {};
  std::size_t n = static_cast<unsigned char>(in[0]) % 20;
  in.remove_prefix(1);
  std::string mask;
  for (; n > 0 && !in.empty(); --n, in.remove_prefix(1))
    mask.push_back(kAlphabet[static_cast<unsigned char>(in[0]) % sizeof kAlphabet]);
  if (!in.empty()) {
    mask += kTails[static_cast<unsigned char>(in[0]) % (sizeof kTails / sizeof kTails[0])];
    in.remove_prefix(1);
  }
  return mask;
}

// The shape every masked text must have.
void CheckShape(const TMaskEditCore& core) {
  const auto& positions = core.Mask().Positions;
  const std::string text = core.Text();
  const std::string& shown = core.DisplayText();
  if (text.size() != positions.size() || shown.size() != positions.size())
    Fail("text length is not the mask length");
  if (core.MaxLength() != static_cast<int>(positions.size())) Fail("MaxLength is not the mask length");
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i].IsLiteral()) {
      if (text[i] != positions[i].Literal || shown[i] != positions[i].Literal)
        Fail("literal out of place");
    } else if (text[i] == core.Mask().Blank && core.Mask().Blank != ' ') {
      Fail("a blank reads as itself");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string mask = TakeMask(in);
  const std::string second = TakeMask(in);
  const std::string text(in);

  TMaskEditCore core;
  try {
    core.SetEditMask(mask);
  } catch (const EMaskError&) {
    if (core.IsMasked() || !core.Text().empty()) Fail("a refused mask changed the field");
    return 0;
  }
  if (mask.empty()) {
    core.SetText(text);
    if (core.Text() != text) Fail("a plain field changed its text");
    return 0;
  }
  core.SetText(text);
  CheckShape(core);

  // A text with every literal and full-width fields shows unchanged, provided no
  // field holds a character that is also one of the literals.
  const std::string laid = core.Text();
  bool plainFields = true;
  for (std::size_t i = 0; i < laid.size(); ++i)
    if (!core.Mask().Positions[i].IsLiteral())
      for (const auto& p : core.Mask().Positions)
        if (p.IsLiteral() && p.Literal == laid[i]) plainFields = false;
  if (plainFields) {
    const std::string shown = core.DisplayText();
    core.SetText(laid);
    if (core.DisplayText() != shown) Fail("a full text did not lay in unchanged");
  }

  // Re-masking: the new shape, or nothing changed for a refused mask.
  const std::string before = core.DisplayText();
  const std::string oldMask = core.EditMask();
  std::size_t editable = 0;
  for (const auto& p : core.Mask().Positions) editable += !p.IsLiteral();
  try {
    core.SetEditMask(second);
  } catch (const EMaskError&) {
    if (core.EditMask() != oldMask || core.DisplayText() != before) Fail("a refused mask changed the field");
    return 0;
  }
  if (second.empty()) {
    if (core.Text().size() != editable || core.MaxLength() != 0) Fail("the plain field is not the editable characters");
  } else {
    CheckShape(core);
  }
  return 0;
}
