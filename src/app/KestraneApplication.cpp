#include "app/KestraneApplication.h"

#include "app/Glyphs.h"
#include "app/PlatformServices.h"
#include "platform/Errors.h"
#include "platform/qt/ExceptionReport.h"

namespace kestrane {

KestraneApplication::KestraneApplication(int& argc, char** argv, IPlatformServices& services)
    : QApplication(argc, argv), services_(services) {
  setApplicationName(QString::fromLatin1(kApplicationTitle));
  setWindowIcon(ApplicationIcon());
  SetExceptionHandler([this](const std::exception& failure) { ShowException(failure); });
}

KestraneApplication::~KestraneApplication() { SetExceptionHandler(nullptr); }

void KestraneApplication::ShowException(const std::exception& failure) noexcept {
  try {
    QWidget* parent = activeModalWidget();
    if (!parent) parent = activeWindow();
    services_.ShowError(parent, failure);
  } catch (...) {
    // The error box itself failed: there is nowhere left to report it.
  }
}

namespace {

// Reports a failure without letting anything escape, even from the report itself.
void Report(const std::exception& failure) noexcept {
  try {
    ReportException(failure);
  } catch (...) {
  }
}

}  // namespace

bool KestraneApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    Report(failure);
  } catch (...) {
    Report(Exception("Unknown failure"));
  }
  return false;
}

}  // namespace kestrane
