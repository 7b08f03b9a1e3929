// The GTX reader: NOAA's vertical grid, a 40-byte big-endian header (the
// south-west node's latitude and longitude, the latitude and longitude steps,
// all degrees, and the counts of rows and columns) and then the nodes, 4-byte
// big-endian floats, rows from the south, each from the west; -88.8888 where
// the grid has no value.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/gridfile/Readers.h"

namespace kestrane::grid {

namespace {
constexpr std::size_t kHeaderBytes = 40;
constexpr float kNoValue = -88.8888f;
constexpr std::size_t kBlockNodes = 262144;

[[noreturn]] void Bad(const char* reason, const std::string& detail) {
  throw EGridFileError(std::string("GTX file ") + reason + ": " + detail);
}

template <class T>
T BigEndian(const unsigned char* bytes) {
  unsigned char raw[sizeof(T)];
  std::memcpy(raw, bytes, sizeof(T));
  if constexpr (std::endian::native == std::endian::little)
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(raw[i], raw[sizeof(T) - 1 - i]);
  T value;
  std::memcpy(&value, raw, sizeof(T));
  return value;
}
}  // namespace

TGridData ReadGtx(const TByteSource& source) {
  const std::uint64_t size = source.Size();
  if (size < kHeaderBytes)
    Bad("truncated", "the header needs 40 bytes, the file has " + std::to_string(size));
  unsigned char header[kHeaderBytes];
  source.Read(0, kHeaderBytes, header);
  const long double south = BigEndian<double>(header), west = BigEndian<double>(header + 8);
  const long double latitudeStep = BigEndian<double>(header + 16), longitudeStep = BigEndian<double>(header + 24);
  const std::int32_t rows = BigEndian<std::int32_t>(header + 32), columns = BigEndian<std::int32_t>(header + 36);
  for (long double v : {south, west, latitudeStep, longitudeStep})
    if (!std::isfinite(v)) Bad("has a wrong header", "its extent is not a finite number");
  if (!(latitudeStep > 0 && longitudeStep > 0)) Bad("has a wrong header", "its steps are not both positive");
  if (rows < 2 || columns < 2)
    Bad("has a wrong header", "it has " + std::to_string(rows) + " rows of " + std::to_string(columns) +
                                  " columns, not two or more of each");
  const long double north = south + (rows - 1) * latitudeStep, east = west + (columns - 1) * longitudeStep;
  if (south < -90 || north > 90 + latitudeStep / 2) Bad("has a wrong header", "its extent lies beyond a pole");
  if (std::fabs(west) > 720 || east - west > 360 + longitudeStep / 2)
    Bad("has a wrong header", "its extent is more than a turn of longitude");
  const std::uint64_t nodes = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns);
  if (nodes > kMostValues) Bad("is too large", "it holds more than " + std::to_string(kMostValues) + " values");
  if (size != kHeaderBytes + 4 * nodes)
    Bad("counts do not match", std::to_string(rows) + " rows of " + std::to_string(columns) + " columns need " +
                                   std::to_string(kHeaderBytes + 4 * nodes) + " bytes, the file has " +
                                   std::to_string(size));

  TGridData data;
  data.Format = gfGtx;
  data.Name = "GTX file";
  data.Bands = 1;
  TSubGrid grid;
  grid.South = south * kSecondsPerDegree, grid.North = std::fmin(north, 90) * kSecondsPerDegree;
  grid.West = west * kSecondsPerDegree, grid.East = east * kSecondsPerDegree;
  grid.LatitudeStep = latitudeStep * kSecondsPerDegree, grid.LongitudeStep = longitudeStep * kSecondsPerDegree;
  grid.Rows = static_cast<std::uint32_t>(rows), grid.Columns = static_cast<std::uint32_t>(columns);
  grid.Values.resize(static_cast<std::size_t>(nodes));
  std::vector<unsigned char> block;
  for (std::uint64_t first = 0; first < nodes; first += kBlockNodes) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockNodes, nodes - first));
    block.resize(4 * n);
    source.Read(kHeaderBytes + 4 * first, block.size(), block.data());
    for (std::size_t k = 0; k < n; ++k) {
      const float v = BigEndian<float>(&block[4 * k]);
      const auto node = [&] { return "node " + std::to_string(first + k + 1); };
      if (!std::isfinite(v)) Bad("has a bad node", node() + " is not a finite number");
      if (std::fabs(v - kNoValue) < 1e-4f) {
        grid.Values[first + k] = std::numeric_limits<float>::quiet_NaN();
        continue;
      }
      if (std::fabs(v) > kLargestHeight) Bad("has a bad node", node() + " lies more than 10 km from the ellipsoid");
      grid.Values[first + k] = v;
    }
  }
  data.SubGrids.push_back(std::move(grid));
  data.Vertical = TVerticalBand{0, 1, false};
  data.NotHorizontal = "it holds heights, not latitude and longitude shifts";
  data.Index();
  return data;
}

}  // namespace kestrane::grid
