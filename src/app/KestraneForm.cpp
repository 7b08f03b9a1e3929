#include "app/KestraneForm.h"

#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

#include "app/PlatformServices.h"
#include "kestrane/GridPresets.h"

namespace kestrane {

TKestraneForm::TKestraneForm(IPlatformServices& services, const TFormatSettings& numbers,
                             const char* name, const QString& caption, int width, int height,
                             QWidget* parent)
    : QWidget(parent), services_(services), numbers_(numbers) {
  setObjectName(QString::fromLatin1(name));
  MakeFixedDialog(this, caption, width, height);
}

void TKestraneForm::CreateCommandButtons(int top) {
  PrintBtn = MakeButton(this, "PrintBtn", 16, top, 75, 25, "Print...", TGlyph::Printer);
  HelpBtn = MakeButton(this, "HelpBtn", 101, top, 75, 25, "Help...", TGlyph::Question);
  AboutBtn = MakeButton(this, "AboutBtn", 185, top, 75, 25, "About...", TGlyph::Books);
  ExitBtn = MakeButton(this, "ExitBtn", 270, top, 75, 25, "Exit...", TGlyph::Door);
}

void TKestraneForm::BindEvents() {
  ConnectClick(CalcBtn, this, [this] { CalcBtnClick(CalcBtn); });
  ConnectClick(PrintBtn, this, [this] { PrintBtnClick(PrintBtn); });
  ConnectClick(AboutBtn, this, [this] { AboutBtnClick(AboutBtn); });
  ConnectClick(HelpBtn, this, [this] { HelpBtnClick(HelpBtn); });
  ConnectClick(ExitBtn, this, [this] { ExitBtnClick(ExitBtn); });
  // A combo box changes when the user picks an item or types, never when the
  // program sets its index; the spin edit whenever its text does.
  ConnectComboChange(Units1, this, [this] { Units1Change(Units1); });
  ConnectComboChange(DatumSet, this, [this] { DatumSetChange(DatumSet); });
  ConnectSpinChange(SpinEdit1, this, [this] { SpinEdit1Change(SpinEdit1); });
}

void TKestraneForm::SelectStartingItems(int pods) {
  DatumSet->setCurrentIndex(DatumIndex(kDefaultGridPreset));
  Units1->setCurrentIndex(0);  // "DMS"
  SpinEdit1->setValue(pods);
}

void TKestraneForm::WriteSelectedPreset(const TDatumPanel& panel) {
  WriteDatumPreset(panel, SelectedIndex(DatumSet), numbers_);
  panel.Panel->setEnabled(SelectedIndex(DatumSet) == DatumIndex("Custom"));  // only "Custom" is editable
}

const TAngleUnit* TKestraneForm::SelectedUnit() const {
  const int index = SelectedIndex(Units1);
  const auto units = AngleUnits();
  if (index < 0 || index >= static_cast<int>(units.size())) return nullptr;
  return &units[static_cast<std::size_t>(index)];
}

void TKestraneForm::showEvent(QShowEvent* event) {
  if (!activated_) {  // once, when first shown
    activated_ = true;
    ActivateForm(this, FirstFocus(), [this] { FormActivate(this); });
  }
  QWidget::showEvent(event);
}

void TKestraneForm::PrintBtnClick(QObject* Sender) {
  if (services_.Confirm(this, QStringLiteral("Print results to the default printer?")) == mrYes) {
    CalcBtnClick(Sender);
    services_.PrintForm(this);  // a printer failure escapes to the error box
  }
}

void TKestraneForm::AboutBtnClick(QObject*) {
  services_.ShowInformation(this, QStringLiteral("About"), AboutText());
}

void TKestraneForm::HelpBtnClick(QObject*) {
  services_.OpenDocument(this, QStringLiteral("Readme.txt"));
}

void TKestraneForm::ExitBtnClick(QObject*) {
  if (services_.Confirm(this, QStringLiteral("Bye for now?")) == mrYes) close();
}

}  // namespace kestrane
