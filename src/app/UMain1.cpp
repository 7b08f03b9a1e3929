#include "app/UMain1.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>


#include "app/AboutText.h"
#include "app/DatumFile.h"
#include "app/PlatformServices.h"
#include "kestrane/GridPresets.h"
#include "kestrane/TransverseMercator.h"
#include "ostrel/qt/TOstrel.h"
#include "platform/Latin1.h"
#include "platform/qt/QtLatin1.h"

namespace kestrane {

TForm1* Form1 = nullptr;

namespace {

// The form is laid out in pixels for 96 pixels per inch.
constexpr int kClientWidth = 352;
constexpr int kClientHeight = 347;

}  // namespace

TForm1::TForm1(IPlatformServices& services, const TFormatSettings& numbers, QWidget* parent)
    : QWidget(parent), services_(services), numbers_(numbers) {
  setObjectName(QStringLiteral("Form1"));
  MakeFixedDialog(this, QStringLiteral("Kestrane"), kClientWidth, kClientHeight);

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

  PrintBtn = MakeButton(this, "PrintBtn", 16, 304, 75, 25, "Print...", TGlyph::Printer);
  Units1 = MakeDropDown(this, "Units1", 192, 32, 73, 21, AngleUnitItems(), "Units1");

  SpinEdit1 = MakeSpinEdit(this, "SpinEdit1", 280, 32, 57, 22, 0, kMaxPods, 4);

  DatumSet = MakeDropDown(this, "DatumSet", 192, 80, 145, 21, DatumItems(), "DatumSet");

  ExitBtn = MakeButton(this, "ExitBtn", 270, 304, 75, 25, "Exit...", TGlyph::Door);
  AboutBtn = MakeButton(this, "AboutBtn", 185, 304, 75, 25, "About...", TGlyph::Books);
  HelpBtn = MakeButton(this, "HelpBtn", 101, 304, 75, 25, "Help...", TGlyph::Question);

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

void TForm1::BindEvents() {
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

void TForm1::showEvent(QShowEvent* event) {
  if (!activated_) {  // once, when first shown
    activated_ = true;
    ActivateForm(this, CalcBtn, [this] { FormActivate(this); });
  }
  QWidget::showEvent(event);
}

int TForm1::SelectedIndex(const QComboBox* box) { return kestrane::SelectedIndex(box); }

int TForm1::SpinValue() const { return kestrane::SpinValue(SpinEdit1); }

void TForm1::FormActivate(QObject* Sender) {
  DatumSet->setCurrentIndex(DatumIndex(kDefaultGridPreset));
  Units1->setCurrentIndex(0);    // "DMS"
  SpinEdit1->setValue(Ostrel1->GetAnglePods());
  DatumSetChange(Sender);
}

void TForm1::DatumSetChange(QObject*) {
  WriteDatumPreset(panel_, SelectedIndex(DatumSet), numbers_);
  Edit1->clear();
  Edit2->clear();
  Panel1->setEnabled(SelectedIndex(DatumSet) == DatumIndex("Custom"));  // only "Custom" is editable
}

void TForm1::Units1Change(QObject*) {
  const int index = SelectedIndex(Units1);
  const auto units = AngleUnits();
  if (index < 0 || index >= static_cast<int>(units.size())) return;
  const TAngleUnit& unit = units[static_cast<std::size_t>(index)];
  Ostrel1->SetAngleMask(unit.Latitude);
  Ostrel2->SetAngleMask(unit.Longitude);
  Ostrel3->SetAngleMask(unit.Longitude);
  SpinEdit1->setValue(unit.Pods);  // runs SpinEdit1Change when the shown value changes
}

void TForm1::SpinEdit1Change(QObject*) {
  Ostrel1->SetAnglePods(SpinValue());
  Ostrel2->SetAnglePods(SpinValue());
  Ostrel3->SetAnglePods(SpinValue());
}

void TForm1::CalcBtnClick(QObject*) {
  try {
    // Each angle is taken as its text shows it, at the displayed decimals.
    const long double latitude = ReadAngleField(Ostrel1, "Latitude");
    const long double longitude = ReadAngleField(Ostrel2, "Longitude");
    // The parameters are read, and checked, as the projection reads them; the
    // conversion is Redfearn's series as they stand, on those numbers.
    const TTransverseMercator projection = ReadProjection(panel_, Ostrel3, pmRedfearn, numbers_);
    const TEllipsoid& ellipsoid = projection.Ellipsoid();
    const TGridCoordinates grid = GeographicToGrid(
        latitude, longitude, projection.CentralMeridian(), ellipsoid.A(), ellipsoid.F(),
        projection.K0(), projection.FalseEasting(), projection.FalseNorthing());
    const std::string easting = FloatToStrF(grid.Easting, ffNumber, 14, 3, numbers_);
    const std::string northing = FloatToStrF(grid.Northing, ffNumber, 14, 3, numbers_);
    Edit1->setText(FromLatin1(easting));
    Edit2->setText(FromLatin1(northing));
  } catch (const EFieldError& failure) {
    services_.ShowMessage(this, FromLatin1(failure.what()));
  } catch (const std::exception&) {
    // An arithmetic fault of the conversion.
    services_.ShowMessage(this, QStringLiteral("Error reading datum parameters!"));
  }
}

void TForm1::PrintBtnClick(QObject* Sender) {
  if (services_.Confirm(this, QStringLiteral("Print results to the default printer?")) == mrYes) {
    CalcBtnClick(Sender);
    services_.PrintForm(this);  // a printer failure escapes to the error box
  }
  CreateDatumFileIfAbsent();
}

void TForm1::AboutBtnClick(QObject*) {
  services_.ShowInformation(this, QStringLiteral("About"), AboutText());
}

void TForm1::HelpBtnClick(QObject*) {
  services_.OpenDocument(this, QStringLiteral("Readme.txt"));
}

void TForm1::ExitBtnClick(QObject*) {
  if (services_.Confirm(this, QStringLiteral("Bye for now?")) == mrYes) close();
}

}  // namespace kestrane
