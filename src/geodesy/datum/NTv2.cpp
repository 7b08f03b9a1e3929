// An NTv2 file read by the NTv2 reader (geodesy/gridfile/), as a horizontal grid.

#include "kestrane/NTv2.h"

#include <memory>

#include "geodesy/gridfile/Readers.h"

namespace kestrane {

TNtv2Grid::TNtv2Grid(std::string_view bytes)
    : THorizontalGrid(TGridFile(std::make_shared<const TGridData>(grid::ReadNtv2(grid::TMemorySource(bytes))))) {}

TNtv2Grid TNtv2Grid::ReadFile(const std::string& path) {
  return TNtv2Grid(
      TGridFile(std::make_shared<const TGridData>(grid::ReadNtv2(grid::TFileSource(path, "NTv2 file")))));
}

}  // namespace kestrane
