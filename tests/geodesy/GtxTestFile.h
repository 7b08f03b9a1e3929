#pragma once
// GTX files made by the tests, written by hand: the 40-byte big-endian header
// and the nodes, 4-byte big-endian floats, rows from the south.

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace kestrane::test {

// A GTX file of one band: the nodes from the south-west, rows northward.
inline std::string GtxBytes(double south, double west, double dy, double dx, int rows, int columns,
                            const std::function<double(double, double)>& value) {
  std::string bytes;
  const auto put = [&](const void* v, std::size_t n) {
    unsigned char raw[8];
    std::memcpy(raw, v, n);
    if constexpr (std::endian::native == std::endian::little)
      for (std::size_t i = 0; i < n / 2; ++i) std::swap(raw[i], raw[n - 1 - i]);
    bytes.append(reinterpret_cast<const char*>(raw), n);
  };
  for (double d : {south, west, dy, dx}) put(&d, 8);
  for (std::int32_t i : {rows, columns}) put(&i, 4);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const float f = static_cast<float>(value(south + r * dy, west + c * dx));
      put(&f, 4);
    }
  return bytes;
}

}  // namespace kestrane::test
