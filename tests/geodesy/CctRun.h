#pragma once
// PROJ's cct (Debian proj-bin, scripts/install-deps) run on the tests' points:
// each row "x y z t" in, the rows it writes back out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrane::test {

using TRow = std::array<double, 4>;

inline bool HaveCct() { return std::system("command -v cct > /dev/null 2>&1") == 0; }

inline std::string TempPath(const std::string& name) {
  return (std::filesystem::path(testing::TempDir()) / (std::to_string(getpid()) + "-" + name)).string();
}

// cct's output for the rows, each "x y z t".
inline std::vector<TRow> RunCct(const std::string& operation, bool inverse, const std::vector<TRow>& rows) {
  const std::string input = TempPath("cct-input.txt");
  {
    std::ofstream out(input);
    out.precision(17);
    for (const TRow& r : rows) out << r[0] << ' ' << r[1] << ' ' << r[2] << ' ' << r[3] << '\n';
  }
  const std::string command =
      "PROJ_NETWORK=OFF cct -d 12 " + std::string(inverse ? "-I " : "") + operation + " " + input + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<TRow> result;
  std::string text;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  if (pipe) pclose(pipe);
  std::filesystem::remove(input);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    TRow r{};
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &r[0], &r[1], &r[2], &r[3]) >= 3) result.push_back(r);
  }
  EXPECT_EQ(result.size(), rows.size()) << command << "\n" << text.substr(0, 2000);
  return result;
}

}  // namespace kestrane::test
