// The grid-to-geographic window through its real widgets, with the recording
// fake services: the state the first showing leaves, the worked point computed
// back, units and decimal places rewriting the outputs from the kept result, the
// zone, the datum presets, the failure messages, the commands, Tab and what
// screen readers see.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/FakePlatformServices.h"
#include "app/FormTestFixture.h"
#include "app/PlatformServices.h"
#include "geoapp/GridToGeographicForm.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/AngleText.h"
#include "ostrel/qt/TOstrel.h"
#include "kestrane/Text.h"
#include "kestrane/LocaleNumber.h"

namespace kestrane {
namespace {

using Kind = FakePlatformServices::Kind;

std::string L1(const char* utf8) { return Utf8ToLatin1(utf8); }

// The main window's stored point, as its DMS texts read, and the grid
// coordinates "Calc EN" gives for it with "WGS84 South" about 153° E.
const long double kLatitude = -(33 + 39 / 60.0L + 42.665L / 3600);
const long double kLongitude = 151 + 19 / 60.0L + 8.6881L / 3600;
const char* const kEasting = "344149.61565057";
const char* const kNorthing = "6274068.83649118";

class GridToGeographicFormTest : public FormTestFixture<TGridToGeographicForm> {
protected:
  std::vector<std::string> Outputs() const {
    return {form->OstrelLatitude->Text(), form->OstrelLongitude->Text(),
            form->OstrelConvergence->Text(), ToLatin1(form->EditScale->text())};
  }

  static std::string ToLatin1(const QString& text) { return text.toLatin1().toStdString(); }
};

TEST_F(GridToGeographicFormTest, FirstShowingPutsTheWindowIntoItsWorkingState) {
  Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Kestrane Grid to Geographic"));
  EXPECT_EQ(form->size(), QSize(352, 475));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());  // a fixed frame
  EXPECT_EQ(form->EditEasting->text(), QString::fromLatin1(kEasting));
  EXPECT_EQ(form->EditNorthing->text(), QString::fromLatin1(kNorthing));
  EXPECT_EQ(form->SpinZone->value(), 56);
  EXPECT_EQ(form->OstrelCentralMeridian->Text(), L1("153°00'00.0000\"E"));
  EXPECT_EQ(form->OstrelCentralMeridian->GetAngleMask(), amLongDMS);
  EXPECT_EQ(form->Units1->currentText(), QStringLiteral("DMS"));
  EXPECT_EQ(form->SpinEdit1->value(), 4);
  EXPECT_EQ(form->DatumSet->currentText(), QStringLiteral("WGS84 South"));
  EXPECT_EQ(form->Datum.EditNFO->text(), QStringLiteral("10000000"));
  EXPECT_FALSE(form->Datum.Panel->isEnabled());
  EXPECT_EQ(form->MethodSet->currentText(), QStringLiteral("Redfearn"));
  EXPECT_EQ(form->MethodSet->count(), 2);
  EXPECT_EQ(form->MethodSet->itemText(1), QString::fromUtf8("Krüger"));
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"", "", "", ""}));
  for (TOstrel* output : {form->OstrelLatitude, form->OstrelLongitude, form->OstrelConvergence}) {
    EXPECT_TRUE(output->isReadOnly());
    EXPECT_EQ(output->GetAngleMask(), amNone);  // no blanks of a mask on an empty output
  }
  EXPECT_TRUE(form->EditScale->isReadOnly());
  EXPECT_FALSE(form->Result().has_value());
  EXPECT_EQ(form->focusWidget(), form->EditEasting);
  EXPECT_TRUE(services.calls.empty());
}

// The worked point: its grid coordinates give back the main window's latitude
// and longitude to the digits its texts print, with the convergence and scale
// the forward conversion gives at that point.
TEST_F(GridToGeographicFormTest, TheWorkedGridPointComesBackToItsLatitudeAndLongitude) {
  Open();
  ClickCalc();
  ASSERT_TRUE(services.calls.empty());
  EXPECT_EQ(form->OstrelLatitude->Text(), L1("33°39'42.6650\"S"));
  EXPECT_EQ(form->OstrelLongitude->Text(), L1("151°19'08.6881\"E"));
  ASSERT_TRUE(form->Result().has_value());
  EXPECT_NEAR(static_cast<double>(form->Result()->Latitude - kLatitude), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(form->Result()->Longitude - kLongitude), 0, 1e-9);

  const TGridCoordinates forward = GeographicToGrid(kLatitude, kLongitude, 153, 6378137,
                                                    1 / 298.257223563L, 0.9996L, 500000, 10000000);
  EXPECT_EQ(form->OstrelConvergence->GetAngleMask(), amSignDMS);
  EXPECT_EQ(form->OstrelConvergence->Text(), AngleToText(forward.Convergence, amSignDMS, 4).value());
  EXPECT_EQ(form->EditScale->text().size(), 12);  // "0.9997...": ten decimals
  EXPECT_NEAR(form->EditScale->text().toDouble(), static_cast<double>(forward.Scale), 1e-10);
}

// The other presets' northings: "WGS84 North" takes the same point's northing
// less its false northing; Krüger's series give it back within a millimetre.
TEST_F(GridToGeographicFormTest, DatumAndMethodReachTheConversion) {
  struct Row {
    const char* what;
    int datum, method;
    const char* northing;
    double tolerance;  // degrees
  };
  const Row rows[] = {
      {"WGS84 North, Redfearn", 5, 0, "-3725931.16350882", 1e-9},
      {"WGS84 South, Krüger", 4, 1, kNorthing, 1e-8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Open();
    ChooseByKeyboard(form->DatumSet, row.datum);
    form->MethodSet->setCurrentIndex(row.method);
    Retype(form->EditNorthing, QString::fromLatin1(row.northing));
    ClickCalc();
    ASSERT_TRUE(form->Result().has_value());
    EXPECT_NEAR(static_cast<double>(form->Result()->Latitude - kLatitude), 0, row.tolerance);
    EXPECT_NEAR(static_cast<double>(form->Result()->Longitude - kLongitude), 0, row.tolerance);
  }
  // Krüger's result is its own, not Redfearn's.
  const long double krueger = form->Result()->Latitude;
  form->MethodSet->setCurrentIndex(0);
  ClickCalc();
  EXPECT_NE(form->Result()->Latitude, krueger);
  EXPECT_TRUE(services.calls.empty());
}

TEST_F(GridToGeographicFormTest, UnitsAndDecimalPlacesRewriteTheOutputsFromTheKeptResult) {
  struct Step {
    const char* what;
    std::function<void(TGridToGeographicForm&)> act;
    TAngleMask latitude, convergence;
    std::vector<std::string> texts;  // latitude, longitude, central meridian
  };
  const Step steps[] = {
      {"DM", [](auto& f) { ChooseByKeyboard(f.Units1, 1); }, amLatDM, amSignDM,
       {L1("33°39.71108333'S"), L1("151°19.14480167'E"), L1("153°00.00000000'E")}},
      {"DEG", [](auto& f) { ChooseByKeyboard(f.Units1, 2); }, amSignDEG, amSignDEG,
       {L1("-033.661851389°"), L1("+151.319080028°"), L1("+153.000000000°")}},
      {"DEG, no decimals", [](auto& f) { RetypeSpin(f.SpinEdit1, "0"); }, amSignDEG,
       amSignDEG, {L1("-034°"), L1("+151°"), L1("+153°")}},
      // Back in DMS the outputs are those of the result, not of "-034°".
      {"DMS", [](auto& f) { ChooseByKeyboard(f.Units1, 0); }, amLatDMS, amSignDMS,
       {L1("33°39'42.6650\"S"), L1("151°19'08.6881\"E"), L1("153°00'00.0000\"E")}},
  };
  Open();
  Activate();
  ClickCalc();
  const TGeographicCoordinates result = form->Result().value();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*form);
    EXPECT_EQ(form->OstrelLatitude->GetAngleMask(), step.latitude);
    EXPECT_EQ(form->OstrelConvergence->GetAngleMask(), step.convergence);
    EXPECT_EQ((std::vector<std::string>{form->OstrelLatitude->Text(),
                                        form->OstrelLongitude->Text(),
                                        form->OstrelCentralMeridian->Text()}),
              step.texts);
    const int pods = form->OstrelCentralMeridian->GetAnglePods();
    EXPECT_EQ(form->OstrelConvergence->Text(),
              AngleToText(result.Convergence, step.convergence, pods).value());
    for (TOstrel* output : {form->OstrelLatitude, form->OstrelLongitude, form->OstrelConvergence})
      EXPECT_EQ(output->GetAnglePods(), pods);
  }
  EXPECT_EQ(form->OstrelLatitude->GetAngleDegreeValue(), result.Latitude);
  EXPECT_TRUE(services.calls.empty());
}

// The outputs can be selected and copied, not edited.
TEST_F(GridToGeographicFormTest, KeysInAnOutputChangeNothing) {
  Open();
  ClickCalc();
  const std::vector<std::string> shown = Outputs();
  for (QLineEdit* output : std::initializer_list<QLineEdit*>{
           form->OstrelLatitude, form->OstrelConvergence, form->EditScale}) {
    output->setFocus(Qt::MouseFocusReason);
    output->setCursorPosition(1);
    QTest::keyClicks(output, QStringLiteral("12"));
    QTest::keyClick(output, Qt::Key_Backspace);
    QTest::keyClick(output, Qt::Key_Delete);
  }
  EXPECT_EQ(Outputs(), shown);
  EXPECT_EQ(form->OstrelLatitude->focusPolicy(), Qt::ClickFocus);
}

TEST_F(GridToGeographicFormTest, ZoneSetsTheCentralMeridianAndZeroLeavesItAsTyped) {
  struct Row {
    const char* zone;
    const char* centralMeridian;
  };
  const Row rows[] = {
      {"55", "147°00'00.0000\"E"},
      {"1", "177°00'00.0000\"W"},
      {"60", "177°00'00.0000\"E"},
      {"0", "177°00'00.0000\"E"},
  };
  Open();
  Activate();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zone);
    RetypeSpin(form->SpinZone, row.zone);
    EXPECT_EQ(form->OstrelCentralMeridian->Text(), L1(row.centralMeridian));
  }
  // With zone 0 the typed central meridian is the one converted about.
  form->OstrelCentralMeridian->SetText(L1("147°00'00.0000\"E"));
  ClickCalc();
  ASSERT_TRUE(form->Result().has_value());
  EXPECT_NEAR(static_cast<double>(form->Result()->Longitude - (kLongitude - 6)), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(form->Result()->Latitude - kLatitude), 0, 1e-9);
  EXPECT_EQ(form->SpinZone->value(), 0);
}

// Under a locale with its own digits, the zone the spin edit shows in them is
// the one applied: stepped from 56 to 57, typed over, and clamped to 60 when a
// typed 61 is left.
TEST_F(GridToGeographicFormTest, AZoneInTheLocalesDigitsIsTheOneApplied) {
  QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
  Open();
  QLocale::setDefault(QLocale::c());
  Activate();
  EXPECT_EQ(form->SpinZone->text(), QStringLiteral("\u0665\u0666"));  // ٥٦
  form->SpinZone->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->SpinZone, Qt::Key_Up);
  EXPECT_EQ(form->SpinZone->text(), QStringLiteral("\u0665\u0667"));
  EXPECT_EQ(form->OstrelCentralMeridian->Text(), L1("159°00'00.0000\"E"));
  RetypeSpin(form->SpinZone, "61");
  QTest::keyClick(form->SpinZone, Qt::Key_Tab);
  EXPECT_EQ(form->SpinZone->text(), QStringLiteral("\u0666\u0660"));
  EXPECT_EQ(form->OstrelCentralMeridian->Text(), L1("177°00'00.0000\"E"));
  ClickCalc();
  ASSERT_TRUE(form->Result().has_value());
  EXPECT_NEAR(static_cast<double>(form->Result()->Longitude - (kLongitude + 24)), 0, 1e-6);
}

TEST_F(GridToGeographicFormTest, ChoosingADatumWritesItsPresetAndEmptiesTheOutputs) {
  Open();
  ClickCalc();
  ASSERT_FALSE(form->OstrelLatitude->Text().empty());
  ChooseByKeyboard(form->DatumSet, 1);  // "Custom"
  EXPECT_EQ(form->Datum.EditName->text(), QStringLiteral("WGS South"));
  EXPECT_TRUE(form->Datum.Panel->isEnabled());
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_FALSE(form->Result().has_value());
  ChooseByKeyboard(form->Units1, 1);  // no result to show
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(GridToGeographicFormTest, GermanSettingsReadAndWriteWithTheirSeparators) {
  Open(kGermanFormatSettings);
  EXPECT_EQ(form->EditEasting->text(), QStringLiteral("344149,61565057"));
  EXPECT_EQ(form->Datum.Editko->text(), QStringLiteral("0,9996"));
  ClickCalc();
  EXPECT_EQ(form->OstrelLatitude->Text(), L1("33°39'42.6650\"S"));
  const QString scale = form->EditScale->text();
  EXPECT_TRUE(scale.contains(QLatin1Char(',')) && !scale.contains(QLatin1Char('.')))
      << scale.toStdString();
  EXPECT_NEAR(static_cast<double>(StrToFloat(ToLatin1(scale), kGermanFormatSettings) -
                                  form->Result()->Scale),
              0, 1e-10);
  Retype(form->EditEasting, QStringLiteral("344149.61565057"));  // "." is no decimal point here
  ClickCalc();
  ASSERT_EQ(services.CallsOf(Kind::ShowMessage).size(), 1u);
  EXPECT_EQ(services.calls[0].text, QStringLiteral("Error reading Easting!"));
}

// Each field that does not read shows one message naming it; the outputs and the
// kept result stay as they were, and the caret goes to the field, its text
// selected.
TEST_F(GridToGeographicFormTest, AFieldThatDoesNotReadIsNamedAndTheOutputsStay) {
  using Form = TGridToGeographicForm;
  struct Case {
    const char* message;
    std::function<void(Form&)> spoil;
    QLineEdit* (*field)(Form&);
  };
  const auto easting = [](Form& f) -> QLineEdit* { return f.EditEasting; };
  const auto northing = [](Form& f) -> QLineEdit* { return f.EditNorthing; };
  const auto meridian = [](Form& f) -> QLineEdit* { return f.OstrelCentralMeridian; };
  const auto a = [](Form& f) { return f.Datum.Edita; };
  const auto inverseF = [](Form& f) { return f.Datum.Editf; };
  const auto ko = [](Form& f) { return f.Datum.Editko; };
  const auto efo = [](Form& f) { return f.Datum.EditEFO; };
  const auto nfo = [](Form& f) { return f.Datum.EditNFO; };
  const Case cases[] = {
      {"Error reading Easting!", [](auto& f) { Retype(f.EditEasting, ""); }, easting},
      {"Error reading Easting!", [](auto& f) { Retype(f.EditEasting, "344,149.616"); }, easting},
      {"Error reading Northing!", [](auto& f) { Retype(f.EditNorthing, "6274068.8x"); }, northing},
      {"Error reading Central Meridian!",
       [](auto& f) { f.OstrelCentralMeridian->SetText(L1("15x°00'00.0000\"E")); }, meridian},
      {"Error reading datum parameter a!", [](auto& f) { Retype(f.Datum.Edita, "  "); }, a},
      {"Error reading datum parameter 1/f!", [](auto& f) { Retype(f.Datum.Editf, "0"); }, inverseF},
      {"Error reading datum parameter ko!", [](auto& f) { Retype(f.Datum.Editko, "0.99.96"); }, ko},
      {"Error reading datum parameter E'!", [](auto& f) { Retype(f.Datum.EditEFO, "5x"); }, efo},
      {"Error reading datum parameter N'!", [](auto& f) { Retype(f.Datum.EditNFO, "-"); }, nfo},
      // Numbers the projection refuses name their field as well.
      {"Error reading datum parameter a!", [](auto& f) { Retype(f.Datum.Edita, "0"); }, a},
      {"Error reading datum parameter ko!", [](auto& f) { Retype(f.Datum.Editko, "0"); }, ko},
      {"Error reading datum parameter 1/f!", [](auto& f) { Retype(f.Datum.Editf, "1"); }, inverseF},
      {"Error reading datum parameter N'!", [](auto& f) { Retype(f.Datum.EditNFO, "1e10"); }, nfo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    services.calls.clear();
    Open();
    Activate();
    ChooseByKeyboard(form->DatumSet, 1);  // "Custom" enables the panel
    ClickCalc();
    const std::vector<std::string> before = Outputs();
    const TGeographicCoordinates result = form->Result().value();
    c.spoil(*form);
    ClickCalc();
    ASSERT_EQ(services.calls.size(), 1u);
    EXPECT_EQ(services.calls[0].kind, Kind::ShowMessage);
    EXPECT_EQ(services.calls[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(services.calls[0].parent, form.get());
    EXPECT_EQ(Outputs(), before);
    EXPECT_EQ(form->Result()->Latitude, result.Latitude);
    QLineEdit* field = c.field(*form);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), field->text());
  }
}

// A point the conversion refuses, or a fault in it: its own message, as it gave it.
TEST_F(GridToGeographicFormTest, APointTheConversionRefusesShowsItsMessage) {
  struct Case {
    const char* what;
    const char* northing;
    const char* a;
    int method;
  };
  const Case cases[] = {
      {"beyond the pole, Redfearn", "30000000", "6378137", 0},
      {"beyond the pole, Krüger", "30000000", "6378137", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.calls.clear();
    Open();
    ChooseByKeyboard(form->DatumSet, 1);
    form->MethodSet->setCurrentIndex(c.method);
    Retype(form->EditNorthing, QString::fromLatin1(c.northing));
    Retype(form->Datum.Edita, QString::fromLatin1(c.a));
    std::string expected;
    try {
      TTransverseMercator(TEllipsoid::FromInverseFlattening(std::stold(c.a), 298.257223563L), 0.9996L,
                          153, 500000, 10000000, static_cast<TProjectionMethod>(c.method))
          .Reverse(344149.61565057L, std::stold(c.northing));
    } catch (const std::exception& failure) {
      expected = failure.what();
    }
    ASSERT_FALSE(expected.empty()) << "the conversion took the point";
    ClickCalc();
    ASSERT_EQ(services.CallsOf(Kind::ShowMessage).size(), 1u);
    EXPECT_EQ(services.calls[0].text, QString::fromLatin1(expected));
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"", "", "", ""}));
  }
}

// A point outside the projection is refused, by the projection's own message
// naming the easting; so is one that an output could not show whole in some
// unit with some number of decimals (a longitude of four digits, a point scale
// wider than its field). The outputs and the kept result stay as they were.
TEST_F(GridToGeographicFormTest, AnImpossibleResultIsRefusedNamingTheEasting) {
  struct Case {
    const char* what;
    const char* easting;
    const char* northing;
    const char* centralMeridian;  // typed, or none for zone 56's
    int method;
    const char* message;
  };
  const Case cases[] = {
      {"a misplaced decimal point", "34414961.6", kNorthing, nullptr, 0,
       "easting 34414961.600 lies outside the projection: its longitude would be 90 degrees "
       "or more from the central meridian"},
      {"an easting of 1e20", "1e20", kNorthing, nullptr, 0,
       "easting 1E20 lies outside the projection: its longitude would be 90 degrees or more "
       "from the central meridian"},
      {"a longitude beyond 999.5 degrees", "700000", kNorthing, "999°00'00.0000\"E", 0,
       "easting 700000.000 lies outside what the window can show: its longitude would not "
       "fit its field"},
      {"Krüger's, beyond where the series converge", "24650000", "10000000", nullptr, 1,
       "easting 24650000.000 lies outside the projection: the series do not reach so far "
       "from the central meridian"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.calls.clear();
    Open();
    ClickCalc();
    form->MethodSet->setCurrentIndex(c.method);
    if (c.centralMeridian) form->OstrelCentralMeridian->SetText(L1(c.centralMeridian));
    ClickCalc();
    ASSERT_TRUE(form->Result().has_value());
    const std::vector<std::string> before = Outputs();
    const TGeographicCoordinates result = *form->Result();
    Retype(form->EditEasting, QString::fromLatin1(c.easting));
    Retype(form->EditNorthing, QString::fromLatin1(c.northing));
    ClickCalc();
    ASSERT_EQ(services.calls.size(), 1u);
    EXPECT_EQ(services.calls[0].kind, Kind::ShowMessage);
    EXPECT_EQ(services.calls[0].text, QString::fromLatin1(c.message));
    EXPECT_EQ(Outputs(), before);
    EXPECT_EQ(form->Result()->Longitude, result.Longitude);
  }
}

// When the edit of an emptied spin edit ends, by Tab or Enter, it shows the 0
// its handler applied: no decimals, or zone 0, which leaves the central
// meridian as it stands.
TEST_F(GridToGeographicFormTest, AnEmptiedSpinEditShowsTheZeroItAppliedWhenEditingEnds) {
  for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
    SCOPED_TRACE(leave);
    Open();
    Activate();
    RetypeSpin(form->SpinEdit1, "");
    QTest::keyClick(QApplication::focusWidget(), leave);
    EXPECT_EQ(form->SpinEdit1->text(), QStringLiteral("0"));
    EXPECT_EQ(form->OstrelCentralMeridian->GetAnglePods(), 0);
    EXPECT_EQ(form->OstrelCentralMeridian->Text(), L1("153°00'00\"E"));

    RetypeSpin(form->SpinZone, "");
    QTest::keyClick(QApplication::focusWidget(), leave);
    EXPECT_EQ(form->SpinZone->text(), QStringLiteral("0"));
    EXPECT_EQ(form->OstrelCentralMeridian->Text(), L1("153°00'00\"E"));
    ClickCalc();
    EXPECT_EQ(form->OstrelLatitude->Text(), L1("33°39'43\"S"));
    EXPECT_EQ(form->OstrelLongitude->Text(), L1("151°19'09\"E"));
    EXPECT_EQ(form->SpinEdit1->text(), QStringLiteral("0"));
    EXPECT_EQ(form->SpinZone->text(), QStringLiteral("0"));
  }
}

// Typing into the central meridian sets Zone to 0 ("as typed"): the result,
// and the window as it prints, are about the typed meridian.
TEST_F(GridToGeographicFormTest, TypingTheCentralMeridianSetsZoneZero) {
  Open();
  Activate();
  ASSERT_EQ(form->SpinZone->value(), 56);
  form->OstrelCentralMeridian->setFocus(Qt::TabFocusReason);
  form->OstrelCentralMeridian->setCursorPosition(0);
  QTest::keyClicks(form->OstrelCentralMeridian, QStringLiteral("150"));
  EXPECT_EQ(form->OstrelCentralMeridian->Text(), L1("150°00'00.0000\"E"));
  EXPECT_EQ(form->SpinZone->value(), 0);
  EXPECT_EQ(form->SpinZone->text(), QStringLiteral("0"));
  ClickCalc();
  ASSERT_TRUE(form->Result().has_value());
  EXPECT_NEAR(static_cast<double>(form->Result()->Longitude - (kLongitude - 3)), 0, 1e-9);
  EXPECT_EQ(form->SpinZone->value(), 0);
  EXPECT_EQ(form->OstrelCentralMeridian->Text(), L1("150°00'00.0000\"E"));
  // A new layout rewrites the meridian's text; that is no typing.
  RetypeSpin(form->SpinZone, "55");
  ChooseByKeyboard(form->Units1, 1);
  EXPECT_EQ(form->SpinZone->value(), 55);
}

// The results belong to the settings they were worked out with: changing the
// method, the zone, the central meridian or the datum empties them.
TEST_F(GridToGeographicFormTest, ChangingASettingOfTheResultEmptiesIt) {
  struct Case {
    const char* what;
    std::function<void(TGridToGeographicForm&)> change;
  };
  const Case cases[] = {
      {"method", [](auto& f) { ChooseByKeyboard(f.MethodSet, 1); }},
      {"zone", [](auto& f) { RetypeSpin(f.SpinZone, "55"); }},
      {"zone by its arrow", [](auto& f) {
         f.SpinZone->setFocus(Qt::TabFocusReason);
         QTest::keyClick(f.SpinZone, Qt::Key_Down);
       }},
      {"central meridian", [](auto& f) {
         f.OstrelCentralMeridian->setFocus(Qt::TabFocusReason);
         f.OstrelCentralMeridian->setCursorPosition(2);
         QTest::keyClicks(f.OstrelCentralMeridian, QStringLiteral("4"));
       }},
      {"datum", [](auto& f) { ChooseByKeyboard(f.DatumSet, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    Activate();
    ClickCalc();
    ASSERT_TRUE(form->Result().has_value());
    c.change(*form);
    EXPECT_FALSE(form->Result().has_value());
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"", "", "", ""}));
    ClickCalc();  // and the new settings give their own
    EXPECT_TRUE(form->Result().has_value());
  }
  // Units and decimal places only rewrite the same result.
  ChooseByKeyboard(form->Units1, 2);
  RetypeSpin(form->SpinEdit1, "3");
  EXPECT_TRUE(form->Result().has_value());
  EXPECT_TRUE(services.calls.empty());
}

TEST_F(GridToGeographicFormTest, ResultsAreBlueOnALightPaletteAndReadOnADarkOne) {
  const QPalette light = QApplication::palette();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    if (dark) QApplication::setPalette(DarkPalette());
    Open();
    ClickCalc();
    for (QLineEdit* output : std::initializer_list<QLineEdit*>{
             form->OstrelLatitude, form->OstrelLongitude, form->OstrelConvergence, form->EditScale}) {
      const QPalette shown = output->palette();
      const QColor text = shown.color(QPalette::Text);
      if (!dark) {
        EXPECT_EQ(text, QColor(Qt::blue));
        continue;
      }
      EXPECT_GE(ContrastRatio(text, shown.color(QPalette::Base)), 4.5) << text.name().toStdString();
      EXPECT_EQ(text.blue(), 255) << text.name().toStdString();
      EXPECT_EQ(text.red(), text.green());
    }
  }
  QApplication::setPalette(light);
}

TEST_F(GridToGeographicFormTest, AStyleSheetLeavesTheFontsAndTheLayout) {
  Open();
  const auto plain = FontsAndPlaces();
  ASSERT_EQ(plain.at("Label14").substr(0, 15), "Liberation Sans");
  form.reset();
  qApp->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffe0 }"));
  Open();
  const auto styled = FontsAndPlaces();
  qApp->setStyleSheet({});
  EXPECT_EQ(styled, plain);
}

class GridToGeographicInScratch : public GridToGeographicFormTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
  }
  void TearDown() override {
    GridToGeographicFormTest::TearDown();
    QDir::setCurrent(previous);
  }
  QTemporaryDir scratch;
  QString previous;
};

TEST_F(GridToGeographicInScratch, PrintAsksThenComputesAndPrintsThisWindowAndWritesNoFile) {
  struct Case {
    TModalResult answer;
    std::vector<Kind> kinds;
    bool computed;
  };
  const Case cases[] = {
      {mrYes, {Kind::Confirm, Kind::PrintForm}, true},
      {mrNo, {Kind::Confirm}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    services.calls.clear();
    services.confirmAnswer = c.answer;
    Open();
    QTest::mouseClick(form->PrintBtn, Qt::LeftButton);
    std::vector<Kind> kinds;
    for (const auto& call : services.calls) kinds.push_back(call.kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(services.calls[0].text, QStringLiteral("Print results to the default printer?"));
    if (c.computed) {
      EXPECT_EQ(services.calls[1].parent, form.get());
    }
    EXPECT_EQ(form->OstrelLatitude->Text().empty(), !c.computed);
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
  }
}

TEST_F(GridToGeographicFormTest, AboutHelpAndExitAsTheMainWindows) {
  Open();
  QTest::mouseClick(form->AboutBtn, Qt::LeftButton);
  QTest::mouseClick(form->HelpBtn, Qt::LeftButton);
  ASSERT_EQ(services.calls.size(), 2u);
  EXPECT_EQ(services.calls[0].kind, Kind::ShowInformation);
  EXPECT_EQ(services.calls[0].caption, QStringLiteral("About"));
  const QStringList about = services.calls[0].text.split(QLatin1Char('\r'));
  ASSERT_EQ(about.size(), 7);
  EXPECT_EQ(about[0], QStringLiteral("Kestrane Grid to Geographic"));
  EXPECT_EQ(about[1], QStringLiteral("Version 1.0"));
  EXPECT_EQ(services.calls[1].kind, Kind::OpenDocument);
  EXPECT_EQ(services.calls[1].text, QStringLiteral("Readme.txt"));

  services.confirmAnswers = {mrNo, mrYes};
  QTest::mouseClick(form->ExitBtn, Qt::LeftButton);
  EXPECT_TRUE(form->isVisible());
  QTest::mouseClick(form->ExitBtn, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(services.CallsOf(Kind::Confirm).size(), 2u);
  EXPECT_EQ(services.CallsOf(Kind::Confirm)[0].text, QStringLiteral("Bye for now?"));
}

TEST_F(GridToGeographicFormTest, TabFollowsTheReadingOrder) {
  Open();
  Activate();
  ASSERT_EQ(QApplication::focusWidget(), form->EditEasting);
  TabThrough({form->EditNorthing, form->SpinZone, form->OstrelCentralMeridian, form->CalcBtn,
              form->Units1, form->SpinEdit1, form->DatumSet, form->MethodSet, form->PrintBtn,
              form->HelpBtn, form->AboutBtn, form->ExitBtn, form->EditEasting});
  form->DatumSet->setFocus(Qt::TabFocusReason);
  ChooseByKeyboard(form->DatumSet, 1);  // "Custom"
  TabThrough({form->Datum.EditName, form->Datum.Edita, form->Datum.Editf, form->Datum.Editko,
              form->Datum.EditEFO, form->Datum.EditNFO, form->MethodSet});
}

TEST_F(GridToGeographicFormTest, EnterOnTheFocusedCalcButtonComputes) {
  Open();
  Activate();
  form->CalcBtn->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->CalcBtn, Qt::Key_Return);
  EXPECT_EQ(form->OstrelLatitude->Text(), L1("33°39'42.6650\"S"));
}

TEST_F(GridToGeographicFormTest, AccessibilityTreeNamesEveryFieldByItsLabel) {
  Open();
  ClickCalc();
  const std::pair<QWidget*, const char*> fields[] = {
      {form->EditEasting, "Easting"},
      {form->EditNorthing, "Northing"},
      {form->SpinZone, "Zone"},
      {form->OstrelCentralMeridian, "Central Meridian"},
      {form->OstrelLatitude, "Latitude"},
      {form->OstrelLongitude, "Longitude"},
      {form->OstrelConvergence, "Convergence"},
      {form->EditScale, "Point scale"},
      {form->Units1, "Units"},
      {form->SpinEdit1, "Pods"},
      {form->DatumSet, "Geodetic Datum"},
      {form->MethodSet, "Method"},
      {form->Datum.EditName, "Name"},
      {form->Datum.Edita, "a"},
      {form->Datum.Editf, "1/f"},
      {form->Datum.Editko, "ko"},
      {form->Datum.EditEFO, "E'"},
      {form->Datum.EditNFO, "N'"},
  };
  ASSERT_NO_FATAL_FAILURE(ExpectNamedByLabels(fields));
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(form.get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(FindAccessible(root, form->OstrelLatitude)->text(QAccessible::Value),
            QString::fromUtf8("33°39'42.6650\"S"));
}

// The labels stand over their fields, within the bevel and clear of each other.
TEST_F(GridToGeographicFormTest, LabelsStandOverTheirFieldsInsideTheWindow) {
  Open();
  const QRect client = form->rect();
  for (QLabel* label : form->findChildren<QLabel*>()) {
    SCOPED_TRACE(label->text().toStdString());
    QWidget* field = label->buddy();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(client.contains(label->geometry()));
    if (field->parentWidget() != label->parentWidget()) continue;
    if (label->parentWidget() == form->Datum.Panel) {
      EXPECT_LE(label->geometry().right(), field->geometry().left());
    } else {
      EXPECT_EQ(label->geometry().left(), field->geometry().left());
      EXPECT_LE(label->geometry().bottom(), field->geometry().top());
    }
  }
  EXPECT_TRUE(form->Bevel1->geometry().contains(form->EditScale->geometry()));
  EXPECT_LT(form->Bevel1->geometry().bottom(), form->PrintBtn->geometry().top());
}

}  // namespace
}  // namespace kestrane
