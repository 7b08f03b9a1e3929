// The angle field as a widget: where its value follows its text and where it does
// not, driven by real key events.
#include <QApplication>
#include <QClipboard>
#include <QMetaEnum>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ostrel/qt/TOstrel.h"
#include "kestrane/Errors.h"
#include "platform/qt/core/WidgetErrors.h"
#include "platform/Latin1.h"
#include "platform/qt/ExceptionReport.h"

namespace kestrane {
namespace {

// Test texts are written in UTF-8; the field's texts are Latin-1.
std::string L1(const char* utf8) { return Utf8ToLatin1(utf8); }

// The value of "33°39'42.6650\"S" as the field reads it, and of its variants.
constexpr long double Dms(long double d, long double m, long double s) {
  return d + m / 60 + s / 3600;
}
const long double kShownLatitude = -Dms(33, 39, 42.665L);
constexpr long double kStoredLatitude = -33.6618513917L;

class TOstrelTest : public ::testing::Test {
protected:
  // Loads a field the way the main window loads its latitude: mask, length and
  // text as stored, then the value, then the layout.
  static void Load(TOstrel& field) {
    field.SetEditMask(L1("00°00'00.0000\">L;1;_"));
    field.SetMaxLength(15);
    field.SetText(L1("33°39'42.6650\"S"));
    field.SetAngleDegreeValue(kStoredLatitude);
    field.SetAngleMask(amLatDMS);
  }
  static std::unique_ptr<TOstrel> LoadedLatitude() {
    auto field = std::make_unique<TOstrel>();
    Load(*field);
    return field;
  }

  static void TypeAt(TOstrel& field, int caret, const char* keys) {
    field.setCursorPosition(caret);
    QTest::keyClicks(&field, QString::fromLatin1(keys));
  }
};

TEST_F(TOstrelTest, ControlCreatedInCodeHasNoMaskAndTypingLeavesItsValue) {
  TOstrel field;
  EXPECT_EQ(field.GetAngleDegreeValue(), 0.0L);
  EXPECT_EQ(field.GetAngleMask(), amNone);
  EXPECT_EQ(field.GetAnglePods(), 4);
  EXPECT_EQ(field.EditMask(), "");
  EXPECT_EQ(field.MaxLength(), 0);

  QTest::keyClicks(&field, QStringLiteral("12.5"));
  EXPECT_EQ(field.Text(), "12.5");  // the keys did reach the plain field
  EXPECT_EQ(field.GetAngleDegreeValue(), 0.0L);

  field.SetAngleDegreeValue(7);
  QTest::keyClicks(&field, QStringLiteral("0"));
  EXPECT_EQ(field.GetAngleDegreeValue(), 7.0L);
}

TEST_F(TOstrelTest, LoadingInStoredOrderKeepsTheMaskAndShowsTheStoredValue) {
  const auto field = LoadedLatitude();
  EXPECT_EQ(field->EditMask(), L1("00°00'00.0000\">L;1;_"));
  EXPECT_EQ(field->MaxLength(), 15);
  EXPECT_EQ(field->Text(), L1("33°39'42.6650\"S"));
  EXPECT_EQ(field->GetAngleMask(), amLatDMS);
  EXPECT_EQ(field->GetAnglePods(), 4);
  // Loading stores the value; it is not re-read from the text.
  EXPECT_EQ(field->GetAngleDegreeValue(), kStoredLatitude);
}

TEST_F(TOstrelTest, TypedDigitEntersAtTheCaretAndTheValueFollows) {
  const auto field = LoadedLatitude();
  TypeAt(*field, 0, "5");
  EXPECT_EQ(field->Text(), L1("53°39'42.6650\"S"));
  EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()), -53.66185, 1e-5);
  EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
              static_cast<double>(-Dms(53, 39, 42.665L)), 1e-12);

  // Typing the literal that ends a field jumps to the next one.
  TypeAt(*field, 3, "1'0");
  EXPECT_EQ(field->Text(), L1("53°19'02.6650\"S"));
  EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
              static_cast<double>(-Dms(53, 19, 2.665L)), 1e-12);

  // The hemisphere letter is upper-cased and turns the sign.
  TypeAt(*field, 14, "n");
  EXPECT_EQ(field->Text(), L1("53°19'02.6650\"N"));
  EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
              static_cast<double>(Dms(53, 19, 2.665L)), 1e-12);
}

// Keys that leave the text as it was still make the field re-read it, so a loaded
// value with more precision than the text shows becomes the value of the text.
TEST_F(TOstrelTest, KeyThatChangesNoTextStillRereadsIt) {
  struct Case {
    const char* what;
    int caret;
    char key;
    bool swallowedByHandler;
  };
  const Case cases[] = {
      {"letter at a digit position", 0, 'x', false},
      {"digit at the hemisphere letter", 14, '7', false},
      {"the same digit over itself", 0, '3', false},
      {"key set to 0 by OnKeyPress", 0, '9', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto field = LoadedLatitude();
    if (c.swallowedByHandler) field->SetOnKeyPress([](TMaskEdit&, char& key) { key = 0; });
    int changes = 0;
    QObject::connect(field.get(), &TMaskEdit::OnChange, [&] { ++changes; });

    TypeAt(*field, c.caret, std::string(1, c.key).c_str());
    EXPECT_EQ(field->Text(), L1("33°39'42.6650\"S"));
    EXPECT_EQ(changes, 0);
    EXPECT_NE(field->GetAngleDegreeValue(), kStoredLatitude);
    EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
                static_cast<double>(kShownLatitude), 1e-12);
  }
}

TEST_F(TOstrelTest, AssignedValueLeavesTheTextAndTheNextKeyUndoesIt) {
  const auto field = LoadedLatitude();
  field->SetAngleDegreeValue(12.5);
  EXPECT_EQ(field->Text(), L1("33°39'42.6650\"S"));
  EXPECT_EQ(field->GetAngleDegreeValue(), 12.5L);

  TypeAt(*field, 3, "3");  // the same digit: the text stays, the value is re-read
  EXPECT_EQ(field->Text(), L1("33°39'42.6650\"S"));
  EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
              static_cast<double>(kShownLatitude), 1e-12);

  // A setter afterwards rewrites the text from an assigned value instead.
  field->SetAngleDegreeValue(12.5);
  field->SetAnglePods(4);
  EXPECT_EQ(field->Text(), L1("12°30'00.0000\"N"));
}

TEST_F(TOstrelTest, BackspaceClearsTheDigitAndTheValueReadsItAsZero) {
  const auto field = LoadedLatitude();
  field->setCursorPosition(2);  // after "33"
  QTest::keyClick(field.get(), Qt::Key_Backspace);
  EXPECT_EQ(field->Text(), L1("3 °39'42.6650\"S"));
  EXPECT_EQ(field->text(), QString::fromUtf8("3_°39'42.6650\"S"));  // as shown
  EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
              static_cast<double>(-Dms(30, 39, 42.665L)), 1e-12);

  // Over a literal it clears the digit before it.
  field->setCursorPosition(6);  // after "3 °39'"
  QTest::keyClick(field.get(), Qt::Key_Backspace);
  EXPECT_EQ(field->Text(), L1("3 °3 '42.6650\"S"));
  EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
              static_cast<double>(-Dms(30, 30, 42.665L)), 1e-12);
}

// Delete changes the text without a key press; the value takes it up at the next
// character key or at an explicit re-read.
TEST_F(TOstrelTest, DeleteLeavesTheValueUntilItIsReread) {
  struct Case {
    const char* what;
    void (*reread)(TOstrel&);
  };
  const Case cases[] = {
      {"next character key, refused", [](TOstrel& f) { TypeAt(f, 3, "x"); }},
      {"explicit re-read", [](TOstrel& f) { f.UpdateAngleFromText(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto field = LoadedLatitude();
    field->setCursorPosition(0);
    QTest::keyClick(field.get(), Qt::Key_Delete);
    EXPECT_EQ(field->Text(), L1(" 3°39'42.6650\"S"));
    EXPECT_EQ(field->GetAngleDegreeValue(), kStoredLatitude);
    QTest::keyClick(field.get(), Qt::Key_Right);  // caret keys are no character keys
    EXPECT_EQ(field->GetAngleDegreeValue(), kStoredLatitude);

    c.reread(*field);
    EXPECT_EQ(field->Text(), L1(" 3°39'42.6650\"S"));
    EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
                static_cast<double>(-Dms(3, 39, 42.665L)), 1e-12);
  }
}

TEST_F(TOstrelTest, PasteAndCutLeaveTheValueOfTheTextBeforeThem) {
  {
    SCOPED_TRACE("Ctrl+V");
    const auto field = LoadedLatitude();
    QApplication::clipboard()->setText(QString::fromUtf8("12°00'00.0000\"N"));
    field->setCursorPosition(0);
    QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->Text(), L1("12°00'00.0000\"N"));
    // Re-read before the paste: the value of the old text, not the loaded one.
    EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
                static_cast<double>(kShownLatitude), 1e-12);

    TypeAt(*field, 0, "1");  // the next key takes the pasted text up
    EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()), 12.0, 1e-12);
  }
  {
    SCOPED_TRACE("Ctrl+X");
    const auto field = LoadedLatitude();
    field->setSelection(0, 2);
    QTest::keyClick(field.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->Text(), L1("  °39'42.6650\"S"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("33"));
    EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
                static_cast<double>(kShownLatitude), 1e-12);
  }
  {
    SCOPED_TRACE("Shift+Insert");
    const auto field = LoadedLatitude();
    // (A paste reads the whole clipboard as an angle, here one with blanks.)
    QApplication::clipboard()->setText(QStringLiteral("12 39 42.665 S"));
    field->setCursorPosition(0);
    QTest::keyClick(field.get(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(field->Text(), L1("12°39'42.6650\"S"));
    EXPECT_EQ(field->GetAngleDegreeValue(), kStoredLatitude);  // no key press at all
  }
}

// A paste reads the clipboard as an angle in any common form and fills the
// field in its own layout; any other text leaves the field as it was. The
// value is not re-read (a paste does not pass through KeyPress).
TEST_F(TOstrelTest, APastedAngleInAnyFormFillsTheFieldInItsOwnLayout) {
  const struct {
    TAngleMask mask;
    int pods;
    const char* pasted;  // UTF-8
    const char* shown;   // nullptr: the field is left as it was
  } cases[] = {
      {amLatDMS, 4, " 12°30'15.5\"N ", "12°30'15.5000\"N"},
      {amLatDMS, 4, "-12.5", "12°30'00.0000\"S"},
      {amLatDMS, 4, "12 30 15.5 S", "12°30'15.5000\"S"},
      {amLatDMS, 4, "12:30:15.5s", "12°30'15.5000\"S"},
      {amLatDMS, 4, "S 12d30m15.5s", "12°30'15.5000\"S"},
      {amLatDMS, 4, "12º30′15.5″ n", "12°30'15.5000\"N"},
      {amLatDMS, 4, "12°30'15.5''S", "12°30'15.5000\"S"},
      {amLatDMS, 4, "+12°30.5'", "12°30'30.0000\"N"},
      {amLatDMS, 4, "\u221212.25°", "12°15'00.0000\"S"},
      {amLatDMS, 4, "12.25S", "12°15'00.0000\"S"},
      {amLatDMS, 4, "12°30'15.5\"S\r\n", "12°30'15.5000\"S"},  // copied with its line break
      {amLatDMS, 0, "33°39'42.665\"S", "33°39'43\"S"},
      {amLongDMS, 4, "151 19 8.6881 E", "151°19'08.6881\"E"},
      {amSignDEG, 9, "33 39 42.665 S", "-033.661851389°"},
      {amLatDM, 8, "-33.6618513917", "33°39.71108350'S"},
      // No angle, or one the layout cannot show: the field stays.
      {amLatDMS, 4, "", nullptr},
      {amLatDMS, 4, "hello", nullptr},
      {amLatDMS, 4, "12°30'15.5\"E", nullptr},  // a longitude's letter
      {amLongDMS, 4, "151°19'08.6881\"S", nullptr},
      {amLatDMS, 4, "133.5", nullptr},           // three degree digits
      {amLongDMS, 4, "370", nullptr},            // more than a turn
      {amLatDMS, 4, "12 30 15 20", nullptr},
      {amLatDMS, 4, "-12.5N", nullptr},          // sign and letter disagree
      {amLatDMS, 4, "12°30.5'15\"", nullptr},    // decimals before the last part
      {amLatDMS, 4, "12'30°", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    TOstrel field;
    field.SetAngleDegreeValue(kStoredLatitude);
    field.SetAnglePods(c.pods);
    field.SetAngleMask(c.mask);
    field.UpdateAngleFromText();  // Ctrl+V re-reads the text before the paste
    const long double value = field.GetAngleDegreeValue();
    const std::string before = field.Text();
    QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    field.setCursorPosition(3);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.Text(), c.shown ? L1(c.shown) : before);
    EXPECT_EQ(field.Modified(), c.shown != nullptr);
    EXPECT_EQ(field.GetAngleDegreeValue(), value);
  }
}

// Escape restores the text the field held when it got the focus, or was last set
// by the program, and the value follows it.
TEST_F(TOstrelTest, EscapeRestoresTheTextAndTheValueFollows) {
  {
    SCOPED_TRACE("text last set by the program");
    const auto field = LoadedLatitude();
    TypeAt(*field, 0, "51");
    ASSERT_EQ(field->Text(), L1("51°39'42.6650\"S"));
    QTest::keyClick(field.get(), Qt::Key_Escape);
    EXPECT_EQ(field->Text(), L1("33°39'42.6650\"S"));
    EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
                static_cast<double>(kShownLatitude), 1e-12);
  }
  {
    SCOPED_TRACE("text held on entering");
    QWidget window;
    auto* other = new TOstrel(&window);
    auto* field = new TOstrel(&window);
    Load(*field);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.isActiveWindow());
    other->setFocus(Qt::OtherFocusReason);

    TypeAt(*field, 0, "5");  // typed before entering: this is what entering holds
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());
    TypeAt(*field, 0, "1");
    ASSERT_EQ(field->Text(), L1("13°39'42.6650\"S"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->Text(), L1("53°39'42.6650\"S"));
    EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
                static_cast<double>(-Dms(53, 39, 42.665L)), 1e-12);
  }
}

// Enter validates the field. A failed validation leaves KeyPress before the
// re-read; a passed one re-reads the text like any other key.
TEST_F(TOstrelTest, EnterRereadsOnlyWhenTheFieldValidates) {
  struct Case {
    const char* what;
    int backspaceCaret;  // where a digit is cleared first; -1: none
    bool fails;
  };
  const Case cases[] = {
      {"a required digit unfilled", 2, true},
      {"every position filled", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> reported;
    SetExceptionHandler([&](const std::exception& failure) { reported.push_back(failure.what()); });
    const auto field = LoadedLatitude();
    if (c.backspaceCaret >= 0) {
      field->setCursorPosition(c.backspaceCaret);
      QTest::keyClick(field.get(), Qt::Key_Backspace);
    } else {
      TypeAt(*field, 0, "3");  // changed, but complete
    }
    field->SetAngleDegreeValue(12.5);
    const std::string text = field->Text();

    QTest::keyClick(field.get(), Qt::Key_Return);
    SetExceptionHandler(nullptr);
    EXPECT_EQ(field->Text(), text);
    if (c.fails) {
      ASSERT_EQ(reported.size(), 1u);
      EXPECT_EQ(reported[0], EDBEditError().what());
      EXPECT_EQ(field->GetAngleDegreeValue(), 12.5L);
    } else {
      EXPECT_TRUE(reported.empty());
      EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
                  static_cast<double>(kShownLatitude), 1e-12);
    }
  }
}

TEST_F(TOstrelTest, KeyPressAndChangeHandlersSeeTheValueFromBeforeTheKey) {
  const auto field = LoadedLatitude();
  std::vector<long double> inKeyPress, inChange;
  field->SetOnKeyPress(
      [&](TMaskEdit&, char&) { inKeyPress.push_back(field->GetAngleDegreeValue()); });
  QObject::connect(field.get(), &TMaskEdit::OnChange,
                   [&] { inChange.push_back(field->GetAngleDegreeValue()); });

  TypeAt(*field, 0, "56");
  ASSERT_EQ(field->Text(), L1("56°39'42.6650\"S"));
  const long double after5 = -Dms(53, 39, 42.665L);
  ASSERT_EQ(inKeyPress.size(), 2u);
  ASSERT_EQ(inChange.size(), 2u);
  EXPECT_EQ(inKeyPress[0], kStoredLatitude);
  EXPECT_EQ(inChange[0], kStoredLatitude);
  EXPECT_NEAR(static_cast<double>(inKeyPress[1]), static_cast<double>(after5), 1e-12);
  EXPECT_NEAR(static_cast<double>(inChange[1]), static_cast<double>(after5), 1e-12);
  EXPECT_NEAR(static_cast<double>(field->GetAngleDegreeValue()),
              static_cast<double>(-Dms(56, 39, 42.665L)), 1e-12);
}

TEST_F(TOstrelTest, TextThatDoesNotReadLeavesTheValueSilently) {
  const auto field = LoadedLatitude();
  field->SetText(L1("3x°39'42.6650\"S"));  // code may write a letter at a digit
  ASSERT_EQ(field->Text(), L1("3x°39'42.6650\"S"));
  TypeAt(*field, 3, "4");  // the key is entered, the re-read fails and is swallowed
  EXPECT_EQ(field->Text(), L1("3x°49'42.6650\"S"));
  EXPECT_EQ(field->GetAngleDegreeValue(), kStoredLatitude);
  EXPECT_THROW(field->UpdateAngleFromText(), std::exception);
  EXPECT_EQ(field->GetAngleDegreeValue(), kStoredLatitude);
}

TEST_F(TOstrelTest, SwitchingToNoMaskKeepsTheCharactersLessTheLiterals) {
  const auto field = LoadedLatitude();
  field->SetAngleMask(amNone);
  EXPECT_EQ(field->EditMask(), "");
  EXPECT_EQ(field->MaxLength(), 0);
  EXPECT_EQ(field->Text(), "3339426650S");
  EXPECT_EQ(field->GetAngleDegreeValue(), kStoredLatitude);

  field->SetAnglePods(2);  // only stored: still no mask, text as it was
  EXPECT_EQ(field->GetAnglePods(), 2);
  EXPECT_EQ(field->EditMask(), "");
  EXPECT_EQ(field->Text(), "3339426650S");

  field->SetAngleMask(amLatDMS);  // back: masked again, text from the value
  EXPECT_EQ(field->EditMask(), L1("00°00'00.00\">L;1;_"));
  EXPECT_EQ(field->Text(), L1("33°39'42.67\"S"));
}

TEST_F(TOstrelTest, PropertiesWorkThroughQtsPropertySystem) {
  TOstrel field;
  ASSERT_TRUE(field.setProperty("AngleDegreeValue", -33.6618513917));
  EXPECT_EQ(field.Text(), "");  // storing the value writes no text
  ASSERT_TRUE(field.setProperty("AngleMask", QStringLiteral("amLatDMS")));
  EXPECT_EQ(field.GetAngleMask(), amLatDMS);
  EXPECT_EQ(field.EditMask(), L1("00°00'00.0000\">L;1;_"));
  EXPECT_EQ(field.Text(), L1("33°39'42.6650\"S"));

  const QVariant mask = field.property("AngleMask");
  const QMetaEnum names = QMetaEnum::fromType<TOstrel::TAngleMaskProperty>();
  EXPECT_STREQ(names.valueToKey(mask.toInt()), "amLatDMS");
  EXPECT_EQ(mask.value<TOstrel::TAngleMaskProperty>(), TOstrel::TAngleMaskProperty::amLatDMS);

  ASSERT_TRUE(field.setProperty("AnglePods", 1));
  EXPECT_EQ(field.property("AnglePods").toInt(), 1);
  EXPECT_EQ(field.Text(), L1("33°39'42.7\"S"));

  ASSERT_TRUE(field.setProperty("AngleMask",
                                QVariant::fromValue(TOstrel::TAngleMaskProperty::amSignDEG)));
  EXPECT_EQ(field.GetAngleMask(), amSignDEG);
  EXPECT_EQ(field.Text(), L1("-033.7°"));

  EXPECT_DOUBLE_EQ(field.property("AngleDegreeValue").toDouble(), -33.6618513917);
  EXPECT_FALSE(field.setProperty("AngleMask", QStringLiteral("amNoSuchMask")));
  EXPECT_EQ(field.GetAngleMask(), amSignDEG);
}

}  // namespace
}  // namespace kestrane
