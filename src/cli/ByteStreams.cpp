#include "ByteStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestrane {

TFdSource::TFdSource(int fd) : fd_(fd), interactive_(fd >= 0 && ::isatty(fd) == 1) {}

std::ptrdiff_t TFdSource::Read(char* buffer, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, n);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    error_ = errno;
    return -1;
  }
}

std::string TFdSource::ErrorText() const { return std::strerror(error_); }

TFileSource::TFileSource(const std::string& path) : TFileSource(Open(path)) {}

TFileSource::TOpened TFileSource::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {-1, errno};
  // A directory opens but cannot be read: say so now.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {-1, EISDIR};
  }
  return {fd, 0};
}

TFileSource::~TFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::string TFileSource::OpenErrorText() const { return std::strerror(openError_); }

bool TFdSink::Write(std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t put = ::write(fd_, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    p += put;
    left -= static_cast<std::size_t>(put);
  }
  return true;
}

bool TFdSink::ReaderGone() const { return error_ == EPIPE; }

std::string TFdSink::ErrorText() const { return std::strerror(error_); }

std::ptrdiff_t TStringSource::Read(char* buffer, std::size_t n) {
  const std::size_t count = std::min({n, step_, text_.size() - pos_});
  std::memcpy(buffer, text_.data() + pos_, count);
  pos_ += count;
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace kestrane
