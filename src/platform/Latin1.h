#pragma once
// The program's own texts are 8-bit Latin-1, in which the degree sign is the
// single byte 0xB0. These convert them to and from UTF-8 at the edges (terminal,
// files, test sources).

#include <string>
#include <string_view>

namespace kestrane {

inline constexpr char kDegreeSign = '\xB0';

// Characters outside Latin-1 become '?'; malformed UTF-8 bytes too.
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace kestrane
