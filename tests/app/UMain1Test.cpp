// The main form through its real widgets: the state the first showing leaves, the
// datum presets and the worked example, the failures of "Calc EN", units and
// decimal places, typed combo texts, focus and Tab, and what screen readers see.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QLocale>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/FakePlatformServices.h"
#include "app/FormTestFixture.h"
#include "app/LocaleSettings.h"
#include "app/UMain1.h"
#include "kestrane/TransverseMercator.h"
#include "ostrel/qt/TOstrel.h"
#include "kestrane/Text.h"
#include "kestrane/LocaleNumber.h"
#include "platform/qt/QtLatin1.h"

namespace kestrane {
namespace {

using Kind = FakePlatformServices::Kind;

std::string L1(const char* utf8) { return Utf8ToLatin1(utf8); }
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class MainFormTest : public FormTestFixture<TForm1> {
protected:
  std::vector<QString> Outputs() const { return {form->Edit1->text(), form->Edit2->text()}; }

  std::vector<QString> Parameters() const {
    return {form->EditName->text(), form->Edita->text(),   form->Editf->text(),
            form->Editko->text(),   form->EditEFO->text(), form->EditNFO->text()};
  }

  std::vector<std::string> AngleTexts() const {
    return {form->Ostrel1->Text(), form->Ostrel2->Text(), form->Ostrel3->Text()};
  }
};

TEST_F(MainFormTest, FirstShowingPutsTheWindowIntoItsWorkingState) {
  form = std::make_unique<TForm1>(services, kEnglishFormatSettings);
  EXPECT_EQ(form->Units1->currentText(), QStringLiteral("Units1"));  // stored texts
  EXPECT_EQ(form->DatumSet->currentText(), QStringLiteral("DatumSet"));
  EXPECT_EQ(form->EditName->text(), QStringLiteral("WGS84 North"));

  form->show();
  EXPECT_EQ(form->DatumSet->currentText(), QStringLiteral("WGS84 South"));
  EXPECT_EQ(TForm1::SelectedIndex(form->DatumSet), 4);
  EXPECT_EQ(form->Units1->currentText(), QStringLiteral("DMS"));
  EXPECT_EQ(TForm1::SelectedIndex(form->Units1), 0);
  EXPECT_EQ(form->SpinEdit1->value(), 4);
  EXPECT_EQ(Parameters(), (std::vector<QString>{"WGS84 South", "6378137", "298.257223563",
                                                "0.9996", "500000", "10000000"}));
  EXPECT_EQ(AngleTexts(), (std::vector<std::string>{L1("33°39'42.6650\"S"),
                                                    L1("151°19'08.6881\"E"),
                                                    L1("153°00'00.0000\"E")}));
  for (TOstrel* field : {form->Ostrel1, form->Ostrel2, form->Ostrel3}) {
    EXPECT_EQ(field->GetAnglePods(), 4);
    EXPECT_TRUE(field->isEnabled());
  }
  EXPECT_EQ(form->Ostrel1->GetAngleMask(), amLatDMS);
  EXPECT_EQ(form->Ostrel2->GetAngleMask(), amLongDMS);
  EXPECT_EQ(form->Ostrel3->GetAngleMask(), amLongDMS);
  EXPECT_EQ(Outputs(), (std::vector<QString>{"", ""}));
  EXPECT_FALSE(form->Panel1->isEnabled());
  EXPECT_EQ(form->focusWidget(), form->CalcBtn);
  EXPECT_TRUE(services.calls.empty());
}

TEST_F(MainFormTest, FormActivateRunsOnlyOnTheFirstShowing) {
  Open();
  ChooseByKeyboard(form->DatumSet, 0);  // "ANS"
  ClickCalc();
  const std::vector<QString> result = Outputs();
  ASSERT_EQ(result, (std::vector<QString>{"344,149.050", "6,274,055.910"}));

  form->hide();
  form->show();
  Activate();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  Activate();
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(form.get(), &activate);

  EXPECT_EQ(form->DatumSet->currentText(), QStringLiteral("ANS"));
  EXPECT_EQ(form->Editf->text(), QStringLiteral("298.25"));
  EXPECT_EQ(Outputs(), result);
  EXPECT_TRUE(services.calls.empty());
}

// The worked example: the window's stored angles with each preset, chosen with
// the keyboard in the datum box.
TEST_F(MainFormTest, EachPresetFillsItsParametersAndGivesTheWorkedExample) {
  struct Row {
    int index;
    std::vector<QString> parameters;
    bool panelEnabled;
    QString easting, northing;
  };
  const Row rows[] = {
      {0, {"ANS", "6378160", "298.25", "0.9996", "500000", "10000000"}, false,
       "344,149.050", "6,274,055.910"},
      {1, {"WGS South", "6378137", "298.257223563", "0.9996", "500000", "10000000"}, true,
       "344,149.616", "6,274,068.836"},
      {2, {"GRS80 South", "6378137", "298.257222101", "0.9996", "500000", "10000000"}, false,
       "344,149.616", "6,274,068.837"},
      {3, {"WGS72 South", "6378135", "298.26", "0.9996", "500000", "10000000"}, false,
       "344,149.666", "6,274,069.809"},
      {4, {"WGS84 South", "6378137", "298.257223563", "0.9996", "500000", "10000000"}, false,
       "344,149.616", "6,274,068.836"},
      {5, {"WGS84 North", "6378137", "298.257223563", "0.9996", "500000", "0"}, false,
       "344,149.616", "-3,725,931.164"},
  };
  Open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    ChooseByKeyboard(form->DatumSet, row.index);
    EXPECT_EQ(Parameters(), row.parameters);
    EXPECT_EQ(form->Panel1->isEnabled(), row.panelEnabled);
    EXPECT_EQ(Outputs(), (std::vector<QString>{"", ""}));
    ClickCalc();
    EXPECT_EQ(form->Edit1->text(), row.easting);
    EXPECT_EQ(form->Edit2->text(), row.northing);
  }
  EXPECT_TRUE(services.calls.empty());
}

TEST_F(MainFormTest, ChoosingAPresetFromTheListWorksLikeTheKeyboard) {
  Open();
  ClickCalc();
  ChooseFromPopup(form->DatumSet, 1);
  EXPECT_EQ(form->DatumSet->currentText(), QStringLiteral("Custom"));
  EXPECT_EQ(form->EditName->text(), QStringLiteral("WGS South"));
  EXPECT_TRUE(form->Panel1->isEnabled());
  EXPECT_EQ(Outputs(), (std::vector<QString>{"", ""}));
}

TEST_F(MainFormTest, GermanSettingsWritePresetsAndResultsWithTheirSeparators) {
  struct Row {
    int index;
    QString inverseFlattening, easting, northing;
  };
  const Row rows[] = {
      {4, "298,257223563", "344.149,616", "6.274.068,836"},
      {0, "298,25", "344.149,050", "6.274.055,910"},
  };
  Open(kGermanFormatSettings);
  EXPECT_EQ(form->Editko->text(), QStringLiteral("0,9996"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    ChooseByKeyboard(form->DatumSet, row.index);
    EXPECT_EQ(form->Editf->text(), row.inverseFlattening);
    ClickCalc();
    EXPECT_EQ(form->Edit1->text(), row.easting);
    EXPECT_EQ(form->Edit2->text(), row.northing);
  }
  EXPECT_TRUE(services.calls.empty());
}

// Each failure shows one message, once, naming the field, and leaves the outputs
// as they were: a field that does not read, and a parameter the projection
// refuses (where Redfearn's series would divide by zero, or give the false
// origin for a scale factor of 0).
TEST_F(MainFormTest, CalcFailureShowsOneMessageAndKeepsTheOutputs) {
  struct Case {
    const char* what;
    bool earlierResult;
    void (*spoil)(TForm1&);
  };
  const Case cases[] = {
      {"empty 1/f", true, [](TForm1& f) { Retype(f.Editf, ""); }},
      {"1/f of 0", true, [](TForm1& f) { Retype(f.Editf, "0"); }},
      {"comma decimal under English settings", true, [](TForm1& f) { Retype(f.Editf, "298,25"); }},
      {"a of spaces only", true, [](TForm1& f) { Retype(f.Edita, "  "); }},
      {"N' not a number", true, [](TForm1& f) { Retype(f.EditNFO, "x"); }},
      {"latitude that does not read", true,
       [](TForm1& f) { f.Ostrel1->SetText(L1("3x°39'42.6650\"S")); }},
      {"longitude that does not read, no earlier result", false,
       [](TForm1& f) { f.Ostrel2->SetText(L1("15 °1x'08.6881\"E")); }},
      {"central meridian that does not read", true,
       [](TForm1& f) { f.Ostrel3->SetText(L1("15x°00'00.0000\"E")); }},
      {"a of 0: an arithmetic fault", true, [](TForm1& f) { Retype(f.Edita, "0"); }},
      {"1/f of 1: an arithmetic fault", true, [](TForm1& f) { Retype(f.Editf, "1"); }},
      // Results of 10^14 m and more would be written in the scientific form:
      // no distance on the earth, and refused as a failure.
      {"a of 1e4000", true, [](TForm1& f) { Retype(f.Edita, "1e4000"); }},
      {"E' of 1e15", false, [](TForm1& f) { Retype(f.EditEFO, "1e15"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.calls.clear();
    Open();
    ChooseByKeyboard(form->DatumSet, 1);  // "Custom" enables the panel
    ASSERT_TRUE(form->Panel1->isEnabled());
    if (c.earlierResult) ClickCalc();
    const std::vector<QString> before = Outputs();
    ASSERT_EQ(before[0].isEmpty(), !c.earlierResult);

    c.spoil(*form);
    const std::vector<QString> parameters = Parameters();
    ClickCalc();
    const auto messages = services.CallsOf(Kind::ShowMessage);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Error reading datum parameters!"));
    EXPECT_EQ(messages[0].parent, form.get());
    EXPECT_EQ(services.calls.size(), 1u);  // no error box on top
    EXPECT_EQ(Outputs(), before);
    EXPECT_EQ(Parameters(), parameters);
  }
}

// Cases where the conversion gives the false origin exactly, which shows that
// each parameter and each re-read angle reaches it in its place.
TEST_F(MainFormTest, CalcGivesTheFalseOriginExactly) {
  struct Case {
    const char* what;
    void (*set)(TForm1&);
  };
  const Case cases[] = {
      {"equator on the central meridian",
       [](TForm1& f) {
         f.Ostrel1->SetText(L1("00°00'00.0000\"N"));
         f.Ostrel2->SetText(f.Ostrel3->Text());
       }},
      // The scale factor is taken as it is, with no check: 0 scales the
      // point onto the false origin.
      {"ko of 0", [](TForm1& f) { Retype(f.Editko, "0"); }},
      {"ko of 0 with a lone decimal point", [](TForm1& f) { Retype(f.Editko, "."); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ChooseByKeyboard(form->DatumSet, 1);  // "Custom"
    Retype(form->EditEFO, "400000");
    c.set(*form);
    ClickCalc();
    EXPECT_EQ(Outputs(), (std::vector<QString>{"400,000.000", "10,000,000.000"}));
    EXPECT_TRUE(services.calls.empty());
  }
}

TEST_F(MainFormTest, UnitsSetTheMasksAndTheirDefaultDecimalPlaces) {
  struct Row {
    int index;
    TAngleMask latitude, longitude;
    int pods;
    std::vector<std::string> texts;
  };
  const Row rows[] = {
      {1, amLatDM, amLongDM, 8,
       {L1("33°39.71108350'S"), L1("151°19.14480198'E"), L1("153°00.00000000'E")}},
      {2, amSignDEG, amSignDEG, 9,
       {L1("-033.661851392°"), L1("+151.319080033°"), L1("+153.000000000°")}},
      {0, amLatDMS, amLongDMS, 4,
       {L1("33°39'42.6650\"S"), L1("151°19'08.6881\"E"), L1("153°00'00.0000\"E")}},
  };
  Open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    ChooseByKeyboard(form->Units1, row.index);
    EXPECT_EQ(form->SpinEdit1->value(), row.pods);
    EXPECT_EQ(form->Ostrel1->GetAngleMask(), row.latitude);
    EXPECT_EQ(form->Ostrel2->GetAngleMask(), row.longitude);
    EXPECT_EQ(form->Ostrel3->GetAngleMask(), row.longitude);
    for (TOstrel* field : {form->Ostrel1, form->Ostrel2, form->Ostrel3})
      EXPECT_EQ(field->GetAnglePods(), row.pods);
    EXPECT_EQ(AngleTexts(), row.texts);
  }
  EXPECT_EQ(form->Ostrel1->EditMask(), L1("00°00'00.0000\">L;1;_"));
  // The values themselves stay as loaded; only "Calc EN" re-reads the texts.
  EXPECT_EQ(form->Ostrel1->GetAngleDegreeValue(), -33.6618513917L);
}

TEST_F(MainFormTest, ChoosingDMFromFourDecimalsEndsWithEight) {
  Open();
  ASSERT_EQ(form->SpinEdit1->value(), 4);
  ChooseByKeyboard(form->Units1, 1);
  EXPECT_EQ(form->SpinEdit1->value(), 8);
  EXPECT_EQ(form->Ostrel1->EditMask(), L1("00°00.00000000'>L;1;_"));
  EXPECT_EQ(form->Ostrel2->EditMask(), L1("000°00.00000000'>L;1;_"));
  EXPECT_EQ(form->Ostrel1->MaxLength(), 16);
}

TEST_F(MainFormTest, ChoosingDMSWhenFourIsShownRemasksWithoutTheSpinEdit) {
  Open();
  form->Ostrel1->SetAngleDegreeValue(-10);  // shows only once the field is re-masked
  QSignalSpy spin(form->SpinEdit1, &QSpinBox::textChanged);
  ChooseFromPopup(form->Units1, 0);
  EXPECT_EQ(form->Ostrel1->Text(), L1("10°00'00.0000\"S"));
  EXPECT_EQ(form->SpinEdit1->value(), 4);
  EXPECT_EQ(spin.count(), 0);
}

TEST_F(MainFormTest, DecimalPlacesRemaskTheThreeFields) {
  Open();
  Activate();
  form->SpinEdit1->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->SpinEdit1, Qt::Key_Up);
  EXPECT_EQ(form->SpinEdit1->value(), 5);
  EXPECT_EQ(AngleTexts(), (std::vector<std::string>{L1("33°39'42.66501\"S"),
                                                    L1("151°19'08.68812\"E"),
                                                    L1("153°00'00.00000\"E")}));
  ClickCalc();  // the angles are read at the shown precision
  EXPECT_EQ(Outputs(), (std::vector<QString>{"344,149.616", "6,274,068.836"}));
}

// While the user types, the decimal places are what the text shows, also
// outside 0 to 10, and go to the fields as read; leaving the spin edit clamps
// them into its range. The text holds at most two digits.
TEST_F(MainFormTest, TypedDecimalPlacesApplyAsReadAndAreClampedOnLeaving) {
  const struct {
    const char* typed;
    const char* shown;  // while typing
    int read;
    const char* left;  // after Tab
  } cases[] = {
      {"12", "12", 12, "10"}, {"-3", "-3", -3, "0"},  {"+7", "+7", 7, "7"},
      {"99999999", "99", 99, "10"}, {"3x", "3", 3, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Open();
    Activate();
    form->SpinEdit1->setFocus(Qt::TabFocusReason);
    form->SpinEdit1->selectAll();
    QTest::keyClicks(form->SpinEdit1, QString::fromLatin1(c.typed));
    EXPECT_EQ(form->SpinEdit1->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(form->SpinValue(), c.read);
    for (TOstrel* field : {form->Ostrel1, form->Ostrel2, form->Ostrel3})
      EXPECT_EQ(field->GetAnglePods(), c.read);
    QTest::keyClick(form->SpinEdit1, Qt::Key_Tab);
    EXPECT_EQ(form->SpinEdit1->text(), QString::fromLatin1(c.left));
    EXPECT_EQ(form->SpinEdit1->value(), std::atoi(c.left));
    for (TOstrel* field : {form->Ostrel1, form->Ostrel2, form->Ostrel3}) {
      EXPECT_EQ(field->GetAnglePods(), std::atoi(c.left));
      EXPECT_LE(field->MaxLength(), 22);  // "000°00'00.0000000000\"E"
    }
  }
}

// Under a locale with its own digits the spin edit shows them, and what it
// shows is what applies: after an arrow step, after a unit's default, and
// typed in either the locale's digits or ASCII ones.
TEST_F(MainFormTest, DecimalPlacesInTheLocalesDigitsApplyAsShown) {
  QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
  Open();
  QLocale::setDefault(QLocale::c());
  Activate();
  EXPECT_EQ(form->SpinEdit1->text(), QStringLiteral("\u0664"));  // ٤
  form->SpinEdit1->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->SpinEdit1, Qt::Key_Up);
  EXPECT_EQ(form->SpinEdit1->text(), QStringLiteral("\u0665"));
  EXPECT_EQ(form->SpinValue(), 5);
  EXPECT_EQ(form->Ostrel1->Text(), L1("33°39'42.66501\"S"));
  ChooseByKeyboard(form->Units1, 1);  // DM: 8 decimals
  EXPECT_EQ(form->SpinEdit1->text(), QStringLiteral("\u0668"));
  EXPECT_EQ(form->Ostrel1->GetAnglePods(), 8);
  for (const QString& typed : {QStringLiteral("\u0663"), QStringLiteral("3")}) {
    form->SpinEdit1->setFocus(Qt::TabFocusReason);
    form->SpinEdit1->selectAll();
    // (QTest types ASCII only: the key carries the digit as its text.)
    QTest::sendKeyEvent(QTest::Click, form->SpinEdit1, Qt::Key_3, typed, Qt::NoModifier);
    EXPECT_EQ(form->Ostrel1->GetAnglePods(), 3);
    QTest::keyClick(form->SpinEdit1, Qt::Key_Tab);
    EXPECT_EQ(form->SpinEdit1->text(), QStringLiteral("\u0663"));
    EXPECT_EQ(form->Ostrel1->GetAnglePods(), 3);
  }
}

// Typed text that is no item: the box reports no item, so the handlers act as
// for an index outside the list.
TEST_F(MainFormTest, TypingIntoTheUnitsBoxChangesNothing) {
  Open();
  form->Ostrel1->SetAngleDegreeValue(-10);  // a re-mask would show it
  const std::vector<std::string> texts = AngleTexts();
  QTest::keyClicks(form->Units1->lineEdit(), QStringLiteral("X"));
  EXPECT_EQ(TForm1::SelectedIndex(form->Units1), -1);
  EXPECT_EQ(AngleTexts(), texts);
  EXPECT_EQ(form->Ostrel1->GetAngleMask(), amLatDMS);
  EXPECT_EQ(form->SpinEdit1->value(), 4);

  // Deleting back to the item's text makes it the chosen item again.
  QTest::keyClick(form->Units1->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(TForm1::SelectedIndex(form->Units1), 0);
}

TEST_F(MainFormTest, TypingIntoTheDatumBoxKeepsTheFieldsClearsTheOutputsAndLocksThePanel) {
  Open();
  ChooseByKeyboard(form->DatumSet, 1);
  Retype(form->Edita, "6378000");
  ClickCalc();
  ASSERT_FALSE(form->Edit1->text().isEmpty());
  const std::vector<QString> parameters = Parameters();
  ASSERT_EQ(parameters[1], QStringLiteral("6378000"));

  QTest::keyClicks(form->DatumSet->lineEdit(), QStringLiteral("x"));
  EXPECT_EQ(TForm1::SelectedIndex(form->DatumSet), -1);
  EXPECT_EQ(Parameters(), parameters);
  EXPECT_EQ(Outputs(), (std::vector<QString>{"", ""}));
  EXPECT_FALSE(form->Panel1->isEnabled());
}

// Leaving a combo box whose text the user typed, by Enter or by moving the focus,
// is neither picking an item nor typing: no handler runs, even when the text is
// an item's.
TEST_F(MainFormTest, LeavingATypedDatumChangesNothing) {
  Open();
  Activate();
  const std::vector<QString> parameters = Parameters();
  QLineEdit* text = form->DatumSet->lineEdit();
  text->setFocus(Qt::MouseFocusReason);
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("Custom"));
  EXPECT_EQ(Parameters(), parameters);
  EXPECT_FALSE(form->Panel1->isEnabled());

  QTest::keyClick(text, Qt::Key_Return);
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);  // takes the focus, then computes
  EXPECT_NE(QApplication::focusWidget(), text);
  EXPECT_EQ(Parameters(), parameters);  // not the "Custom" preset ("WGS South")
  EXPECT_FALSE(form->Panel1->isEnabled());
  EXPECT_EQ(Outputs(), (std::vector<QString>{"344,149.616", "6,274,068.836"}));
}

TEST_F(MainFormTest, LeavingATypedUnitChangesNothing) {
  for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
    SCOPED_TRACE(leave);
    Open();
    Activate();
    form->Ostrel1->SetAngleDegreeValue(-10);  // a re-mask would show it
    const std::vector<std::string> texts = AngleTexts();
    QLineEdit* text = form->Units1->lineEdit();
    text->setFocus(Qt::TabFocusReason);
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("DEG"));
    QTest::keyClick(text, leave);
    EXPECT_EQ(AngleTexts(), texts);
    EXPECT_EQ(form->Ostrel1->GetAngleMask(), amLatDMS);
    EXPECT_EQ(form->SpinEdit1->value(), 4);
  }
}

// The spin edit's handler runs on every change of its text; a text that is no
// integer, the empty one among them, is read as 0.
TEST_F(MainFormTest, EmptyingTheDecimalPlacesGivesEveryFieldNone) {
  Open();
  Activate();
  form->SpinEdit1->setFocus(Qt::TabFocusReason);
  form->SpinEdit1->selectAll();
  QTest::keyClick(form->SpinEdit1, Qt::Key_Backspace);
  ASSERT_EQ(form->SpinEdit1->text(), QString());
  EXPECT_EQ(form->SpinValue(), 0);
  for (TOstrel* field : {form->Ostrel1, form->Ostrel2, form->Ostrel3})
    EXPECT_EQ(field->GetAnglePods(), 0) << field->objectName().toStdString();
  EXPECT_EQ(AngleTexts(), (std::vector<std::string>{L1("33°39'43\"S"), L1("151°19'09\"E"),
                                                    L1("153°00'00\"E")}));
  QTest::keyClicks(form->SpinEdit1, QStringLiteral("7"));
  for (TOstrel* field : {form->Ostrel1, form->Ostrel2, form->Ostrel3})
    EXPECT_EQ(field->GetAnglePods(), 7) << field->objectName().toStdString();
}

// When the edit of an emptied spin edit ends, by Tab or Enter, it shows the 0
// the handler gave the fields, and "Calc EN" computes with that: as with a typed
// 0.
TEST_F(MainFormTest, AnEmptiedDecimalPlacesEditShowsTheZeroItAppliedWhenEditingEnds) {
  Open();
  Activate();
  RetypeSpin(form->SpinEdit1, "0");
  ClickCalc();
  const std::vector<QString> typedZero = Outputs();
  // The stored angles read at whole seconds ("33°39'43\"S"), some metres off.
  ASSERT_EQ(typedZero, (std::vector<QString>{"344,157.817", "6,274,058.648"}));

  for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
    SCOPED_TRACE(leave);
    Open();
    Activate();
    RetypeSpin(form->SpinEdit1, "");
    QTest::keyClick(QApplication::focusWidget(), leave);
    EXPECT_EQ(form->SpinEdit1->text(), QStringLiteral("0"));
    EXPECT_EQ(form->SpinEdit1->value(), 0);
    for (TOstrel* field : {form->Ostrel1, form->Ostrel2, form->Ostrel3})
      EXPECT_EQ(field->GetAnglePods(), 0) << field->objectName().toStdString();
    ClickCalc();
    EXPECT_EQ(Outputs(), typedZero);
    EXPECT_EQ(form->SpinEdit1->text(), QStringLiteral("0"));
  }
}

// The conversion is Redfearn's series as they stand, with the parameters as
// read: a latitude beyond 90 degrees converts, to GeographicToGrid's numbers.
TEST_F(MainFormTest, CalcConvertsWithGeographicToGridOnTheFieldsAsRead) {
  Open();
  ChooseByKeyboard(form->DatumSet, 1);  // "Custom"
  Retype(form->Edita, "6378000.5");
  Retype(form->Editf, "300.1");
  Retype(form->Editko, "0.9999");
  Retype(form->EditEFO, "400000.25");
  Retype(form->EditNFO, "-12.5");
  form->Ostrel1->SetText(L1("95°12'34.5678\"S"));
  ClickCalc();
  ASSERT_TRUE(services.calls.empty());
  const long double latitude = -(95 + 12 / 60.0L + 34.5678L / 3600);
  const TGridCoordinates expected =
      GeographicToGrid(form->Ostrel1->GetAngleDegreeValue(), form->Ostrel2->GetAngleDegreeValue(),
                       153, 6378000.5L, 1 / 300.1L, 0.9999L, 400000.25L, -12.5L);
  EXPECT_NEAR(static_cast<double>(form->Ostrel1->GetAngleDegreeValue() - latitude), 0, 1e-12);
  EXPECT_EQ(Outputs(), (std::vector<QString>{
                           FromLatin1(FloatToStrF(expected.Easting, ffNumber, 14, 3, kEnglishFormatSettings)),
                           FromLatin1(FloatToStrF(expected.Northing, ffNumber, 14, 3, kEnglishFormatSettings))}));
}

// The results are pure blue on a light palette; on a dark one a blue light
// enough to read, at 4.5:1 at least against the field, whether the window opens
// on it or its palette changes while it is open.
TEST_F(MainFormTest, ResultsAreBlueOnALightPaletteAndReadOnADarkOne) {
  const QPalette light = QApplication::palette();
  ASSERT_GT(ContrastRatio(QColor(Qt::blue), light.color(QPalette::Base)), 4.5);
  const auto expectBlue = [this] {
    for (QLineEdit* output : {form->Edit1, form->Edit2})
      EXPECT_EQ(output->palette().color(QPalette::Text), QColor(Qt::blue));
  };
  const auto expectReadOnDark = [this] {
    for (QLineEdit* output : {form->Edit1, form->Edit2}) {
      const QPalette shown = output->palette();
      ASSERT_EQ(shown.color(QPalette::Base), QColor(0x2d, 0x2d, 0x2d));
      const QColor text = shown.color(QPalette::Text);
      EXPECT_GE(ContrastRatio(text, shown.color(QPalette::Base)), 4.5) << text.name().toStdString();
      EXPECT_EQ(text.blue(), 255) << text.name().toStdString();
      EXPECT_LT(text.red(), 255);
      EXPECT_EQ(text.red(), text.green());
    }
  };
  Open();
  ClickCalc();
  expectBlue();
  form->setPalette(DarkPalette());  // as the desktop's change reaches the window
  expectReadOnDark();
  form->setPalette(light);
  expectBlue();

  QApplication::setPalette(DarkPalette());
  Open();
  expectReadOnDark();
  QApplication::setPalette(light);
}

// A style that paints read-only line edits with the window's colour, not the
// palette's Base, as some desktop styles do.
class TReadOnlyOnWindowStyle : public QProxyStyle {
public:
  TReadOnlyOnWindowStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_PanelLineEdit && (option->state & State_ReadOnly)) {
      painter->fillRect(option->rect, option->palette.window());
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

// The results' colour reads on what the style really paints behind them: a
// light Base under a dark painted background does not make pure blue readable.
TEST_F(MainFormTest, ResultsReadOnTheBackgroundTheStylePaints) {
  Open();
  ClickCalc();
  TReadOnlyOnWindowStyle style;
  QPalette palette = QApplication::palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, Qt::white);
    palette.setColor(group, QPalette::Window, QColor(0x20, 0x20, 0x20));
  }
  form->setPalette(palette);  // as the desktop's palette reaches the window
  for (QLineEdit* output : {form->Edit1, form->Edit2}) {
    output->setStyle(&style);
    const QColor text = output->palette().color(QPalette::Text);
    EXPECT_GE(ContrastRatio(text, QColor(0x20, 0x20, 0x20)), 4.5) << text.name().toStdString();
    EXPECT_EQ(text.blue(), 255) << text.name().toStdString();
    // As drawn: the text's brightest pixel against the painted background.
    const QImage drawn = output->grab().toImage();
    double brightest = 1;
    for (int y = 3; y < drawn.height() - 3; ++y)
      for (int x = 3; x < drawn.width() - 3; ++x)
        brightest = std::max(brightest, ContrastRatio(drawn.pixelColor(x, y), QColor(0x20, 0x20, 0x20)));
    EXPECT_GE(brightest, 4.5);
    output->setStyle(nullptr);
  }
}

// An application style sheet (-stylesheet), even one for line edits alone,
// leaves every control's font and place as the layout has them.
TEST_F(MainFormTest, AStyleSheetLeavesTheFontsAndTheLayout) {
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

// A field's whole text is visible: the accessibility interface (what a screen
// reader and the real-window test see) puts its first and last characters inside
// the field, and the line edit shows it without scrolling, so that the caret at
// the end of the text stands as far from the caret at its start as the text is
// wide. (Qt's character extents do not follow the scrolling: the second check
// does.)
void ExpectWholeTextVisible(QLineEdit* field) {
  SCOPED_TRACE(field->objectName().toStdString() + " \"" + field->text().toStdString() + "\"");
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(field);
  ASSERT_NE(node, nullptr);
  QAccessibleTextInterface* text = node->textInterface();
  ASSERT_NE(text, nullptr);
  const int count = text->characterCount();
  ASSERT_GT(count, 0);
  const QRect inside(field->mapToGlobal(QPoint(0, 0)), field->size());
  for (const int offset : {0, count - 1}) {
    const QRect character = text->characterRect(offset);
    EXPECT_TRUE(inside.contains(character))
        << "character " << offset << " at x " << character.left() << ".." << character.right()
        << ", field " << inside.left() << ".." << inside.right();
  }
  const auto caretAt = [field](int position) {
    field->setCursorPosition(position);
    field->grab();  // the line edit scrolls its text as it paints
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
  };
  const int start = caretAt(0);
  EXPECT_EQ(caretAt(count) - start, field->fontMetrics().horizontalAdvance(field->text()));
  caretAt(0);
}

TEST_F(MainFormTest, EveryAngleTextIsWhollyVisibleAtEveryUnitAndDecimalCount) {
  Open();
  Activate();
  // The widest values each field can show: three-digit degrees, a sign or a letter.
  form->Ostrel1->SetAngleDegreeValue(-88.8888888888L);
  form->Ostrel2->SetAngleDegreeValue(-178.8888888888L);
  form->Ostrel3->SetAngleDegreeValue(-178.8888888888L);
  for (int unit = 0; unit < form->Units1->count(); ++unit) {
    SCOPED_TRACE(form->Units1->itemText(unit).toStdString());
    ChooseByKeyboard(form->Units1, unit);
    for (int pods = 0; pods <= 10; ++pods) {
      SCOPED_TRACE(pods);
      form->SpinEdit1->setValue(pods);
      for (TOstrel* field : {form->Ostrel1, form->Ostrel2, form->Ostrel3}) {
        ASSERT_EQ(field->GetAnglePods(), pods);
        ExpectWholeTextVisible(field);
      }
    }
  }
}

TEST_F(MainFormTest, OutputsAreWhollyVisible) {
  Open();
  Activate();
  ChooseByKeyboard(form->DatumSet, 5);  // "WGS84 North": the longest worked result
  ClickCalc();
  ASSERT_EQ(Outputs(), (std::vector<QString>{"344,149.616", "-3,725,931.164"}));
  ExpectWholeTextVisible(form->Edit1);
  ExpectWholeTextVisible(form->Edit2);
}

// Labels size themselves to their caption in a font of the layout's metrics:
// each stands at its place, within a few pixels of the layout's width, and the
// panel's labels end at x = 32, beside their edits.
TEST_F(MainFormTest, LabelsStandWhereTheLayoutPutsThem) {
  Open();
  const struct {
    QLabel* label;
    int left, top, width;
    bool rightAligned;
  } layout[] = {
      {form->Label1, 24, 16, 38, false},  {form->Label2, 24, 64, 47, false},
      {form->Label3, 24, 112, 76, false}, {form->Label4, 24, 192, 35, false},
      {form->Label5, 24, 232, 40, false}, {form->Label6, 192, 16, 24, false},
      {form->Label7, 280, 16, 24, false}, {form->Label8, 192, 64, 77, false},
      {form->Label9, 26, 37, 6, true},    {form->Label10, 18, 61, 14, true},
      {form->Label11, 20, 85, 12, true},  {form->Label12, 23, 108, 9, true},
      {form->Label13, 22, 132, 10, true}, {form->Label14, 4, 12, 28, true},
  };
  for (const auto& stored : layout) {
    SCOPED_TRACE(stored.label->text().toStdString());
    const QRect shown = stored.label->geometry();
    EXPECT_NEAR(shown.width(), stored.width, 5);
    EXPECT_EQ(shown.top(), stored.top);
    if (stored.rightAligned) {
      EXPECT_EQ(shown.left() + shown.width(), stored.left + stored.width);
    } else {
      EXPECT_EQ(shown.left(), stored.left);
    }
  }
}

TEST_F(MainFormTest, EnterOrSpaceOnTheFocusedCalcButtonComputes) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    Open();
    Activate();
    ASSERT_EQ(QApplication::focusWidget(), form->CalcBtn);
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(Outputs(), (std::vector<QString>{"344,149.616", "6,274,068.836"}));
  }
}

TEST_F(MainFormTest, TabOrderSkipsTheParameterPanelWhileItIsDisabled) {
  Open();
  Activate();
  ASSERT_EQ(QApplication::focusWidget(), form->CalcBtn);
  TabThrough({form->Units1, form->SpinEdit1, form->DatumSet, form->ExitBtn, form->PrintBtn,
              form->HelpBtn, form->AboutBtn, form->Ostrel1, form->Ostrel2, form->Ostrel3,
              form->CalcBtn, form->Units1, form->SpinEdit1, form->DatumSet});

  ChooseByKeyboard(form->DatumSet, 1);  // "Custom"
  TabThrough({form->EditName, form->Edita, form->Editf, form->Editko, form->EditEFO,
              form->EditNFO, form->ExitBtn});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(FocusedControl(), form->EditNFO);
}

TEST(LocaleSettingsTest, SeparatorsComeFromTheLocaleAsLatin1Characters) {
  struct Row {
    QLocale locale;
    char decimal, thousands;
  };
  const Row rows[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), '.', ','},
      {QLocale(QLocale::German, QLocale::Germany), ',', '.'},
      {QLocale(QLocale::French, QLocale::France), ',', '\xA0'},  // a narrow no-break space
      {QLocale(QLocale::C), '.', ','},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale.name().toStdString());
    const TFormatSettings settings = FormatSettingsFromLocale(row.locale);
    EXPECT_EQ(settings.DecimalSeparator, row.decimal);
    EXPECT_EQ(settings.ThousandSeparator, row.thousands);
  }
}

// What a screen reader finds: every field in the form's accessibility tree, named
// by its label, and the angle fields' text as shown.
TEST_F(MainFormTest, AccessibilityTreeNamesEveryFieldByItsLabel) {
  Open();
  const std::pair<QWidget*, const char*> fields[] = {
      {form->Ostrel1, "Latitude"},       {form->Ostrel2, "Longitude"},
      {form->Ostrel3, "Central Meridian"}, {form->Edit1, "Easting"},
      {form->Edit2, "Northing"},         {form->Units1, "Units"},
      {form->SpinEdit1, "Pods"},         {form->DatumSet, "Geodetic Datum"},
      {form->EditName, "Name"},          {form->Edita, "a"},
      {form->Editf, "1/f"},              {form->Editko, "ko"},
      {form->EditEFO, "E'"},             {form->EditNFO, "N'"},
  };
  ASSERT_NO_FATAL_FAILURE(ExpectNamedByLabels(fields));

  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(form.get());
  ASSERT_NE(root, nullptr);
  const std::pair<QWidget*, const char*> angles[] = {
      {form->Ostrel1, "33°39'42.6650\"S"},
      {form->Ostrel2, "151°19'08.6881\"E"},
      {form->Ostrel3, "153°00'00.0000\"E"},
  };
  for (const auto& [field, shown] : angles) {
    QAccessibleInterface* node = FindAccessible(root, field);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Value), U(shown));
  }
  // Unfilled positions are read as the field shows them.
  form->Ostrel1->setCursorPosition(2);
  QTest::keyClick(form->Ostrel1, Qt::Key_Backspace);
  EXPECT_EQ(FindAccessible(root, form->Ostrel1)->text(QAccessible::Value), U("3_°39'42.6650\"S"));
}

}  // namespace
}  // namespace kestrane
