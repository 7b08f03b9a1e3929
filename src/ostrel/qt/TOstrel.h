#pragma once
// TOstrel: a masked edit field for one angle. It shows the angle as text in one of
// the layouts of TAngleMask with AnglePods decimals, lets the user type into that
// layout, and keeps the angle as AngleDegreeValue, in decimal degrees (north and
// east positive).
//
// Value and text are brought into step only at fixed points:
//   - the text follows the value when AngleMask or AnglePods is set (even to its
//     current value) or UpdateTextFromAngle is called; setting AngleDegreeValue
//     alone leaves the text as it is;
//   - the value follows the text after every key that reaches KeyPress, and when
//     UpdateAngleFromText is called. Delete, cut and paste (which do not pass
//     through KeyPress) and text written by code leave the value as it was; for
//     Ctrl+V and Ctrl+X the value is re-read before the paste or cut.
// A paste reads the clipboard's text as an angle in any of the forms that
// kestrane-convert reads (kestrane/AngleReading.h: "-33.6618513917",
// "33 39 42.665 S", "33:39:42.665S", with blanks around) and fills the field
// with it in the field's own layout and decimals; a text that is no angle, or
// that the layout cannot show whole, leaves the field as it was, with a beep. Under amNone a paste goes through the mask.
// Under amNone the field has no mask and text and value are never converted.
//
// The events are the masked edit's (OnChange, OnClick, OnDblClick, OnDragDrop,
// OnEnter, OnExit, OnKeyDown, OnKeyPress, OnKeyUp, OnMouseDown, OnMouseMove,
// OnMouseUp); OnKeyPress and OnChange run before the value is re-read.

#include <cstdint>
#include <string>

#include "kestrane/AngleMask.h"
#include "platform/qt/TMaskEdit.h"

namespace kestrane {

class TOstrel : public TMaskEdit {
  Q_OBJECT
  // For Qt's tools and property system; C++ callers use the accessors below,
  // which keep the full extended precision of the value.
  Q_PROPERTY(double AngleDegreeValue READ AngleDegreeValueAsDouble WRITE
                 SetAngleDegreeValueFromDouble)
  Q_PROPERTY(TAngleMaskProperty AngleMask READ AngleMaskProperty WRITE SetAngleMaskProperty)
  Q_PROPERTY(int AnglePods READ GetAnglePods WRITE SetAnglePods)

public:
  // TAngleMask for the property system, value for value.
  enum class TAngleMaskProperty : std::uint8_t {
    amNone, amDMS, amDM, amDEG, amSignDMS, amSignDM, amSignDEG,
    amLatDMS, amLongDMS, amLatDM, amLongDM
  };
  Q_ENUM(TAngleMaskProperty)

  // A new field: value 0, amNone, 4 decimals, no mask; its text is not touched.
  explicit TOstrel(QWidget* parent = nullptr);
  ~TOstrel() override;

  long double GetAngleDegreeValue() const { return FAngleDegreeValue; }
  // Stores the value and does nothing else: the text is not rewritten.
  void SetAngleDegreeValue(long double value) { FAngleDegreeValue = value; }

  TAngleMask GetAngleMask() const { return FAngleMask; }
  // Stores the layout, rebuilds the edit mask with the current decimals and
  // rewrites the text from the value. A value that is not finite has no text:
  // EConvertError then passes out after the mask is set, and the text stays.
  void SetAngleMask(TAngleMask value);

  int GetAnglePods() const { return FAnglePods; }
  // Stores the decimals, then SetAngleMask with the current layout.
  void SetAnglePods(int value);

  // Writes the text of the value in the current layout (nothing under amNone).
  void UpdateTextFromAngle();
  // Reads the text into the value (nothing under amNone). Text that does not read
  // throws EConvertError and leaves the value as it was.
  void UpdateAngleFromText();

  double AngleDegreeValueAsDouble() const { return static_cast<double>(FAngleDegreeValue); }
  void SetAngleDegreeValueFromDouble(double value) { SetAngleDegreeValue(value); }
  TAngleMaskProperty AngleMaskProperty() const {
    return static_cast<TAngleMaskProperty>(FAngleMask);
  }
  void SetAngleMaskProperty(TAngleMaskProperty value) {
    SetAngleMask(static_cast<TAngleMask>(value));
  }

protected:
  // The masked edit's key handling, then the value re-read from the text, with
  // every failure of the re-read discarded.
  void KeyPress(char& key) override;
  // See above.
  void PasteText(const QString& text) override;

private:
  // Whether `text`, in the current layout and decimals, reads back as `angle`
  // to its last decimal.
  bool SaysAngle(const std::string& text, long double angle) const;

  long double FAngleDegreeValue;
  TAngleMask FAngleMask;
  std::int32_t FAnglePods;
};

static_assert(static_cast<int>(TOstrel::TAngleMaskProperty::amLongDM) == amLongDM &&
              static_cast<int>(TOstrel::TAngleMaskProperty::amLatDMS) == amLatDMS);

}  // namespace kestrane
