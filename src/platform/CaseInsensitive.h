#pragma once
// Names taken in any case: presets, methods, options' values and CSV header names.

#include <algorithm>
#include <cctype>
#include <string_view>

namespace kestrane {

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace kestrane
