#pragma once
// kestrane-convert's CSV output read back, by Kestrane's own CSV reader and by
// Python's csv module (/usr/bin/python3): every row has the header's fields,
// both readers agree on them, and each input row's fields stand unchanged at
// the front of its output row (a row kept whole, as one quoted field, when it
// could not be read).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "CsvRow.h"

namespace kestrane::csv_read_back {

using TRows = std::vector<std::vector<std::string>>;

// The lines of a text as kestrane-convert reads them: LF, CR LF and a lone CR
// end one; a UTF-8 byte order mark before the first is dropped.
inline std::vector<std::string> InputLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// One row's fields by Kestrane's reader; false when it cannot be read.
inline bool ReadRow(std::string_view line, char delimiter, std::vector<std::string>& fields) {
  fields.clear();
  const TCsvRowScan scan = ScanCsvRow(line, delimiter, [&](std::size_t, std::string_view text, bool escaped) {
    std::string field;
    if (escaped)
      AppendUnescaped(field, text);
    else
      field = text;
    fields.push_back(field);
  });
  return scan.Problem == nullptr;
}

// A CSV text by Kestrane's reader, one row per line.
inline TRows ReadWithKestrane(const std::string& text, char delimiter) {
  TRows rows;
  for (const std::string& line : InputLines(text)) {
    std::vector<std::string> fields;
    EXPECT_TRUE(ReadRow(line, delimiter, fields)) << "Kestrane cannot read its own row " << line;
    rows.push_back(fields);
  }
  return rows;
}

// The same text by Python's csv module; an empty optional-like flag when
// there is no Python to ask.
inline bool ReadWithPython(const std::string& text, char delimiter, TRows& rows) {
  if (access("/usr/bin/python3", X_OK) != 0) return false;
  char dir[] = "/tmp/kestrane-csv-XXXXXX";
  if (!mkdtemp(dir)) return false;
  const std::string in = std::string(dir) + "/out.csv", result = std::string(dir) + "/rows";
  std::ofstream(in, std::ios::binary) << text;
  // Each row as its field count and each field hex-encoded after an "x", on a line.
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f, open(sys.argv[2], 'w') as out:\n"
      "    for row in csv.reader(f, delimiter=chr(int(sys.argv[3])), strict=True):\n"
      "        out.write(' '.join([str(len(row))] + ['x' + x.encode().hex() for x in row]) + '\\n')\n";
  const std::string command = "/usr/bin/python3 -c \"$KESTRANE_CSV_SCRIPT\" " + in + " " + result + " " +
                              std::to_string(static_cast<unsigned char>(delimiter));
  setenv("KESTRANE_CSV_SCRIPT", script.c_str(), 1);
  const int status = std::system(command.c_str());
  std::ifstream read(result);
  for (std::string line; std::getline(read, line);) {
    std::istringstream fields(line);
    std::size_t count = 0;
    fields >> count;
    std::vector<std::string> row;
    for (std::string hex; row.size() < count && fields >> hex;) {
      std::string field;
      for (std::size_t i = 1; i + 1 < hex.size(); i += 2)
        field += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      row.push_back(field);
    }
    rows.push_back(row);
  }
  std::remove(in.c_str());
  std::remove(result.c_str());
  rmdir(dir);
  EXPECT_EQ(status, 0) << "Python's csv module refused the output";
  return true;
}

// Checks `output`, the CSV kestrane-convert wrote for `input`: rectangular,
// read alike by both readers, each input row's fields unchanged in front.
inline void ExpectReadsBack(const std::string& input, const std::string& output, char delimiter) {
  const TRows ours = ReadWithKestrane(output, delimiter);
  if (ours.empty()) return;
  for (const auto& row : ours) EXPECT_EQ(row.size(), ours[0].size()) << "not rectangular";
  TRows python;
  if (ReadWithPython(output, delimiter, python)) {
    EXPECT_EQ(python, ours) << "Python reads it otherwise";
  }

  const std::vector<std::string> lines = InputLines(input);
  ASSERT_EQ(lines.size(), ours.size());
  std::vector<std::string> header;
  const bool headerRead = ReadRow(lines[0], delimiter, header);
  const std::size_t columns = headerRead ? header.size() : 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::vector<std::string> fields;
    const bool read = ReadRow(lines[i], delimiter, fields) && fields.size() <= columns && (i > 0 || headerRead);
    if (!read) fields = {lines[i]};  // kept whole
    if (i > 0) fields.resize(columns);  // short rows padded
    ASSERT_LE(fields.size(), ours[i].size());
    EXPECT_EQ(std::vector<std::string>(ours[i].begin(), ours[i].begin() + static_cast<std::ptrdiff_t>(fields.size())),
              fields);
  }
}

}  // namespace kestrane::csv_read_back
