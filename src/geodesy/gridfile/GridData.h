#pragma once
// What a grid file holds once read, whatever its format: sub-grids of nodes,
// each node the file's bands, with what the bands mean; the index of the
// sub-grids by extent; and the one interpolation of a band at a point.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrane/Grids.h"

namespace kestrane {

namespace grid {

// One sub-grid: Rows × Columns nodes from its south-west node, rows northward,
// columns eastward.
struct TSubGrid {
  // Arc seconds, longitudes east positive in the file's own range: the
  // south-west node, the north-east node and the steps between nodes.
  long double South = 0, West = 0, North = 0, East = 0;
  long double LatitudeStep = 0, LongitudeStep = 0;
  std::uint32_t Rows = 0, Columns = 0;
  // Rows × Columns × the grid's bands, node by node; NaN where the file has no
  // value (GTX's -88.8888, GeoTIFF's GDAL_NODATA).
  std::vector<float> Values;
  std::int32_t Parent = -1;  // the sub-grid it refines, or -1

  bool Holds(long double latitude, long double longitude) const {
    return latitude >= South && latitude <= North && longitude >= West && longitude <= East;
  }
  bool Contains(const TSubGrid& other) const {
    return other.South >= South && other.North <= North && other.West >= West && other.East <= East;
  }
};

// The sub-grids that share a parent (or the top-level ones), for finding the
// first of them, in file order, that holds a point: a list where they are few,
// else a bucket grid over their extents, each bucket listing in file order the
// sub-grids whose extent meets it (its edges included).
class TSiblings {
public:
  // Refuses (EGridFileError, "<what> <detail>") sub-grids that overlap one
  // another too much to be indexed in linear space.
  void Build(const std::vector<TSubGrid>& grids, std::vector<std::uint32_t> members, const std::string& what);
  // The first member holding the point, or -1.
  std::int32_t Find(const std::vector<TSubGrid>& grids, long double latitude, long double longitude) const;
  bool Empty() const { return members_.empty(); }

private:
  std::vector<std::uint32_t> members_;
  long double south_ = 0, west_ = 0, cellHeight_ = 1, cellWidth_ = 1;
  std::uint32_t rows_ = 0, columns_ = 0;   // 0: no buckets, the list alone
  std::vector<std::uint32_t> starts_;      // rows_ × columns_ + 1 offsets into entries_
  std::vector<std::uint32_t> entries_;
};

// What the bands of a horizontal shift grid are.
struct THorizontalBands {
  std::size_t Latitude = 0, Longitude = 1;
  long double LatitudeToSeconds = 1, LongitudeToSeconds = 1;  // signed: north and east positive
};

// What the band of a geoid grid is.
struct TVerticalBand {
  std::size_t Band = 0;
  long double ToMetres = 1;
  bool Deflections = false;  // bands 1 and 2: deflections in the meridian and prime vertical, arc seconds
};

}  // namespace grid

struct TGridData {
  TGridFormat Format = gfNtv2;
  const char* Name = "grid file";  // "NTv2 file", as messages begin
  std::size_t Bands = 0;
  std::vector<grid::TSubGrid> SubGrids;
  std::optional<grid::THorizontalBands> Horizontal;
  std::optional<grid::TVerticalBand> Vertical;
  std::string NotHorizontal, NotVertical;  // why not, where it is not
  std::string SourceSystem, TargetSystem;
  long double SourceMajor = 0, TargetMajor = 0;

  // Works out the sub-grids' parents' children, the index and the range of
  // longitudes; the sub-grids' Parent set (each before its children).
  void Index();
  // The finest sub-grid holding the point (arc seconds, longitude in the
  // file's range), or -1.
  std::int32_t Find(long double latitude, long double longitude) const;
  // The longitude (arc seconds) taken into the file's range [west, west + 360°).
  long double InRange(long double longitude) const {
    return longitude >= westLimit_ && longitude < westLimit_ + kFullTurn ? longitude : Wrap(longitude);
  }

  static constexpr long double kFullTurn = 360 * 3600.0L;

private:
  long double Wrap(long double longitude) const;
  long double westLimit_ = 0;
  grid::TSiblings roots_;
  std::vector<grid::TSiblings> children_;  // per sub-grid
};

namespace grid {

// A point's place in a sub-grid, for interpolating its bands.
struct TCell {
  const TSubGrid* Grid;
  std::uint32_t Column, Row;  // the south-west node of the point's cell
  long double X, Y;           // the point's fractions of the cell, 0 to 1
};

// The cell of the point (arc seconds, in the file's range) in the finest
// sub-grid holding it; EOutsideGrid quoting `point` where none does.
TCell Locate(const TGridData& data, const TLatitudeLongitude& point);

// Band `band` at the cell's point; EOutsideGrid quoting `point` where a node
// it needs has no value.
long double Interpolate(const TCell& cell, std::size_t bands, std::size_t band, TGridInterpolation how,
                        const TLatitudeLongitude& point);

// "latitude -35.500000000 longitude 135.250000000"
std::string PointText(const TLatitudeLongitude& point);

constexpr long double kSecondsPerDegree = 3600;
// No datum shift comes near 10 degrees; a file whose shift does is refused.
constexpr long double kLargestShift = 36000;  // arc seconds
// No geoid lies 10 km from the ellipsoid.
constexpr long double kLargestHeight = 10000;  // metres
// The most values a file may hold: 512 MiB of them, twice the largest grid of
// Australia or Canada.
constexpr std::uint64_t kMostValues = std::uint64_t{1} << 27;

}  // namespace grid
}  // namespace kestrane
