// Prints windows through QtPlatformServices::PrintForm on the real default printer
// and reads back what came out: a stand-in and the program's own main window. It
// runs only where the default printer is a CUPS-PDF queue (scripts/start-printer
// sets one up), so that it never puts a page on a real printer: the PDF must have
// one page, showing the window at the top-left corner with the window's
// proportions, and for the main window its result in the outputs.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <optional>
#include <set>
#include <string>

#include "app/PlatformServices.h"
#include "app/UMain1.h"
#include "kestrane/LocaleNumber.h"

namespace kestrane {
namespace {

// Runs a program (no shell) and gives its standard output, or nothing on failure.
std::optional<QString> RunProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return std::nullopt;
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The device of a CUPS queue ("cups-pdf:/" for a CUPS-PDF one).
QString DeviceOf(const QString& queue) {
  const auto out = RunProgram("lpstat", {"-v", queue});
  if (!out) return {};
  const auto match = QRegularExpression(": (\\S+)\\s*$").match(out->trimmed());
  return match.hasMatch() ? match.captured(1) : QString();
}

// Where CUPS-PDF writes: KESTRANE_PDF_DIR if set, else the Out setting of its
// configuration with ${HOME} and ${USER} of the user printing.
QString PdfFolder() {
  const QString fromEnvironment = qEnvironmentVariable("KESTRANE_PDF_DIR");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  QFile conf("/etc/cups/cups-pdf.conf");
  QString out = "${HOME}/PDF";
  if (conf.open(QIODevice::ReadOnly)) {
    for (const QString& line : QString::fromLocal8Bit(conf.readAll()).split('\n')) {
      const auto match = QRegularExpression("^\\s*Out\\s+(\\S.*?)\\s*$").match(line);
      if (match.hasMatch()) out = match.captured(1);
    }
  }
  // CUPS-PDF takes them from the printing user's account, not the environment.
  const passwd* user = getpwuid(getuid());
  out.replace("${HOME}", user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath());
  out.replace("${USER}", user ? QString::fromLocal8Bit(user->pw_name) : qEnvironmentVariable("USER"));
  return out;
}

std::set<QString> PdfsIn(const QString& folder) {
  const QStringList names = QDir(folder).entryList({"*.pdf"}, QDir::Files);
  return {names.begin(), names.end()};
}

// A stand-in for the main window: its client size, a few labels and edits.
class StandInForm : public QWidget {
public:
  StandInForm() {
    setWindowTitle("Kestrane");
    setFixedSize(352, 347);
    int top = 16;
    for (const char* caption : {"Latitude", "Longitude", "Central Meridian"}) {
      (new QLabel(caption, this))->setGeometry(24, top, 121, 13);
      (new QLineEdit("33\u00B039'42.6650\"S", this))->setGeometry(24, top + 16, 121, 21);
      top += 48;
    }
    (new QPushButton("Calc EN", this))->setGeometry(24, 160, 121, 25);
    (new QLineEdit("344,149.616", this))->setGeometry(24, 208, 121, 21);
    (new QLineEdit("6,274,068.836", this))->setGeometry(24, 248, 121, 21);
    int left = 16;
    for (const char* caption : {"Print...", "Help...", "About...", "Exit..."}) {
      (new QPushButton(caption, this))->setGeometry(left, 304, 75, 25);
      left += 85;
    }
  }
};

// What came out of the printer for one window.
struct PrintedPage {
  QString info;   // pdfinfo's report
  QImage raster;  // at kRasterDpi
};

constexpr int kRasterDpi = 50;

// Skips the test (GTEST_SKIP in the caller) unless the default printer is a
// CUPS-PDF queue and poppler-utils are there; empty when all is ready.
std::optional<std::string> WhyNotPrinting() {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (printer.isNull()) return "no default printer (scripts/start-printer makes one)";
  const QString device = DeviceOf(printer.printerName());
  if (!device.startsWith("cups-pdf:"))
    return "the default printer " + printer.printerName().toStdString() +
           " is not a CUPS-PDF queue (device \"" + device.toStdString() +
           "\"): no real page is printed";
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||
      QStandardPaths::findExecutable("pdftoppm").isEmpty())
    return "pdfinfo or pdftoppm (poppler-utils) is missing";
  return std::nullopt;
}

// Prints `form` through QtPlatformServices::PrintForm and reads back the PDF that
// CUPS-PDF writes for the job (then removes it).
void PrintAndRead(QWidget& form, PrintedPage& page) {
  const QString folder = PdfFolder();
  const std::set<QString> before = PdfsIn(folder);

  QtPlatformServices services;
  services.PrintForm(&form);

  // CUPS-PDF writes the file after the job has gone through the queue.
  QString pdf;
  QElapsedTimer waited;
  waited.start();
  while (pdf.isEmpty() && waited.elapsed() < 60000) {
    for (const QString& name : PdfsIn(folder))
      if (!before.count(name)) pdf = QDir(folder).filePath(name);
    if (pdf.isEmpty()) QThread::msleep(100);
  }
  ASSERT_FALSE(pdf.isEmpty()) << "no new PDF appeared in " << folder.toStdString();
  // Wait until the writer has finished it (pdfinfo reads it whole).
  std::optional<QString> info;
  while (!(info = RunProgram("pdfinfo", {pdf})) && waited.elapsed() < 60000) QThread::msleep(100);
  ASSERT_TRUE(info) << "pdfinfo could not read " << pdf.toStdString();
  page.info = *info;

  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString raster = scratch.filePath("page");
  ASSERT_TRUE(RunProgram("pdftoppm", {"-r", QString::number(kRasterDpi), "-png", "-singlefile",
                                      pdf, raster}));
  page.raster = QImage(raster + ".png");
  ASSERT_FALSE(page.raster.isNull());
  QFile::remove(pdf);
}

// One page, the window's image at its top-left corner, at the printer's scale
// (one window pixel per 1/96 inch, as the window is laid out) and in its proportions.
// `window` receives where the window's image lies on the raster.
void ExpectTheWindowOnOnePage(const PrintedPage& page, const QWidget& form, QRect& window) {
  EXPECT_TRUE(QRegularExpression("^Pages:\\s+1\\s*$", QRegularExpression::MultilineOption)
                  .match(page.info)
                  .hasMatch())
      << page.info.toStdString();

  // The bounding box of what is not white.
  const QImage& image = page.raster;
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 245) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "the page is blank";
  window = QRect(QPoint(left, top), QPoint(right, bottom));
  const double width = right - left + 1, height = bottom - top + 1;
  const double dpi = kRasterDpi, windowDpi = form.logicalDpiX();
  EXPECT_NEAR(width, form.width() * dpi / windowDpi, 6);
  EXPECT_NEAR(height, form.height() * dpi / windowDpi, 6);
  EXPECT_NEAR(width / height, 352.0 / 347.0, 0.04);
  // At the top-left corner: within the printer's margins (under an inch).
  EXPECT_LT(left, dpi);
  EXPECT_LT(top, dpi);
  EXPECT_LT(right, image.width() / 2);
  EXPECT_LT(bottom, image.height() / 2);
  // Not just a frame: the controls are drawn inside it, so a good share of the
  // box is not the window's plain background.
  int marked = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (image.pixel(x, y) != image.pixel(left + 2, bottom - 2)) ++marked;
  EXPECT_GT(marked, width * height / 20) << "the window's image is nearly empty";
}

// Pixels in `area` that are clearly blue.
int BluePixels(const QImage& image, const QRect& area) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60) ++count;
    }
  return count;
}

TEST(RealPrinter, PrintsAWindowOnOnePage) {
  if (const auto why = WhyNotPrinting()) GTEST_SKIP() << *why;
  StandInForm form;
  form.show();
  PrintedPage page;
  ASSERT_NO_FATAL_FAILURE(PrintAndRead(form, page));
  QRect window;
  ExpectTheWindowOnOnePage(page, form, window);
}

// The program's own window, as Print... prints it: activated, "Calc EN" run, then
// printed through the same services the program uses.
TEST(RealPrinter, PrintsTheMainWindowWithItsResult) {
  if (const auto why = WhyNotPrinting()) GTEST_SKIP() << *why;
  QtPlatformServices services;
  TForm1 form(services, kEnglishFormatSettings);
  form.show();  // runs FormActivate
  ASSERT_EQ(form.DatumSet->currentText(), "WGS84 South");
  form.CalcBtnClick(form.CalcBtn);
  ASSERT_EQ(form.Edit1->text(), "344,149.616");
  ASSERT_EQ(form.Edit2->text(), "6,274,068.836");

  PrintedPage page;
  ASSERT_NO_FATAL_FAILURE(PrintAndRead(form, page));
  QRect window;
  ASSERT_NO_FATAL_FAILURE(ExpectTheWindowOnOnePage(page, form, window));
  // The two outputs are the only blue text in the window: the page shows the
  // result in them, and nowhere else.
  const double scale = double(kRasterDpi) / form.logicalDpiX();
  const auto onPage = [&](const QWidget* control) {
    const QRect r = control->geometry();
    return QRect(window.left() + qRound(r.left() * scale), window.top() + qRound(r.top() * scale),
                 qRound(r.width() * scale), qRound(r.height() * scale));
  };
  EXPECT_GT(BluePixels(page.raster, onPage(form.Edit1)), 5) << "no easting on the page";
  EXPECT_GT(BluePixels(page.raster, onPage(form.Edit2)), 5) << "no northing on the page";
  const QRect aboveCalc(window.topLeft(), QSize(window.width(), qRound(155 * scale)));
  EXPECT_EQ(BluePixels(page.raster, aboveCalc), 0) << "blue text above the outputs";
}

}  // namespace
}  // namespace kestrane
