#pragma once
// What the program's windows have in common: a fixed dialog frame centred on the
// screen, "Calc", the units and decimal places, the datum list, the four commands
// along the bottom (Print..., Help..., About..., Exit...) with their handlers,
// the binding of these controls to their handlers, and the activation when the
// window is first shown. Each window creates the controls in its own places and
// gives the handlers that differ.

#include <QString>
#include <QWidget>

#include "app/FormParts.h"
#include "kestrane/LocaleNumber.h"

class QComboBox;
class QPushButton;
class QShowEvent;
class QSpinBox;

namespace kestrane {

class IPlatformServices;

class TKestraneForm : public QWidget {
  Q_OBJECT

public:
  // Controls every window has; a window creates them (the command buttons with
  // CreateCommandButtons) before BindEvents.
  QPushButton* CalcBtn = nullptr;
  QComboBox* Units1 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QComboBox* DatumSet = nullptr;
  QPushButton* PrintBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  QPushButton* AboutBtn = nullptr;
  QPushButton* ExitBtn = nullptr;

  // Handlers; each takes the object that raised the event and ignores it.
  virtual void FormActivate(QObject* Sender) = 0;
  virtual void CalcBtnClick(QObject* Sender) = 0;
  virtual void Units1Change(QObject* Sender) = 0;
  virtual void SpinEdit1Change(QObject* Sender) = 0;
  virtual void DatumSetChange(QObject* Sender) = 0;
  // Asks "Print results to the default printer?"; on Yes recalculates
  // (CalcBtnClick, which reports its own failure) and prints the window, a
  // printer failure passing out to the error box.
  virtual void PrintBtnClick(QObject* Sender);
  // The About box with AboutText().
  void AboutBtnClick(QObject* Sender);
  // Readme.txt in the desktop's viewer (or a window of the program's own).
  void HelpBtnClick(QObject* Sender);
  // Asks "Bye for now?"; on Yes closes the window.
  void ExitBtnClick(QObject* Sender);

protected:
  // A window with `caption` and a client area `width` by `height` in the
  // layout's pixels, taking its separators from `numbers` (the user's locale at
  // start-up) and reaching dialogs, the printer and other programs through
  // `services`.
  TKestraneForm(IPlatformServices& services, const TFormatSettings& numbers, const char* name,
                const QString& caption, int width, int height, QWidget* parent);

  // The four command buttons in one row at `top`, in the layout's places.
  void CreateCommandButtons(int top);
  // Binds the controls above to their handlers: clicks of the buttons, a pick or
  // typing in the combo boxes, every change of the spin edit's text.
  void BindEvents();

  // What FormActivate does first in every window: selects the datum "WGS84
  // South" and the unit "DMS" (their handlers do not run) and shows `pods` in
  // the decimal places.
  void SelectStartingItems(int pods);
  // What DatumSetChange does in every window: writes the preset of the datum
  // the box shows into `panel` (none for a typed text), and enables the panel
  // only for "Custom".
  void WriteSelectedPreset(const TDatumPanel& panel);
  // The unit the units box shows; nullptr while its text is a typed one.
  const TAngleUnit* SelectedUnit() const;

  // The About box's text.
  virtual QString AboutText() const = 0;
  // The control that takes the focus when the window is first shown.
  virtual QWidget* FirstFocus() const = 0;

  void showEvent(QShowEvent* event) override;

  IPlatformServices& services_;
  const TFormatSettings numbers_;

private:
  bool activated_ = false;
};

}  // namespace kestrane
