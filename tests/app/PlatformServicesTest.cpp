// The desktop services as the program uses them: the text of the error box, the
// boxes' captions, icons and buttons, how the confirmation answers, where the
// boxes stand, opening a document (in the viewer, without a shell, or in a window
// of the program's own), and the failure to print without a default printer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/PlatformServices.h"
#include "kestrane/Errors.h"
#include "platform/qt/core/WidgetErrors.h"

namespace kestrane {
namespace {

TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterSortingAfterIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"abc", "abc."},
      {"abc.", "abc."},
      {"abc!", "abc!"},  // '!' sorts before '.'
      {"", ""},          // no lone full stop for an empty message
      {"There is no default printer currently selected",
       "There is no default printer currently selected."},
      {"Value 5", "Value 5."},   // digits sort after '.'
      {"path a/", "path a/."},   // so does '/'
      {"a-", "a-"},              // '-' and ',' sort before it
      {"a,", "a,"},
      {"(a)", "(a)"},
      {"trailing ", "trailing "},
      {"'12x' is not a valid number", "'12x' is not a valid number."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorBoxText(QString::fromLatin1(c.message)), QString::fromLatin1(c.shown))
        << "message \"" << c.message << "\"";
  }
  // A character beyond ASCII (the degree sign) sorts after '.' as well.
  EXPECT_EQ(ErrorBoxText(QString::fromLatin1("12\xB0")), QString::fromLatin1("12\xB0."));
}

// What one built box should look like.
struct BoxShape {
  const char* name;
  std::function<std::unique_ptr<QMessageBox>()> make;
  QString caption;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton;
  QMessageBox::StandardButton escapeButton;
};

TEST(MessageBoxes, HaveTheirCaptionIconAndButtons) {
  const EPrinter failure("There is no default printer currently selected");
  const BoxShape shapes[] = {
      {"confirmation", [] { return MakeConfirmBox(nullptr, "Bye for now?"); }, "Confirm",
       "Bye for now?", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Yes, QMessageBox::No},
      {"plain message", [] { return MakeMessageBox(nullptr, "Error reading datum parameters!"); },
       "Kestrane", "Error reading datum parameters!", QMessageBox::NoIcon, QMessageBox::Ok,
       QMessageBox::Ok, QMessageBox::Ok},
      {"information", [] { return MakeInformationBox(nullptr, "About", "Kestrane"); }, "About",
       "Kestrane", QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok},
      {"error", [&] { return MakeErrorBox(nullptr, failure); }, "Kestrane",
       "There is no default printer currently selected.", QMessageBox::Critical,
       QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok},
  };
  for (const BoxShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const auto box = shape.make();
    EXPECT_EQ(box->windowTitle(), shape.caption);
    EXPECT_EQ(box->text(), shape.text);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), shape.icon);
    EXPECT_EQ(box->standardButtons(), shape.buttons);
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(shape.defaultButton));
    EXPECT_EQ(box->escapeButton(), box->button(shape.escapeButton));
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
  }
}

TEST(MessageBoxes, ErrorBoxReadsTheMessageAsLatin1) {
  const auto box = MakeErrorBox(nullptr, EConvertError::NotANumber("33\xB0" "39'"));
  EXPECT_EQ(box->text(), QString::fromUtf8("'33\u00B039'' is not a valid number."));
}

// Another program of the package sets its own title: its plain and error boxes
// and its document windows carry it; the confirmation keeps "Confirm".
TEST(MessageBoxes, CaptionsFollowTheApplicationsTitle) {
  ASSERT_EQ(ApplicationTitle(), QString::fromLatin1(kApplicationTitle));
  SetApplicationTitle(QStringLiteral("Kestrane Grid to Geographic"));
  const EConvertError failure("northing 30000000.000 lies beyond the pole");
  const QStringList captions = {MakeMessageBox(nullptr, "Error reading Easting!")->windowTitle(),
                                MakeErrorBox(nullptr, failure)->windowTitle(),
                                MakeConfirmBox(nullptr, "Bye for now?")->windowTitle()};
  QWidget* document = ShowDocumentWindow(nullptr, QStringLiteral("Readme.txt"));
  const QString documentCaption = document->windowTitle();
  document->close();
  SetApplicationTitle(QString::fromLatin1(kApplicationTitle));
  EXPECT_EQ(captions, QStringList({"Kestrane Grid to Geographic", "Kestrane Grid to Geographic",
                                   "Confirm"}));
  EXPECT_EQ(documentCaption, QStringLiteral("Readme.txt - Kestrane Grid to Geographic"));
  EXPECT_EQ(MakeMessageBox(nullptr, "x")->windowTitle(), QStringLiteral("Kestrane"));
}

TEST(MessageBoxes, TextIsNeverTakenForRichText) {
  const auto box = MakeMessageBox(nullptr, "<b>bold</b>");
  box->show();
  bool shownLiterally = false;
  for (const QLabel* label : box->findChildren<QLabel*>())
    shownLiterally |= label->text() == "<b>bold</b>" && label->textFormat() == Qt::PlainText;
  EXPECT_TRUE(shownLiterally);
  box->hide();
}

// Runs `act` on the modal box once its event loop is running, then returns what
// Confirm returned.
TModalResult ConfirmAnd(const std::function<void(QMessageBox&)>& act) {
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr) << "no modal box is showing";
    act(*box);
  });
  QtPlatformServices services;
  return services.Confirm(nullptr, "Print results to the default printer?");
}

void Key(QWidget& target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(&target, &press);
  QApplication::sendEvent(&target, &release);
}

TEST(Confirm, OnlyYesProceeds) {
  const struct {
    const char* how;
    std::function<void(QMessageBox&)> act;
    TModalResult expected;
  } cases[] = {
      {"Enter (Yes is the default)", [](QMessageBox& b) { Key(b, Qt::Key_Return); }, mrYes},
      {"Yes clicked", [](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); }, mrYes},
      {"No clicked", [](QMessageBox& b) { b.button(QMessageBox::No)->click(); }, mrNo},
      {"Escape", [](QMessageBox& b) { Key(b, Qt::Key_Escape); }, mrNo},
      {"the close box", [](QMessageBox& b) { b.close(); }, mrNo},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConfirmAnd(c.act), c.expected) << c.how;
  }
}

TEST(Confirm, StandsInTheMiddleOfTheScreenNotOverItsParent) {
  QWidget parent;
  parent.setGeometry(10, 10, 200, 100);
  parent.show();
  QPoint centre, screenCentre;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    centre = box->frameGeometry().center();
    screenCentre = box->screen()->availableGeometry().center();
    qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
  });
  QtPlatformServices services;
  services.Confirm(&parent, "Bye for now?");
  EXPECT_LE((centre - screenCentre).manhattanLength(), 2)
      << "box centre " << centre.x() << "," << centre.y() << ", screen centre "
      << screenCentre.x() << "," << screenCentre.y();
}

// The document's path reaches the viewer as given: nothing in it is read by a
// shell. The viewer (here `touch`) succeeds, so no window of the program's own
// comes up.
TEST(OpenDocument, HandsThePathToTheViewerWithoutAShell) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = "a b;touch injected $(touch injected2) `touch injected3` >x";
  QtPlatformServices services(QStringLiteral("touch"));
  QWidget parent;
  services.OpenDocument(&parent, dir.filePath(name));

  // The viewer runs on its own; wait (up to a generous limit) for its file and
  // for the program to hear that it ended.
  QElapsedTimer waited;
  waited.start();
  while (parent.findChildren<QProcess*>().size() > 0 && waited.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(name)));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{name});
  EXPECT_TRUE(parent.findChildren<QPlainTextEdit*>().isEmpty());
  EXPECT_TRUE(parent.findChildren<QProcess*>().isEmpty()) << "the ended viewer is deleted";
}

// The text windows of the program's own that OpenDocument has opened, once it
// has heard from the viewer.
QList<QPlainTextEdit*> DocumentWindowsAfterViewer(QWidget& parent, int expected) {
  QElapsedTimer waited;
  waited.start();
  while (parent.findChildren<QPlainTextEdit*>().size() < expected && waited.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return parent.findChildren<QPlainTextEdit*>();
}

// With no viewer to start, or one that fails (xdg-open's exit status 3: no tool
// for the type), each call opens the document in a read-only text window of
// the program's own, not modal, which the user can close.
TEST(OpenDocument, ShowsTheDocumentItselfWhenNoViewerShowsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile readme(dir.filePath("Readme.txt"));
  ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
  readme.write("Kestrane\n33\xC2\xB0" "39'42.665\"S\n");
  readme.close();
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  const QString failing = bin.filePath("failing-viewer");
  QFile script(failing);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\nexit 3\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);

  for (const QString& viewer : {QStringLiteral("/nonexistent/kestrane-no-such-viewer"), failing}) {
    SCOPED_TRACE(viewer.toStdString());
    QtPlatformServices services(viewer);
    QWidget parent;
    parent.show();
    services.OpenDocument(&parent, readme.fileName());
    services.OpenDocument(&parent, readme.fileName());
    const QList<QPlainTextEdit*> windows = DocumentWindowsAfterViewer(parent, 2);
    ASSERT_EQ(windows.size(), 2) << "one window for each call";
    for (QPlainTextEdit* window : windows) {
      EXPECT_TRUE(window->isWindow());
      EXPECT_TRUE(window->isVisible());
      EXPECT_TRUE(window->isReadOnly());
      EXPECT_EQ(window->windowModality(), Qt::NonModal);
      EXPECT_EQ(window->windowTitle(), readme.fileName() + " - Kestrane");
      EXPECT_EQ(window->toPlainText(), QString::fromUtf8("Kestrane\n33°39'42.665\"S\n"));
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    windows[0]->close();  // deleted on closing
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(parent.findChildren<QPlainTextEdit*>().size(), 1);
  }
}

TEST(OpenDocument, SaysWhyADocumentCannotBeRead) {
  QtPlatformServices services(QStringLiteral("/nonexistent/kestrane-no-such-viewer"));
  QWidget parent;
  services.OpenDocument(&parent, QStringLiteral("/nonexistent/Readme.txt"));
  const QList<QPlainTextEdit*> windows = DocumentWindowsAfterViewer(parent, 1);
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows[0]->toPlainText().startsWith(
      QStringLiteral("\"/nonexistent/Readme.txt\" could not be read: ")))
      << windows[0]->toPlainText().toStdString();
}

// Readme.txt is laid out in columns: the program's own window shows it in the
// system's fixed-pitch font, whatever font the window it was opened from has
// (the form's is a proportional one).
TEST(DocumentWindow, ShowsTheDocumentInTheFixedPitchFont) {
  QWidget form;
  QFont proportional(QStringLiteral("Liberation Sans"));
  proportional.setPixelSize(11);
  form.setFont(proportional);
  QWidget* document = ShowDocumentWindow(&form, QStringLiteral("/nonexistent/Readme.txt"));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  EXPECT_EQ(document->font().family(), fixed.family());
  // Fixed pitch as a reader sees it: narrow, wide and middling letters, digits
  // and blanks all take the same advance, so the columns line up. (Whether
  // fontconfig marks the font as monospaced is no test of that: Noto Sans Mono,
  // a common system monospace, does not say so.)
  const QFontMetrics metrics(document->font());
  const QString family = QFontInfo(document->font()).family();
  const int advance = metrics.horizontalAdvance(QStringLiteral("iiii"));
  EXPECT_GT(advance, 0) << family.toStdString();
  for (const char* letters : {"WWWW", "mmmm", "llll", "0000", "    ", ".,;:"})
    EXPECT_EQ(metrics.horizontalAdvance(QString::fromLatin1(letters)), advance)
        << family.toStdString() << ": \"" << letters << "\" against \"iiii\"";
  // The form's own proportional font fails the same measure.
  const QFontMetrics formMetrics(proportional);
  EXPECT_NE(formMetrics.horizontalAdvance(QStringLiteral("iiii")),
            formMetrics.horizontalAdvance(QStringLiteral("WWWW")));
  document->close();
}

// With no print server to ask there is no default printer; the failure carries
// the message the error box shows.
TEST(PrintForm, FailsWithoutADefaultPrinter) {
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  setenv("CUPS_SERVER", "/nonexistent/kestrane-no-cups.sock", 1);
  if (!QPrinterInfo::defaultPrinter().isNull())
    GTEST_SKIP() << "a default printer is known even without a print server ("
                 << QPrinterInfo::defaultPrinter().printerName().toStdString() << ")";
  QWidget form;
  form.resize(352, 347);
  QtPlatformServices services;
  try {
    services.PrintForm(&form);
    FAIL() << "printed without a default printer";
  } catch (const EPrinter& failure) {
    EXPECT_STREQ(failure.what(), "There is no default printer currently selected");
  }
}

}  // namespace
}  // namespace kestrane
