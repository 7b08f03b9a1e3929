#include "app/FormParts.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "app/Guarded.h"
#include "app/TextFit.h"
#include "kestrane/GridPresets.h"
#include "kestrane/AngleText.h"
#include "ostrel/qt/TOstrel.h"
#include "platform/qt/core/MaskEditCore.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/NumberText.h"
#include "platform/qt/QtLatin1.h"

namespace kestrane {

namespace {

constexpr TAngleUnit kAngleUnits[] = {
    {"DMS", amLatDMS, amLongDMS, amSignDMS, 4},
    {"DM", amLatDM, amLongDM, amSignDM, 8},
    {"DEG", amSignDEG, amSignDEG, amSignDEG, 9},
};

// The datum list: each item's text, the datum name it writes into the Name
// field and the preset whose numbers it writes. "Custom" starts from the WGS84
// values under the name "WGS South".
struct TDatumItem {
  const char* Item;
  const char* Name;
  std::string_view Preset;
};
constexpr TDatumItem kDatumItems[] = {
    {"ANS", "ANS", "ANS"},
    {"Custom", "WGS South", "Custom"},
    {"GRS80 South", "GRS80 South", "GRS80 South"},
    {"WGS72 South", "WGS72 South", "WGS72 South"},
    {"WGS84 South", "WGS84 South", "WGS84 South"},
    {"WGS84 North", "WGS84 North", "WGS84 North"},
};

// The significant digits of a preset's number as its field shows it.
constexpr int kPresetDigits = 15;

// The integer a spin edit's text holds, in any script's decimal digits (the
// locale's, such as Arabic-Indic, or the ASCII ones a keyboard gives), with an
// optional sign ("+", "-", the locale's own signs, the minus sign U+2212) and
// blanks around; nullopt for any other text, or one of more than `maxDigits`
// digits. `complete` is false for a text that is only a start (a lone sign).
struct TSpinText {
  std::optional<int> Value;
  bool Complete = true;
};

TSpinText ReadSpinText(const QString& text, const QLocale& locale, int maxDigits) {
  QString rest = text.trimmed();
  // Bidirectional marks that a locale's sign may carry (U+061C, U+200E, U+200F).
  rest.remove(QChar(0x061C)).remove(QChar(0x200E)).remove(QChar(0x200F));
  int sign = 1;
  const auto takeSign = [&](const QString& mark, int value) {
    if (!mark.isEmpty() && rest.startsWith(mark)) {
      rest = rest.mid(mark.size());
      sign = value;
      return true;
    }
    return false;
  };
  QString negative = locale.negativeSign(), positive = locale.positiveSign();
  negative.remove(QChar(0x061C)).remove(QChar(0x200E)).remove(QChar(0x200F));
  positive.remove(QChar(0x061C)).remove(QChar(0x200E)).remove(QChar(0x200F));
  takeSign(QStringLiteral("+"), 1) || takeSign(QStringLiteral("-"), -1) ||
      takeSign(QString(QChar(0x2212)), -1) || takeSign(negative, -1) || takeSign(positive, 1);
  if (rest.isEmpty()) return {std::nullopt, false};
  if (rest.size() > maxDigits) return {};
  int value = 0;
  for (const QChar c : rest) {
    const int digit = c.digitValue();
    if (digit < 0) return {};
    value = value * 10 + digit;
  }
  return {sign * value, true};
}

// The digits a spin edit's text may hold: as many as its widest bound has.
int SpinDigits(const QSpinBox* spin) {
  return static_cast<int>(std::max(QString::number(std::abs(spin->minimum())).size(),
                                   QString::number(std::abs(spin->maximum())).size()));
}

// A spin edit whose value is always what its text shows; an empty text is 0.
// It takes any integer of as many digits as its bounds have, in the locale's
// digits or ASCII ones: while the user types, the text (and so SpinValue) may
// lie outside its range ("12", "-3"); when editing ends, such a value is
// clamped to the range and the text shows it in the locale's digits.
class TSpinEdit : public QSpinBox {
public:
  using QSpinBox::QSpinBox;

protected:
  QValidator::State validate(QString& input, int&) const override {
    if (IsEmpty(input)) return minimum() <= 0 && maximum() >= 0 ? QValidator::Acceptable
                                                                : QValidator::Intermediate;
    const TSpinText read = ReadSpinText(input, locale(), SpinDigits(this));
    if (!read.Complete) return QValidator::Intermediate;
    if (!read.Value) return QValidator::Invalid;
    return *read.Value >= minimum() && *read.Value <= maximum() ? QValidator::Acceptable
                                                                 : QValidator::Intermediate;
  }
  void fixup(QString& input) const override {
    const TSpinText read = ReadSpinText(input, locale(), SpinDigits(this));
    const int value = read.Value ? *read.Value : 0;
    input = textFromValue(std::clamp(value, minimum(), maximum()));
  }
  int valueFromText(const QString& text) const override {
    const TSpinText read = ReadSpinText(text, locale(), SpinDigits(this));
    return std::clamp(read.Value.value_or(0), minimum(), maximum());
  }

private:
  static bool IsEmpty(const QString& text) { return text.trimmed().isEmpty(); }
};

// The relative luminance of an sRGB colour (WCAG 2).
double RelativeLuminance(const QColor& colour) {
  const auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
         0.0722 * linear(rgb.blueF());
}

// The contrast the results' colour is given, as a reader sees it: between the
// background the style really paints behind the read-only text and the
// brightest (on a light background, darkest) pixel of the text as it is drawn.
// WCAG asks 4.5:1 of normal text (level AA); the strokes of the 11-pixel (and
// condensed) font are so thin that their edges blend into the background, so
// the colour is chosen on the drawn pixels, with a margin for other texts.
constexpr double kResultContrast = 5.0;

// The WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& one, const QColor& other) {
  const double a = RelativeLuminance(one), b = RelativeLuminance(other);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A result as the outputs show them, to measure the drawn text by.
constexpr char kSampleResult[] = "344,149.616";

// What a field's text looks like as drawn: the background the style paints
// and the contrast of the text's pixel farthest from it.
struct TDrawn {
  QColor Background;
  double Contrast;
};

// Draws a read-only line edit like `edit` (its style, font, size and frame)
// with the sample text in `colour` on the colours of `group` of `palette`,
// and measures it: the most common pixel inside the frame is the background the
// style paints, and the text's contrast is that of its farthest pixel from it.
TDrawn Drawn(const QLineEdit* edit, const QPalette& palette, QPalette::ColorGroup group,
                     const QColor& colour) {
  QPalette flat;
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto r = static_cast<QPalette::ColorRole>(role);
    flat.setBrush(r, palette.brush(group, r));  // the one group's colours in every group
  }
  flat.setColor(QPalette::Text, colour);
  QLineEdit probe;
  probe.setStyle(edit->style());
  probe.setFont(edit->font());
  probe.setFrame(edit->hasFrame());
  probe.setAlignment(edit->alignment());
  probe.setReadOnly(true);
  probe.setPalette(flat);
  probe.resize(edit->size());
  probe.setText(QString::fromLatin1(kSampleResult));
  probe.setCursorPosition(0);
  const QImage image = probe.grab().toImage().convertToFormat(QImage::Format_RGB32);
  constexpr int kInset = 3;  // inside the frame
  std::map<QRgb, int> counts;
  for (int y = kInset; y < image.height() - kInset; ++y)
    for (int x = kInset; x < image.width() - kInset; ++x) ++counts[image.pixel(x, y)];
  if (counts.empty()) {
    const QColor base = palette.color(group, QPalette::Base);
    return {base, ContrastRatio(colour, base)};
  }
  const QColor background(
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; })->first);
  double contrast = 1;
  for (const auto& [pixel, count] : counts)
    contrast = std::max(contrast, ContrastRatio(QColor(pixel), background));
  return {background, contrast};
}

// The blue of the results in `edit` on `group` of `palette` (see MakeOutput):
// pure blue where it reads, else blue mixed with white (on a dark background)
// or with black (on a light one), a step at a time, the first that reads;
// white or black itself when none does. Each is measured as drawn, so the
// steps are searched by halves (more of the mix reads better).
QColor ResultColour(const QLineEdit* edit, const QPalette& palette, QPalette::ColorGroup group) {
  const TDrawn blue = Drawn(edit, palette, group, QColor(Qt::blue));
  if (blue.Contrast >= kResultContrast) return QColor(Qt::blue);
  const QColor background = blue.Background;
  const bool dark = ContrastRatio(Qt::white, background) > ContrastRatio(Qt::black, background);
  const auto step = [dark](int k) {  // 0 (pure blue) to 255 (white or black)
    return dark ? QColor(k, k, 255) : QColor(0, 0, 255 - k);
  };
  const auto reads = [&](int k) {
    return Drawn(edit, palette, group, step(k)).Contrast >= kResultContrast;
  };
  if (!reads(255)) return dark ? QColor(Qt::white) : QColor(Qt::black);
  int low = 0, high = 255;  // low does not read, high does
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    (reads(middle) ? high : low) = middle;
  }
  return step(high);
}

// Sets the results' blue on each colour group of the field's palette, as its
// text is drawn on that group's background, whenever the palette, the style or
// the font changes.
class TResultColour : public QObject {
public:
  explicit TResultColour(QLineEdit* edit) : QObject(edit), edit_(edit) {
    Apply();
    edit->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit_ &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
         event->type() == QEvent::FontChange))
      Apply();
    return false;
  }

private:
  // Writes the colours when they differ, so that its own change ends here. The
  // field's palette sets the text colours alone: the rest it takes from its
  // parent's, as it changes. The colours are kept for each background, font,
  // size and style measured, as the outputs of a window share them.
  void Apply() {
    const QPalette shown = edit_->palette();
    QPalette own;
    own.setResolveMask(0);
    bool changed = false;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      const QString key = shown.color(group, QPalette::Base).name(QColor::HexArgb) + QLatin1Char(' ') +
                          shown.color(group, QPalette::Window).name(QColor::HexArgb) +
                          QLatin1Char(' ') + edit_->font().key() + QLatin1Char(' ') +
                          QString::number(edit_->width()) + QLatin1Char('x') +
                          QString::number(edit_->height()) + QLatin1Char(' ') +
                          edit_->style()->name();
      static std::map<QString, QColor> measured;
      auto found = measured.find(key);
      if (found == measured.end()) found = measured.emplace(key, ResultColour(edit_, shown, group)).first;
      own.setColor(group, QPalette::Text, found->second);
      changed = changed || shown.color(group, QPalette::Text) != found->second;
    }
    if (changed) edit_->setPalette(own);
  }

  QLineEdit* edit_;
};

}  // namespace

void MakeFixedDialog(QWidget* form, const QString& caption, int width, int height) {
  form->setWindowTitle(caption);
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
  form->setFixedSize(width, height);
  form->setFont(FormFont());
}

void KeepFont(QWidget* widget) {
  // A widget made inside a parent that a style sheet has polished does not
  // inherit the parent's font, but starts from the application's: the font is
  // taken from the parent itself.
  QWidget* parent = widget->parentWidget();
  QFont font = parent ? parent->font() : widget->font();
  font.setResolveMask(QFont::AllPropertiesResolved);
  widget->setFont(font);
}

QFrame* MakeBevel(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* bevel = Place(new QFrame(parent), name, left, top, width, height);
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel->lower();
  return bevel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width,
                  const char* caption, TLabelAnchor anchor) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  KeepFont(label);
  label->adjustSize();
  label->move(anchor == TLabelAnchor::Right ? left + width - label->width() : left, top);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top, int width,
                        int height, const char* caption, TGlyph glyph) {
  auto* button = Place(new QPushButton(QString::fromUtf8(caption), parent), name, left, top,
                       width, height);
  button->setIcon(ButtonGlyph(glyph));
  button->setIconSize(glyph == TGlyph::Door ? QSize(18, 18) : QSize(16, 16));
  button->setAutoDefault(true);  // Enter on the focused button clicks it, as Space does
  return button;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QString& text) {
  auto* edit = Place(new QLineEdit(text, parent), name, left, top, width, height);
  edit->setCursorPosition(0);
  return edit;
}

void MakeOutput(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);  // selectable and copyable, not a tab stop
  new TResultColour(edit);
}

QComboBox* MakeDropDown(QWidget* parent, const char* name, int left, int top, int width,
                        int height, const QStringList& items, const char* storedText) {
  auto* box = Place(new TComboBox(parent), name, left, top, width, height);
  box->setEditable(true);
  KeepFont(box->lineEdit());
  KeepFont(box->view());
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr);  // typed text stays as typed
  // Qt matches the typed text to an item when the text part loses the focus or
  // takes Enter, and then reports the item as activated, as if it had been
  // picked: the box's handler must run only on a pick or on typing.
  QObject::disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
  box->addItems(items);
  box->setCurrentIndex(-1);
  box->setEditText(QString::fromLatin1(storedText));
  return box;
}

QSpinBox* MakeSpinEdit(QWidget* parent, const char* name, int left, int top, int width,
                       int height, int minimum, int maximum, int value) {
  auto* spin = Place(new TSpinEdit(parent), name, left, top, width, height);
  spin->setRange(minimum, maximum);
  spin->setSingleStep(1);
  spin->setValue(value);
  return spin;
}

namespace {

// What a screen reader is told of a combo box: Qt's own interface for it names a
// combo box by its current text on X11 (where a label is only a relation), so a
// reader announced "DMS" where the box is "Units". This one gives the box's
// accessible name as its name and its text as its value, with the box's list
// and (in an editable box) its line edit as children, as Qt's does.
class TComboBoxAccessible : public QAccessibleWidget {
public:
  explicit TComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && !Box()->accessibleName().isEmpty()) return Box()->accessibleName();
    if (t == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = Box()->view()->isVisible();
    state.editable = Box()->isEditable();
    return state;
  }
  int childCount() const override { return Box()->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
    if (index == 1 && Box()->isEditable())
      return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* own = this->child(i); own && own->object() == child->object())
        return i;
    return -1;
  }
  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames() << showMenuAction();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction())
      Box()->showPopup();
    else
      QAccessibleWidget::doAction(action);
  }

private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// Every TComboBox, from the first one made (an interface, once made, is kept for
// its widget). Qt's own factory, asked before this one, knows QComboBox but not
// the class derived from it.
QAccessibleInterface* ComboBoxAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String(TComboBox::staticMetaObject.className()) && object &&
      object->isWidgetType())
    return new TComboBoxAccessible(static_cast<QComboBox*>(object));
  return nullptr;
}

const bool kComboBoxAccessibleInstalled = [] {
  QAccessible::installFactory(ComboBoxAccessible);
  return true;
}();

}  // namespace

void NameByLabels(std::initializer_list<std::pair<QLabel*, QWidget*>> buddies) {
  for (const auto& [label, field] : buddies) {
    label->setBuddy(field);
    field->setAccessibleName(label->text());
    if (auto* box = qobject_cast<QComboBox*>(field); box && box->isEditable())
      box->lineEdit()->setAccessibleName(label->text());
  }
}

void SetTabOrder(std::initializer_list<QWidget*> order) {
  for (auto next = order.begin(); next != order.end() && next + 1 != order.end(); ++next)
    QWidget::setTabOrder(*next, *(next + 1));
}

QFont FormFont() {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                    QStringLiteral("Arial"), font.family()});
  font.setPixelSize(11);
  return font;
}

std::span<const TAngleUnit> AngleUnits() { return kAngleUnits; }

QStringList AngleUnitItems() {
  QStringList items;
  for (const TAngleUnit& unit : kAngleUnits) items << QString::fromLatin1(unit.Item);
  return items;
}

QFont AngleFieldFont(const QLineEdit* field, const QFont& font,
                     std::initializer_list<TAngleLayout> layouts) {
  QStringList widest;
  for (const TAngleUnit& unit : kAngleUnits)
    for (const long double sign : {1.0L, -1.0L})
      for (const TAngleLayout layout : layouts) {
        const TAngleMask mask = layout == TAngleLayout::Latitude    ? unit.Latitude
                                : layout == TAngleLayout::Longitude ? unit.Longitude
                                                                    : unit.Signed;
        // Three-digit degrees where the layout has them.
        const long double widestValue =
            layout == TAngleLayout::Latitude ? 88.8888888888L : 188.8888888888L;
        widest << FromLatin1(AngleToText(sign * widestValue, mask, kMaxPods).value());
      }
  return CondensedToFit(field, font, widest);
}

int SelectedIndex(const QComboBox* box) {
  const int index = box->currentIndex();
  return index >= 0 && box->currentText() == box->itemText(index) ? index : -1;
}

int SpinValue(const QSpinBox* spin) {
  return ReadSpinText(spin->cleanText(), spin->locale(), SpinDigits(spin)).Value.value_or(0);
}

QString LocalNumber(std::string_view text, const TFormatSettings& numbers) {
  QString local = FromLatin1(text);
  local.replace(QLatin1Char('.'), QChar(static_cast<uchar>(numbers.DecimalSeparator)));
  return local;
}

long double ReadNumberField(QLineEdit* edit, const char* field, const TFormatSettings& numbers) {
  try {
    return StrToFloat(ToLatin1(edit->text()), numbers);
  } catch (const EConvertError&) {
    throw EFieldError(field, edit);
  }
}

long double ReadAngleField(TOstrel* edit, const char* field) {
  try {
    edit->UpdateAngleFromText();
  } catch (const EConvertError&) {
    throw EFieldError(field, edit);
  }
  return edit->GetAngleDegreeValue();
}

void SelectFieldOf(const EFieldError& failure) {
  QLineEdit* edit = failure.Edit();
  if (!edit || !edit->isEnabled() || !edit->isVisible()) return;
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
}

bool AngleShowsWhole(long double value, TAngleMask mask, int pods) {
  const std::optional<std::string> text = AngleToText(value, mask, pods);
  if (!text) return true;  // no layout: the field shows no angle
  TMaskEditCore field;
  field.SetEditMask(AngleEditMask(mask, pods));
  field.SetText(*text);
  return field.Text() == *text;
}

namespace {

// Puts the window's frame, as far as it is known yet, in the middle of the
// screen's available area (less panels and docks); a frame larger than the area
// stands at its top and left edge, never above or before it, so that its
// caption can be reached.
void CentreFrame(QWidget* widget) {
  const QScreen* screen = widget->screen();
  QWindow* window = widget->windowHandle();
  if (!screen || !window) return;
  const QRect area = screen->availableGeometry();
  QRect frame = widget->geometry().marginsAdded(window->frameMargins());
  frame.moveCenter(area.center());
  frame.moveTop(std::max(frame.top(), area.top()));
  frame.moveLeft(std::max(frame.left(), area.left()));
  window->setFramePosition(frame.topLeft());
}

// Centres the window once more at its first exposure with the frame known, and
// then removes itself, so that a later move by the user stands.
class TFrameCentring : public QObject {
public:
  explicit TFrameCentring(QWidget* widget) : QObject(widget), widget_(widget) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    QWindow* window = widget_->windowHandle();
    if (event->type() == QEvent::Expose && watched == window &&
        !window->frameMargins().isNull()) {
      window->removeEventFilter(this);
      CentreFrame(widget_);
      deleteLater();
    }
    return false;
  }

private:
  QWidget* widget_;
};

}  // namespace

void CentreOnScreen(QWidget* window) {
  CentreFrame(window);
  // On X11 the window manager frames the window only once it is shown, so the
  // frame centred here is the client area; the window is centred again, once,
  // when it is first exposed with its frame known (before its first paint).
  if (QWindow* handle = window->windowHandle()) handle->installEventFilter(new TFrameCentring(window));
}

void ActivateForm(QWidget* form, QWidget* focus, const std::function<void()>& activate) {
  CentreOnScreen(form);
  focus->setFocus();
  RunReportingFailures(activate);
}

void ConnectClick(QPushButton* button, QObject* context, std::function<void()> handler) {
  QObject::connect(button, &QPushButton::clicked, context, Guarded(std::move(handler)));
}

void ConnectComboChange(QComboBox* box, QObject* context, std::function<void()> handler) {
  auto change = Guarded(std::move(handler));
  QObject::connect(box, &QComboBox::activated, context, change);
  QObject::connect(box->lineEdit(), &QLineEdit::textEdited, context, change);
}

void ConnectSpinChange(QSpinBox* spin, QObject* context, std::function<void()> handler) {
  // QSpinBox signals a change of its value (also one the program writes), its
  // line edit each typed change, also one that leaves the value, such as
  // emptying the text; a typed new value raises both, and the handler runs once
  // for it: only when the text differs from the one it last ran for.
  auto handled = std::make_shared<QString>(spin->text());
  const auto change = Guarded([spin, handled, handler = std::move(handler)] {
    if (spin->text() == *handled) return;
    *handled = spin->text();
    handler();
  });
  QObject::connect(spin, &QSpinBox::textChanged, context, change);
  QObject::connect(spin->findChild<QLineEdit*>(), &QLineEdit::textChanged, context, change);
}

TDatumPanel MakeDatumPanel(QWidget* parent, int left, int top, const TFormatSettings& numbers) {
  TDatumPanel p{};
  p.Panel = Place(new QFrame(parent), "Panel1", left, top, 170, 162);
  p.Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  p.Panel->setEnabled(false);
  p.Label9 = MakeLabel(p.Panel, "Label9", 26, 37, 6, "a", TLabelAnchor::Right);
  p.Label10 = MakeLabel(p.Panel, "Label10", 18, 61, 14, "1/f", TLabelAnchor::Right);
  p.Label11 = MakeLabel(p.Panel, "Label11", 20, 85, 12, "ko", TLabelAnchor::Right);
  p.Label12 = MakeLabel(p.Panel, "Label12", 23, 108, 9, "E'", TLabelAnchor::Right);
  p.Label13 = MakeLabel(p.Panel, "Label13", 22, 132, 10, "N'", TLabelAnchor::Right);
  p.Label14 = MakeLabel(p.Panel, "Label14", 4, 12, 28, "Name", TLabelAnchor::Right);
  p.Edita = MakeEdit(p.Panel, "Edita", 36, 33, 121, 21, LocalNumber("6378137", numbers));
  p.Editf = MakeEdit(p.Panel, "Editf", 36, 57, 121, 21, LocalNumber("298.257223563", numbers));
  p.Editko = MakeEdit(p.Panel, "Editko", 36, 81, 121, 21, LocalNumber("0.9996", numbers));
  p.EditEFO = MakeEdit(p.Panel, "EditEFO", 36, 104, 121, 21, LocalNumber("500000", numbers));
  p.EditNFO = MakeEdit(p.Panel, "EditNFO", 36, 128, 121, 21, LocalNumber("0", numbers));
  p.EditName = MakeEdit(p.Panel, "EditName", 36, 8, 121, 21, QStringLiteral("WGS84 North"));
  NameByLabels({{p.Label14, p.EditName}, {p.Label9, p.Edita},    {p.Label10, p.Editf},
                {p.Label11, p.Editko},   {p.Label12, p.EditEFO}, {p.Label13, p.EditNFO}});
  // Labels that are symbols are told in words as well.
  const std::pair<QLineEdit*, const char*> described[] = {
      {p.Edita, "semi-major axis, metres"},   {p.Editf, "inverse flattening"},
      {p.Editko, "central scale factor"},     {p.EditEFO, "false easting, metres"},
      {p.EditNFO, "false northing, metres"},
  };
  for (const auto& [field, description] : described)
    field->setAccessibleDescription(QString::fromLatin1(description));
  return p;
}

QStringList DatumItems() {
  QStringList items;
  for (const TDatumItem& item : kDatumItems) items << QString::fromLatin1(item.Item);
  return items;
}

int DatumIndex(std::string_view preset) {
  const auto found = std::find_if(std::begin(kDatumItems), std::end(kDatumItems),
                                  [&](const TDatumItem& item) { return item.Preset == preset; });
  return static_cast<int>(found - std::begin(kDatumItems));
}

namespace {

QString PresetNumber(long double value, const TFormatSettings& numbers) {
  const TDecimalDigits digits = RoundDecimalDigits(value, kMaxFixedPointDecimals, kPresetDigits);
  const int decimals = std::max(0, digits.Count - digits.Exponent);
  return FromLatin1(FormatDecimalDigits(digits, decimals, kPresetDigits, numbers.DecimalSeparator, 0));
}

}  // namespace

void WriteDatumPreset(const TDatumPanel& panel, int index, const TFormatSettings& numbers) {
  if (index < 0 || index >= static_cast<int>(std::size(kDatumItems))) return;
  const TDatumItem& item = kDatumItems[index];
  const TGridPreset* preset = FindGridPreset(item.Preset);
  panel.EditName->setText(QString::fromLatin1(item.Name));
  panel.Edita->setText(PresetNumber(preset->A, numbers));
  panel.Editf->setText(PresetNumber(preset->InverseFlattening, numbers));
  panel.Editko->setText(PresetNumber(preset->K0, numbers));
  panel.EditEFO->setText(PresetNumber(preset->FalseEasting, numbers));
  panel.EditNFO->setText(PresetNumber(preset->FalseNorthing, numbers));
}

TTransverseMercator ReadProjection(const TDatumPanel& panel, TOstrel* centralMeridian,
                                   TProjectionMethod method, const TFormatSettings& numbers) {
  // Each field is named as the grid definition names its parameter.
  const auto field = [](EParameterError::TParameter parameter) {
    return GridParameterName(parameter).Field.data();
  };
  TGridOptions options;
  options.Method = method;
  options.CentralMeridian =
      ReadAngleField(centralMeridian, field(EParameterError::ppCentralMeridian));
  options.A = ReadNumberField(panel.Edita, field(EParameterError::ppSemiMajorAxis), numbers);
  options.InverseFlattening =
      ReadNumberField(panel.Editf, field(EParameterError::ppFlattening), numbers);
  options.K0 = ReadNumberField(panel.Editko, field(EParameterError::ppScaleFactor), numbers);
  options.FalseEasting =
      ReadNumberField(panel.EditEFO, field(EParameterError::ppFalseEasting), numbers);
  options.FalseNorthing =
      ReadNumberField(panel.EditNFO, field(EParameterError::ppFalseNorthing), numbers);
  try {
    return TGridDefinition(options).Projection();
  } catch (const EParameterError& refused) {
    QLineEdit* edit = nullptr;
    switch (refused.Parameter()) {
      case EParameterError::ppSemiMajorAxis: edit = panel.Edita; break;
      case EParameterError::ppFlattening: edit = panel.Editf; break;
      case EParameterError::ppScaleFactor: edit = panel.Editko; break;
      case EParameterError::ppCentralMeridian: edit = centralMeridian; break;
      case EParameterError::ppFalseEasting: edit = panel.EditEFO; break;
      case EParameterError::ppFalseNorthing: edit = panel.EditNFO; break;
      case EParameterError::ppZone:
      case EParameterError::ppMethod:
      case EParameterError::ppPreset: break;  // the window gives none of these
    }
    throw EFieldError(field(refused.Parameter()), edit);
  }
}

}  // namespace kestrane
