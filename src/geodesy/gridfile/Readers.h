#pragma once
// The readers, one per format: each checks the file whole, against its length,
// and returns its sub-grids indexed, with what its bands mean; EGridFileError
// with the reason where the file cannot be used.

#include "geodesy/gridfile/ByteSource.h"
#include "geodesy/gridfile/GridData.h"

namespace kestrane::grid {

TGridData ReadNtv2(const TByteSource& source);
TGridData ReadGtx(const TByteSource& source);
TGridData ReadGeoTiff(const TByteSource& source);
// The reader the first bytes call for.
TGridData ReadGrid(const TByteSource& source);

}  // namespace kestrane::grid
