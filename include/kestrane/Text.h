#pragma once
// Kestrane's own texts are 8-bit Latin-1, in which the degree sign is the
// single byte 0xB0 (the angle texts of kestrane/AngleText.h, the masks, the
// messages that quote them). These convert them to and from UTF-8 at a
// program's edges (terminal, files, Python), and compare names in any case.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "kestrane/Export.h"

namespace kestrane {

inline constexpr char kDegreeSign = '\xB0';

// Characters outside Latin-1 become '?'; malformed UTF-8 bytes too.
KESTRANE_API std::string Utf8ToLatin1(std::string_view utf8);
KESTRANE_API std::string Latin1ToUtf8(std::string_view latin1);

// True where a and b are the same name, ASCII letters taken in any case:
// presets, methods, options' values and CSV header names.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace kestrane
