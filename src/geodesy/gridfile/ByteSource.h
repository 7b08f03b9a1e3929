#pragma once
// Where a grid reader takes its bytes from: bytes in memory, or a regular file
// read piece by piece, never more than the reader asks for, so that a file's
// counts are checked against its length before its nodes are read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrane::grid {

class TByteSource {
public:
  virtual ~TByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Copies `size` bytes from `offset`, which the caller has checked lie within
  // Size(); EGridFileError where the file cannot be read.
  virtual void Read(std::uint64_t offset, std::size_t size, void* to) const = 0;
};

class TMemorySource : public TByteSource {
public:
  explicit TMemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  void Read(std::uint64_t offset, std::size_t size, void* to) const override;

private:
  std::string_view bytes_;
};

// A regular file, opened for reading; EGridFileError ("<name> cannot be opened:
// No such file or directory", "<name> is not a regular file") where it cannot
// serve. `name` begins the messages: "NTv2 file", "grid file".
class TFileSource : public TByteSource {
public:
  TFileSource(const std::string& path, const char* name);
  ~TFileSource() override;
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;
  std::uint64_t Size() const override { return size_; }
  void Read(std::uint64_t offset, std::size_t size, void* to) const override;

private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  const char* name_;
};

}  // namespace kestrane::grid
