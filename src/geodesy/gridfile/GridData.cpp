// The index of the sub-grids by extent, a point's cell and the interpolation.

#include "geodesy/gridfile/GridData.h"

#include <algorithm>
#include <cmath>

#include "geodesy/Refusals.h"

namespace kestrane {

namespace grid {

namespace {
// Siblings as few as this are searched one by one.
constexpr std::size_t kListedMost = 8;
// Buckets per sibling at most, bucket entries per sibling at most, and entries
// per bucket at most (what a point's look-up reads): sub-grids that tile a
// region without overlapping (those of every published grid) need a few.
constexpr long double kBucketsPerSibling = 16;
constexpr std::uint64_t kEntriesPerSibling = 64;
constexpr std::uint32_t kEntriesPerBucket = 256;

std::uint32_t Bucket(long double value, long double origin, long double cell, std::uint32_t count) {
  const long double x = (value - origin) / cell;
  if (!(x > 0)) return 0;
  if (x >= count) return count - 1;
  return static_cast<std::uint32_t>(x);
}

long double Median(std::vector<long double>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}
}  // namespace

void TSiblings::Build(const std::vector<TSubGrid>& grids, std::vector<std::uint32_t> members,
                      const std::string& what) {
  members_ = std::move(members);
  rows_ = columns_ = 0;
  if (members_.size() <= kListedMost) return;
  const TSubGrid& first = grids[members_.front()];
  long double south = first.South, north = first.North, west = first.West, east = first.East;
  std::vector<long double> widths, heights;
  widths.reserve(members_.size());
  heights.reserve(members_.size());
  for (std::uint32_t m : members_) {
    const TSubGrid& g = grids[m];
    south = std::min(south, g.South), north = std::max(north, g.North);
    west = std::min(west, g.West), east = std::max(east, g.East);
    widths.push_back(g.East - g.West);
    heights.push_back(g.North - g.South);
  }
  // Buckets about the size of a typical sibling, no more than a few per sibling.
  const long double n = static_cast<long double>(members_.size());
  long double columns = std::ceil((east - west) / Median(widths));
  long double rows = std::ceil((north - south) / Median(heights));
  const long double most = kBucketsPerSibling * n;
  if (columns * rows > most) {
    const long double scale = std::sqrt(columns * rows / most);
    columns = std::floor(columns / scale), rows = std::floor(rows / scale);
  }
  columns_ = static_cast<std::uint32_t>(std::clamp(columns, 1.0L, most));
  rows_ = static_cast<std::uint32_t>(std::clamp(rows, 1.0L, most));
  south_ = south, west_ = west;
  cellWidth_ = (east - west) / columns_, cellHeight_ = (north - south) / rows_;

  // Two passes: the count of each bucket, then its entries in file order.
  const std::size_t buckets = static_cast<std::size_t>(rows_) * columns_;
  const auto span = [&](const TSubGrid& g, std::uint32_t& c0, std::uint32_t& c1, std::uint32_t& r0,
                        std::uint32_t& r1) {
    c0 = Bucket(g.West, west_, cellWidth_, columns_), c1 = Bucket(g.East, west_, cellWidth_, columns_);
    r0 = Bucket(g.South, south_, cellHeight_, rows_), r1 = Bucket(g.North, south_, cellHeight_, rows_);
  };
  std::vector<std::uint32_t> counts(buckets + 1, 0);
  std::uint64_t total = 0;
  const std::uint64_t allowed = kEntriesPerSibling * members_.size() + buckets;
  for (std::uint32_t m : members_) {
    std::uint32_t c0, c1, r0, r1;
    span(grids[m], c0, c1, r0, r1);
    total += static_cast<std::uint64_t>(c1 - c0 + 1) * (r1 - r0 + 1);
    if (total > allowed) throw EGridFileError(what + " overlap one another too much to be indexed");
    for (std::uint32_t r = r0; r <= r1; ++r)
      for (std::uint32_t c = c0; c <= c1; ++c) ++counts[static_cast<std::size_t>(r) * columns_ + c + 1];
  }
  starts_.assign(buckets + 1, 0);
  for (std::size_t b = 0; b < buckets; ++b) {
    if (counts[b + 1] > kEntriesPerBucket) throw EGridFileError(what + " overlap one another too much to be indexed");
    starts_[b + 1] = starts_[b] + counts[b + 1];
  }
  entries_.resize(static_cast<std::size_t>(total));
  std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
  for (std::uint32_t m : members_) {
    std::uint32_t c0, c1, r0, r1;
    span(grids[m], c0, c1, r0, r1);
    for (std::uint32_t r = r0; r <= r1; ++r)
      for (std::uint32_t c = c0; c <= c1; ++c) entries_[fill[static_cast<std::size_t>(r) * columns_ + c]++] = m;
  }
}

std::int32_t TSiblings::Find(const std::vector<TSubGrid>& grids, long double latitude,
                             long double longitude) const {
  if (rows_ == 0) {
    for (std::uint32_t m : members_)
      if (grids[m].Holds(latitude, longitude)) return static_cast<std::int32_t>(m);
    return -1;
  }
  const std::size_t b = static_cast<std::size_t>(Bucket(latitude, south_, cellHeight_, rows_)) * columns_ +
                        Bucket(longitude, west_, cellWidth_, columns_);
  for (std::uint32_t e = starts_[b]; e < starts_[b + 1]; ++e)
    if (grids[entries_[e]].Holds(latitude, longitude)) return static_cast<std::int32_t>(entries_[e]);
  return -1;
}

}  // namespace grid

void TGridData::Index() {
  const std::size_t n = SubGrids.size();
  std::vector<std::vector<std::uint32_t>> children(n);
  std::vector<std::uint32_t> roots;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t parent = SubGrids[i].Parent;
    if (parent >= 0)
      children[static_cast<std::size_t>(parent)].push_back(static_cast<std::uint32_t>(i));
    else
      roots.push_back(static_cast<std::uint32_t>(i));
  }
  westLimit_ = SubGrids[roots.front()].West;
  for (std::uint32_t r : roots) westLimit_ = std::min(westLimit_, SubGrids[r].West);
  const std::string wrong = std::string(Name) + " has a wrong header: ";
  roots_.Build(SubGrids, std::move(roots), wrong + "its top-level sub-grids");
  children_.assign(n, {});
  for (std::size_t i = 0; i < n; ++i)
    if (!children[i].empty())
      children_[i].Build(SubGrids, std::move(children[i]),
                         wrong + "the sub-grids within sub-grid " + std::to_string(i + 1));
}

long double TGridData::Wrap(long double longitude) const {
  long double turns = std::fmod(longitude - westLimit_, kFullTurn);
  if (turns < 0) turns += kFullTurn;
  if (!(turns < kFullTurn)) turns = 0;
  return westLimit_ + turns;
}

std::int32_t TGridData::Find(long double latitude, long double longitude) const {
  std::int32_t found = roots_.Find(SubGrids, latitude, longitude);
  while (found >= 0) {
    const grid::TSiblings& within = children_[static_cast<std::size_t>(found)];
    if (within.Empty()) break;
    const std::int32_t deeper = within.Find(SubGrids, latitude, longitude);
    if (deeper < 0) break;
    found = deeper;
  }
  return found;
}

namespace grid {

std::string PointText(const TLatitudeLongitude& point) {
  return "latitude " + QuotedValue(point.Latitude, kDegreeDecimals) + " longitude " +
         QuotedValue(point.Longitude, kDegreeDecimals);
}

TCell Locate(const TGridData& data, const TLatitudeLongitude& point) {
  const long double latitude = point.Latitude * kSecondsPerDegree;
  const long double longitude = data.InRange(point.Longitude * kSecondsPerDegree);
  const std::int32_t index = data.Find(latitude, longitude);
  if (index < 0) throw EOutsideGrid(PointText(point) + " lies outside every sub-grid of the grid file");
  const TSubGrid& g = data.SubGrids[static_cast<std::size_t>(index)];
  // The cell: column i eastward from the west edge, row j northward from the
  // south; a point on the north or east edge takes the last cell.
  const long double x = (longitude - g.West) / g.LongitudeStep, y = (latitude - g.South) / g.LatitudeStep;
  const std::uint32_t i = std::min(static_cast<std::uint32_t>(x), g.Columns - 2);
  const std::uint32_t j = std::min(static_cast<std::uint32_t>(y), g.Rows - 2);
  return {&g, i, j, std::min(x - i, 1.0L), std::min(y - j, 1.0L)};
}

namespace {
// The weights of the four nodes around a cell, at a fraction t of it, by
// Hermite cubics whose slopes at the cell's nodes are the centred differences
// of their neighbours (Catmull and Rom's spline).
void CubicWeights(long double t, long double (&w)[4]) {
  const long double t2 = t * t, t3 = t2 * t;
  w[0] = (-t3 + 2 * t2 - t) / 2;
  w[1] = (3 * t3 - 5 * t2 + 2) / 2;
  w[2] = (-3 * t3 + 4 * t2 + t) / 2;
  w[3] = (t3 - t2) / 2;
}

[[noreturn]] void NoValue(const TLatitudeLongitude& point) {
  throw EOutsideGrid(PointText(point) + " lies where the grid file has no value");
}
}  // namespace

long double Interpolate(const TCell& cell, std::size_t bands, std::size_t band, TGridInterpolation how,
                        const TLatitudeLongitude& point) {
  const TSubGrid& g = *cell.Grid;
  const auto value = [&](std::uint32_t column, std::uint32_t row) {
    return g.Values[(static_cast<std::size_t>(row) * g.Columns + column) * bands + band];
  };
  long double sum = 0;
  // A node of no weight is not read: a point on the edge of the file's values
  // takes them.
  const auto add = [&](long double weight, float v) {
    if (weight == 0) return;
    if (std::isnan(v)) NoValue(point);
    sum += weight * v;
  };
  if (how == giBilinear) {
    const long double fx = cell.X, fy = cell.Y, gx = 1 - fx, gy = 1 - fy;
    add(gx * gy, value(cell.Column, cell.Row));
    add(fx * gy, value(cell.Column + 1, cell.Row));
    add(gx * fy, value(cell.Column, cell.Row + 1));
    add(fx * fy, value(cell.Column + 1, cell.Row + 1));
    return sum;
  }
  // Bicubic: the sixteen nodes from one before the cell to one after it, each
  // way, the grid's edge node standing in for those beyond it. This is the
  // bicubic interpolation of Press, Teukolsky, Vetterling and Flannery,
  // Numerical Recipes in C, 2nd ed. (1992), section 3.6, equations 3.6.6 (the
  // routines bcucof and bcuint), with the gradients and the cross-derivative
  // at the cell's corners taken as the centred differences of the nodes
  // around them in units of the grid's steps, as Geoscience Australia's geoid
  // interpolation and DynAdjust take them: the bicubic patch that matches
  // those sixteen quantities is the product of the two cubics above.
  long double wx[4], wy[4];
  CubicWeights(cell.X, wx);
  CubicWeights(cell.Y, wy);
  const auto clampTo = [](std::int64_t k, std::uint32_t count) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(k, 0, static_cast<std::int64_t>(count) - 1));
  };
  for (int r = 0; r < 4; ++r) {
    const std::uint32_t row = clampTo(static_cast<std::int64_t>(cell.Row) + r - 1, g.Rows);
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t column = clampTo(static_cast<std::int64_t>(cell.Column) + c - 1, g.Columns);
      add(wy[r] * wx[c], value(column, row));
    }
  }
  return sum;
}

}  // namespace grid
}  // namespace kestrane
