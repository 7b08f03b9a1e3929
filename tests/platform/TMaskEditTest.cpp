// The masked edit widget driven through real Qt events (headless).
#include "platform/qt/TMaskEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kestrane/Errors.h"
#include "platform/qt/core/WidgetErrors.h"
#include "platform/Latin1.h"
#include "platform/qt/ExceptionReport.h"

namespace kestrane {
namespace {

std::string L(const char* utf8) { return Utf8ToLatin1(utf8); }
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kLatDMS = "00°00'00.0000\">L;1;_";
const char* const kLatitude = "33°39'42.6650\"S";

// Keeps a log of the order of events: its KeyPress override records what it sees
// after the inherited step, as the angle field's re-reading of its value would.
class TLoggingEdit : public TMaskEdit {
public:
  TLoggingEdit(std::vector<std::string>& log, QWidget* parent) : TMaskEdit(parent), log_(log) {}
  int beeps = 0;

protected:
  void KeyPress(char& key) override {
    TMaskEdit::KeyPress(key);
    log_.push_back("KeyPress " + Latin1ToUtf8(Text()));
  }
  void Beep() override { ++beeps; }

private:
  std::vector<std::string>& log_;
};

class TMaskEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetExceptionHandler([this](const std::exception& e) { reported.push_back(e.what()); });
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    field = new TLoggingEdit(log, window.get());
    other = new TLoggingEdit(log, window.get());
    layout->addWidget(field);
    layout->addWidget(other);
    field->SetEditMask(L(kLatDMS));
    field->SetText(L(kLatitude));
    field->SetOnKeyPress([this](TMaskEdit&, char& key) {
      log.push_back("OnKeyPress " + std::to_string(static_cast<unsigned char>(key)));
      if (key == dropKey) key = 0;
    });
    QObject::connect(field, &TMaskEdit::OnChange,
                     [this] { log.push_back("OnChange " + Latin1ToUtf8(field->Text())); });
    QObject::connect(field, &TMaskEdit::OnEnter, [this] { log.push_back("OnEnter"); });
    QObject::connect(field, &TMaskEdit::OnExit, [this] { log.push_back("OnExit"); });
    log.clear();
  }
  void TearDown() override {
    window.reset();
    SetExceptionHandler(nullptr);
  }

  // Shows the window and gives the field the focus, as a user tabbing into it.
  void Enter() {
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    field->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), field);
    field->deselect();
    log.clear();
  }
  void Caret(int pos) { field->setCursorPosition(pos); }
  std::string Shown() const { return field->QLineEdit::text().toStdString(); }  // UTF-8

  std::unique_ptr<QWidget> window;
  TLoggingEdit* field = nullptr;
  TLoggingEdit* other = nullptr;
  std::vector<std::string> log;
  std::vector<std::string> reported;
  char dropKey = 0;
};

TEST_F(TMaskEditTest, ShowsBlanksAndReadsSpaces) {
  field->SetText(L("33°39'4"));
  EXPECT_EQ(Shown(), "33°39'4_.____\"_");
  EXPECT_EQ(Latin1ToUtf8(field->Text()), "33°39'4 .    \" ");
  EXPECT_EQ(field->MaxLength(), 15);
  EXPECT_EQ(field->EditMask(), L(kLatDMS));
  EXPECT_THROW(field->SetEditMask("99/99"), EMaskError);
  field->SetEditMask("");
  EXPECT_EQ(Shown(), "33394      ");  // the unfilled positions as spaces
  EXPECT_EQ(field->MaxLength(), 0);
}

TEST_F(TMaskEditTest, KeySequences) {
  const struct {
    const char* name;
    int caret;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    const char* shown;
    int caretAfter;
    int beeps;
  } cases[] = {
      {"digit over the first", 0, {{Qt::Key_5, {}}}, "53°39'42.6650\"S", 1, 0},
      {"digit over a literal", 2, {{Qt::Key_7, {}}}, "33°79'42.6650\"S", 4, 0},
      {"refused letter", 0, {{Qt::Key_X, {}}}, "33°39'42.6650\"S", 0, 1},
      {"letter after >", 14, {{Qt::Key_N, {}}}, "33°39'42.6650\"N", 15, 0},
      {"backspace over a literal", 3, {{Qt::Key_Backspace, {}}}, "3_°39'42.6650\"S", 1, 0},
      {"delete", 0, {{Qt::Key_Delete, {}}}, "_3°39'42.6650\"S", 1, 0},
      {"shift+right selects, then typing clears the selection", 0,
       {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_1, {}}},
       "1_°_9'42.6650\"S", 1, 0},
      {"escape restores", 0,
       {{Qt::Key_9, {}}, {Qt::Key_Delete, {}}, {Qt::Key_Escape, {}}}, "33°39'42.6650\"S", 2, 0},
      {"end then backspace", 0, {{Qt::Key_End, {}}, {Qt::Key_Backspace, {}}}, "33°39'42.6650\"_", 14, 0},
      {"undo does nothing", 0, {{Qt::Key_5, {}}, {Qt::Key_Z, Qt::ControlModifier}},
       "53°39'42.6650\"S", 1, 0},
  };
  for (const auto& c : cases) {
    Enter();
    field->SetText(L(kLatitude));
    field->beeps = 0;
    Caret(c.caret);
    for (const auto& [key, modifiers] : c.keys) QTest::keyClick(field, key, modifiers);
    EXPECT_EQ(Shown(), c.shown) << c.name;
    EXPECT_EQ(field->cursorPosition(), c.caretAfter) << c.name;
    EXPECT_EQ(field->beeps, c.beeps) << c.name;
  }
  EXPECT_TRUE(reported.empty());
}

TEST_F(TMaskEditTest, TypesTheDegreeSignAndRefusesWhatLatin1CannotHold) {
  field->SetText("");
  Caret(0);
  QTest::keyClicks(field, Q("12°3"));
  EXPECT_EQ(Shown(), "12°3_'__.____\"_");
  QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Q("€"));
  QApplication::sendEvent(field, &euro);
  EXPECT_EQ(Shown(), "12°3_'__.____\"_");
  EXPECT_EQ(field->beeps, 1);
  EXPECT_EQ(log.end(), std::find(log.begin(), log.end(), "OnKeyPress 63"));  // never "?"
}

TEST_F(TMaskEditTest, OrderOfEventsForEachKind) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> log;
  } cases[] = {
      // The character is in the text (and OnChange has fired) when KeyPress's own
      // work runs.
      {"typed", Qt::Key_5, {},
       {"OnKeyPress 53", "OnChange 53°39'42.6650\"S", "KeyPress 53°39'42.6650\"S"}},
      // Refused: no change, but KeyPress still runs.
      {"refused", Qt::Key_Q, {}, {"OnKeyPress 113", "KeyPress 33°39'42.6650\"S"}},
      // Backspace has deleted before its KeyPress.
      {"backspace", Qt::Key_Backspace, {},
       {"OnChange 3 °39'42.6650\"S", "OnKeyPress 8", "KeyPress 3 °39'42.6650\"S"}},
      // Delete does not pass through KeyPress.
      {"delete", Qt::Key_Delete, {}, {"OnChange 3 °39'42.6650\"S"}},
      // Ctrl+V: KeyPress sees the text from before the paste.
      {"ctrl+v", Qt::Key_V, Qt::ControlModifier,
       {"OnKeyPress 22", "KeyPress 33°39'42.6650\"S", "OnChange 37°39'42.6650\"S"}},
      // Ctrl+X with positions 1..2 selected: likewise before the cut.
      {"ctrl+x", Qt::Key_X, Qt::ControlModifier,
       {"OnKeyPress 24", "KeyPress 33°39'42.6650\"S", "OnChange 3 °39'42.6650\"S"}},
      // Shift+Insert pastes without KeyPress.
      {"shift+insert", Qt::Key_Insert, Qt::ShiftModifier, {"OnChange 37°39'42.6650\"S"}},
  };
  for (const auto& c : cases) {
    field->SetText(L(kLatitude));
    QApplication::clipboard()->setText(QStringLiteral("7"));
    if (c.key == Qt::Key_X)
      field->setSelection(1, 2);
    else
      Caret(c.key == Qt::Key_Delete || c.key == Qt::Key_V || c.key == Qt::Key_Insert ? 1 : 0);
    if (c.key == Qt::Key_Backspace) Caret(2);
    log.clear();
    QTest::keyClick(field, c.key, c.modifiers);
    EXPECT_EQ(log, c.log) << c.name;
    if (c.key == Qt::Key_X) {
      EXPECT_EQ(QApplication::clipboard()->text(), Q("3°"));
    }
  }
}

TEST_F(TMaskEditTest, OnKeyPressSettingTheKeyToZeroKeepsItOut) {
  dropKey = '5';
  Caret(0);
  QTest::keyClick(field, Qt::Key_5);
  EXPECT_EQ(Shown(), "33°39'42.6650\"S");
  EXPECT_EQ(log, (std::vector<std::string>{"OnKeyPress 53", "KeyPress 33°39'42.6650\"S"}));
  EXPECT_EQ(field->beeps, 0);

  // On a plain field too, where the character would go in after KeyPress.
  field->SetEditMask("");
  field->SetText("ab");
  Caret(2);
  QTest::keyClick(field, Qt::Key_5);
  QTest::keyClick(field, Qt::Key_6);
  EXPECT_EQ(Shown(), "ab6");
}

TEST_F(TMaskEditTest, PlainFieldActsAfterKeyPress) {
  field->SetEditMask("");
  field->SetText("ab");
  field->SetMaxLength(3);
  Caret(2);
  log.clear();
  QTest::keyClick(field, Qt::Key_C);
  EXPECT_EQ(log, (std::vector<std::string>{"OnKeyPress 99", "KeyPress ab", "OnChange abc"}));
  QTest::keyClick(field, Qt::Key_D);  // MaxLength reached
  EXPECT_EQ(Shown(), "abc");
  EXPECT_EQ(field->beeps, 1);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(Shown(), "ab");
}

TEST_F(TMaskEditTest, EnterReportsTheValidationError) {
  Enter();
  Caret(5);
  QTest::keyClick(field, Qt::Key_Backspace);  // blanks position 4
  Caret(0);
  log.clear();
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], "Invalid input value.  Use escape key to abandon changes");
  EXPECT_EQ(field->cursorPosition(), 4);
  EXPECT_EQ(field->beeps, 1);
  // The error left KeyPress before the subclass's own work.
  EXPECT_EQ(log, (std::vector<std::string>{"OnKeyPress 13"}));

  // Filled again, Enter passes.
  QTest::keyClick(field, Qt::Key_9);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(TMaskEditTest, LeavingWithABlankRequiredPositionTakesTheFocusBack) {
  Enter();
  EXPECT_TRUE(field->hasFocus());
  Caret(5);
  QTest::keyClick(field, Qt::Key_Backspace);
  Caret(0);
  log.clear();
  QTest::keyClick(field, Qt::Key_Tab);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], "Invalid input value.  Use escape key to abandon changes");
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(field->cursorPosition(), 4);
  EXPECT_EQ(field->beeps, 1);
  EXPECT_TRUE(log.empty()) << log.front();  // neither OnExit nor a new OnEnter

  // Escape restores the text held on entering; then the field may be left.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(Shown(), "33°39'42.6650\"S");
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), other);
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(log.back(), "OnExit");
}

TEST_F(TMaskEditTest, LeavingUnchangedWithBlanksIsAllowed) {
  field->SetText(L("33°"));
  Enter();
  other->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(QApplication::focusWidget(), other);
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(log, (std::vector<std::string>{"OnExit"}));
}

TEST_F(TMaskEditTest, ContextMenuOffersOnlyMaskedEditing) {
  std::unique_ptr<QMenu> menu(field->CreateEditMenu());
  std::vector<QString> names;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) names.push_back(action->objectName());
  EXPECT_EQ(names, (std::vector<QString>{"cut", "copy", "paste", "delete", "selectAll"}));

  auto trigger = [&](const char* name) {
    std::unique_ptr<QMenu> m(field->CreateEditMenu());
    QAction* action = m->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  };
  // Paste of a text that does not fit: entered up to the refused character.
  QApplication::clipboard()->setText(QStringLiteral("12x4"));
  Caret(0);
  trigger("paste");
  EXPECT_EQ(Shown(), "12°39'42.6650\"S");
  EXPECT_EQ(field->beeps, 1);
  // Cut and delete of a selection across a literal keep the literal.
  field->setSelection(1, 3);
  trigger("cut");
  EXPECT_EQ(Shown(), "1_°_9'42.6650\"S");
  EXPECT_EQ(QApplication::clipboard()->text(), Q("2°3"));
  field->setSelection(6, 3);
  trigger("delete");
  EXPECT_EQ(Shown(), "1_°_9'__.6650\"S");
  // Nothing outside Latin-1 gets in.
  QApplication::clipboard()->setText(Q("7€"));
  Caret(0);
  trigger("paste");
  EXPECT_EQ(Shown(), "1_°_9'__.6650\"S");
  EXPECT_EQ(field->beeps, 2);
}

TEST_F(TMaskEditTest, OtherPathsGoThroughTheMask) {
  // The inherited QLineEdit functions: laid into the mask.
  field->QLineEdit::setText(QStringLiteral("1234"));
  EXPECT_EQ(Shown(), "12°__'__.____\"_");
  field->QLineEdit::insert(QStringLiteral("x"));
  EXPECT_EQ(field->MaxLength(), 15);
  EXPECT_EQ(field->QLineEdit::text().size(), 15);
  field->undo();
  EXPECT_EQ(field->QLineEdit::text().size(), 15);

  // Drops never change the text.
  field->SetText(L(kLatitude));
  QMimeData mime;
  mime.setText(QStringLiteral("99"));
  int dropped = 0;
  QObject::connect(field, &TMaskEdit::OnDragDrop, [&](QDropEvent*) { ++dropped; });
  for (const bool accept : {false, true}) {
    field->setAcceptDrops(accept);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(enter.isAccepted(), accept);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    EXPECT_EQ(Shown(), "33°39'42.6650\"S");
    EXPECT_EQ(dropped, accept ? 1 : 0);
    if (accept) {
      EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // the source keeps its text
    }
  }

  // An input method's text is typed character by character.
  Caret(0);
  QInputMethodEvent input;
  input.setCommitString(QStringLiteral("7x"));
  QApplication::sendEvent(field, &input);
  EXPECT_EQ(Shown(), "73°39'42.6650\"S");
  EXPECT_EQ(field->beeps, 1);
}

TEST_F(TMaskEditTest, ExceptionsFromHandlersAreReported) {
  field->SetOnKeyPress([](TMaskEdit&, char&) { throw Exception("handler failed"); });
  QTest::keyClick(field, Qt::Key_5);
  EXPECT_EQ(reported, (std::vector<std::string>{"handler failed"}));
}

}  // namespace
}  // namespace kestrane
