#include "app/FormParts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/Guarded.h"
#include "app/TextFit.h"
#include "kestrane/GridPresets.h"
#include "kestrane/AngleText.h"
#include "ostrel/qt/TOstrel.h"
#include "platform/qt/core/MaskEditCore.h"
#include "platform/NumberText.h"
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

// A spin edit whose value is always what its text shows; an empty text is 0.
class TSpinEdit : public QSpinBox {
public:
  using QSpinBox::QSpinBox;

protected:
  QValidator::State validate(QString& input, int& pos) const override {
    if (IsEmpty(input) && minimum() <= 0 && maximum() >= 0) return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
  }
  int valueFromText(const QString& text) const override {
    return IsEmpty(text) ? 0 : QSpinBox::valueFromText(text);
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

// The contrast the results' colour is given: WCAG asks 4.5:1 of normal text
// (level AA); the strokes of the 11-pixel (and condensed) font are so thin that
// their blending into the background at the edges takes some of it, so the
// colour has more.
constexpr double kResultContrast = 5.0;

// The WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& one, const QColor& other) {
  const double a = RelativeLuminance(one), b = RelativeLuminance(other);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The blue of the results on `background` (see MakeOutput).
QColor ResultColour(const QColor& background) {
  // Blue mixed with white a step at a time (red and green raised together),
  // up to white itself: the first that reads.
  for (int light = 0; light < 255; ++light) {
    const QColor blue(light, light, 255);
    if (ContrastRatio(blue, background) >= kResultContrast) return blue;
  }
  return QColor(Qt::white);
}

// Sets the results' blue on each colour group of the field's palette, against
// that group's background, whenever the palette changes.
class TResultColour : public QObject {
public:
  explicit TResultColour(QLineEdit* edit) : QObject(edit), edit_(edit) {
    Apply();
    edit->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit_ && event->type() == QEvent::PaletteChange) Apply();
    return false;
  }

private:
  // Writes the colours when they differ, so that its own change ends here. The
  // field's palette sets the text colours alone: the rest it takes from its
  // parent's, as it changes.
  void Apply() {
    const QPalette shown = edit_->palette();
    QPalette own;
    own.setResolveMask(0);
    bool changed = false;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      const QColor colour = ResultColour(shown.color(group, QPalette::Base));
      own.setColor(group, QPalette::Text, colour);
      changed = changed || shown.color(group, QPalette::Text) != colour;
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
  auto* box = Place(new QComboBox(parent), name, left, top, width, height);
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

void NameByLabels(std::initializer_list<std::pair<QLabel*, QWidget*>> buddies) {
  for (const auto& [label, field] : buddies) {
    label->setBuddy(field);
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
  bool ok = false;
  const int value = spin->cleanText().toInt(&ok);
  return ok ? value : 0;
}

QString LocalNumber(std::string_view text, const TFormatSettings& numbers) {
  QString local = FromLatin1(text);
  local.replace(QLatin1Char('.'), QChar(static_cast<uchar>(numbers.DecimalSeparator)));
  return local;
}

long double ReadNumberField(const QLineEdit* edit, const char* field,
                            const TFormatSettings& numbers) {
  try {
    return StrToFloat(ToLatin1(edit->text()), numbers);
  } catch (const EConvertError&) {
    throw EFieldError(field);
  }
}

long double ReadAngleField(TOstrel* edit, const char* field) {
  try {
    edit->UpdateAngleFromText();
  } catch (const EConvertError&) {
    throw EFieldError(field);
  }
  return edit->GetAngleDegreeValue();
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

// Puts the window's frame, as far as it is known yet, in the middle of its screen.
void CentreFrame(QWidget* widget) {
  const QScreen* screen = widget->screen();
  QWindow* window = widget->windowHandle();
  if (!screen || !window) return;
  QRect frame = widget->geometry().marginsAdded(window->frameMargins());
  frame.moveCenter(screen->availableGeometry().center());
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
  const std::pair<QLabel*, QLineEdit*> buddies[] = {
      {p.Label14, p.EditName}, {p.Label9, p.Edita},    {p.Label10, p.Editf},
      {p.Label11, p.Editko},   {p.Label12, p.EditEFO}, {p.Label13, p.EditNFO},
  };
  for (const auto& [label, field] : buddies) label->setBuddy(field);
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
  static constexpr const char* kCentralMeridian = "Central Meridian";
  // The fields of the projection's parameters, in the order of TParameter.
  static constexpr const char* kFields[] = {"datum parameter a",  "datum parameter 1/f",
                                            "datum parameter ko", kCentralMeridian,
                                            "datum parameter E'", "datum parameter N'"};
  const long double meridian = ReadAngleField(centralMeridian, kCentralMeridian);
  const long double a = ReadNumberField(panel.Edita, kFields[EParameterError::ppSemiMajorAxis], numbers);
  const long double inverseFlattening =
      ReadNumberField(panel.Editf, kFields[EParameterError::ppFlattening], numbers);
  const long double k0 = ReadNumberField(panel.Editko, kFields[EParameterError::ppScaleFactor], numbers);
  const long double falseEasting =
      ReadNumberField(panel.EditEFO, kFields[EParameterError::ppFalseEasting], numbers);
  const long double falseNorthing =
      ReadNumberField(panel.EditNFO, kFields[EParameterError::ppFalseNorthing], numbers);
  try {
    return TTransverseMercator(TEllipsoid::FromInverseFlattening(a, inverseFlattening), k0,
                               meridian, falseEasting, falseNorthing, method);
  } catch (const EParameterError& refused) {
    throw EFieldError(kFields[refused.Parameter()]);
  }
}

}  // namespace kestrane
