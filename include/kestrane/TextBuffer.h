#pragma once
// A growable byte buffer for output text, which kestrane/NumberText.h's
// AppendFixed writes numbers into. It is reused from chunk to chunk, so once
// it has grown to a chunk's size, appending allocates nothing. Header only:
// the library and a program share its layout, not code.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace kestrane {

class TTextBuffer {
public:
  TTextBuffer() = default;
  TTextBuffer(const TTextBuffer&) = delete;
  TTextBuffer& operator=(const TTextBuffer&) = delete;
  TTextBuffer(TTextBuffer&&) noexcept = default;
  TTextBuffer& operator=(TTextBuffer&&) noexcept = default;

  const char* Data() const { return data_.get(); }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }
  std::string_view View() const { return {data_.get(), size_}; }
  void Clear() { size_ = 0; }
  // Keeps the first n bytes (n <= Size()).
  void Truncate(std::size_t n) { size_ = n; }

  // Makes room for n more bytes and returns where they go; Commit(end) then
  // sets the size to the end of what was written there.
  char* Reserve(std::size_t n) {
    if (capacity_ - size_ < n) Grow(size_ + n);
    return data_.get() + size_;
  }
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  void Append(std::string_view text) {
    char* p = Reserve(text.size());
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    size_ += text.size();
  }
  void Append(char c) {
    *Reserve(1) = c;
    ++size_;
  }

private:
  void Grow(std::size_t needed) {
    std::size_t capacity = capacity_ ? capacity_ : 4096;
    while (capacity < needed) capacity *= 2;
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kestrane
