// The four commands along the bottom of the main window: Print..., About...,
// Help... and Exit.... Most cases run the real form against the recording fake;
// the RealDialogs cases drive the real Qt message boxes through the widget tree.
// Every case works in a fresh scratch directory, since Print leaves
// "Kestrane_Datum.txt" in the working directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AboutText.h"
#include "app/DatumFile.h"
#include "app/FakePlatformServices.h"
#include "app/PlatformServices.h"
#include "app/UMain1.h"
#include "kestrane/Errors.h"
#include "platform/qt/ExceptionReport.h"

namespace kestrane {
namespace {

using Kind = FakePlatformServices::Kind;

const QByteArray kDatumFileBytes =
    "\r\nKestrane_Datum.txt {this file is not created if it exist}\r\n\r\n\r\n\r\n\r\n";

// The outputs "Calc EN" gives for the stored angles with "WGS84 South".
const QString kEasting = "344,149.616";
const QString kNorthing = "6,274,068.836";

std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::Confirm: return "Confirm";
    case Kind::ShowMessage: return "ShowMessage";
    case Kind::ShowInformation: return "ShowInformation";
    case Kind::PrintForm: return "PrintForm";
    case Kind::OpenDocument: return "OpenDocument";
    case Kind::ShowError: return "ShowError";
  }
  return "?";
}

std::vector<std::string> KindsOf(const std::vector<FakePlatformServices::Call>& calls) {
  std::vector<std::string> kinds;
  for (const auto& call : calls) kinds.push_back(KindName(call.kind));
  return kinds;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void Key(QWidget& target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(&target, &press);
  QApplication::sendEvent(&target, &release);
}

// The fake, also noting what the outputs held when the form went to the printer.
class RecordingServices : public FakePlatformServices {
public:
  TForm1* form = nullptr;
  QStringList printedOutputs;  // Edit1, Edit2 at the moment of printing

  void PrintForm(QWidget* target) override {
    if (form) printedOutputs = {form->Edit1->text(), form->Edit2->text()};
    FakePlatformServices::PrintForm(target);
  }
};

// A fresh working directory for the test; the previous one comes back afterwards.
class ScratchDirectory {
public:
  ScratchDirectory() : previous_(QDir::currentPath()) {
    if (dir_.isValid()) entered_ = QDir::setCurrent(dir_.path());
  }
  ~ScratchDirectory() { QDir::setCurrent(previous_); }
  bool Entered() const { return entered_; }
  QString DatumFile() const { return dir_.filePath(QString::fromLatin1(kDatumFileName)); }

private:
  QTemporaryDir dir_;
  QString previous_;
  bool entered_ = false;
};

// The real form, shown (so that it has run FormActivate), with failures that
// escape its handlers going to `services`' error box, as the application object
// routes them in the program.
template <class Services>
class FormFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Entered()) << "no scratch working directory";
    // Closing the form must not end the test program's event handling.
    QApplication::setQuitOnLastWindowClosed(false);
    SetExceptionHandler([this](const std::exception& failure) {
      QWidget* parent = QApplication::activeModalWidget();
      if (!parent) parent = QApplication::activeWindow();
      services_.ShowError(parent, failure);
    });
    NewForm();
  }
  void TearDown() override {
    form_.reset();
    SetExceptionHandler(nullptr);
  }

  void NewForm() {
    form_.reset();
    form_ = std::make_unique<TForm1>(services_, kEnglishFormatSettings);
    form_->show();
    FormMade();
  }
  virtual void FormMade() {}

  bool DatumFileExists() const { return QFileInfo::exists(scratch_.DatumFile()); }
  QStringList Outputs() const { return {form_->Edit1->text(), form_->Edit2->text()}; }
  void SetOutputs(const QString& easting, const QString& northing) {
    form_->Edit1->setText(easting);
    form_->Edit2->setText(northing);
  }
  // Picks "Custom", as the user does, which enables the parameter fields.
  void ChooseCustom() {
    form_->DatumSet->setCurrentIndex(1);
    form_->DatumSetChange(form_->DatumSet);
  }

  ScratchDirectory scratch_;
  Services services_;
  std::unique_ptr<TForm1> form_;
};

class Commands : public FormFixture<RecordingServices> {
protected:
  void SetUp() override {
    FormFixture::SetUp();
    services_.calls.clear();
  }
  void FormMade() override { services_.form = form_.get(); }
};

const QStringList kEarlierResult = {"111,111.111", "2,222,222.222"};

TEST_F(Commands, PrintAnsweredNoPrintsNothingAndKeepsTheOutputsButLeavesTheDatumFile) {
  SetOutputs(kEarlierResult[0], kEarlierResult[1]);
  services_.confirmAnswer = mrNo;

  form_->PrintBtn->click();

  EXPECT_EQ(KindsOf(services_.calls), std::vector<std::string>{"Confirm"});
  ASSERT_FALSE(services_.calls.empty());
  EXPECT_EQ(services_.calls[0].text, "Print results to the default printer?");
  EXPECT_EQ(services_.calls[0].parent, form_.get());
  EXPECT_EQ(Outputs(), kEarlierResult) << "No recalculated";
  EXPECT_EQ(ReadFile(scratch_.DatumFile()), kDatumFileBytes);
}

TEST_F(Commands, PrintAnsweredYesRecalculatesThenPrintsTheForm) {
  ASSERT_EQ(Outputs(), QStringList({"", ""})) << "the outputs start empty";

  form_->PrintBtn->click();

  EXPECT_EQ(KindsOf(services_.calls), (std::vector<std::string>{"Confirm", "PrintForm"}));
  const auto prints = services_.CallsOf(Kind::PrintForm);
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].parent, form_.get()) << "printed something other than the form";
  EXPECT_EQ(services_.printedOutputs, QStringList({kEasting, kNorthing}))
      << "the page must show the new result";
  EXPECT_EQ(Outputs(), QStringList({kEasting, kNorthing}));
  EXPECT_EQ(ReadFile(scratch_.DatumFile()), kDatumFileBytes);
}

// A calculation that fails shows its own message; the page then shows whatever
// the outputs held before.
TEST_F(Commands, PrintGoesAheadAfterAFailedCalculation) {
  const struct {
    const char* what;
    QLineEdit* TForm1::*field;
    const char* text;
    const char* message;
  } cases[] = {
      {"1/f emptied", &TForm1::Editf, "", "Error reading datum parameters!"},
      {"1/f zero", &TForm1::Editf, "0", "Error reading datum parameters!"},
      {"a not a number", &TForm1::Edita, "6378137 m", "Error reading datum parameters!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewForm();
    ChooseCustom();
    (form_.get()->*c.field)->setText(c.text);
    SetOutputs(kEarlierResult[0], kEarlierResult[1]);
    services_.calls.clear();
    services_.printedOutputs.clear();
    QFile::remove(scratch_.DatumFile());

    form_->PrintBtn->click();

    EXPECT_EQ(KindsOf(services_.calls),
              (std::vector<std::string>{"Confirm", "ShowMessage", "PrintForm"}));
    const auto messages = services_.CallsOf(Kind::ShowMessage);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.message);
    EXPECT_EQ(services_.printedOutputs, kEarlierResult);
    EXPECT_EQ(Outputs(), kEarlierResult);
    EXPECT_EQ(ReadFile(scratch_.DatumFile()), kDatumFileBytes);
  }
}

// Whatever is there under the name, Print neither rewrites nor replaces it, and
// says nothing about it.
TEST_F(Commands, PrintLeavesAnExistingDatumFileAsItIs) {
  const QByteArray contents[] = {"", "my own notes\n", kDatumFileBytes.left(20)};
  for (const TModalResult answer : {mrYes, mrNo}) {
    for (const QByteArray& content : contents) {
      SCOPED_TRACE((answer == mrYes ? "Yes, content \"" : "No, content \"") +
                   content.toStdString() + "\"");
      ASSERT_TRUE(WriteFile(scratch_.DatumFile(), content));
      services_.calls.clear();
      services_.confirmAnswer = answer;

      form_->PrintBtn->click();

      EXPECT_EQ(ReadFile(scratch_.DatumFile()), content);
      EXPECT_TRUE(services_.CallsOf(Kind::ShowError).empty());
      EXPECT_EQ(services_.CallsOf(Kind::PrintForm).size(), answer == mrYes ? 1u : 0u);
    }
  }

  ASSERT_TRUE(QFile::remove(scratch_.DatumFile()));
  ASSERT_TRUE(QDir().mkdir(QString::fromLatin1(kDatumFileName)));
  services_.calls.clear();
  services_.confirmAnswer = mrYes;
  form_->PrintBtn->click();
  EXPECT_TRUE(QFileInfo(scratch_.DatumFile()).isDir());
  EXPECT_EQ(KindsOf(services_.calls), (std::vector<std::string>{"Confirm", "PrintForm"}))
      << "a directory of that name is not worth a message";
}

TEST_F(Commands, PrinterFailureReachesTheErrorBoxAndNoDatumFileIsMade) {
  services_.printFailure = "There is no default printer currently selected";

  form_->PrintBtn->click();

  EXPECT_EQ(KindsOf(services_.calls),
            (std::vector<std::string>{"Confirm", "PrintForm", "ShowError"}));
  const auto errors = services_.CallsOf(Kind::ShowError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, "There is no default printer currently selected.");
  EXPECT_EQ(Outputs(), QStringList({kEasting, kNorthing})) << "the recalculation comes first";
  EXPECT_FALSE(DatumFileExists());

  // The window carries on: the next Print, answered No, makes the file.
  services_.calls.clear();
  services_.confirmAnswer = mrNo;
  form_->PrintBtn->click();
  EXPECT_EQ(KindsOf(services_.calls), std::vector<std::string>{"Confirm"});
  EXPECT_EQ(ReadFile(scratch_.DatumFile()), kDatumFileBytes);
}

TEST_F(Commands, AboutShowsItsTextAndChangesNothing) {
  SetOutputs(kEarlierResult[0], kEarlierResult[1]);

  form_->AboutBtn->click();

  EXPECT_EQ(KindsOf(services_.calls), std::vector<std::string>{"ShowInformation"});
  const auto shown = services_.CallsOf(Kind::ShowInformation);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "About");
  EXPECT_EQ(shown[0].text, AboutText());
  EXPECT_EQ(shown[0].parent, form_.get());
  const QStringList lines = shown[0].text.split('\r');
  ASSERT_EQ(lines.size(), 7) << shown[0].text.toStdString();
  EXPECT_EQ(lines.mid(0, 5),
            QStringList({"Kestrane", "Version 1.0", "", "An Ostrel Component Example", ""}));
  EXPECT_TRUE(lines[6].endsWith(QString(40, ' '))) << "the address ends in forty spaces";
  EXPECT_EQ(Outputs(), kEarlierResult);
  EXPECT_FALSE(DatumFileExists());
}

// Help hands "Readme.txt" to the desktop each time it is pressed, without looking
// for the file (the scratch directory has none).
TEST_F(Commands, HelpOpensTheReadmeEachTime) {
  SetOutputs(kEarlierResult[0], kEarlierResult[1]);
  form_->HelpBtn->click();
  form_->HelpBtn->click();

  EXPECT_EQ(KindsOf(services_.calls), (std::vector<std::string>{"OpenDocument", "OpenDocument"}));
  for (const auto& call : services_.calls) {
    EXPECT_EQ(call.text, "Readme.txt");
    EXPECT_EQ(call.parent, form_.get());
  }
  EXPECT_EQ(Outputs(), kEarlierResult);
  EXPECT_TRUE(form_->isVisible());
}

TEST_F(Commands, ExitClosesTheFormOnlyOnYes) {
  for (const TModalResult answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
    NewForm();
    SetOutputs(kEarlierResult[0], kEarlierResult[1]);
    services_.calls.clear();
    services_.confirmAnswer = answer;

    form_->ExitBtn->click();

    EXPECT_EQ(KindsOf(services_.calls), std::vector<std::string>{"Confirm"});
    ASSERT_FALSE(services_.calls.empty());
    EXPECT_EQ(services_.calls[0].text, "Bye for now?");
    EXPECT_EQ(form_->isVisible(), answer == mrNo);
    EXPECT_EQ(Outputs(), kEarlierResult);
    EXPECT_FALSE(DatumFileExists());
  }
}

// ---------------------------------------------------------------------------
// The real Qt boxes.

// What a box looked like when it came up.
struct ShownBox {
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;       // the text as shown (line feeds between lines)
  QString labelText;  // what the box's text label holds
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
  bool modal = false;
};

// Answers the modal message boxes as they come up, one action each, in order,
// noting what each looked like. A box beyond the planned ones is noted and closed,
// so that a test never hangs on an unexpected box.
class BoxDriver {
public:
  using Action = std::function<void(QMessageBox&)>;

  explicit BoxDriver(std::deque<Action> actions) : actions_(std::move(actions)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(10);
  }

  std::vector<ShownBox> shown;
  int unplanned = 0;
  bool ActionsLeft() const { return !actions_.empty(); }

private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("kestraneAnswered").toBool()) return;
    box->setProperty("kestraneAnswered", true);
    ShownBox seen;
    seen.caption = box->windowTitle();
    seen.icon = box->icon();
    seen.text = box->text();
    if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) seen.labelText = label->text();
    seen.buttons = box->standardButtons();
    seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton())
                                              : QMessageBox::NoButton;
    seen.escapeButton = box->escapeButton()
                            ? box->standardButton(qobject_cast<QAbstractButton*>(box->escapeButton()))
                            : QMessageBox::NoButton;
    seen.modal = box->isModal();
    shown.push_back(seen);
    if (actions_.empty()) {
      ++unplanned;
      box->close();
      return;
    }
    const Action action = std::move(actions_.front());
    actions_.pop_front();
    action(*box);
  }

  std::deque<Action> actions_;
  QTimer timer_;
};

const BoxDriver::Action kClickYes = [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); };
const BoxDriver::Action kClickNo = [](QMessageBox& box) { box.button(QMessageBox::No)->click(); };
const BoxDriver::Action kClickOk = [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); };
const BoxDriver::Action kEnter = [](QMessageBox& box) { Key(box, Qt::Key_Return); };
const BoxDriver::Action kEscape = [](QMessageBox& box) { Key(box, Qt::Key_Escape); };
const BoxDriver::Action kCloseBox = [](QMessageBox& box) { box.close(); };

// The real dialogs. Printing goes to the real printer only when a case asks for
// it; otherwise a print is only counted, so that a wrong answer never puts a page
// on the default printer.
class DialogServices : public QtPlatformServices {
public:
  bool printForReal = false;
  int prints = 0;
  void PrintForm(QWidget* form) override {
    ++prints;
    if (printForReal) QtPlatformServices::PrintForm(form);
  }
};

using RealDialogs = FormFixture<DialogServices>;

void ExpectConfirmBox(const ShownBox& box, const QString& question) {
  EXPECT_EQ(box.caption, "Confirm");
  EXPECT_EQ(box.icon, QMessageBox::Question);
  EXPECT_EQ(box.text, question);
  EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.defaultButton, QMessageBox::Yes);
  EXPECT_EQ(box.escapeButton, QMessageBox::No);
  EXPECT_TRUE(box.modal);
}

TEST_F(RealDialogs, PrintAsksInTheConfirmationBoxAndNoPrintsNothing) {
  SetOutputs(kEarlierResult[0], kEarlierResult[1]);
  BoxDriver driver({kClickNo});

  form_->PrintBtn->click();

  ASSERT_EQ(driver.shown.size(), 1u) << "one confirmation box";
  ExpectConfirmBox(driver.shown[0], "Print results to the default printer?");
  EXPECT_EQ(services_.prints, 0);
  EXPECT_EQ(Outputs(), kEarlierResult);
  EXPECT_EQ(ReadFile(scratch_.DatumFile()), kDatumFileBytes);
}

TEST_F(RealDialogs, EscapeOrTheCloseBoxInAConfirmationActsLikeNo) {
  const struct {
    const char* how;
    BoxDriver::Action answer;
  } answers[] = {{"Escape", kEscape}, {"the close box", kCloseBox}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.how);
    NewForm();
    SetOutputs(kEarlierResult[0], kEarlierResult[1]);
    services_.prints = 0;
    QFile::remove(scratch_.DatumFile());
    {
      BoxDriver driver({a.answer});
      form_->PrintBtn->click();
      ASSERT_EQ(driver.shown.size(), 1u);
      EXPECT_EQ(driver.shown[0].text, "Print results to the default printer?");
      EXPECT_EQ(services_.prints, 0) << "printed";
      EXPECT_EQ(Outputs(), kEarlierResult) << "recalculated";
      EXPECT_EQ(ReadFile(scratch_.DatumFile()), kDatumFileBytes);
    }
    {
      BoxDriver driver({a.answer});
      form_->ExitBtn->click();
      ASSERT_EQ(driver.shown.size(), 1u);
      ExpectConfirmBox(driver.shown[0], "Bye for now?");
      EXPECT_TRUE(form_->isVisible()) << "the window closed";
      EXPECT_EQ(Outputs(), kEarlierResult);
    }
  }
}

TEST_F(RealDialogs, ExitAnsweredYesClosesTheWindow) {
  const struct {
    const char* how;
    BoxDriver::Action answer;
  } answers[] = {{"Enter (Yes is the default)", kEnter}, {"Yes clicked", kClickYes}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.how);
    NewForm();
    BoxDriver driver({a.answer});
    form_->ExitBtn->click();
    ASSERT_EQ(driver.shown.size(), 1u);
    EXPECT_EQ(driver.shown[0].text, "Bye for now?");
    EXPECT_FALSE(form_->isVisible());
  }
}

TEST_F(RealDialogs, AboutBoxShowsSevenLinesWithTheInformationIcon) {
  SetOutputs(kEarlierResult[0], kEarlierResult[1]);
  BoxDriver driver({kClickOk});

  form_->AboutBtn->click();

  ASSERT_EQ(driver.shown.size(), 1u);
  const ShownBox& box = driver.shown[0];
  EXPECT_EQ(box.caption, "About");
  EXPECT_EQ(box.icon, QMessageBox::Information);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  const QStringList lines = box.labelText.split('\n');
  ASSERT_EQ(lines.size(), 7) << "shown: \"" << box.labelText.toStdString() << "\"";
  EXPECT_EQ(lines.mid(0, 5),
            QStringList({"Kestrane", "Version 1.0", "", "An Ostrel Component Example", ""}));
  EXPECT_EQ(lines.join('\r'), AboutText());
  EXPECT_TRUE(box.modal);
  EXPECT_EQ(Outputs(), kEarlierResult);
  EXPECT_TRUE(form_->isVisible());
}

// With no print server there is no default printer: after Yes the form is
// recalculated, the printer's failure comes up in the error box, and the datum file
// is not made.
TEST_F(RealDialogs, FailedPrintShowsTheErrorBox) {
  // The print server is asked for the first time here, so this reaches it.
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  setenv("CUPS_SERVER", "/nonexistent/kestrane-no-cups.sock", 1);
  if (!QPrinterInfo::defaultPrinter().isNull())
    GTEST_SKIP() << "a default printer is known even without a print server ("
                 << QPrinterInfo::defaultPrinter().printerName().toStdString()
                 << "), or the print server was asked before this case";
  services_.printForReal = true;
  BoxDriver driver({kClickYes, kClickOk});

  form_->PrintBtn->click();

  ASSERT_EQ(driver.shown.size(), 2u) << "the confirmation, then the error box";
  ExpectConfirmBox(driver.shown[0], "Print results to the default printer?");
  const ShownBox& error = driver.shown[1];
  EXPECT_EQ(error.caption, "Kestrane");
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_EQ(error.text, "There is no default printer currently selected.");
  EXPECT_EQ(error.buttons, QMessageBox::Ok);
  EXPECT_EQ(services_.prints, 1);
  EXPECT_EQ(Outputs(), QStringList({kEasting, kNorthing}));
  EXPECT_FALSE(DatumFileExists());
  EXPECT_TRUE(form_->isVisible());
}

}  // namespace
}  // namespace kestrane
