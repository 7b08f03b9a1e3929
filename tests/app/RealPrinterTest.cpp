// Prints a window through QtPlatformServices::PrintForm on the real default
// printer and reads back what came out. It runs only where the default printer is
// a CUPS-PDF queue (scripts/start-printer sets one up), so that it never puts a
// page on a real printer: the PDF must have one page, showing the window at the
// top-left corner with the window's proportions.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

#include "app/PlatformServices.h"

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
  out.replace("${HOME}", QDir::homePath());
  out.replace("${USER}", qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME", "root")));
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

TEST(RealPrinter, PrintsTheWindowOnOnePage) {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (printer.isNull()) GTEST_SKIP() << "no default printer (scripts/start-printer makes one)";
  const QString device = DeviceOf(printer.printerName());
  if (!device.startsWith("cups-pdf:"))
    GTEST_SKIP() << "the default printer " << printer.printerName().toStdString()
                 << " is not a CUPS-PDF queue (device \"" << device.toStdString()
                 << "\"): no real page is printed";
  if (!RunProgram("pdfinfo", {"-v"}) && QStandardPaths::findExecutable("pdfinfo").isEmpty())
    GTEST_SKIP() << "pdfinfo (poppler-utils) is missing";

  const QString folder = PdfFolder();
  const std::set<QString> before = PdfsIn(folder);

  StandInForm form;
  form.show();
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
  EXPECT_TRUE(QRegularExpression("^Pages:\\s+1\\s*$", QRegularExpression::MultilineOption)
                  .match(*info)
                  .hasMatch())
      << info->toStdString();

  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString raster = scratch.filePath("page");
  ASSERT_TRUE(RunProgram("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, raster}));
  const QImage page(raster + ".png");
  ASSERT_FALSE(page.isNull());

  // The bounding box of what is not white.
  int left = page.width(), top = page.height(), right = -1, bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 245) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "the page is blank";
  const double width = right - left + 1, height = bottom - top + 1;
  // The window at the printer's resolution: 352 x 347 pixels at 96 per inch.
  const double dpi = 50, windowDpi = form.logicalDpiX();
  EXPECT_NEAR(width, 352 * dpi / windowDpi, 6);
  EXPECT_NEAR(height, 347 * dpi / windowDpi, 6);
  EXPECT_NEAR(width / height, 352.0 / 347.0, 0.04);
  // At the top-left corner: within the printer's margins (under an inch).
  EXPECT_LT(left, dpi);
  EXPECT_LT(top, dpi);
  EXPECT_LT(right, page.width() / 2);
  EXPECT_LT(bottom, page.height() / 2);
  QFile::remove(pdf);
}

}  // namespace
}  // namespace kestrane
