#include "app/UMain1.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>


#include "app/AboutText.h"
#include "app/DatumFile.h"
#include "app/PlatformServices.h"
#include "kestrane/Errors.h"
#include "kestrane/GridPresets.h"
#include "kestrane/TransverseMercator.h"
#include "ostrel/qt/TOstrel.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/Text.h"
#include "platform/qt/QtLatin1.h"

namespace kestrane {

TForm1* Form1 = nullptr;

namespace {

// The form is laid out in pixels for 96 pixels per inch.
constexpr int kClientWidth = 352;
constexpr int kClientHeight = 347;

// 1 / x, with the faults of the program's arithmetic: EZeroDivide for 0,
// EOverflow for a quotient beyond the extended range.
long double Reciprocal(long double x) {
  FloatFaultCheck faults;
  Launder(x);
  long double quotient = 1 / x;
  Launder(quotient);
  faults.Check();
  return quotient;
}

}  // namespace

TForm1::TForm1(IPlatformServices& services, const TFormatSettings& numbers, QWidget* parent)
    : TKestraneForm(services, numbers, "Form1", QStringLiteral("Kestrane"), kClientWidth,
                    kClientHeight, parent) {
  CreateControls();
  BindEvents();
}

void TForm1::CreateControls() {
  Label1 = MakeLabel(this, "Label1", 24, 16, 38, "Latitude");
  Label2 = MakeLabel(this, "Label2", 24, 64, 47, "Longitude");
  Label3 = MakeLabel(this, "Label3", 24, 112, 76, "Central Meridian");
  Label4 = MakeLabel(this, "Label4", 24, 192, 35, "Easting");
  Label5 = MakeLabel(this, "Label5", 24, 232, 40, "Northing");
  Label6 = MakeLabel(this, "Label6", 192, 16, 24, "Units");
  Label7 = MakeLabel(this, "Label7", 280, 16, 24, "Pods");
  Label8 = MakeLabel(this, "Label8", 192, 64, 77, "Geodetic Datum");

  Bevel1 = MakeBevel(this, "Bevel1", 14, 8, 145, 274);  // behind the left column

  CalcBtn = MakeButton(this, "CalcBtn", 24, 160, 121, 25, "Calc EN", TGlyph::Calculator);

  Edit1 = MakeEdit(this, "Edit1", 24, 208, 121, 21, {});
  Edit2 = MakeEdit(this, "Edit2", 24, 248, 121, 21, {});
  MakeOutput(Edit1);
  MakeOutput(Edit2);

  Units1 = MakeDropDown(this, "Units1", 192, 32, 73, 21, AngleUnitItems(), "Units1");

  SpinEdit1 = MakeSpinEdit(this, "SpinEdit1", 280, 32, 57, 22, 0, kMaxPods, 4);

  DatumSet = MakeDropDown(this, "DatumSet", 192, 80, 145, 21, DatumItems(), "DatumSet");

  CreateCommandButtons(304);

  panel_ = MakeDatumPanel(this, 176, 120, numbers_);
  Panel1 = panel_.Panel;
  Edita = panel_.Edita;
  Editf = panel_.Editf;
  Editko = panel_.Editko;
  EditEFO = panel_.EditEFO;
  EditNFO = panel_.EditNFO;
  EditName = panel_.EditName;
  Label9 = panel_.Label9;
  Label10 = panel_.Label10;
  Label11 = panel_.Label11;
  Label12 = panel_.Label12;
  Label13 = panel_.Label13;
  Label14 = panel_.Label14;

  // The angle fields take their stored properties in stored order: the mask and
  // text as loaded, then the value, then the angle layout, which rewrites the
  // text from the value.
  struct StoredAngle {
    TOstrel** field;
    const char* name;
    int top;
    const char* editMask;
    int maxLength;
    const char* text;
    long double value;
    TAngleMask angleMask;
  };
  const StoredAngle angles[] = {
      {&Ostrel1, "Ostrel1", 32, "00°00'00.0000\">L;1;_", 15, "33°39'42.6650\"S",
       -33.6618513917L, amLatDMS},
      {&Ostrel2, "Ostrel2", 80, "000°00'00.0000\">L;1;_", 16, "151°19'08.6881\"E",
       151.319080033L, amLongDMS},
      {&Ostrel3, "Ostrel3", 128, "000°00'00.0000\">L;1;_", 16, "153°00'00.0000\"E", 153,
       amLongDMS},
  };
  for (const StoredAngle& stored : angles) {
    auto* field = Place(new TOstrel(this), stored.name, 24, stored.top, 121, 21);
    field->SetEditMask(Utf8ToLatin1(stored.editMask));
    field->SetMaxLength(stored.maxLength);
    field->SetText(Utf8ToLatin1(stored.text));
    field->SetAngleDegreeValue(stored.value);
    field->SetAngleMask(stored.angleMask);
    *stored.field = field;
  }

  // The 121-pixel angle fields cannot show the longest angle texts (ten decimals
  // of seconds and a hemisphere letter) in the form's font: their font is
  // condensed, as measured, just enough that every text any unit can show fits,
  // the widest digits, sign and letter included.
  const QFont angleFont =
      AngleFieldFont(Ostrel2, font(), {TAngleLayout::Latitude, TAngleLayout::Longitude});
  for (TOstrel* field : {Ostrel1, Ostrel2, Ostrel3}) field->setFont(angleFont);

  NameByLabels({
      {Label1, Ostrel1}, {Label2, Ostrel2},   {Label3, Ostrel3},    {Label4, Edit1},
      {Label5, Edit2},   {Label6, Units1},    {Label7, SpinEdit1},  {Label8, DatumSet},
  });

  SetTabOrder({CalcBtn, Units1, SpinEdit1, DatumSet, EditName, Edita, Editf, Editko, EditEFO,
               EditNFO, ExitBtn, PrintBtn, HelpBtn, AboutBtn, Ostrel1, Ostrel2, Ostrel3});
}

int TForm1::SelectedIndex(const QComboBox* box) { return kestrane::SelectedIndex(box); }

int TForm1::SpinValue() const { return kestrane::SpinValue(SpinEdit1); }

void TForm1::FormActivate(QObject* Sender) {
  SelectStartingItems(Ostrel1->GetAnglePods());
  DatumSetChange(Sender);
}

void TForm1::DatumSetChange(QObject*) {
  WriteSelectedPreset(panel_);
  Edit1->clear();
  Edit2->clear();
}

void TForm1::Units1Change(QObject*) {
  const TAngleUnit* unit = SelectedUnit();
  if (!unit) return;
  Ostrel1->SetAngleMask(unit->Latitude);
  Ostrel2->SetAngleMask(unit->Longitude);
  Ostrel3->SetAngleMask(unit->Longitude);
  SpinEdit1->setValue(unit->Pods);  // runs SpinEdit1Change when the shown value changes
}

void TForm1::SpinEdit1Change(QObject*) {
  Ostrel1->SetAnglePods(SpinValue());
  Ostrel2->SetAnglePods(SpinValue());
  Ostrel3->SetAnglePods(SpinValue());
}

void TForm1::CalcBtnClick(QObject*) {
  try {
    // The parameters, read with the locale's decimal separator; f is 1 divided
    // by the inverse flattening.
    const long double a = StrToFloat(ToLatin1(Edita->text()), numbers_);
    const long double f = Reciprocal(StrToFloat(ToLatin1(Editf->text()), numbers_));
    const long double k0 = StrToFloat(ToLatin1(Editko->text()), numbers_);
    const long double falseEasting = StrToFloat(ToLatin1(EditEFO->text()), numbers_);
    const long double falseNorthing = StrToFloat(ToLatin1(EditNFO->text()), numbers_);
    // Each angle is taken as its text shows it, at the displayed decimals.
    for (TOstrel* field : {Ostrel1, Ostrel2, Ostrel3}) field->UpdateAngleFromText();
    const TGridCoordinates grid = GeographicToGrid(
        Ostrel1->GetAngleDegreeValue(), Ostrel2->GetAngleDegreeValue(),
        Ostrel3->GetAngleDegreeValue(), a, f, k0, falseEasting, falseNorthing);
    const QString easting = ShownMetres(grid.Easting);
    const QString northing = ShownMetres(grid.Northing);
    Edit1->setText(easting);
    Edit2->setText(northing);
  } catch (const std::exception&) {
    services_.ShowMessage(this, QStringLiteral("Error reading datum parameters!"));
  }
}

QString TForm1::ShownMetres(long double metres) const {
  // Three decimals with thousands separators. A result of 10^14 m or more,
  // which would be written in the scientific form, is no distance on the earth
  // (a semi-major axis of 1e4000, say) and is refused.
  const std::string text = FloatToStrF(metres, ffNumber, 14, 3, numbers_);
  if (text.find('E') != std::string::npos)
    throw EConvertError("a result too large to show: " + text);
  return FromLatin1(text);
}

void TForm1::PrintBtnClick(QObject* Sender) {
  TKestraneForm::PrintBtnClick(Sender);
  CreateDatumFileIfAbsent();
}

QString TForm1::AboutText() const { return kestrane::AboutText(); }

QWidget* TForm1::FirstFocus() const { return CalcBtn; }

}  // namespace kestrane
