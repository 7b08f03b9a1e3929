#pragma once
// The main form: the three angle fields, the datum parameters, "Calc EN" and the
// four commands along the bottom.

#include <string_view>

#include "app/FormParts.h"
#include "app/KestraneForm.h"
#include "kestrane/LocaleNumber.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrane {

class IPlatformServices;
class TOstrel;

class TForm1 : public TKestraneForm {
  Q_OBJECT

public:
  // The form takes its separators from `numbers` (the user's locale at start-up)
  // and reaches dialogs, the printer and other programs through `services`.
  TForm1(IPlatformServices& services, const TFormatSettings& numbers, QWidget* parent = nullptr);

  // Components, in stored order; CalcBtn, PrintBtn, Units1, SpinEdit1,
  // DatumSet, ExitBtn, AboutBtn and HelpBtn are the base's.
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* Edit1;
  QLabel* Label5;
  QLineEdit* Edit2;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QFrame* Bevel1;
  QFrame* Panel1;
  QLineEdit* Edita;
  QLineEdit* Editf;
  QLabel* Label9;
  QLabel* Label10;
  QLineEdit* Editko;
  QLineEdit* EditEFO;
  QLineEdit* EditNFO;
  QLabel* Label11;
  QLabel* Label12;
  QLabel* Label13;
  QLineEdit* EditName;
  QLabel* Label14;
  TOstrel* Ostrel1;
  TOstrel* Ostrel2;
  TOstrel* Ostrel3;

  // Handlers; each takes the object that raised the event and ignores it. The
  // About, Help and Exit commands are the base's.
  void CalcBtnClick(QObject* Sender) override;
  void FormActivate(QObject* Sender) override;
  void Units1Change(QObject* Sender) override;
  void SpinEdit1Change(QObject* Sender) override;
  // The base's print command, then "Kestrane_Datum.txt" created where it is
  // absent, whatever the answer; not after a printer failure.
  void PrintBtnClick(QObject* Sender) override;
  void DatumSetChange(QObject* Sender) override;

  // The index of the item the combo box shows, or -1 while its text is one the
  // user typed rather than an item's.
  static int SelectedIndex(const QComboBox* box);
  // The spin edit's value: the integer in its text, or 0 when it holds none.
  int SpinValue() const;

protected:
  QString AboutText() const override;
  QWidget* FirstFocus() const override;

private:
  void CreateControls();
  // The text of an output for `metres`; EConvertError for one it cannot show.
  QString ShownMetres(long double metres) const;

  TDatumPanel panel_{};
};

// The program's one form, set by start-up.
extern TForm1* Form1;

}  // namespace kestrane
