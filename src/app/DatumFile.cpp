#include "app/DatumFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace kestrane {

namespace {

constexpr std::string_view kDatumFileText =
    "\r\n"
    "Kestrane_Datum.txt {this file is not created if it exist}\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "\r\n";

// Writes all of `text`, resuming after partial writes. False on an error.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void CreateDatumFileIfAbsent() noexcept {
  // O_EXCL fails on anything already there, links included (never followed);
  // O_NOFOLLOW says the same once more for a reader of this line.
  int fd;
  do {
    fd = ::open(kDatumFileName, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  WriteAll(fd, kDatumFileText);
  ::close(fd);
}

}  // namespace kestrane
