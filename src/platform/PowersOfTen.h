#pragma once
// 10^0 to 10^19, every power of ten a 64-bit unsigned integer holds.

#include <array>
#include <cstdint>

namespace kestrane {

inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;  // wraps once, after the last entry is written
  }
  return powers;
}();

}  // namespace kestrane
