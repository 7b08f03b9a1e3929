// Readme.txt says what the windows say: every message it quotes is one that a
// window shows, word for word (the text's line breaks aside), produced here the
// way a user would, and every other text it quotes is one of the names it
// explains.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/FakePlatformServices.h"
#include "app/FormTestFixture.h"
#include "app/UMain1.h"
#include "geoapp/GridToGeographicForm.h"
#include "ostrel/qt/TOstrel.h"
#include "platform/qt/ExceptionReport.h"

namespace kestrane {
namespace {

// The guide's text with each line break (and the indentation after it) read as
// one space, as a reader reads a quotation that runs over two lines.
std::string ReadmeText() {
  QFile file(QStringLiteral(KESTRANE_SOURCE_DIR "/share/Readme.txt"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string raw = file.readAll().toStdString();
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\n') {
      text += raw[i];
      continue;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\n')) ++i;
    text += ' ';
  }
  return text;
}

// The texts between double quotes. A double quote after a digit is the second
// sign of an angle (33°39'42.6650"S), no quotation mark.
std::vector<std::string> QuotedTexts(const std::string& text) {
  std::vector<std::string> quoted;
  std::size_t open = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"' || (i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1])))) continue;
    if (open == std::string::npos) {
      open = i;
    } else {
      quoted.push_back(text.substr(open + 1, i - open - 1));
      open = std::string::npos;
    }
  }
  EXPECT_EQ(open, std::string::npos) << "a quotation is not closed";
  return quoted;
}

// The names the guide quotes: datum items, a word of them, the datum file.
const std::set<std::string> kNames = {"Custom", "South", "WGS84 North", "Kestrane_Datum.txt"};

template <class Form>
using TScenario = std::function<void(Form&)>;

// Shows a form with the recording services, runs the user's steps and gives
// the text of the one box they brought up.
template <class Form>
QString MessageOf(const TScenario<Form>& steps) {
  FakePlatformServices services;
  services.confirmAnswer = mrNo;
  // A failure inside Qt's event handling (a masked field's validation) goes
  // to the error box, as the application object sends it there.
  SetExceptionHandler([&](const std::exception& failure) { services.ShowError(nullptr, failure); });
  auto form = std::make_unique<Form>(services, kEnglishFormatSettings);
  form->show();
  QApplication::setActiveWindow(form.get());
  steps(*form);
  SetExceptionHandler(nullptr);
  form->hide();
  EXPECT_EQ(services.calls.size(), 1u);
  return services.calls.empty() ? QString() : services.calls.back().text;
}

void Retype(QLineEdit* edit, const char* text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, QString::fromLatin1(text));
}

void Calc(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// In the main window, with "Custom" chosen: `field` retyped, then "Calc EN".
TScenario<TForm1> MainCalcWith(QLineEdit* TForm1::*field, const char* text) {
  return [field, text](TForm1& form) {
    form.DatumSet->setCurrentIndex(1);
    form.DatumSetChange(form.DatumSet);
    Retype(form.*field, text);
    Calc(form.CalcBtn);
  };
}

// In kestrane-geo: easting and northing typed, then "Calc LL".
TScenario<TGridToGeographicForm> GeoCalcAt(const char* easting, const char* northing) {
  return [easting, northing](TGridToGeographicForm& form) {
    Retype(form.EditEasting, easting);
    Retype(form.EditNorthing, northing);
    Calc(form.CalcBtn);
  };
}

// In kestrane-geo: "Custom", a parameter field retyped, then "Calc LL".
TScenario<TGridToGeographicForm> GeoCalcWith(QLineEdit* TDatumPanel::*field, const char* text) {
  return [field, text](TGridToGeographicForm& form) {
    form.DatumSet->setCurrentIndex(1);
    form.DatumSetChange(form.DatumSet);
    Retype(form.Datum.*field, text);
    Calc(form.CalcBtn);
  };
}

struct TMessage {
  const char* text;
  std::function<QString()> shown;
};

template <class Form>
std::function<QString()> In(TScenario<Form> steps) {
  return [steps] { return MessageOf<Form>(steps); };
}

TEST(Readme, QuotesTheMessagesTheWindowsShow) {
  using Main = TForm1;
  using Geo = TGridToGeographicForm;
  const TMessage messages[] = {
      {"Invalid input value.  Use escape key to abandon changes.", In<Main>([](Main& form) {
         form.Ostrel3->setFocus(Qt::TabFocusReason);
         form.Ostrel3->setCursorPosition(0);
         QTest::keyClick(form.Ostrel3, Qt::Key_Delete);  // the first degree digit unfilled
         QTest::keyClick(form.Ostrel3, Qt::Key_Tab);
       })},
      {"Error reading datum parameters!", In<Main>(MainCalcWith(&Main::Editf, "0"))},
      {"Error reading datum parameter a!", In<Geo>(GeoCalcWith(&TDatumPanel::Edita, "0"))},
      {"Error reading datum parameter ko!", In<Geo>(GeoCalcWith(&TDatumPanel::Editko, "0"))},
      {"Error reading datum parameter E'!", In<Geo>(GeoCalcWith(&TDatumPanel::EditEFO, "1e10"))},
      {"Error reading datum parameter N'!", In<Geo>(GeoCalcWith(&TDatumPanel::EditNFO, "x"))},
      {"Print results to the default printer?",
       In<Main>([](Main& form) { form.PrintBtn->click(); })},
      {"Bye for now?", In<Main>([](Main& form) { form.ExitBtn->click(); })},
      {"Error reading Easting!", In<Geo>(GeoCalcAt("344149,616", "6274068.836"))},
      {"Error reading Northing!", In<Geo>(GeoCalcAt("344149.616", ""))},
      {"Error reading Central Meridian!", In<Geo>([](Geo& form) {
         form.OstrelCentralMeridian->SetText("15x\xB0" "00'00.0000\"E");
         Calc(form.CalcBtn);
       })},
      {"Error reading datum parameter 1/f!", In<Geo>([](Geo& form) {
         form.DatumSet->setCurrentIndex(1);
         form.DatumSetChange(form.DatumSet);
         Retype(form.Datum.Editf, "0.5");
         Calc(form.CalcBtn);
       })},
      {"northing 30000000.000 lies beyond the pole", In<Geo>(GeoCalcAt("344149.616", "30000000"))},
      {"easting 34414961.600 lies outside the projection: its longitude would be 90 degrees or "
       "more from the central meridian",
       In<Geo>(GeoCalcAt("34414961.6", "6274068.836"))},
      {"easting 34414961.600 lies outside the projection: the series do not reach so far "
       "from the central meridian",
       In<Geo>([](Geo& form) {
         form.MethodSet->setCurrentIndex(1);  // Krüger's
         GeoCalcAt("34414961.6", "6274068.836")(form);
       })},
      {"easting 700000.000 lies outside what the window can show: its longitude would not fit "
       "its field",
       In<Geo>([](Geo& form) {
         form.OstrelCentralMeridian->setFocus(Qt::TabFocusReason);
         form.OstrelCentralMeridian->setCursorPosition(0);
         QTest::keyClicks(form.OstrelCentralMeridian, QStringLiteral("999"));
         GeoCalcAt("700000", "6274068.836")(form);
       })},
  };
  std::set<std::string> checked;
  for (const TMessage& message : messages) {
    SCOPED_TRACE(message.text);
    EXPECT_EQ(message.shown(), QString::fromLatin1(message.text));
    checked.insert(message.text);
  }
  const std::vector<std::string> quoted = QuotedTexts(ReadmeText());
  for (const std::string& text : quoted)
    EXPECT_TRUE(checked.count(text) || kNames.count(text))
        << "Readme.txt quotes \"" << text << "\", which no window here shows";
  const std::set<std::string> inReadme(quoted.begin(), quoted.end());
  for (const std::string& text : checked)
    EXPECT_TRUE(inReadme.count(text)) << "Readme.txt does not quote \"" << text << "\"";
}

}  // namespace
}  // namespace kestrane
