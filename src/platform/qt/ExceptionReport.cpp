#include "platform/qt/ExceptionReport.h"

#include <cstdio>
#include <string>
#include <utility>

#include "kestrane/Text.h"

namespace kestrane {

namespace {

std::function<void(const std::exception&)>& Handler() {
  static std::function<void(const std::exception&)> handler;
  return handler;
}

// The program's messages are Latin-1; the terminal takes UTF-8.
void PrintToStderr(const char* message) noexcept {
  try {
    const std::string text = Latin1ToUtf8(message);
    std::fprintf(stderr, "%s\n", text.c_str());
  } catch (...) {
    std::fprintf(stderr, "%s\n", message);
  }
}

}  // namespace

void SetExceptionHandler(std::function<void(const std::exception&)> handler) {
  Handler() = std::move(handler);
}

void ReportException(const std::exception& failure) noexcept {
  try {
    if (Handler()) {
      Handler()(failure);
      return;
    }
  } catch (const std::exception& inner) {
    PrintToStderr(inner.what());
  } catch (...) {
    PrintToStderr("Unknown failure while reporting a failure");
  }
  PrintToStderr(failure.what());
}

}  // namespace kestrane
