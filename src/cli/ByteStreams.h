#pragma once
// Plain byte input and output for the converter: file descriptors in the
// program, strings and generators in the tests. No iostreams.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrane {

class TByteSource {
public:
  virtual ~TByteSource() = default;
  // Reads up to n bytes into buffer: the count read, 0 at the end of the input,
  // or -1 on a read error (ErrorText() then says why).
  virtual std::ptrdiff_t Read(char* buffer, std::size_t n) = 0;
  // True when lines arrive one by one from a person (a terminal), so that each
  // line is answered as it comes rather than when a chunk is full.
  virtual bool Interactive() const { return false; }
  virtual std::string ErrorText() const { return "read error"; }
};

class TByteSink {
public:
  virtual ~TByteSink() = default;
  // Writes all of `data`; false on a write error.
  virtual bool Write(std::string_view data) = 0;
  // True when the failed write was to a reader that has gone away (a closed pipe).
  virtual bool ReaderGone() const { return false; }
  virtual std::string ErrorText() const { return "write error"; }
};

// Reads a file descriptor it does not own.
class TFdSource : public TByteSource {
public:
  explicit TFdSource(int fd);
  std::ptrdiff_t Read(char* buffer, std::size_t n) override;
  bool Interactive() const override { return interactive_; }
  std::string ErrorText() const override;

private:
  int fd_;
  bool interactive_;
  int error_ = 0;
};

// Opens a file for reading and closes it at the end.
class TFileSource : public TFdSource {
public:
  // Opening failed when !IsOpen(); OpenErrorText() says why.
  explicit TFileSource(const std::string& path);
  ~TFileSource() override;
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;
  bool IsOpen() const { return fd_ >= 0; }
  std::string OpenErrorText() const;

private:
  struct TOpened {
    int Fd;
    int Error;
  };
  static TOpened Open(const std::string& path);
  explicit TFileSource(TOpened opened)
      : TFdSource(opened.Fd), fd_(opened.Fd), openError_(opened.Error) {}
  int fd_;
  int openError_;
};

// Writes to a file descriptor it does not own.
class TFdSink : public TByteSink {
public:
  explicit TFdSink(int fd) : fd_(fd) {}
  bool Write(std::string_view data) override;
  bool ReaderGone() const override;
  std::string ErrorText() const override;

private:
  int fd_;
  int error_ = 0;
};

// A whole text as input, handed out in reads of at most `step` bytes.
class TStringSource : public TByteSource {
public:
  explicit TStringSource(std::string text, std::size_t step = static_cast<std::size_t>(-1))
      : text_(std::move(text)), step_(step) {}
  std::ptrdiff_t Read(char* buffer, std::size_t n) override;

private:
  std::string text_;
  std::size_t step_;
  std::size_t pos_ = 0;
};

// Collects everything written.
class TStringSink : public TByteSink {
public:
  bool Write(std::string_view data) override {
    text_.append(data);
    return true;
  }
  const std::string& Text() const { return text_; }

private:
  std::string text_;
};

}  // namespace kestrane
