#include "app/PlatformServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

#include "app/AboutText.h"
#include "kestrane/Errors.h"
#include "platform/qt/core/WidgetErrors.h"
#include "platform/qt/ExceptionReport.h"
#include "platform/qt/QtLatin1.h"

namespace kestrane {

namespace {
QString& TitleOfApplication() {
  static QString title = QString::fromLatin1(kApplicationTitle);
  return title;
}
}  // namespace

QString ApplicationTitle() { return TitleOfApplication(); }

void SetApplicationTitle(const QString& title) { TitleOfApplication() = title; }

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.'))
    return message + QLatin1Char('.');
  return message;
}

namespace {

// A message box that comes up in the middle of the screen its parent is on
// (or the primary screen), rather than over its parent.
class CentredMessageBox : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sizes the box to its text
    QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
};

std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, const QString& caption,
                                     const QString& text, QMessageBox::StandardButtons buttons,
                                     QWidget* parent) {
  // A lone CR ends a line in the program's texts (the About text), not in a Qt label.
  auto box = std::make_unique<CentredMessageBox>(icon, caption, ForDisplay(text), buttons, parent);
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

// The program's own messages are 8-bit Latin-1 texts (the degree sign is 0xB0).
QString MessageOf(const std::exception& failure) { return FromLatin1(failure.what()); }

}  // namespace

std::unique_ptr<QMessageBox> MakeConfirmBox(QWidget* parent, const QString& question) {
  auto box = MakeBox(QMessageBox::Question, QStringLiteral("Confirm"), question,
                     QMessageBox::Yes | QMessageBox::No, parent);
  box->setDefaultButton(QMessageBox::Yes);
  box->setEscapeButton(QMessageBox::No);  // also what the close box does
  return box;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text) {
  auto box = MakeBox(QMessageBox::NoIcon, ApplicationTitle(), text,
                     QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  return box;
}

std::unique_ptr<QMessageBox> MakeInformationBox(QWidget* parent, const QString& caption,
                                                const QString& text) {
  auto box = MakeBox(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  return box;
}

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const std::exception& failure) {
  auto box = MakeBox(QMessageBox::Critical, ApplicationTitle(),
                     ErrorBoxText(MessageOf(failure)), QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  return box;
}

TModalResult QtPlatformServices::Confirm(QWidget* parent, const QString& question) {
  auto box = MakeConfirmBox(parent, question);
  return box->exec() == QMessageBox::Yes ? mrYes : mrNo;
}

void QtPlatformServices::ShowMessage(QWidget* parent, const QString& text) {
  MakeMessageBox(parent, text)->exec();
}

void QtPlatformServices::ShowInformation(QWidget* parent, const QString& caption,
                                         const QString& text) {
  MakeInformationBox(parent, caption, text)->exec();
}

void QtPlatformServices::ShowError(QWidget* parent, const std::exception& failure) {
  MakeErrorBox(parent, failure)->exec();
}

void QtPlatformServices::PrintForm(QWidget* form) {
  const QPrinterInfo target = QPrinterInfo::defaultPrinter();
  if (target.isNull()) throw EPrinter("There is no default printer currently selected");

  QPrinter printer(target, QPrinter::HighResolution);
  printer.setDocName(ApplicationTitle());
  printer.setCopyCount(1);

  QPainter painter;
  if (!painter.begin(&printer))
    throw EPrinter("Printing on " + ToLatin1(target.printerName()) + " could not start");
  // The window as its controls paint themselves, at the printer's resolution:
  // one window pixel becomes (printer dpi / screen dpi) printer pixels, and the
  // image stands at the top-left corner of the page's printable area.
  const qreal scaleX = qreal(printer.logicalDpiX()) / form->logicalDpiX();
  const qreal scaleY = qreal(printer.logicalDpiY()) / form->logicalDpiY();
  painter.scale(scaleX, scaleY);
  form->render(&painter, QPoint(), QRegion(form->rect()),
               QWidget::DrawWindowBackground | QWidget::DrawChildren);
  if (!painter.end() || printer.printerState() == QPrinter::Error)
    throw EPrinter("Printing on " + ToLatin1(target.printerName()) + " failed");
}

QWidget* ShowDocumentWindow(QWidget* parent, const QString& path) {
  auto* window = new QPlainTextEdit(parent);
  window->setObjectName(QStringLiteral("DocumentWindow"));
  window->setWindowFlag(Qt::Window);  // a window of its own, not a part of its parent
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(path + QStringLiteral(" - ") + ApplicationTitle());
  window->setReadOnly(true);
  window->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Readme.txt is laid out in columns, for a fixed-pitch viewer.
  window->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    window->setPlainText(QString::fromUtf8(file.readAll()));
  }
  if (file.error() != QFileDevice::NoError) {
    window->setPlainText(QStringLiteral("\"%1\" could not be read: %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
  }
  // A viewer closes as other viewers do: Escape and Ctrl+W (the platform's
  // Close key), as well as the window manager's close.
  QList<QKeySequence> closing = QKeySequence::keyBindings(QKeySequence::Close);
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
    if (!closing.contains(keys)) closing << keys;  // one shortcut each: a key taken twice acts on neither
  for (const QKeySequence& keys : closing) {
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
  }
  window->resize(640, 480);
  window->show();
  return window;
}

void QtPlatformServices::OpenDocument(QWidget* parent, const QString& path) {
  // The viewer runs on its own (its arguments reach it as given, with no shell);
  // only its failure comes back, to show the document in the program's own
  // window instead. It belongs to the window it was opened from, or to the
  // application.
  auto* viewer = new QProcess(parent ? static_cast<QObject*>(parent) : QCoreApplication::instance());
  viewer->setProgram(documentViewer_);
  viewer->setArguments({path});
  viewer->setStandardInputFile(QProcess::nullDevice());
  viewer->setProcessChannelMode(QProcess::ForwardedChannels);
  const QPointer<QWidget> owner = parent;
  const auto showInstead = [owner, path, hadParent = parent != nullptr] {
    if (hadParent && !owner) return;  // its window is gone
    ShowDocumentWindow(owner, path);
  };
  QObject::connect(viewer, &QProcess::errorOccurred, viewer,
                   [viewer, showInstead](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;  // finished follows
                     viewer->deleteLater();
                     RunReportingFailures(showInstead);
                   });
  QObject::connect(viewer, &QProcess::finished, viewer,
                   [viewer, showInstead](int code, QProcess::ExitStatus status) {
                     viewer->deleteLater();
                     if (status != QProcess::NormalExit || code != 0)
                       RunReportingFailures(showInstead);
                   });
  viewer->start();
}

}  // namespace kestrane
