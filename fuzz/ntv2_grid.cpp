// Grid files over arbitrary bytes: every file either reads or raises
// EGridFileError; one that reads finds each point's sub-grid as a search of
// every sub-grid in file order does, gives finite values in its cells, and
// shifts a point to a latitude within the poles or refuses it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "geodesy/gridfile/Readers.h"
#include "kestrane/Grids.h"
#include "kestrane/NTv2.h"
#include "platform/FloatEnvironment.h"

using namespace kestrane;

namespace {

[[noreturn]] void Fail(const char* what) {
  (void)what;
  std::abort();
}

// The finest sub-grid holding the point, by search of them all in file order.
std::int32_t FindBySearch(const TGridData& data, long double latitude, long double longitude) {
  std::int32_t found = -1;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (std::size_t i = 0; i < data.SubGrids.size(); ++i)
      if (data.SubGrids[i].Parent == found && data.SubGrids[i].Holds(latitude, longitude)) {
        found = static_cast<std::int32_t>(i);
        deeper = true;
        break;
      }
  }
  return found;
}

// Points about each of the first sub-grids: corners, middle, and just beyond.
std::vector<TLatitudeLongitude> Probes(const TGridData& data) {
  std::vector<TLatitudeLongitude> points;
  for (std::size_t i = 0; i < data.SubGrids.size() && i < 8; ++i) {
    const grid::TSubGrid& g = data.SubGrids[i];
    for (long double fy : {-0.01L, 0.0L, 0.37L, 1.0L, 1.01L})
      for (long double fx : {-0.01L, 0.0L, 0.61L, 1.0L, 1.01L})
        points.push_back({(g.South + fy * (g.North - g.South)) / 3600, (g.West + fx * (g.East - g.West)) / 3600});
  }
  return points;
}

void Probe(const TGridData& data) {
  for (const TLatitudeLongitude& p : Probes(data)) {
    const long double latitude = p.Latitude * 3600, longitude = data.InRange(p.Longitude * 3600);
    if (data.Find(latitude, longitude) != FindBySearch(data, latitude, longitude)) Fail("index and search differ");
    try {
      const grid::TCell cell = grid::Locate(data, p);
      if (!(cell.X >= 0 && cell.X <= 1 && cell.Y >= 0 && cell.Y <= 1)) Fail("a point outside its cell");
      if (cell.Column + 1 >= cell.Grid->Columns || cell.Row + 1 >= cell.Grid->Rows) Fail("a cell outside its grid");
      for (std::size_t band = 0; band < data.Bands; ++band)
        for (TGridInterpolation how : {giBilinear, giBicubic})
          if (!std::isfinite(grid::Interpolate(cell, data.Bands, band, how, p))) Fail("a value not finite");
    } catch (const EOutsideGrid&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = (InitFloatEnvironment(), true);
  (void)initialised;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    Probe(grid::ReadGrid(grid::TMemorySource(bytes)));
  } catch (const EGridFileError&) {
  }
  try {
    const TNtv2Grid grid(bytes);
    for (const TLatitudeLongitude& p : Probes(grid::ReadNtv2(grid::TMemorySource(bytes)))) {
      try {
        const TLatitudeLongitude there = grid.Forward(p);
        if (!(std::fabs(there.Latitude) <= 90) || !std::isfinite(there.Longitude)) Fail("shifted beyond a pole");
        const TLatitudeLongitude back = grid.Reverse(there);
        if (!(std::fabs(back.Latitude) <= 90) || !std::isfinite(back.Longitude)) Fail("reversed beyond a pole");
      } catch (const EOutsideGrid&) {
      }
    }
  } catch (const EGridFileError&) {
  }
  return 0;
}
