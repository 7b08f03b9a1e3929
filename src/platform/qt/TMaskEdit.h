#pragma once
// TMaskEdit: a masked edit field. A QLineEdit shows the text (the blank character,
// "_", at unfilled positions), the caret and the selection, and lets the user move
// the caret and select with mouse and keyboard; every change to the text goes
// through the TMaskEditCore it holds, so nothing gets past the mask. The mask and
// the editing rules are described in platform/qt/core/MaskEditCore.h.
//
// Texts are Latin-1 std::strings (the degree sign is the byte 0xB0); the field
// shows them with QString::fromLatin1. A typed or pasted character outside Latin-1
// is refused with a beep.
//
// Keys, in the order they are handled:
//   - OnKeyDown fires for every key press, OnKeyUp for every release.
//   - Caret and selection keys (arrows, Home, End, with Shift, Select All) go to the
//     line edit.
//   - Backspace: on a masked field it deletes first and then runs KeyPress(0x08);
//     on a plain field KeyPress runs first and the deletion follows unless the key
//     was set to 0.
//   - Delete, Shift+Delete (cut), Ctrl+Insert (copy) and Shift+Insert (paste) act
//     without KeyPress.
//   - Every other key that gives a character runs KeyPress with it: the Latin-1
//     character typed, 0x0D for Enter, 0x1B for Escape, and 0x01..0x1A for Ctrl with
//     a letter (Ctrl+C 0x03, Ctrl+V 0x16, Ctrl+X 0x18). When KeyPress leaves the key
//     non-zero, Ctrl+C copies, Ctrl+V pastes and Ctrl+X cuts; on a plain field a
//     printable character is then inserted; Enter and Escape on a plain field go on
//     to the parent (a dialog's default and cancel buttons).
//   - Undo and redo do nothing: the field keeps no edit history.
// A failure while handling a key (the validation on Enter, or a handler that
// throws) is handed to ReportException and goes no further.
//
// KeyPress(key) is the overridable step: it fires OnKeyPress (a handler that sets
// the key to 0 keeps it out), then on a masked field acts on the key (enters the
// character, restores on Escape, validates on Enter, so OnChange has fired when it
// returns) and sets it to 0; Ctrl+C, Ctrl+V and Ctrl+X are left to act after it.
// A subclass overrides it, calls TMaskEdit::KeyPress first and then does its own
// work; an EDBEditError from Enter passes out of the inherited call.
//
// Entering and leaving: focus arriving when the field was not entered (Tab, a
// click, code, or the first focus of a window that opens) holds the text for
// Escape, marks the field unchanged and fires OnEnter. Leaving
// it for another widget of the window after the user changed it, with a required
// position unfilled, beeps, puts the focus back with the caret on that position and
// reports EDBEditError; OnExit does not fire then. Otherwise leaving fires OnExit.
// Switching to another window or opening a menu or a message box is neither.
//
// No path around the mask: the context menu offers Cut, Copy, Paste, Delete and
// Select All, all through the mask; drops never change the text (they are accepted,
// as a copy, only after setAcceptDrops(true), and then fire OnDragDrop); dragging
// text out is off; an input method's committed text is typed character by
// character; the middle-button paste of X11 is off. Text written through the
// inherited QLineEdit functions (setText, insert, clear, ...) is laid into the mask
// as if written with SetText.

#include <QLineEdit>
#include <functional>
#include <string>

#include "platform/qt/core/MaskEditCore.h"

class QMenu;

namespace kestrane {

class TMaskEdit : public QLineEdit {
  Q_OBJECT

public:
  // An OnKeyPress handler: may change the key, or set it to 0 to keep it out.
  using TKeyPressEvent = std::function<void(TMaskEdit& sender, char& key)>;

  explicit TMaskEdit(QWidget* parent = nullptr);
  ~TMaskEdit() override;

  // The edit mask (Latin-1). SetEditMask throws EMaskError for a mask it cannot
  // parse, leaving the field as it was.
  std::string EditMask() const;
  void SetEditMask(const std::string& mask);

  // The mask's text length on a masked field (writing it then changes nothing);
  // the limit for typing and paste on a plain one (0: none).
  int MaxLength() const;
  void SetMaxLength(int value);

  // Text as the program reads it (unfilled positions as spaces) and writes it
  // (laid into the mask). Writing holds the text for Escape; OnChange fires when
  // the shown text changes.
  std::string Text() const;
  void SetText(const std::string& text);

  // Whether the user changed the text since the field was entered or the program
  // last set it.
  bool Modified() const;

  const TMaskEditCore& Core() const { return FCore; }

  void SetOnKeyPress(TKeyPressEvent handler) { FOnKeyPress = std::move(handler); }
  const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }

  // The editing commands of the context menu, through the mask and without KeyPress.
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void DeleteSelection();

  // The context menu (parented to the field; the caller deletes it).
  QMenu* CreateEditMenu();

signals:
  void OnChange();
  void OnClick();
  void OnDblClick();
  void OnDragDrop(QDropEvent* event);
  void OnEnter();
  void OnExit();
  void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void OnKeyUp(int key, Qt::KeyboardModifiers modifiers);
  void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
  void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position);
  void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

protected:
  // See above. `key` is one Latin-1 character; 0 means consumed.
  virtual void KeyPress(char& key);
  // Sounds the beep of a refused key or a failed validation.
  virtual void Beep();
  // Pastes `text` (the clipboard's, by any of the paste commands) through the
  // mask, as if typed at the caret; a text outside Latin-1 is refused with a
  // beep. A subclass may read it otherwise.
  virtual void PasteText(const QString& text);
  // Replaces the whole text by `text` as a paste does (laid in as if typed, so
  // the field counts as changed by the user, and OnChange fires), without
  // KeyPress.
  void PasteWholeText(const std::string& text);

  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

private:
  template <class Operation>
  void Edit(Operation&& operation);
  void PullSelection();
  void PushToWidget();
  void ForeignTextChanged(const QString& text);
  // One character from the keyboard or an input method (code above 0xFF: not
  // Latin-1). Returns false when the key should go on to the parent.
  bool HandleCharacter(int code);

  TMaskEditCore FCore;
  TKeyPressEvent FOnKeyPress;
  bool FSyncing = false;     // the field itself is writing the line edit's text
  bool FEntered = false;     // entered (OnEnter has fired) and not yet left
  bool FRefocusing = false;  // taking the focus back after a failed validation
};

}  // namespace kestrane
