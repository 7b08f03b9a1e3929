// The NTv2 reader and the grid shift: every count and extent is checked
// against the others and against the file's length before a node is read.

#include "kestrane/NTv2.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "geodesy/Refusals.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

namespace {
constexpr std::size_t kRecordBytes = 16;
constexpr std::size_t kHeaderRecords = 11;
constexpr std::size_t kHeaderBytes = kHeaderRecords * kRecordBytes;
constexpr std::size_t kNodeBytes = 16;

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

// Checks that the header at `offset` names its records as `names` does.
void RequireNames(std::string_view bytes, std::size_t offset, const char* const (&names)[kHeaderRecords],
                  const std::string& where) {
  for (std::size_t i = 0; i < kHeaderRecords; ++i)
    if (Field(bytes, offset + i * kRecordBytes) != names[i])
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

std::string LatLonText(long double latitude, long double longitude) {
  return "latitude " + QuotedValue(latitude, kDegreeDecimals) + " longitude " +
         QuotedValue(longitude, kDegreeDecimals);
}

constexpr long double kSecondsPerDegree = 3600;
// Where the reverse iteration stops: an iterate within this many arc seconds
// of the last, a few units in the last place of a longitude.
constexpr long double kReverseTolerance = 1e-12L;
constexpr int kReverseIterations = 30;
}  // namespace

TNtv2Grid::TNtv2Grid(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes)
    Bad("truncated", "the overview needs " + std::to_string(kHeaderBytes) + " bytes, the file has " +
                         std::to_string(bytes.size()));
  if (Field(bytes, 0) != "NUM_OREC") WrongHeader("it does not begin with NUM_OREC");
  // The byte order is the one that reads NUM_OREC as 11.
  bool bigEndian = false;
  if (TFileBytes(bytes, false).Integer(0) != static_cast<std::int32_t>(kHeaderRecords)) {
    bigEndian = true;
    if (TFileBytes(bytes, true).Integer(0) != static_cast<std::int32_t>(kHeaderRecords))
      WrongHeader("NUM_OREC is not 11");
  }
  const TFileBytes file(bytes, bigEndian);
  RequireNames(bytes, 0, kOverviewNames, "the overview");
  if (file.Integer(16) != static_cast<std::int32_t>(kHeaderRecords)) WrongHeader("NUM_SREC is not 11");
  const std::int32_t subGridCount = file.Integer(32);
  if (subGridCount < 1) WrongHeader("NUM_FILE is " + std::to_string(subGridCount) + ", not 1 or more");
  const std::string type = Field(bytes, 56);
  if (type == "SECONDS")
    toSeconds_ = 1;
  else if (type == "MINUTES")
    toSeconds_ = 60;
  else if (type == "DEGREES")
    toSeconds_ = 3600;
  else
    WrongHeader("GS_TYPE is not SECONDS, MINUTES or DEGREES");
  sourceSystem_ = Field(bytes, 88);
  targetSystem_ = Field(bytes, 104);
  sourceMajor_ = file.Double(112);
  targetMajor_ = file.Double(144);

  std::vector<std::string> names;
  std::size_t offset = kHeaderBytes;
  for (std::int32_t index = 0; index < subGridCount; ++index) {
    const std::string where = "sub-grid " + std::to_string(index + 1);
    const std::string ofCount = where + " of " + std::to_string(subGridCount);
    if (bytes.size() - offset < kHeaderBytes)
      Bad("truncated",
          ofCount + " has no whole header (the file ends at byte " + std::to_string(bytes.size()) + ")");
    RequireNames(bytes, offset, kSubGridNames, where);
    const auto at = [&](std::size_t record) { return offset + record * kRecordBytes; };
    const std::string name = Field(bytes, at(srName) + 8), parent = Field(bytes, at(srParent) + 8);
    TSubGrid grid;
    grid.South = file.Double(at(srSouth)) * toSeconds_;
    grid.North = file.Double(at(srNorth)) * toSeconds_;
    grid.East = file.Double(at(srEast)) * toSeconds_;
    grid.West = file.Double(at(srWest)) * toSeconds_;
    grid.LatitudeStep = file.Double(at(srLatitudeStep)) * toSeconds_;
    grid.LongitudeStep = file.Double(at(srLongitudeStep)) * toSeconds_;
    for (long double value : {grid.South, grid.North, grid.East, grid.West})
      if (!std::isfinite(value)) WrongHeader(where + "'s extent is not a finite number");
    if (!(grid.North > grid.South && grid.West > grid.East)) WrongHeader(where + "'s extent is empty");
    if (!(grid.LatitudeStep > 0 && grid.LongitudeStep > 0 && std::isfinite(grid.LatitudeStep) &&
          std::isfinite(grid.LongitudeStep)))
      WrongHeader(where + "'s LAT_INC and LONG_INC are not both positive");
    const std::uint64_t rows =
        NodesAlong(grid.South, grid.North, grid.LatitudeStep, where, "latitude", "LAT_INC");
    const std::uint64_t columns =
        NodesAlong(grid.East, grid.West, grid.LongitudeStep, where, "longitude", "LONG_INC");
    const std::int32_t count = file.Integer(at(srCount));
    if (count < 0 || static_cast<std::uint64_t>(count) != rows * columns)
      Bad("counts do not match", where + " has GS_COUNT " + std::to_string(count) +
                                     ", its extent and increments " + std::to_string(rows) + " rows of " +
                                     std::to_string(columns) + " columns (" + std::to_string(rows * columns) +
                                     " nodes)");
    grid.Rows = static_cast<std::uint32_t>(rows);
    grid.Columns = static_cast<std::uint32_t>(columns);
    offset += kHeaderBytes;
    const std::uint64_t nodeBytes = static_cast<std::uint64_t>(count) * kNodeBytes;
    if (bytes.size() - offset < nodeBytes)
      Bad("truncated", ofCount + " needs " + std::to_string(nodeBytes) + " bytes of nodes from byte " +
                           std::to_string(offset) + ", the file ends at byte " +
                           std::to_string(bytes.size()));
    grid.Shifts.resize(2 * static_cast<std::size_t>(count));
    for (std::size_t node = 0; node < static_cast<std::size_t>(count); ++node) {
      const std::size_t place = offset + node * kNodeBytes;
      const float latitudeShift = file.Read<float>(place), westShift = file.Read<float>(place + 4);
      if (!std::isfinite(latitudeShift) || !std::isfinite(westShift))
        Bad("has a bad node",
            "node " + std::to_string(node + 1) + " of " + where + " is not a finite number");
      grid.Shifts[2 * node] = latitudeShift;
      grid.Shifts[2 * node + 1] = westShift;
    }
    // The parent: "NONE", or a sub-grid before this one that holds it.
    for (std::size_t other = 0; other < names.size(); ++other)
      if (names[other] == name)
        WrongHeader(where + " has the SUB_NAME of sub-grid " + std::to_string(other + 1));
    if (parent == "NONE") {
      roots_.push_back(static_cast<std::uint32_t>(index));
    } else {
      std::size_t p = 0;
      while (p < names.size() && names[p] != parent) ++p;
      if (p == names.size()) WrongHeader(where + "'s PARENT names no sub-grid before it");
      const TSubGrid& up = subGrids_[p];
      if (grid.South < up.South || grid.North > up.North || grid.East < up.East || grid.West > up.West)
        WrongHeader(where + " extends beyond its parent, sub-grid " + std::to_string(p + 1));
      subGrids_[p].Children.push_back(static_cast<std::uint32_t>(index));
    }
    names.push_back(name);
    subGrids_.push_back(std::move(grid));
    offset += static_cast<std::size_t>(nodeBytes);
  }
  // What follows the last sub-grid: nothing, or the END record (its name
  // alone, or the whole 16 bytes).
  const std::size_t rest = bytes.size() - offset;
  if (rest != 0 && !((rest == 8 || rest == kRecordBytes) && Field(bytes, offset) == "END"))
    Bad("counts do not match", std::to_string(rest) + " bytes after the last of NUM_FILE " +
                                   std::to_string(subGridCount) + " sub-grids are not the END record");
}

TNtv2Grid TNtv2Grid::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EGridFileError(std::string("NTv2 file cannot be opened: ") + std::strerror(errno));
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad()) throw EGridFileError(std::string("NTv2 file cannot be read: ") + std::strerror(errno));
  return TNtv2Grid(contents.view());
}

int TNtv2Grid::Find(long double latitude, long double west) const {
  const auto holds = [&](const TSubGrid& g) {
    return latitude >= g.South && latitude <= g.North && west >= g.East && west <= g.West;
  };
  int found = -1;
  const std::vector<std::uint32_t>* candidates = &roots_;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (std::uint32_t index : *candidates)
      if (holds(subGrids_[index])) {
        found = static_cast<int>(index);
        candidates = &subGrids_[index].Children;
        deeper = true;
        break;
      }
  }
  return found;
}

TLatitudeLongitude TNtv2Grid::ShiftAt(const TLatitudeLongitude& point) const {
  long double latitude = point.Latitude, longitude = point.Longitude;
  RequireFinite("latitude", latitude, kDegreeDecimals);
  RequireFinite("longitude", longitude, kDegreeDecimals);
  FloatFaultCheck faults;
  Launder(latitude, longitude);
  const long double seconds = latitude * kSecondsPerDegree, west = -longitude * kSecondsPerDegree;
  const int index = Find(seconds, west);
  if (index < 0) {
    faults.Check();
    throw EOutsideGrid(LatLonText(point.Latitude, point.Longitude) +
                       " lies outside every sub-grid of the grid file");
  }
  const TSubGrid& g = subGrids_[static_cast<std::size_t>(index)];
  // The cell: column i westward from E_LONG, row j northward from S_LAT; a point
  // on the north or west edge takes the last cell.
  const long double x = (west - g.East) / g.LongitudeStep, y = (seconds - g.South) / g.LatitudeStep;
  const std::uint32_t i = std::min(static_cast<std::uint32_t>(x), g.Columns - 2);
  const std::uint32_t j = std::min(static_cast<std::uint32_t>(y), g.Rows - 2);
  const long double fx = x - i, fy = y - j;
  const float* south = &g.Shifts[2 * (static_cast<std::size_t>(j) * g.Columns + i)];
  const float* north = south + 2 * static_cast<std::size_t>(g.Columns);
  const long double gx = 1 - fx, gy = 1 - fy;
  const long double w00 = gx * gy * toSeconds_, w10 = fx * gy * toSeconds_, w01 = gx * fy * toSeconds_,
                    w11 = fx * fy * toSeconds_;
  TLatitudeLongitude shift;
  shift.Latitude = w00 * south[0] + w10 * south[2] + w01 * north[0] + w11 * north[2];
  shift.Longitude = -(w00 * south[1] + w10 * south[3] + w01 * north[1] + w11 * north[3]);
  Launder(shift);
  faults.Check();
  return shift;
}

TLatitudeLongitude TNtv2Grid::Forward(const TLatitudeLongitude& point) const {
  const TLatitudeLongitude shift = ShiftAt(point);
  return {point.Latitude + shift.Latitude / kSecondsPerDegree,
          point.Longitude + shift.Longitude / kSecondsPerDegree};
}

TLatitudeLongitude TNtv2Grid::Reverse(const TLatitudeLongitude& point) const {
  TLatitudeLongitude shift = ShiftAt(point);
  TLatitudeLongitude guess{point.Latitude - shift.Latitude / kSecondsPerDegree,
                           point.Longitude - shift.Longitude / kSecondsPerDegree};
  for (int iteration = 0; iteration < kReverseIterations; ++iteration) {
    shift = ShiftAt(guess);
    const TLatitudeLongitude next{point.Latitude - shift.Latitude / kSecondsPerDegree,
                                  point.Longitude - shift.Longitude / kSecondsPerDegree};
    const long double moved =
        std::fmax(std::fabs(next.Latitude - guess.Latitude), std::fabs(next.Longitude - guess.Longitude));
    guess = next;
    if (moved * kSecondsPerDegree <= kReverseTolerance) return guess;
  }
  throw EOutsideGrid("the reverse grid shift of " + LatLonText(point.Latitude, point.Longitude) +
                     " does not settle");
}

}  // namespace kestrane
