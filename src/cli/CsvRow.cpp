#include "CsvRow.h"

namespace kestrane {

void AppendUnescaped(std::string& plain, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    plain += text[i];
    if (text[i] == '"') ++i;
  }
}

void AppendQuotedField(TTextBuffer& out, std::string_view text) {
  out.Append('"');
  for (char c : text) {
    if (c == '"') out.Append('"');
    out.Append(c);
  }
  out.Append('"');
}

void AppendCsvField(TTextBuffer& out, std::string_view field, char delimiter) {
  const char special[] = {delimiter, '"', '\r', '\n'};
  if (field.find_first_of(std::string_view(special, sizeof special)) != std::string_view::npos)
    AppendQuotedField(out, field);
  else
    out.Append(field);
}

void AppendRepeated(TTextBuffer& out, char c, std::size_t n) {
  char* p = out.Reserve(n);
  std::fill(p, p + n, c);
  out.Commit(p + n);
}

}  // namespace kestrane
