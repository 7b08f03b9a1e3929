#pragma once
// Running kestrane-convert's command in the tests: arguments and standard
// input in, exit status, standard output and standard error out.

#include <sstream>
#include <string>
#include <vector>

#include "ByteStreams.h"
#include "ConvertCommand.h"

namespace kestrane::test {

struct TRun {
  int Status;
  std::string Out, Err;
};

inline TRun RunCommand(const std::vector<std::string>& args, const std::string& input = "") {
  TStringSource in(input);
  TStringSink out, err;
  const int status = RunConvert(args, in, out, err);
  return {status, out.Text(), err.Text()};
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The blank-separated fields of a line.
inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream stream(line);
  for (std::string field; stream >> field;) fields.push_back(field);
  return fields;
}

// The numbers of a line's blank-separated fields, as far as they read.
inline std::vector<long double> Numbers(const std::string& line) {
  std::vector<long double> numbers;
  std::istringstream stream(line);
  for (long double v; stream >> v;) numbers.push_back(v);
  return numbers;
}

// `text` with every `from` replaced by `to`: an output line's separators
// written as another delimiter's.
inline std::string Replaced(std::string text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
  return text;
}

}  // namespace kestrane::test
