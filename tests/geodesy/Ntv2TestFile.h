#pragma once
// NTv2 files made by the tests: the bytes of a .gsb file with the sub-grids
// given, written as the format lays them out (16-byte records, longitudes
// positive west, nodes from the south-east corner westward, rows northward).

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrane::test {

struct TTestSubGrid {
  std::string Name, Parent;         // Parent "NONE" for a top-level grid
  double South, North, East, West;  // arc seconds, longitudes positive west
  double LatitudeStep, LongitudeStep;
  // Per node, in file order: latitude shift and west longitude shift (seconds).
  std::vector<float> Shifts;
  int Rows() const { return static_cast<int>(std::lround((North - South) / LatitudeStep)) + 1; }
  int Columns() const { return static_cast<int>(std::lround((West - East) / LongitudeStep)) + 1; }
};

struct TTestOverview {
  std::string Type = "SECONDS", SourceSystem = "GDA94", TargetSystem = "GDA2020";
  double SourceMajor = 6378137, SourceMinor = 6356752.314, TargetMajor = 6378137, TargetMinor = 6356752.314;
  bool BigEndian = false;
  bool EndRecord = true;
};

class TNtv2Writer {
public:
  explicit TNtv2Writer(bool bigEndian) : swap_(bigEndian != (std::endian::native == std::endian::big)) {}
  void Text(const char* name, const std::string& value) {
    Name(name);
    std::string v = value;
    v.resize(8, ' ');
    bytes_ += v;
  }
  void Integer(const char* name, std::int32_t value) {
    Name(name);
    Raw(value);
    bytes_.append(4, '\0');
  }
  void Double(const char* name, double value) {
    Name(name);
    Raw(value);
  }
  void Node(float latitude, float west) {
    for (float v : {latitude, west, 0.01f, 0.01f}) Raw(v);
  }
  std::string& Bytes() { return bytes_; }

private:
  void Name(const char* name) {
    std::string n = name;
    n.resize(8, ' ');
    bytes_ += n;
  }
  template <class T>
  void Raw(T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    if (swap_)
      for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(raw[i], raw[sizeof(T) - 1 - i]);
    bytes_.append(raw, sizeof(T));
  }
  std::string bytes_;
  bool swap_;
};

inline std::string Ntv2Bytes(const std::vector<TTestSubGrid>& grids, const TTestOverview& o = {}) {
  TNtv2Writer w(o.BigEndian);
  w.Integer("NUM_OREC", 11);
  w.Integer("NUM_SREC", 11);
  w.Integer("NUM_FILE", static_cast<std::int32_t>(grids.size()));
  w.Text("GS_TYPE", o.Type);
  w.Text("VERSION", "TEST");
  w.Text("SYSTEM_F", o.SourceSystem);
  w.Text("SYSTEM_T", o.TargetSystem);
  w.Double("MAJOR_F", o.SourceMajor);
  w.Double("MINOR_F", o.SourceMinor);
  w.Double("MAJOR_T", o.TargetMajor);
  w.Double("MINOR_T", o.TargetMinor);
  for (const TTestSubGrid& g : grids) {
    w.Text("SUB_NAME", g.Name);
    w.Text("PARENT", g.Parent);
    w.Text("CREATED", "20240611");
    w.Text("UPDATED", "20240611");
    w.Double("S_LAT", g.South);
    w.Double("N_LAT", g.North);
    w.Double("E_LONG", g.East);
    w.Double("W_LONG", g.West);
    w.Double("LAT_INC", g.LatitudeStep);
    w.Double("LONG_INC", g.LongitudeStep);
    w.Integer("GS_COUNT", static_cast<std::int32_t>(g.Shifts.size() / 2));
    for (std::size_t i = 0; i + 1 < g.Shifts.size(); i += 2) w.Node(g.Shifts[i], g.Shifts[i + 1]);
  }
  if (o.EndRecord) {
    w.Bytes() += "END     ";
    w.Bytes().append(8, '\0');
  }
  return w.Bytes();
}

// Smooth shifts of about 1.5" north and 0.9" east (the size of GDA94 to
// GDA2020), with a ripple of a few hundredths from node to node so that the
// interpolation is not linear; `offset` tells one sub-grid from another.
inline std::vector<float> RippledShifts(const TTestSubGrid& g, float offset) {
  std::vector<float> shifts;
  for (int row = 0; row < g.Rows(); ++row)
    for (int column = 0; column < g.Columns(); ++column) {
      const double latitude = (g.South + row * g.LatitudeStep) / 3600;
      const double west = (g.East + column * g.LongitudeStep) / 3600;
      const double ripple = 0.03 * std::sin(7.0 * row + 3.0 * column);
      shifts.push_back(static_cast<float>(1.5 + 0.01 * (latitude + 25) + ripple + offset));
      shifts.push_back(static_cast<float>(-0.9 + 0.02 * (west + 135) - ripple / 2 - offset));
    }
  return shifts;
}

// A parent over 30°S to 20°S, 130°E to 140°E at 0.5°, and a child over 26°S to
// 24°S, 133°E to 135°E at 0.125° whose shifts differ from the parent's by 0.05"
// (1.5 m), so that a point shifted by the wrong one shows it.
inline std::vector<TTestSubGrid> ParentAndChild() {
  TTestSubGrid parent{"PARENT", "NONE", -108000, -72000, -504000, -468000, 1800, 1800, {}};
  parent.Shifts = RippledShifts(parent, 0);
  TTestSubGrid child{"CHILD", "PARENT", -93600, -86400, -486000, -478800, 450, 450, {}};
  child.Shifts = RippledShifts(child, 0.05f);
  return {parent, child};
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file of `bytes` written for a test in the test's temporary folder, named
// with `extension`, and removed after it.
class TTestFile {
public:
  TTestFile(const std::string& bytes, const char* extension)
      : path_((std::filesystem::path(testing::TempDir()) /
               ("kestrane-" + std::to_string(getpid()) + "-" + std::to_string(++count_) + extension))
                  .string()) {
    WriteFile(path_, bytes);
  }
  ~TTestFile() { std::remove(path_.c_str()); }
  TTestFile(const TTestFile&) = delete;
  TTestFile& operator=(const TTestFile&) = delete;
  const std::string& Path() const { return path_; }

private:
  static inline int count_ = 0;
  std::string path_;
};

}  // namespace kestrane::test
