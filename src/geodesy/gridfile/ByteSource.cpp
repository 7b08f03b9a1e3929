#include "geodesy/gridfile/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kestrane/Grids.h"

namespace kestrane::grid {

void TMemorySource::Read(std::uint64_t offset, std::size_t size, void* to) const {
  std::memcpy(to, bytes_.data() + offset, size);
}

TFileSource::TFileSource(const std::string& path, const char* name) : name_(name) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw EGridFileError(std::string(name) + " cannot be opened: " + std::strerror(errno));
  struct stat status;
  if (::fstat(fd_, &status) != 0) {
    const int error = errno;
    ::close(fd_);
    throw EGridFileError(std::string(name) + " cannot be read: " + std::strerror(error));
  }
  // A device or a pipe has no length to check the counts against.
  if (!S_ISREG(status.st_mode)) {
    ::close(fd_);
    throw EGridFileError(std::string(name) + " is not a regular file");
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
}

TFileSource::~TFileSource() { ::close(fd_); }

void TFileSource::Read(std::uint64_t offset, std::size_t size, void* to) const {
  char* at = static_cast<char*>(to);
  while (size > 0) {
    const ssize_t n = ::pread(fd_, at, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EGridFileError(std::string(name_) + " cannot be read: " + std::strerror(errno));
    // The file grew shorter since its length was read.
    if (n == 0) throw EGridFileError(std::string(name_) + " cannot be read: it ends before its length");
    at += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace kestrane::grid
