#include "platform/qt/core/MaskEditCore.h"

#include <gtest/gtest.h>

#include <string>

#include "kestrane/Errors.h"
#include "platform/Latin1.h"

namespace kestrane {
namespace {

// Test texts are written in UTF-8 and turned into the program's Latin-1.
std::string L(const char* utf8) { return Utf8ToLatin1(utf8); }

const char* const kLatDMS = "00°00'00.0000\">L;1;_";  // the latitude mask, 4 decimals

class MaskEditCoreTest : public ::testing::Test {
protected:
  void SetUp() override { core.SetOnBeep([this] { ++beeps; }); }

  // A field under `mask` (UTF-8) holding `text` (UTF-8), entered by the user.
  void Start(const char* mask, const char* text) {
    core.SetEditMask(L(mask));
    core.SetText(L(text));
    core.BeginEdit();
  }
  std::string Shown() const { return Latin1ToUtf8(core.DisplayText()); }
  std::string Text() const { return Latin1ToUtf8(core.Text()); }

  TMaskEditCore core;
  int beeps = 0;
};

// ---- parsing ----------------------------------------------------------------

TEST(ParseEditMask, GivesEachPositionItsKind) {
  const TParsedMask mask = ParseEditMask(L("#0°L>L\\0.;1;*"));
  using K = TMaskPosition::TKind;
  ASSERT_EQ(mask.Positions.size(), 7u);
  const K kinds[] = {K::DigitOrSign, K::Digit, K::Literal, K::Letter, K::Letter, K::Literal, K::Literal};
  const bool upper[] = {false, false, false, false, true, true, true};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(mask.Positions[i].Kind, kinds[i]) << i;
    EXPECT_EQ(mask.Positions[i].Upper, upper[i]) << i;
  }
  EXPECT_EQ(mask.Positions[2].Literal, kDegreeSign);
  EXPECT_EQ(mask.Positions[5].Literal, '0');  // escaped: shown, not edited
  EXPECT_EQ(mask.Blank, '*');
  EXPECT_EQ(ParseEditMask("00").Blank, '_');
  EXPECT_EQ(ParseEditMask("00;1").Blank, '_');
}

TEST(ParseEditMask, AcceptsTheAngleMasksAtTheirLengths) {
  const struct {
    const char* mask;
    std::size_t length;
  } cases[] = {
      {"000°00'00.0000\";1;_", 15},
      {"#000.0000°;1;_", 10},
      {kLatDMS, 15},
      {"000°00.0000'>L;1;_", 13},
      {"00°00'00\">L;1;_", 10},  // no decimals
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseEditMask(L(c.mask)).Positions.size(), c.length) << c.mask;
}

TEST(ParseEditMask, RefusesWhatItCannotHandleNamingTheMask) {
  const char* const cases[] = {
      "99/99/99;1;_",  // date masks and the other platform characters
      "000;0;_",       // literals left out of the text
      "000;1;_x",      // two blank characters
      "000;1;",        // no blank character after the separator
      "000;;_",        // no save flag
      "000;2;_",       // unknown save flag
      "000;1;0",       // a blank that can be typed
      "000;1;-",
      "aaa",
      "<LL",
      "00!",
      "12:00",
      ";1;_",     // no position
      ">",        // no position either
      "00\\",     // escape with nothing after it
      "00\t00",   // control character
  };
  for (const char* mask : cases) {
    try {
      ParseEditMask(mask);
      ADD_FAILURE() << "accepted " << mask;
    } catch (const EMaskError& error) {
      EXPECT_NE(std::string(error.what()).find(mask), std::string::npos) << error.what();
    }
  }
}

// ---- Text -------------------------------------------------------------------

TEST_F(MaskEditCoreTest, LaysTheTextInFieldByField) {
  const struct {
    const char* text;
    const char* shown;  // with "_" at unfilled positions
    const char* read;   // Text: unfilled positions read as spaces
  } cases[] = {
      // every literal, full-width fields: unchanged
      {"33°39'42.6650\"S", "33°39'42.6650\"S", "33°39'42.6650\"S"},
      // the minute mark is missing: it is appended, so all the rest fills minutes
      {"33°3942.6650\"S", "33°39'__.____\"_", "33°39'  .    \" "},
      // fields too long are cut to their first characters
      {"333°394'42.66501\"SX", "33°39'42.6650\"S", "33°39'42.6650\"S"},
      // fields too short are padded on the right
      {"3°9'4.66\"", "3_°9_'4_.66__\"_", "3 °9 '4 .66  \" "},
      // spaces at editable positions become blanks
      {" 3°39'42.6650\" ", "_3°39'42.6650\"_", " 3°39'42.6650\" "},
      // no literal at all: the whole text goes into the first field
      {"1234", "12°__'__.____\"_", "12°  '  .    \" "},
      {"", "__°__'__.____\"_", "  °  '  .    \" "},
      // characters are not checked against their positions
      {"x3°39'42.6650\"7", "x3°39'42.6650\"7", "x3°39'42.6650\"7"},
      // "_" laid in is a blank
      {"3_°39'42.6650\"S", "3_°39'42.6650\"S", "3 °39'42.6650\"S"},
  };
  core.SetEditMask(L(kLatDMS));
  for (const auto& c : cases) {
    core.SetText(L(c.text));
    EXPECT_EQ(Shown(), c.shown) << c.text;
    EXPECT_EQ(Text(), c.read) << c.text;
    EXPECT_EQ(core.Text().size(), 15u);
  }
}

TEST_F(MaskEditCoreTest, LaysInAroundAdjacentLiterals) {
  // Between "." and "-" there is an empty field: what stands there is dropped.
  core.SetEditMask("00.-0;1;_");
  core.SetText("12.x-3");
  EXPECT_EQ(core.DisplayText(), "12.-3");
  core.SetText("12-3");  // "." missing: appended, so "-3" is cut from the first field
  EXPECT_EQ(core.DisplayText(), "12.-_");
}

TEST_F(MaskEditCoreTest, PlainFieldTakesTextAsGiven) {
  core.SetMaxLength(3);
  core.SetText("abcdef");  // the program's text is not cut to MaxLength
  EXPECT_EQ(core.Text(), "abcdef");
  EXPECT_EQ(core.MaxLength(), 3);
}

// ---- changing the mask --------------------------------------------------------

TEST_F(MaskEditCoreTest, EmptyMaskLeavesThePlainCharacters) {
  Start(kLatDMS, "33°39'42.6650\"S");
  EXPECT_EQ(core.MaxLength(), 15);
  core.SetEditMask("");
  EXPECT_FALSE(core.IsMasked());
  EXPECT_EQ(core.Text(), "3339426650S");
  EXPECT_EQ(core.MaxLength(), 0);

  Start(kLatDMS, "3_°39'42.6650\"S");  // unfilled positions become spaces
  core.SetEditMask("");
  EXPECT_EQ(core.Text(), "3 39426650S");
}

TEST_F(MaskEditCoreTest, OtherMaskReLaysTheCharactersPositionByPosition) {
  Start(kLatDMS, "33°39'42.6650\"S");
  core.SetEditMask(L("000°00'00.0000\";1;_"));
  EXPECT_EQ(Shown(), "333°94'26.650S\"");
  EXPECT_EQ(core.MaxLength(), 15);

  // Longer mask: the rest stays blank; unfilled positions stay unfilled.
  Start("00-0;1;_", "1_-2");
  core.SetEditMask("000-000;1;*");
  EXPECT_EQ(core.DisplayText(), "1*2-***");
  EXPECT_EQ(core.MaxLength(), 7);

  // From a plain field: every character, spaces as blanks, the overflow dropped.
  core.SetEditMask("");
  core.SetText("12 34");
  core.SetEditMask("00-00;1;_");
  EXPECT_EQ(core.DisplayText(), "12-_3");
}

TEST_F(MaskEditCoreTest, EqualMaskIsIgnored) {
  Start(kLatDMS, "33°39'42.6650\"S");
  core.SetCaret(0);
  core.TypeChar('5');
  ASSERT_TRUE(core.Modified());
  core.SetEditMask(L(kLatDMS));
  EXPECT_TRUE(core.Modified());  // not taken as a text set by the program
  EXPECT_EQ(Shown(), "53°39'42.6650\"S");
  EXPECT_EQ(core.Caret(), 1);
}

TEST_F(MaskEditCoreTest, BadMaskChangesNothing) {
  Start(kLatDMS, "33°39'42.6650\"S");
  EXPECT_THROW(core.SetEditMask("99:99"), EMaskError);
  EXPECT_EQ(core.EditMask(), L(kLatDMS));
  EXPECT_EQ(Shown(), "33°39'42.6650\"S");
}

TEST_F(MaskEditCoreTest, MaxLengthOnlyCountsOnAPlainField) {
  core.SetEditMask(L(kLatDMS));
  core.SetMaxLength(4);
  EXPECT_EQ(core.MaxLength(), 15);
  core.SetEditMask("");
  EXPECT_EQ(core.MaxLength(), 0);
  core.SetMaxLength(-3);
  EXPECT_EQ(core.MaxLength(), 0);
  core.SetMaxLength(2);
  EXPECT_EQ(core.MaxLength(), 2);
}

// ---- typing -----------------------------------------------------------------

TEST_F(MaskEditCoreTest, TypedCharacters) {
  const struct {
    int anchor, caret;
    char key;
    const char* shown;
    int caretAfter;
    int beepsAfter;
  } cases[] = {
      {0, 0, '5', "53°39'42.6650\"S", 1, 0},    // overwrites
      {2, 2, '7', "33°79'42.6650\"S", 4, 0},    // skips the literal
      {1, 1, '\xB0', "33°39'42.6650\"S", 3, 0},  // the field's literal: next field
      {2, 2, '\xB0', "33°39'42.6650\"S", 3, 0},  // ... also standing on it
      {0, 0, '\'', "33°39'42.6650\"S", 0, 1},   // not this field's literal: refused
      {0, 0, 'x', "33°39'42.6650\"S", 0, 1},    // letter at a digit position
      {14, 14, 'n', "33°39'42.6650\"N", 15, 0},  // upper case after ">"
      {14, 14, '\xE9', "33°39'42.6650\"É", 15, 0},  // Latin-1 letters too
      {14, 14, '5', "33°39'42.6650\"S", 14, 1},  // digit at a letter position
      {15, 15, '5', "33°39'42.6650\"S", 15, 1},  // nothing left
      {0, 5, '1', "1_°__'42.6650\"S", 1, 0},     // selection cleared first
      {5, 0, 'x', "33°39'42.6650\"S", 0, 1},     // refused: selection kept
  };
  for (const auto& c : cases) {
    Start(kLatDMS, "33°39'42.6650\"S");
    beeps = 0;
    core.Select(c.anchor, c.caret);
    core.TypeChar(c.key);
    EXPECT_EQ(Shown(), c.shown) << "key " << c.key << " at " << c.caret;
    EXPECT_EQ(core.Caret(), c.caretAfter) << "key " << c.key << " at " << c.caret;
    EXPECT_EQ(beeps, c.beepsAfter) << "key " << c.key << " at " << c.caret;
  }
  // The refused key left the selection.
  EXPECT_EQ(core.SelStart(), 0);
  EXPECT_EQ(core.SelLength(), 5);
}

TEST_F(MaskEditCoreTest, OptionalPositionTakesSignsAndSpace) {
  Start("#000;1;_", "");
  for (const char c : {'+', '-', ' ', '7'}) {
    core.SetCaret(0);
    core.TypeChar(c);
    EXPECT_EQ(core.DisplayText()[0], c);
    EXPECT_EQ(beeps, 0);
  }
  core.SetCaret(1);
  core.TypeChar('-');  // a "0" position takes no sign
  EXPECT_EQ(beeps, 1);
}

TEST_F(MaskEditCoreTest, TypingALatitudeFromEmpty) {
  Start(kLatDMS, "");
  for (const char c : L("33°39'42.6650\"s")) core.TypeChar(c);
  EXPECT_EQ(Shown(), "33°39'42.6650\"S");
  EXPECT_EQ(beeps, 0);
  EXPECT_TRUE(core.Modified());
}

// ---- Backspace, Delete, cut, copy, paste --------------------------------------

TEST_F(MaskEditCoreTest, BackspaceAndDelete) {
  const struct {
    bool backspace;
    int anchor, caret;
    const char* shown;
    int caretAfter;
  } cases[] = {
      {true, 1, 1, "_3°39'42.6650\"S", 0},
      {true, 3, 3, "3_°39'42.6650\"S", 1},  // over the literal to the digit before
      {true, 0, 0, "33°39'42.6650\"S", 0},  // at the start: nothing
      {true, 4, 1, "3_°_9'42.6650\"S", 1},  // selection cleared, literal kept
      {false, 0, 0, "_3°39'42.6650\"S", 1},
      {false, 2, 2, "33°_9'42.6650\"S", 4},  // over the literal to the next digit
      {false, 15, 15, "33°39'42.6650\"S", 15},  // at the end: nothing
      {false, 12, 15, "33°39'42.665_\"_", 12},
  };
  for (const auto& c : cases) {
    Start(kLatDMS, "33°39'42.6650\"S");
    core.Select(c.anchor, c.caret);
    if (c.backspace)
      core.Backspace();
    else
      core.Delete();
    EXPECT_EQ(Shown(), c.shown) << (c.backspace ? "Backspace" : "Delete") << " at " << c.caret;
    EXPECT_EQ(core.Caret(), c.caretAfter) << (c.backspace ? "Backspace" : "Delete") << " at " << c.caret;
    EXPECT_EQ(core.SelLength(), 0);
  }
  EXPECT_EQ(beeps, 0);
}

TEST_F(MaskEditCoreTest, CopyAndCutGiveTheSelectedText) {
  Start(kLatDMS, "3_°39'42.6650\"S");
  core.Select(0, 4);
  EXPECT_EQ(Latin1ToUtf8(core.SelectedText()), "3 °3");
  EXPECT_EQ(Shown(), "3_°39'42.6650\"S");  // copy changes nothing
  EXPECT_FALSE(core.Modified());
  EXPECT_EQ(Latin1ToUtf8(core.Cut()), "3 °3");
  EXPECT_EQ(Shown(), "__°_9'42.6650\"S");
  EXPECT_TRUE(core.Modified());
  EXPECT_EQ(core.Cut(), "");  // no selection: nothing
}

TEST_F(MaskEditCoreTest, PasteEntersCharacterByCharacter) {
  const struct {
    int anchor, caret;
    const char* paste;
    const char* shown;
    int caretAfter;
    int beepsAfter;
  } cases[] = {
      {0, 0, "12°34'56.7890\"n", "12°34'56.7890\"N", 15, 0},  // a whole text
      {0, 0, "1234", "12°34'42.6650\"S", 5, 0},                // literals skipped
      {6, 6, "1", "33°39'12.6650\"S", 7, 0},
      {0, 0, "12x45", "12°39'42.6650\"S", 2, 1},  // stops at the refused character
      {12, 12, "12", "33°39'42.6651\"S", 13, 1},  // "2" finds only a letter position
      {0, 5, "7", "7_°__'42.6650\"S", 1, 0},      // replaces the selection
      {0, 0, "1 _2", "1_°_2'42.6650\"S", 5, 0},   // spaces and blanks clear
      {0, 5, "", "__°__'42.6650\"S", 0, 0},       // empty: just clears the selection
  };
  for (const auto& c : cases) {
    Start(kLatDMS, "33°39'42.6650\"S");
    beeps = 0;
    core.Select(c.anchor, c.caret);
    core.Paste(L(c.paste));
    EXPECT_EQ(Shown(), c.shown) << c.paste;
    EXPECT_EQ(core.Caret(), c.caretAfter) << c.paste;
    EXPECT_EQ(beeps, c.beepsAfter) << c.paste;
  }
}

// ---- Escape, Enter, leaving ---------------------------------------------------

TEST_F(MaskEditCoreTest, EscapeRestoresTheHeldText) {
  Start(kLatDMS, "33°39'42.6650\"S");
  core.SetCaret(0);
  core.TypeChar('5');
  core.Delete();
  char key = '\x1B';
  core.KeyPress(key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Shown(), "33°39'42.6650\"S");
  EXPECT_FALSE(core.Modified());

  // The text set by the program after entering is the one held.
  core.SetText(L("11°11'11.1111\"N"));
  core.TypeChar('9');
  core.Restore();
  EXPECT_EQ(Shown(), "11°11'11.1111\"N");
  // And entering again holds what the field shows then.
  core.SetCaret(0);
  core.TypeChar('9');
  core.BeginEdit();
  core.TypeChar('8');
  core.Restore();
  EXPECT_EQ(Shown(), "91°11'11.1111\"N");
}

TEST_F(MaskEditCoreTest, ValidationWantsEveryRequiredPositionAfterAChange) {
  // Set by the program with blanks, and not changed: passes.
  Start("#00.00L;1;_", "-1_.__");
  EXPECT_NO_THROW(core.ValidateIfModified());
  EXPECT_EQ(beeps, 0);

  // Changed: the first required blank gets the caret, with a beep.
  core.SetCaret(0);
  core.TypeChar('+');
  EXPECT_THROW(core.ValidateIfModified(), EDBEditError);
  EXPECT_EQ(core.Caret(), 2);
  EXPECT_EQ(beeps, 1);

  // Enter validates the same way; the key is consumed before the error.
  char key = '\r';
  EXPECT_THROW(core.KeyPress(key), EDBEditError);
  EXPECT_EQ(key, 0);

  // "#" may stay blank; "0" and "L" may not.
  core.SetText("_12.34x");
  core.SetCaret(1);
  core.TypeChar('2');
  ASSERT_TRUE(core.Modified());
  EXPECT_NO_THROW(core.ValidateIfModified());
  core.SetCaret(7);
  core.Backspace();
  EXPECT_THROW(core.Validate(), EDBEditError);
  EXPECT_EQ(core.Caret(), 6);
}

TEST_F(MaskEditCoreTest, ErrorMessageIsThePlatformOne) {
  Start("00;1;_", "");
  core.TypeChar('1');
  try {
    core.Validate();
    FAIL() << "no error";
  } catch (const EDBEditError& error) {
    EXPECT_STREQ(error.what(), "Invalid input value.  Use escape key to abandon changes");
  }
}

TEST_F(MaskEditCoreTest, KeyPressLeavesClipboardKeysAndPlainFields) {
  Start(kLatDMS, "33°39'42.6650\"S");
  for (const char k : {'\x03', '\x16', '\x18'}) {
    char key = k;
    core.KeyPress(key);
    EXPECT_EQ(key, k);
  }
  char key = '\x01';  // another control character: consumed, no effect
  core.KeyPress(key);
  EXPECT_EQ(key, 0);
  key = '\x08';  // Backspace has done its work before
  core.KeyPress(key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Shown(), "33°39'42.6650\"S");
  EXPECT_EQ(beeps, 0);

  core.SetEditMask("");
  for (const char k : {'a', '\r', '\x1B', '\x08'}) {
    char plain = k;
    core.KeyPress(plain);
    EXPECT_EQ(plain, k);
  }
  EXPECT_EQ(core.Text(), "3339426650S");
}

// ---- plain field ------------------------------------------------------------

TEST_F(MaskEditCoreTest, PlainFieldIsALineEdit) {
  core.SetText("ab");
  core.SetCaret(1);
  core.TypeChar('x');
  EXPECT_EQ(core.Text(), "axb");
  core.Select(0, 3);
  core.TypeChar('y');
  EXPECT_EQ(core.Text(), "y");
  core.Paste("12\n34");  // up to the line break
  EXPECT_EQ(core.Text(), "y12");
  core.Backspace();
  EXPECT_EQ(core.Text(), "y1");
  core.SetCaret(0);
  core.Delete();
  EXPECT_EQ(core.Text(), "1");
  EXPECT_NO_THROW(core.Validate());
  EXPECT_EQ(beeps, 0);

  core.SetMaxLength(3);
  core.SetCaret(1);
  core.Paste("2345");  // cut to what fits
  EXPECT_EQ(core.Text(), "123");
  EXPECT_EQ(beeps, 1);
  core.TypeChar('4');  // full
  EXPECT_EQ(core.Text(), "123");
  EXPECT_EQ(beeps, 2);
  core.Paste("9");  // nothing fits: nothing changes
  EXPECT_EQ(core.Text(), "123");
  EXPECT_EQ(beeps, 3);
  core.Select(0, 1);
  core.TypeChar('0');  // replacing a selection fits
  EXPECT_EQ(core.Text(), "023");
}

}  // namespace
}  // namespace kestrane
