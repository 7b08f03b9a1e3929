#pragma once
// What the tests of a form through its real widgets share: the form made with the
// recording fake services and shown (which runs FormActivate), and the user's
// ways of working its controls: keys, clicks and retyped texts.

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/FakePlatformServices.h"
#include "kestrane/LocaleNumber.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kestrane {

// The WCAG 2 contrast ratio of two colours: (L1 + 0.05) / (L2 + 0.05) of their
// relative luminances, the lighter one's over the darker one's.
inline double ContrastRatio(const QColor& one, const QColor& other) {
  const auto luminance = [](const QColor& colour) {
    const auto linear = [](double c) {
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
  };
  const double a = luminance(one), b = luminance(other);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A dark desktop's palette, Adwaita-dark's colours: a window of #353535, fields
// of #2d2d2d, light text.
inline QPalette DarkPalette() {
  QPalette palette(QColor(0x35, 0x35, 0x35));  // the window; buttons and the rest from it
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xec));
    palette.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    palette.setColor(group, QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
  }
  return palette;
}

template <class Form>
class FormTestFixture : public ::testing::Test {
protected:
  void TearDown() override {
    if (form) form->hide();
  }

  // The font each control of the form draws with and where it stands, the
  // parts of the combo boxes and spin edits included (but not their drop-down
  // lists, which are windows of their own), by name or, for an unnamed part,
  // by its control's name and its class.
  std::map<std::string, std::string> FontsAndPlaces() const {
    std::map<std::string, std::string> found;
    for (const QWidget* widget : form->template findChildren<QWidget*>()) {
      if (widget->window() != form.get()) continue;
      std::string name = widget->objectName().toStdString();
      if (name.empty() || name.rfind("qt_", 0) == 0) {
        if (!widget->parentWidget() || widget->parentWidget()->objectName().isEmpty()) continue;
        name = widget->parentWidget()->objectName().toStdString() + "/" +
               widget->metaObject()->className() + "/" + name;
      }
      const QFontInfo font(widget->font());
      const QRect place = widget->geometry();
      found[name] = font.family().toStdString() + " " + std::to_string(font.pixelSize()) +
                    " px at " + std::to_string(place.x()) + "," + std::to_string(place.y()) +
                    " " + std::to_string(place.width()) + "x" + std::to_string(place.height());
    }
    return found;
  }

  // Creates the form and shows it, which runs FormActivate.
  void Open(const TFormatSettings& numbers = kEnglishFormatSettings) {
    form = std::make_unique<Form>(services, numbers);
    form->show();
  }

  // Makes the form the active window, so that focus and Tab work as on a desktop.
  void Activate() {
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(form->isActiveWindow());
  }

  // Picks an item of a combo box with the arrow keys, as a user does in its text
  // (in an editable box, its line edit).
  static void ChooseByKeyboard(QComboBox* box, int index) {
    ASSERT_GE(box->currentIndex(), 0);
    QWidget* keys = box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box;
    while (box->currentIndex() < index) QTest::keyClick(keys, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(keys, Qt::Key_Up);
    ASSERT_EQ(box->currentText(), box->itemText(index));
  }

  // Picks an item from the combo box's drop-down list with the mouse.
  static void ChooseFromPopup(QComboBox* box, int index) {
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    const QRect item = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    ASSERT_FALSE(list->isVisible());
  }

  // Selects the edit's text, deletes it and types `text`.
  static void Retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  // The same in a spin edit, which takes the focus first, as a click gives it.
  static void RetypeSpin(QSpinBox* spin, const char* text) {
    spin->setFocus(Qt::TabFocusReason);
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, QString::fromLatin1(text));
  }

  void ClickCalc() { QTest::mouseClick(form->CalcBtn, Qt::LeftButton); }

  // The control that holds the keyboard focus (a combo box or a spin edit for
  // the line edit inside it).
  static QWidget* FocusedControl() {
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget())
      if (qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w)) return w;
    return focus;
  }

  // Presses Tab once for each control of `expected`, which must then hold the focus.
  static void TabThrough(const std::vector<QWidget*>& expected) {
    for (QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ASSERT_EQ(FocusedControl(), next) << next->objectName().toStdString();
    }
  }

  // The accessibility interface of `object` at or below `node`, or none.
  static QAccessibleInterface* FindAccessible(QAccessibleInterface* node, QObject* object) {
    if (node->object() == object) return node;
    for (int i = 0; i < node->childCount(); ++i)
      if (QAccessibleInterface* child = node->child(i))
        if (QAccessibleInterface* found = FindAccessible(child, object)) return found;
    return nullptr;
  }

  // Each field is named for screen readers by its caption, through its label
  // (whose buddy it is) and, but for a combo box's own name, as its name.
  void ExpectNamedByLabels(std::span<const std::pair<QWidget*, const char*>> fields) const {
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(root, nullptr);
    for (const auto& [field, caption] : fields) {
      SCOPED_TRACE(caption);
      QAccessibleInterface* node = FindAccessible(root, field);
      ASSERT_NE(node, nullptr);
      // On X11 a combo box's own name is its text and screen readers take its
      // label from the relation below; an editable one's text part, which has the
      // focus, must carry the caption itself.
      const auto* box = qobject_cast<QComboBox*>(field);
      if (!box || box->isEditable()) {
        QAccessibleInterface* named = box ? FindAccessible(node, box->lineEdit()) : node;
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->text(QAccessible::Name), QString::fromLatin1(caption));
      }
      const auto labels = node->relations(QAccessible::Label);
      ASSERT_EQ(labels.size(), 1);
      EXPECT_EQ(labels[0].first->text(QAccessible::Name), QString::fromLatin1(caption));
      const auto* label = qobject_cast<QLabel*>(labels[0].first->object());
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->buddy(), field);
      EXPECT_EQ(label->text(), QString::fromLatin1(caption));
    }
  }

  FakePlatformServices services;
  std::unique_ptr<Form> form;
};

}  // namespace kestrane
