// The NTv2 reader: every count and extent is checked against the others and
// against the file's length before a node is read, and the nodes are read a
// block at a time into the grid's bands (NTv2's four fields, the columns
// turned to run eastward).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "geodesy/gridfile/Readers.h"

namespace kestrane::grid {

namespace {
constexpr std::size_t kRecordBytes = 16;
constexpr std::size_t kHeaderRecords = 11;
constexpr std::size_t kHeaderBytes = kHeaderRecords * kRecordBytes;
constexpr std::size_t kNodeBytes = 16;
constexpr std::size_t kFields = 4;
// Nodes read at a time: 1 MiB.
constexpr std::size_t kBlockNodes = 65536;

constexpr const char* kOverviewNames[kHeaderRecords] = {"NUM_OREC", "NUM_SREC", "NUM_FILE", "GS_TYPE",
                                                        "VERSION",  "SYSTEM_F", "SYSTEM_T", "MAJOR_F",
                                                        "MINOR_F",  "MAJOR_T",  "MINOR_T"};
constexpr const char* kSubGridNames[kHeaderRecords] = {"SUB_NAME", "PARENT",   "CREATED", "UPDATED",
                                                       "S_LAT",    "N_LAT",    "E_LONG",  "W_LONG",
                                                       "LAT_INC",  "LONG_INC", "GS_COUNT"};
enum TSubGridRecord : std::size_t {
  srName,
  srParent,
  srSouth = 4,
  srNorth,
  srEast,
  srWest,
  srLatitudeStep,
  srLongitudeStep,
  srCount
};

// The reader's checks end in "NTv2 file <reason>: <detail>".
[[noreturn]] void Bad(const char* reason, const std::string& detail) {
  throw EGridFileError(std::string("NTv2 file ") + reason + ": " + detail);
}
[[noreturn]] void WrongHeader(const std::string& detail) { Bad("has a wrong header", detail); }

// Text of an 8-byte field without its padding of blanks and NULs.
std::string Field(std::string_view bytes, std::size_t offset) {
  std::string_view text = bytes.substr(offset, 8);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

class TFileBytes {
public:
  TFileBytes(std::string_view bytes, bool bigEndian)
      : bytes_(bytes), swap_(bigEndian != (std::endian::native == std::endian::big)) {}

  template <class T>
  T Read(std::size_t offset) const {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, bytes_.data() + offset, sizeof(T));
    if (swap_)
      for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(raw[i], raw[sizeof(T) - 1 - i]);
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
  }
  std::int32_t Integer(std::size_t record) const { return Read<std::int32_t>(record + 8); }
  long double Double(std::size_t record) const { return Read<double>(record + 8); }

private:
  std::string_view bytes_;
  bool swap_;
};

// Checks that the header in `bytes` names its records as `names` does.
void RequireNames(std::string_view bytes, const char* const (&names)[kHeaderRecords], const std::string& where) {
  for (std::size_t i = 0; i < kHeaderRecords; ++i)
    if (Field(bytes, i * kRecordBytes) != names[i])
      WrongHeader("record " + std::to_string(i + 1) + " of " + where + " is not " + names[i]);
}

// The number of nodes along an extent: a whole number of steps, plus one.
std::uint64_t NodesAlong(long double from, long double to, long double step, const std::string& subGrid,
                         const char* extent, const char* stepName) {
  const long double steps = (to - from) / step;
  const long double whole = std::nearbyint(steps);
  if (!(std::fabs(steps - whole) <= 1e-6L * (1 + whole)) || !(whole >= 1) || whole > 0x1p31L)
    Bad("counts do not match", subGrid + "'s " + extent + " extent is not a whole number of " + stepName);
  return static_cast<std::uint64_t>(whole) + 1;
}

// Whether a SYSTEM_F or SYSTEM_T names a height datum, as Geoscience
// Australia's geoid models name the Australian Height Datum (AHD_1971).
bool HeightDatum(const std::string& name) { return name.rfind("AHD", 0) == 0; }

constexpr long double kPole = 90 * kSecondsPerDegree;
constexpr long double kLongitudeLimit = 720 * kSecondsPerDegree;
}  // namespace

TGridData ReadNtv2(const TByteSource& source) {
  const std::uint64_t size = source.Size();
  if (size < kHeaderBytes)
    Bad("truncated", "the overview needs " + std::to_string(kHeaderBytes) + " bytes, the file has " +
                         std::to_string(size));
  char overviewBytes[kHeaderBytes];
  source.Read(0, kHeaderBytes, overviewBytes);
  const std::string_view overview(overviewBytes, kHeaderBytes);
  if (Field(overview, 0) != "NUM_OREC") WrongHeader("it does not begin with NUM_OREC");
  // The byte order is the one that reads NUM_OREC as 11.
  bool bigEndian = false;
  if (TFileBytes(overview, false).Integer(0) != static_cast<std::int32_t>(kHeaderRecords)) {
    bigEndian = true;
    if (TFileBytes(overview, true).Integer(0) != static_cast<std::int32_t>(kHeaderRecords))
      WrongHeader("NUM_OREC is not 11");
  }
  const TFileBytes file(overview, bigEndian);
  RequireNames(overview, kOverviewNames, "the overview");
  if (file.Integer(16) != static_cast<std::int32_t>(kHeaderRecords)) WrongHeader("NUM_SREC is not 11");
  const std::int32_t subGridCount = file.Integer(32);
  if (subGridCount < 1) WrongHeader("NUM_FILE is " + std::to_string(subGridCount) + ", not 1 or more");
  const std::string type = Field(overview, 56);
  long double toSeconds = 1;  // arc seconds per GS_TYPE unit
  if (type == "SECONDS")
    toSeconds = 1;
  else if (type == "MINUTES")
    toSeconds = 60;
  else if (type == "DEGREES")
    toSeconds = 3600;
  else
    WrongHeader("GS_TYPE is not SECONDS, MINUTES or DEGREES");

  TGridData data;
  data.Format = gfNtv2;
  data.Name = "NTv2 file";
  data.Bands = kFields;
  data.SourceSystem = Field(overview, 88);
  data.TargetSystem = Field(overview, 104);
  data.SourceMajor = file.Double(112);
  data.TargetMajor = file.Double(144);
  // Each sub-grid takes a header at least: no more can be in the file.
  data.SubGrids.reserve(std::min<std::uint64_t>(static_cast<std::uint64_t>(subGridCount),
                                                (size - kHeaderBytes) / kHeaderBytes));

  std::unordered_map<std::string, std::uint32_t> names;
  std::uint64_t offset = kHeaderBytes, values = 0;
  std::vector<char> block;
  for (std::int32_t index = 0; index < subGridCount; ++index) {
    const std::string where = "sub-grid " + std::to_string(index + 1);
    const std::string ofCount = where + " of " + std::to_string(subGridCount);
    if (size - offset < kHeaderBytes)
      Bad("truncated", ofCount + " has no whole header (the file ends at byte " + std::to_string(size) + ")");
    char headerBytes[kHeaderBytes];
    source.Read(offset, kHeaderBytes, headerBytes);
    const std::string_view header(headerBytes, kHeaderBytes);
    const TFileBytes fields(header, bigEndian);
    RequireNames(header, kSubGridNames, where);
    const auto at = [](std::size_t record) { return record * kRecordBytes; };
    const std::string name = Field(header, at(srName) + 8), parent = Field(header, at(srParent) + 8);
    TSubGrid grid;
    // Longitudes positive west in the file: W_LONG is the west edge.
    const long double south = fields.Double(at(srSouth)) * toSeconds;
    const long double north = fields.Double(at(srNorth)) * toSeconds;
    const long double eastWest = fields.Double(at(srEast)) * toSeconds;
    const long double westWest = fields.Double(at(srWest)) * toSeconds;
    const long double latitudeStep = fields.Double(at(srLatitudeStep)) * toSeconds;
    const long double longitudeStep = fields.Double(at(srLongitudeStep)) * toSeconds;
    for (long double value : {south, north, eastWest, westWest})
      if (!std::isfinite(value)) WrongHeader(where + "'s extent is not a finite number");
    if (!(north > south && westWest > eastWest)) WrongHeader(where + "'s extent is empty");
    if (!(latitudeStep > 0 && longitudeStep > 0 && std::isfinite(latitudeStep) && std::isfinite(longitudeStep)))
      WrongHeader(where + "'s LAT_INC and LONG_INC are not both positive");
    if (south < -kPole || north > kPole) WrongHeader(where + "'s extent lies beyond a pole");
    if (std::fabs(eastWest) > kLongitudeLimit || std::fabs(westWest) > kLongitudeLimit ||
        westWest - eastWest > TGridData::kFullTurn)
      WrongHeader(where + "'s extent is more than a turn of longitude");
    const std::uint64_t rows = NodesAlong(south, north, latitudeStep, where, "latitude", "LAT_INC");
    const std::uint64_t columns = NodesAlong(eastWest, westWest, longitudeStep, where, "longitude", "LONG_INC");
    const std::int32_t count = fields.Integer(at(srCount));
    if (count < 0 || static_cast<std::uint64_t>(count) != rows * columns)
      Bad("counts do not match", where + " has GS_COUNT " + std::to_string(count) +
                                     ", its extent and increments " + std::to_string(rows) + " rows of " +
                                     std::to_string(columns) + " columns (" + std::to_string(rows * columns) +
                                     " nodes)");
    grid.South = south, grid.North = north, grid.West = -westWest, grid.East = -eastWest;
    grid.LatitudeStep = latitudeStep, grid.LongitudeStep = longitudeStep;
    grid.Rows = static_cast<std::uint32_t>(rows);
    grid.Columns = static_cast<std::uint32_t>(columns);
    offset += kHeaderBytes;
    const std::uint64_t nodes = static_cast<std::uint64_t>(count), nodeBytes = nodes * kNodeBytes;
    if (size - offset < nodeBytes)
      Bad("truncated", ofCount + " needs " + std::to_string(nodeBytes) + " bytes of nodes from byte " +
                           std::to_string(offset) + ", the file ends at byte " + std::to_string(size));
    values += nodes * kFields;
    if (values > kMostValues)
      Bad("is too large", "its sub-grids up to " + where + " hold more than " + std::to_string(kMostValues) +
                              " values");

    // The parent: "NONE", or a sub-grid before this one that holds it.
    if (names.count(name)) WrongHeader(where + " has the SUB_NAME of sub-grid " + std::to_string(names[name] + 1));
    if (parent != "NONE") {
      const auto found = names.find(parent);
      if (found == names.end()) WrongHeader(where + "'s PARENT names no sub-grid before it");
      if (!data.SubGrids[found->second].Contains(grid))
        WrongHeader(where + " extends beyond its parent, sub-grid " + std::to_string(found->second + 1));
      grid.Parent = static_cast<std::int32_t>(found->second);
    }
    names.emplace(name, static_cast<std::uint32_t>(index));

    // The nodes, a block at a time: rows from the south, each from the east in
    // the file and from the west here.
    grid.Values.resize(static_cast<std::size_t>(nodes * kFields));
    for (std::uint64_t first = 0; first < nodes; first += kBlockNodes) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockNodes, nodes - first));
      block.resize(n * kNodeBytes);
      source.Read(offset + first * kNodeBytes, block.size(), block.data());
      const TFileBytes blockBytes(std::string_view(block.data(), block.size()), bigEndian);
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t node = first + k;
        const std::uint64_t row = node / columns, column = columns - 1 - node % columns;
        float* to = &grid.Values[static_cast<std::size_t>((row * columns + column) * kFields)];
        for (std::size_t f = 0; f < kFields; ++f) {
          const float value = blockBytes.Read<float>(k * kNodeBytes + 4 * f);
          if (!std::isfinite(value))
            Bad("has a bad node",
                "node " + std::to_string(node + 1) + " of " + where + " is not a finite number");
          to[f] = value;
        }
        // The shifts (or a geoid model's N): none near 10 degrees.
        if (std::fabs(to[0]) * toSeconds > kLargestShift || std::fabs(to[1]) * toSeconds > kLargestShift)
          Bad("has a bad node",
              "node " + std::to_string(node + 1) + " of " + where + " shifts by more than 10 degrees");
      }
    }
    data.SubGrids.push_back(std::move(grid));
    offset += nodeBytes;
  }
  // What follows the last sub-grid: nothing, or the END record (its name
  // alone, or the whole 16 bytes).
  const std::uint64_t rest = size - offset;
  if (rest != 0) {
    char end[kRecordBytes] = {};
    if (rest == 8 || rest == kRecordBytes) source.Read(offset, static_cast<std::size_t>(rest), end);
    if (!((rest == 8 || rest == kRecordBytes) && Field(std::string_view(end, kRecordBytes), 0) == "END"))
      Bad("counts do not match", std::to_string(rest) + " bytes after the last of NUM_FILE " +
                                     std::to_string(subGridCount) + " sub-grids are not the END record");
  }

  // The fields by meaning: a geoid model's N (metres) and deflections (arc
  // seconds), or the latitude and west longitude shifts.
  if (HeightDatum(data.SourceSystem) || HeightDatum(data.TargetSystem)) {
    data.Vertical = TVerticalBand{0, 1, true};
    data.NotHorizontal = "it is a geoid model: its SYSTEM_F or SYSTEM_T names a height datum (AHD)";
  } else {
    data.Horizontal = THorizontalBands{0, 1, toSeconds, -toSeconds};
    data.NotVertical = "it holds latitude and longitude shifts: neither its SYSTEM_F nor its SYSTEM_T names a "
                       "height datum (AHD)";
  }
  data.Index();
  return data;
}

}  // namespace kestrane::grid
