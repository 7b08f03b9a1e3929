#pragma once
// Where failures go that arise inside Qt's event handling (a masked field's
// validation on leaving or on Enter, and whatever else a widget catches there).
// No exception may unwind through Qt's event loop, so the widget catches it and
// hands it to ReportException; the application installs a handler that shows its
// error box. Until one is installed (or after SetExceptionHandler(nullptr)) the
// message is written to stderr.

#include <exception>
#include <functional>
#include <stdexcept>

namespace kestrane {

void SetExceptionHandler(std::function<void(const std::exception&)> handler);

// Hands the failure to the installed handler. Never throws: a handler that throws
// has its own failure written to stderr.
void ReportException(const std::exception& failure) noexcept;

// Runs `work` (an event handler's) and hands whatever it lets escape to
// ReportException, so that nothing unwinds into Qt's code.
template <class Work>
void RunReportingFailures(Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& failure) {
    ReportException(failure);
  } catch (...) {
    ReportException(std::runtime_error("Unknown failure"));
  }
}

}  // namespace kestrane
