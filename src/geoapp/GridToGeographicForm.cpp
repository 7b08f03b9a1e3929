#include "geoapp/GridToGeographicForm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

#include "app/AboutText.h"
#include "app/Guarded.h"
#include "app/PlatformServices.h"
#include "app/TextFit.h"
#include "kestrane/GridPresets.h"
#include "kestrane/Refusals.h"
#include "kestrane/Errors.h"
#include "ostrel/qt/TOstrel.h"
#include "platform/qt/QtLatin1.h"

namespace kestrane {

namespace {

// The layout, in pixels for 96 pixels per inch, on the main window's grid: the
// same columns (the left one at x = 24, 121 wide, in a bevel; the right one at
// x = 192), a label 16 pixels above its field, 48 pixels from one input to the
// next and 40 from one output to the next, as the main window's angles and
// outputs stand. The left column holds four inputs, "Calc LL" and four outputs,
// so the window is 352 wide as the main window and 475 high (the main window
// 347): the buttons stand 22 pixels below the bevel and 18 above the bottom, as
// there. The right column keeps the main window's places for the units, the
// decimal places, the datum and its panel, with "Method" below the panel.
constexpr int kClientWidth = 352;
constexpr int kClientHeight = 475;
constexpr int kButtonsTop = 432;

// The methods of the method box, in the order of its items.
struct TMethodItem {
  const char* Item;  // UTF-8
  TProjectionMethod Method;
};
constexpr TMethodItem kMethods[] = {
    {"Redfearn", pmRedfearn},
    {"Krüger", pmKrueger},
};

// The decimals of the point scale factor.
constexpr int kScaleDecimals = 10;

}  // namespace

TGridToGeographicForm::TGridToGeographicForm(IPlatformServices& services,
                                             const TFormatSettings& numbers, QWidget* parent)
    : TKestraneForm(services, numbers, "GridToGeographicForm",
                    QString::fromLatin1(kGridToGeographicTitle), kClientWidth, kClientHeight,
                    parent) {

  CreateControls();
  BindEvents();
}

void TGridToGeographicForm::CreateControls() {
  Bevel1 = MakeBevel(this, "Bevel1", 14, 8, 145, 402);  // behind the left column

  // The inputs: the worked point of zone 56 south, whose "Calc LL" gives back
  // the main window's stored latitude and longitude.
  LabelEasting = MakeLabel(this, "LabelEasting", 24, 16, 35, "Easting");
  EditEasting = MakeEdit(this, "EditEasting", 24, 32, 121, 21,
                         LocalNumber("344149.61565057", numbers_));
  LabelNorthing = MakeLabel(this, "LabelNorthing", 24, 64, 40, "Northing");
  EditNorthing = MakeEdit(this, "EditNorthing", 24, 80, 121, 21,
                          LocalNumber("6274068.83649118", numbers_));
  LabelZone = MakeLabel(this, "LabelZone", 24, 112, 26, "Zone");
  // Zone 0 leaves the central meridian as typed.
  SpinZone = MakeSpinEdit(this, "SpinZone", 24, 128, 57, 22, 0, 60, 56);
  LabelCentralMeridian = MakeLabel(this, "LabelCentralMeridian", 24, 160, 76, "Central Meridian");
  OstrelCentralMeridian =
      Place(new TOstrel(this), "OstrelCentralMeridian", 24, 176, 121, 21);
  OstrelCentralMeridian->SetAngleDegreeValue(UtmCentralMeridian(56));
  OstrelCentralMeridian->SetAngleMask(amLongDMS);

  CalcBtn = MakeButton(this, "CalcBtn", 24, 208, 121, 25, "Calc LL", TGlyph::Calculator);

  // The outputs, empty (and without a layout) until there is a result.
  LabelLatitude = MakeLabel(this, "LabelLatitude", 24, 240, 38, "Latitude");
  OstrelLatitude = Place(new TOstrel(this), "OstrelLatitude", 24, 256, 121, 21);
  LabelLongitude = MakeLabel(this, "LabelLongitude", 24, 280, 47, "Longitude");
  OstrelLongitude = Place(new TOstrel(this), "OstrelLongitude", 24, 296, 121, 21);
  LabelConvergence = MakeLabel(this, "LabelConvergence", 24, 320, 62, "Convergence");
  OstrelConvergence = Place(new TOstrel(this), "OstrelConvergence", 24, 336, 121, 21);
  LabelScale = MakeLabel(this, "LabelScale", 24, 360, 55, "Point scale");
  EditScale = MakeEdit(this, "EditScale", 24, 376, 121, 21, {});
  for (QLineEdit* output : std::initializer_list<QLineEdit*>{OstrelLatitude, OstrelLongitude,
                                                              OstrelConvergence, EditScale})
    MakeOutput(output);

  LabelUnits = MakeLabel(this, "LabelUnits", 192, 16, 24, "Units");
  Units1 = MakeDropDown(this, "Units1", 192, 32, 73, 21, AngleUnitItems(), "Units1");
  LabelPods = MakeLabel(this, "LabelPods", 280, 16, 24, "Pods");
  SpinEdit1 = MakeSpinEdit(this, "SpinEdit1", 280, 32, 57, 22, 0, kMaxPods, 4);
  LabelDatum = MakeLabel(this, "LabelDatum", 192, 64, 77, "Geodetic Datum");
  DatumSet = MakeDropDown(this, "DatumSet", 192, 80, 145, 21, DatumItems(), "DatumSet");
  Datum = MakeDatumPanel(this, 176, 120, numbers_);
  LabelMethod = MakeLabel(this, "LabelMethod", 192, 296, 36, "Method");
  // A list to pick from, not to type into: a calculation always has a method.
  MethodSet = Place(new TComboBox(this), "MethodSet", 192, 312, 145, 21);
  KeepFont(MethodSet->view());
  for (const TMethodItem& method : kMethods) MethodSet->addItem(QString::fromUtf8(method.Item));
  MethodSet->setCurrentIndex(0);

  CreateCommandButtons(kButtonsTop);

  // The angle fields' font, condensed as in the main window, so that every
  // latitude, longitude and signed text any unit can show fits.
  const QFont angleFont =
      AngleFieldFont(OstrelLongitude, font(),
                     {TAngleLayout::Latitude, TAngleLayout::Longitude, TAngleLayout::Signed});
  for (TOstrel* field :
       {OstrelCentralMeridian, OstrelLatitude, OstrelLongitude, OstrelConvergence})
    field->setFont(angleFont);

  NameByLabels({
      {LabelEasting, EditEasting},     {LabelNorthing, EditNorthing},
      {LabelZone, SpinZone},           {LabelCentralMeridian, OstrelCentralMeridian},
      {LabelLatitude, OstrelLatitude}, {LabelLongitude, OstrelLongitude},
      {LabelConvergence, OstrelConvergence}, {LabelScale, EditScale},
      {LabelUnits, Units1},            {LabelPods, SpinEdit1},
      {LabelDatum, DatumSet},          {LabelMethod, MethodSet},
  });

  // Reading order: the left column's inputs and "Calc LL" (the outputs are no
  // tab stops), the right column top to bottom, the buttons left to right.
  SetTabOrder({EditEasting, EditNorthing, SpinZone, OstrelCentralMeridian, CalcBtn,
               Units1, SpinEdit1, DatumSet, Datum.EditName, Datum.Edita, Datum.Editf,
               Datum.Editko, Datum.EditEFO, Datum.EditNFO, MethodSet,
               PrintBtn, HelpBtn, AboutBtn, ExitBtn});
}

void TGridToGeographicForm::BindEvents() {
  TKestraneForm::BindEvents();
  ConnectSpinChange(SpinZone, this, [this] { SpinZoneChange(SpinZone); });
  QObject::connect(OstrelCentralMeridian, &TMaskEdit::OnChange, this,
                   Guarded([this] { CentralMeridianChange(OstrelCentralMeridian); }));
  QObject::connect(MethodSet, &QComboBox::currentIndexChanged, this,
                   Guarded([this] { MethodSetChange(MethodSet); }));
}

void TGridToGeographicForm::FormActivate(QObject* Sender) {
  SelectStartingItems(OstrelCentralMeridian->GetAnglePods());
  unit_ = 0;
  DatumSetChange(Sender);
}

void TGridToGeographicForm::DatumSetChange(QObject*) {
  WriteSelectedPreset(Datum);
  ClearResult();
}

void TGridToGeographicForm::Units1Change(QObject*) {
  const TAngleUnit* unit = SelectedUnit();
  if (!unit) return;
  unit_ = static_cast<int>(unit - AngleUnits().data());
  OstrelCentralMeridian->SetAngleMask(unit->Longitude);
  ShowResult();
  SpinEdit1->setValue(unit->Pods);  // runs SpinEdit1Change when the shown value changes
}

void TGridToGeographicForm::SpinEdit1Change(QObject*) {
  OstrelCentralMeridian->SetAnglePods(SpinValue(SpinEdit1));
  ShowResult();
}

void TGridToGeographicForm::SpinZoneChange(QObject*) {
  ClearResult();
  const int zone = SpinValue(SpinZone);
  if (zone < 1 || zone > 60) return;  // 0 (or a text being typed): as typed
  OstrelCentralMeridian->SetAngleDegreeValue(UtmCentralMeridian(zone));
  OstrelCentralMeridian->UpdateTextFromAngle();
}

void TGridToGeographicForm::CentralMeridianChange(QObject*) {
  // Only the user's typing: the program's writing (a zone's meridian, a new
  // layout) counts as no change of the field.
  if (!OstrelCentralMeridian->Modified()) return;
  SpinZone->setValue(0);  // the central meridian as typed
  ClearResult();
}

void TGridToGeographicForm::MethodSetChange(QObject*) { ClearResult(); }

void TGridToGeographicForm::ClearResult() {
  result_.reset();
  ShowResult();
}

void TGridToGeographicForm::ShowResult() {
  TOstrel* const fields[] = {OstrelLatitude, OstrelLongitude, OstrelConvergence};
  if (!result_) {
    // An empty output has no layout: a masked field would show its blanks.
    for (TOstrel* field : fields) {
      field->SetAngleMask(amNone);
      field->SetText({});
    }
    EditScale->clear();
    return;
  }
  const TAngleUnit& unit = AngleUnits()[static_cast<std::size_t>(unit_)];
  const int pods = OstrelCentralMeridian->GetAnglePods();
  const std::pair<TAngleMask, long double> shown[] = {
      {unit.Latitude, result_->Latitude},
      {unit.Longitude, result_->Longitude},
      {unit.Signed, result_->Convergence},
  };
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    fields[i]->SetAngleDegreeValue(shown[i].second);  // the kept value, not the text's
    fields[i]->SetAnglePods(pods);
    fields[i]->SetAngleMask(shown[i].first);
  }
  EditScale->setText(ScaleText(result_->Scale));
}

void TGridToGeographicForm::CalcBtnClick(QObject*) {
  try {
    const long double easting = ReadNumberField(EditEasting, "Easting", numbers_);
    const long double northing = ReadNumberField(EditNorthing, "Northing", numbers_);
    const TTransverseMercator projection =
        ReadProjection(Datum, OstrelCentralMeridian, Method(), numbers_);
    const TGeographicCoordinates result = projection.Reverse(easting, northing);
    RequireShownWhole(result, easting);
    result_ = result;
    ShowResult();
  } catch (const EFieldError& failure) {
    // A field that does not read is named, and the caret goes to it.
    services_.ShowMessage(this, FromLatin1(failure.what()));
    SelectFieldOf(failure);
  } catch (const std::exception& failure) {
    // The conversion's own refusal (a point beyond the pole, outside the
    // projection, an arithmetic fault) says what it is.
    services_.ShowMessage(this, FromLatin1(failure.what()));
  }
}

TProjectionMethod TGridToGeographicForm::Method() const {
  return kMethods[static_cast<std::size_t>(std::max(0, MethodSet->currentIndex()))].Method;
}

QString TGridToGeographicForm::ScaleText(long double scale) const {
  return FromLatin1(FloatToStrF(scale, ffFixed, 18, kScaleDecimals, numbers_));
}

void TGridToGeographicForm::RequireShownWhole(const TGeographicCoordinates& result,
                                              long double easting) const {
  // A point so far out that an output cannot show it lies there by its
  // distance from the central meridian: the easting's.
  const auto refuse = [easting](const char* output) {
    throw EOutsideProjection(
        RefusalText("easting", easting, kMetreDecimals,
                    std::string("lies outside what the window can show: its ") + output +
                        " would not fit its field"));
  };
  // Every unit and number of decimals the outputs can be switched to.
  for (const TAngleUnit& unit : AngleUnits())
    for (int pods = 0; pods <= kMaxPods; ++pods) {
      if (!AngleShowsWhole(result.Latitude, unit.Latitude, pods)) refuse("latitude");
      if (!AngleShowsWhole(result.Longitude, unit.Longitude, pods)) refuse("longitude");
      if (!AngleShowsWhole(result.Convergence, unit.Signed, pods)) refuse("convergence");
    }
  if (!ShowsWhole(EditScale, EditScale->font(), ScaleText(result.Scale))) refuse("point scale");
}

QWidget* TGridToGeographicForm::FirstFocus() const { return EditEasting; }

QString TGridToGeographicForm::AboutText() const {
  return AboutTextOf(QString::fromLatin1(kGridToGeographicTitle),
                     QStringLiteral("Easting and northing back to latitude and longitude"));
}

}  // namespace kestrane
