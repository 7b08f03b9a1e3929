#include "ostrel/qt/TOstrel.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "kestrane/AngleReading.h"
#include "kestrane/AngleText.h"
#include "kestrane/Errors.h"
#include "platform/qt/core/MaskEditCore.h"

namespace kestrane {

namespace {

// The angle that a pasted text stands for in a field of layout `mask`, read as
// kestrane-convert reads it (kestrane/AngleReading.h), a line break of the
// clipboard's text as a blank (the field is one line): nullopt for a text that
// is no angle, and for one whose hemisphere letter is of the other axis (E or
// W in a latitude's layout, N or S in a longitude's).
std::optional<long double> PastedAngle(const QString& pasted, TAngleMask mask) {
  const QByteArray utf8 = QString(pasted).replace(QLatin1Char('\r'), QLatin1Char(' '))
                              .replace(QLatin1Char('\n'), QLatin1Char(' '))
                              .toUtf8();
  TAngleReading reading;
  TAngleRefusal why;
  if (!ReadAngleText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), reading, why))
    return std::nullopt;
  const char h = reading.Hemisphere;
  if (IsLatFormat(mask) && (h == 'E' || h == 'W')) return std::nullopt;
  if (IsLongFormat(mask) && (h == 'N' || h == 'S')) return std::nullopt;
  return reading.Value;
}

}  // namespace

TOstrel::TOstrel(QWidget* parent)
    : TMaskEdit(parent), FAngleDegreeValue(0), FAngleMask(amNone), FAnglePods(4) {}

TOstrel::~TOstrel() = default;

void TOstrel::SetAngleMask(TAngleMask value) {
  FAngleMask = value;
  SetEditMask(AngleEditMask(GetAngleMask(), GetAnglePods()));  // an equal mask is kept
  UpdateTextFromAngle();
}

void TOstrel::SetAnglePods(int value) {
  FAnglePods = value;
  SetAngleMask(GetAngleMask());
}

void TOstrel::UpdateTextFromAngle() {
  if (const auto text = AngleToText(GetAngleDegreeValue(), GetAngleMask(), GetAnglePods()))
    SetText(*text);
}

void TOstrel::UpdateAngleFromText() {
  if (const auto value = TextToAngle(Text(), GetAngleMask(), GetAnglePods()))
    SetAngleDegreeValue(*value);
}

bool TOstrel::SaysAngle(const std::string& text, long double angle) const {
  const TAngleMask mask = GetAngleMask();
  const int pods = std::clamp(GetAnglePods(), 0, 18);
  // One unit of the last decimal, in degrees.
  const bool dms = mask == amDMS || mask == amSignDMS || mask == amLatDMS || mask == amLongDMS;
  const bool dm = mask == amDM || mask == amSignDM || mask == amLatDM || mask == amLongDM;
  const long double unit = std::pow(10.0L, -pods) / (dms ? 3600 : dm ? 60 : 1);
  try {
    const std::optional<long double> read = TextToAngle(text, mask, GetAnglePods());
    return read && std::fabs(*read - angle) <= unit;
  } catch (const EConvertError&) {
    return false;
  }
}

void TOstrel::PasteText(const QString& text) {
  if (GetAngleMask() == amNone || isReadOnly()) {
    TMaskEdit::PasteText(text);
    return;
  }
  const std::optional<long double> angle = PastedAngle(text, GetAngleMask());
  std::optional<std::string> shown;
  try {
    if (angle) shown = AngleToText(*angle, GetAngleMask(), GetAnglePods());
  } catch (const EConvertError&) {
    shown.reset();  // no text for it
  }
  // The text must stand whole in the field's mask and say the angle pasted, to
  // its last decimal: a latitude of 133 degrees does not fit two degree
  // digits, nor 370 degrees a longitude's turn.
  if (shown) {
    TMaskEditCore laid;
    laid.SetEditMask(EditMask());
    laid.SetText(*shown);
    if (laid.Text() != *shown || !SaysAngle(*shown, *angle)) shown.reset();
  }
  if (!shown) {
    Beep();
    return;
  }
  PasteWholeText(*shown);  // the value is not re-read: a paste does not pass through KeyPress
}

void TOstrel::KeyPress(char& key) {
  TMaskEdit::KeyPress(key);
  try {
    UpdateAngleFromText();
  } catch (...) {
    // Text that does not read leaves the value as it was, silently.
  }
}

}  // namespace kestrane
