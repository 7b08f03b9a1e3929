#pragma once
// The pieces the program's windows are built from, so that each window has the
// same look and its controls the same behaviour: controls placed on the layout's
// pixel grid in the layout's font, the angle units, the datum parameter panel
// with its presets, and the change events of combo boxes and spin edits as the
// handlers rely on them.

#include <QComboBox>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "app/Glyphs.h"
#include "kestrane/AngleMask.h"
#include "kestrane/Errors.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/LocaleNumber.h"

class QFrame;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QSpinBox;
class QWidget;

namespace kestrane {

class TOstrel;

// Gives the widget its parent's font (the form's) as its own, so that an
// application style sheet, under which a control need not take its parent's
// font, leaves the form's fonts, and with them its layout, as they were. Call
// it before anything measures the widget.
void KeepFont(QWidget* widget);

// Names the widget, keeps its font and sets its place and size, in the layout's
// pixels.
template <class Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  KeepFont(widget);
  widget->setGeometry(QRect(left, top, width, height));
  return widget;
}

// Makes `form` a window of a fixed dialog frame with a close box and no minimise
// or maximise button, with `caption`, its client area `width` by `height` in the
// layout's pixels and the layout's font.
void MakeFixedDialog(QWidget* form, const QString& caption, int width, int height);

// A sunken frame standing behind the controls it surrounds, not over them.
QFrame* MakeBevel(QWidget* parent, const char* name, int left, int top, int width, int height);

// Labels size themselves to their caption. Those of the parameter panel stand
// right-aligned before their edits: they keep the right edge the layout gives
// them (left + width), whatever width the caption takes.
enum class TLabelAnchor { Left, Right };

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width,
                  const char* caption, TLabelAnchor anchor = TLabelAnchor::Left);

// A push button with its glyph; Enter on the focused button clicks it, as Space does.
QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top, int width,
                        int height, const char* caption, TGlyph glyph);

// A line edit with its caret at the start of its text.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QString& text);

// An output field: read-only, blue, selectable and copyable with the mouse, not a
// tab stop. The blue is pure blue where that reads on the field's background, at
// 5:1 or more (over WCAG's 4.5:1), as on a light palette; on a dark one it is
// lightened, as little as gives that contrast. The contrast is measured on the
// field as the style draws it: the background it really paints behind
// read-only text (which need not be the palette's Base) against the text's
// drawn pixels, whose thin strokes blend into the background at their edges.
// It follows a change of the palette, the style or the font.
void MakeOutput(QLineEdit* edit);

// The windows' combo boxes: a screen reader hears each by its accessible name
// (its label's), and its current text as its value, where Qt's own combo box
// on X11 is named by its current text.
class TComboBox : public QComboBox {
  Q_OBJECT

public:
  using QComboBox::QComboBox;
};

// An editable drop-down list showing `storedText` and no item. Leaving its typed
// text (by Enter or the focus) does not pick an item.
QComboBox* MakeDropDown(QWidget* parent, const char* name, int left, int top, int width,
                        int height, const QStringList& items, const char* storedText);

// A spin edit offering `minimum` to `maximum` in steps of 1, showing `value` in
// the locale's digits. Its value is always the number its text shows, an empty
// text counting as 0 (as SpinValue reads it): when editing ends it shows "0" for
// an empty text, where Qt's own spin box would silently bring back its last
// value. It takes digits (the locale's or ASCII ones), "+" and "-"; while the
// user types, the number may lie outside the range ("12" in 0 to 10), and when
// editing ends it is clamped into it ("12" becomes 10, "-3" 0).
QSpinBox* MakeSpinEdit(QWidget* parent, const char* name, int left, int top, int width,
                       int height, int minimum, int maximum, int value);

// Each label names the field it stands over or beside, for screen readers: its
// buddy, and in an editable combo box the name of its line edit too (a combo box
// reports its text as its name on X11, and the focus is in its line edit, which a
// screen reader would otherwise announce without a name).
void NameByLabels(std::initializer_list<std::pair<QLabel*, QWidget*>> buddies);

// Tab goes from each control to the next of `order`.
void SetTabOrder(std::initializer_list<QWidget*> order);

// The layout was made for a sans-serif font 11 pixels high of Arial's widths:
// Liberation Sans has them (as has Arimo), where the desktop's family (DejaVu
// Sans, say) is a fifth wider and runs the labels into their fields.
QFont FormFont();

// The most decimal places the spin edits of decimal places offer.
inline constexpr int kMaxPods = 10;

// The angle units of a units box, in the order of its items: each names the
// layouts of latitudes, of longitudes and of signed angles, and its default
// decimal places.
struct TAngleUnit {
  const char* Item;
  TAngleMask Latitude, Longitude, Signed;
  int Pods;
};
std::span<const TAngleUnit> AngleUnits();
QStringList AngleUnitItems();

// The font for the angle fields of a form: `font` condensed, as measured, just
// enough that `field` shows whole every text any unit can give in each of
// `layouts` (the widest digits, sign and letter, with kMaxPods decimals).
enum class TAngleLayout { Latitude, Longitude, Signed };
QFont AngleFieldFont(const QLineEdit* field, const QFont& font,
                     std::initializer_list<TAngleLayout> layouts);

// The index of the item the combo box shows, or -1 while its text is one the
// user typed rather than an item's.
int SelectedIndex(const QComboBox* box);

// A spin edit's value: the integer in its text (in any script's digits), or 0
// when it holds none.
int SpinValue(const QSpinBox* spin);

// A stored number text, with the locale's decimal separator.
QString LocalNumber(std::string_view text, const TFormatSettings& numbers);

// A field of a form that does not read, or that holds a number the projection
// refuses, named by its caption ("Easting", "datum parameter a"). Its message is
// the one the window shows: "Error reading Easting!". Edit() is the field
// itself, for the caret to go to.
class EFieldError : public EConvertError {
public:
  EFieldError(const std::string& field, QLineEdit* edit)
      : EConvertError("Error reading " + field + "!"), edit_(edit) {}
  QLineEdit* Edit() const { return edit_; }

private:
  QLineEdit* edit_;
};

// Puts the caret in the field of the failure, its whole text selected, so that
// the user can type the field anew (where the field takes input).
void SelectFieldOf(const EFieldError& failure);

// The number in a field, read with the locale's separators; EFieldError naming
// `field` when it does not read.
long double ReadNumberField(QLineEdit* edit, const char* field, const TFormatSettings& numbers);

// Moves a shown window so that its frame stands in the middle of its screen's
// available area, never above or left of it, and once more when the window
// manager has framed it (call it when first shown).
void CentreOnScreen(QWidget* window);

// Activates a form (call it once, when the form is first shown, before it is
// painted): it is centred on the screen, `focus` takes the focus and `activate`
// (its handler FormActivate) runs, a failure going to the default error box.
void ActivateForm(QWidget* form, QWidget* focus, const std::function<void()>& activate);

// Runs `handler` when the button is clicked (by the mouse, Space or Enter),
// guarded: a failure goes to the default error box.
void ConnectClick(QPushButton* button, QObject* context, std::function<void()> handler);

// Runs `handler` when the user picks an item of the box or types into its text,
// never when the program sets its index. Guarded as above.
void ConnectComboChange(QComboBox* box, QObject* context, std::function<void()> handler);

// Runs `handler` whenever the spin edit's text changes: by typing (also a change
// that leaves the value, such as emptying the text), by its arrows, or by the
// program writing a different value; once for each change. Guarded as above.
void ConnectSpinChange(QSpinBox* spin, QObject* context, std::function<void()> handler);

// The datum parameter panel: a lowered panel, disabled, holding the datum's name
// and its five parameters as texts, each edit with its label to its left.
struct TDatumPanel {
  QFrame* Panel;
  QLineEdit *Edita, *Editf, *Editko, *EditEFO, *EditNFO, *EditName;
  QLabel *Label9, *Label10, *Label11, *Label12, *Label13, *Label14;  // a, 1/f, ko, E', N', Name
};

// The panel at (left, top) of `parent`, 170 by 162, with its stored texts (the
// "WGS84 North" values).
TDatumPanel MakeDatumPanel(QWidget* parent, int left, int top, const TFormatSettings& numbers);

// The datum list's items, in order.
QStringList DatumItems();

// The index in the datum list of the item of a preset (geodesy's name for it,
// "WGS84 South"); the preset must be one of the list's.
int DatumIndex(std::string_view preset);

// Writes the item of list index `index` into the panel's six fields: its datum
// name and its preset's numbers, each with as few decimals as give it back to
// 15 significant digits ("298.257223563"), with the locale's separator. For an
// index outside the list, writes none of them.
void WriteDatumPreset(const TDatumPanel& panel, int index, const TFormatSettings& numbers);

// Reads the central meridian (as its text shows it: its value is set from it)
// and the panel's parameters into a projection by `method`, checked as the
// projection checks them. A field that does not read, or whose number the
// projection refuses, is named by EFieldError: "Central Meridian", "datum
// parameter a", "datum parameter 1/f", "datum parameter ko", "datum parameter
// E'", "datum parameter N'".
TTransverseMercator ReadProjection(const TDatumPanel& panel, TOstrel* centralMeridian,
                                   TProjectionMethod method, const TFormatSettings& numbers);

// The angle of an angle field as its text shows it (its value is set from it);
// EFieldError naming `field` when the text does not read.
long double ReadAngleField(TOstrel* edit, const char* field);

// Whether an output field of layout `mask` with `pods` decimals shows `value`
// whole: its text, laid into the field's mask, loses nothing.
bool AngleShowsWhole(long double value, TAngleMask mask, int pods);

}  // namespace kestrane
