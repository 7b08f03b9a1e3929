#pragma once
// The program's 8-bit Latin-1 texts (the degree sign is the byte 0xB0) as Qt
// strings and back: the one place where a std::string meets a QString.

#include <QString>
#include <string>
#include <string_view>

namespace kestrane {

// Each byte becomes the character of that code.
inline QString FromLatin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Each character becomes its byte; a character outside Latin-1 becomes '?'.
inline std::string ToLatin1(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Whether every character of `text` is in Latin-1.
inline bool IsLatin1(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0xFF) return false;
  return true;
}

}  // namespace kestrane
