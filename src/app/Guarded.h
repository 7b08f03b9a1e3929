#pragma once
// A handler connected to a Qt signal runs inside Qt's own code, which is not
// built to be unwound by an exception: a failure passing through it may leak or
// leave Qt's state half-changed. Guarded wraps a handler so that whatever it lets
// escape is handed to the default error box (ReportException) right where it
// happens, and the signal returns normally. KestraneApplication::notify remains
// the net for failures anywhere else.
//
//   connect(PrintBtn, &QPushButton::clicked, this, Guarded([this] { PrintBtnClick(PrintBtn); }));

#include <utility>

#include "platform/qt/ExceptionReport.h"

namespace kestrane {

template <class Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)]() mutable noexcept {
    RunReportingFailures(handler);
  };
}

}  // namespace kestrane
