#include "platform/qt/TMaskEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <limits>
#include <memory>

#include "kestrane/Errors.h"
#include "platform/qt/core/WidgetErrors.h"
#include "platform/qt/ExceptionReport.h"
#include "platform/qt/QtLatin1.h"

namespace kestrane {

namespace {

// Keys that only move the caret or change the selection: left to the line edit.
bool IsCaretKey(const QKeyEvent* event) {
  static constexpr QKeySequence::StandardKey kKeys[] = {
      QKeySequence::MoveToNextChar,        QKeySequence::MoveToPreviousChar,
      QKeySequence::MoveToNextWord,        QKeySequence::MoveToPreviousWord,
      QKeySequence::MoveToStartOfLine,     QKeySequence::MoveToEndOfLine,
      QKeySequence::MoveToStartOfBlock,    QKeySequence::MoveToEndOfBlock,
      QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
      QKeySequence::SelectNextChar,        QKeySequence::SelectPreviousChar,
      QKeySequence::SelectNextWord,        QKeySequence::SelectPreviousWord,
      QKeySequence::SelectStartOfLine,     QKeySequence::SelectEndOfLine,
      QKeySequence::SelectStartOfBlock,    QKeySequence::SelectEndOfBlock,
      QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
      QKeySequence::SelectAll,             QKeySequence::Deselect};
  for (const QKeySequence::StandardKey key : kKeys)
    if (event->matches(key)) return true;
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return modifiers == Qt::NoModifier;
    default:
      return false;
  }
}

constexpr int kNoCharacter = -1;

// The character of Enter, Escape and Ctrl with a letter (0x01..0x1A), or
// kNoCharacter.
int ControlCharacter(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return '\r';
    case Qt::Key_Escape:
      return 0x1B;
    default:
      break;
  }
  if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
    return event->key() - Qt::Key_A + 1;
  return kNoCharacter;
}

}  // namespace

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
  // The core alone limits the length; the line edit must never cut what it shows.
  QLineEdit::setMaxLength(std::numeric_limits<int>::max());
  setDragEnabled(false);
  setAcceptDrops(false);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  FCore.SetOnBeep([this] { Beep(); });
  connect(this, &QLineEdit::textChanged, this, &TMaskEdit::ForeignTextChanged);
}

TMaskEdit::~TMaskEdit() = default;

// ---- properties -------------------------------------------------------------

std::string TMaskEdit::EditMask() const { return FCore.EditMask(); }

void TMaskEdit::SetEditMask(const std::string& mask) {
  const std::string before = FCore.DisplayText();
  FCore.SetEditMask(mask);
  PushToWidget();
  if (FCore.DisplayText() != before) emit OnChange();
}

int TMaskEdit::MaxLength() const { return FCore.MaxLength(); }

void TMaskEdit::SetMaxLength(int value) { FCore.SetMaxLength(value); }

std::string TMaskEdit::Text() const { return FCore.Text(); }

void TMaskEdit::SetText(const std::string& text) {
  const std::string before = FCore.DisplayText();
  FCore.SetText(text);
  PushToWidget();
  if (FCore.DisplayText() != before) emit OnChange();
}

bool TMaskEdit::Modified() const { return FCore.Modified(); }

// ---- keeping the line edit and the core in step -------------------------------

void TMaskEdit::PullSelection() {
  const int caret = cursorPosition();
  int anchor = caret;
  if (hasSelectedText()) {
    const int start = selectionStart();
    const int end = selectionEnd();
    anchor = caret == start ? end : start;
  }
  FCore.Select(anchor, caret);
}

void TMaskEdit::PushToWidget() {
  FSyncing = true;
  const QString shown = FromLatin1(FCore.DisplayText());
  if (QLineEdit::text() != shown) QLineEdit::setText(shown);
  if (FCore.SelLength() == 0)
    setCursorPosition(FCore.Caret());
  else
    setSelection(FCore.Anchor(), FCore.Caret() - FCore.Anchor());
  FSyncing = false;
}

// Text written through QLineEdit's own functions: laid into the mask like SetText.
void TMaskEdit::ForeignTextChanged(const QString& text) {
  if (FSyncing) return;
  RunReportingFailures([&] { SetText(ToLatin1(text)); });
}

template <class Operation>
void TMaskEdit::Edit(Operation&& operation) {
  if (isReadOnly()) return;
  PullSelection();
  const std::string before = FCore.DisplayText();
  try {
    operation();
  } catch (...) {
    PushToWidget();
    throw;
  }
  PushToWidget();
  if (FCore.DisplayText() != before) emit OnChange();
}

void TMaskEdit::Beep() { QApplication::beep(); }

// ---- clipboard and menu -----------------------------------------------------

void TMaskEdit::CopyToClipboard() {
  PullSelection();
  const std::string selected = FCore.SelectedText();
  if (!selected.empty()) QApplication::clipboard()->setText(FromLatin1(selected));
}

void TMaskEdit::CutToClipboard() {
  Edit([this] {
    const std::string cut = FCore.Cut();
    if (!cut.empty()) QApplication::clipboard()->setText(FromLatin1(cut));
  });
}

void TMaskEdit::PasteText(const QString& text) {
  if (!IsLatin1(text)) {
    if (!isReadOnly()) Beep();
    return;
  }
  Edit([&] { FCore.Paste(ToLatin1(text)); });
}

void TMaskEdit::PasteWholeText(const std::string& text) {
  Edit([&] {
    FCore.Select(0, FCore.Length());
    FCore.Paste(text);
  });
}

void TMaskEdit::PasteFromClipboard() { PasteText(QApplication::clipboard()->text()); }

void TMaskEdit::DeleteSelection() {
  PullSelection();
  if (FCore.SelLength() > 0) Edit([this] { FCore.Delete(); });
}

QMenu* TMaskEdit::CreateEditMenu() {
  auto* menu = new QMenu(this);
  const bool selected = hasSelectedText();
  const bool editable = !isReadOnly();
  auto add = [&](const QString& label, const char* name, bool enabled, auto work) {
    QAction* action = menu->addAction(label);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this,
            [this, work] { RunReportingFailures([&] { (this->*work)(); }); });
  };
  add(tr("Cu&t"), "cut", selected && editable, &TMaskEdit::CutToClipboard);
  add(tr("&Copy"), "copy", selected, &TMaskEdit::CopyToClipboard);
  add(tr("&Paste"), "paste", editable && !QApplication::clipboard()->text().isEmpty(),
      &TMaskEdit::PasteFromClipboard);
  add(tr("Delete"), "delete", selected && editable, &TMaskEdit::DeleteSelection);
  menu->addSeparator();
  QAction* all = menu->addAction(tr("Select All"));
  all->setObjectName(QStringLiteral("selectAll"));
  all->setEnabled(!QLineEdit::text().isEmpty());
  connect(all, &QAction::triggered, this, &QLineEdit::selectAll);
  return menu;
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
  RunReportingFailures([&] {
    std::unique_ptr<QMenu> menu(CreateEditMenu());
    menu->exec(event->globalPos());
  });
  event->accept();
}

// ---- keys -------------------------------------------------------------------

void TMaskEdit::KeyPress(char& key) {
  if (FOnKeyPress) FOnKeyPress(*this, key);
  if (key == 0 || !FCore.IsMasked()) return;
  if (key == '\x03' || key == '\x16' || key == '\x18') return;
  Edit([&] { FCore.KeyPress(key); });
  key = 0;  // consumed, also on a read-only field
}

bool TMaskEdit::HandleCharacter(int code) {
  if (code > 0xFF) {
    if (!isReadOnly()) Beep();
    return true;
  }
  char key = static_cast<char>(code);
  KeyPress(key);
  switch (key) {
    case 0:
      return true;
    case '\x03':
      CopyToClipboard();
      return true;
    case '\x16':
      PasteFromClipboard();
      return true;
    case '\x18':
      CutToClipboard();
      return true;
    case '\r':
    case '\x1B':
      return false;  // only a plain field leaves these
    case '\x08':
      Edit([this] { FCore.Backspace(); });
      return true;
    default:
      Edit([&] { FCore.TypeChar(key); });
      return true;
  }
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
  RunReportingFailures([&] {
    emit OnKeyDown(event->key(), event->modifiers());
    if (IsCaretKey(event)) {
      QLineEdit::keyPressEvent(event);
      return;
    }
    event->accept();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
      case Qt::Key_Backspace: {
        if (FCore.IsMasked()) Edit([this] { FCore.Backspace(); });
        HandleCharacter('\x08');
        return;
      }
      case Qt::Key_Delete:
        if (modifiers & Qt::ShiftModifier)
          CutToClipboard();
        else
          Edit([this] { FCore.Delete(); });
        return;
      case Qt::Key_Insert:
        if (modifiers == Qt::ControlModifier)
          CopyToClipboard();
        else if (modifiers == Qt::ShiftModifier)
          PasteFromClipboard();
        return;
      default:
        break;
    }
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
      event->ignore();  // menu accelerators and window shortcuts
      return;
    }
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter || (modifiers & Qt::ControlModifier)) {
      const int code = ControlCharacter(event);
      if (code == kNoCharacter || !HandleCharacter(code)) event->ignore();
      return;
    }
    // A printable key may bring more than one character (a compose sequence).
    bool any = false;
    for (const QChar c : event->text()) {
      if (c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
      any = true;
      HandleCharacter(c.unicode());
    }
    if (!any) event->ignore();
  });
}

void TMaskEdit::keyReleaseEvent(QKeyEvent* event) {
  RunReportingFailures([&] { emit OnKeyUp(event->key(), event->modifiers()); });
  QLineEdit::keyReleaseEvent(event);
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event) {
  RunReportingFailures([&] {
    for (const QChar c : event->commitString())
      if (c.unicode() >= 0x20 && c.unicode() != 0x7F) HandleCharacter(c.unicode());
  });
  event->accept();
}

// ---- focus ------------------------------------------------------------------

namespace {

// Focus that moves because another window, a menu or a popup became active is not
// entering or leaving the field.
bool IsWindowFocusChange(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
         reason == Qt::MenuBarFocusReason;
}

}  // namespace

void TMaskEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // The first focus of a window that opens arrives as a window change and enters
  // the field; focus coming back after another window or a menu does not.
  if (FRefocusing || FEntered) return;
  RunReportingFailures([&] {
    FEntered = true;
    FCore.BeginEdit();
    emit OnEnter();
  });
}

void TMaskEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (FRefocusing || IsWindowFocusChange(event->reason()) || !FEntered) return;
  FEntered = false;
  RunReportingFailures([&] {
    try {
      PullSelection();
      FCore.ValidateIfModified();  // beeps and puts the caret on the blank
    } catch (const EDBEditError& failure) {
      FEntered = true;
      FRefocusing = true;
      setFocus(Qt::OtherFocusReason);
      FRefocusing = false;
      PushToWidget();
      ReportException(failure);
      return;
    }
    emit OnExit();
  });
}

// ---- mouse and drops --------------------------------------------------------

void TMaskEdit::mousePressEvent(QMouseEvent* event) {
  RunReportingFailures(
      [&] { emit OnMouseDown(event->button(), event->modifiers(), event->position().toPoint()); });
  if (event->button() == Qt::MiddleButton) {  // the X11 selection paste
    event->accept();
    return;
  }
  setDragEnabled(false);  // a drag out as a move would delete the selection
  QLineEdit::mousePressEvent(event);
}

void TMaskEdit::mouseMoveEvent(QMouseEvent* event) {
  RunReportingFailures(
      [&] { emit OnMouseMove(event->buttons(), event->modifiers(), event->position().toPoint()); });
  QLineEdit::mouseMoveEvent(event);
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* event) {
  RunReportingFailures(
      [&] { emit OnMouseUp(event->button(), event->modifiers(), event->position().toPoint()); });
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    RunReportingFailures([&] { emit OnClick(); });
}

void TMaskEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
  RunReportingFailures([&] { emit OnDblClick(); });
}

void TMaskEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptDrops()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TMaskEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptDrops()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TMaskEdit::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void TMaskEdit::dropEvent(QDropEvent* event) {
  if (!acceptDrops()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  RunReportingFailures([&] { emit OnDragDrop(event); });
}

}  // namespace kestrane
