#pragma once
// Grid shifts of geographic coordinates from an NTv2 file (.gsb), the format
// of the Canadian National Transformation version 2 that the ICSM publishes its
// AGD66, AGD84 and GDA94 grids in.
//
// The file is 16-byte records: an overview of 11 (NUM_OREC, NUM_SREC, NUM_FILE,
// GS_TYPE, VERSION, SYSTEM_F, SYSTEM_T, MAJOR_F, MINOR_F, MAJOR_T, MINOR_T),
// then for each sub-grid a header of 11 (SUB_NAME, PARENT, CREATED, UPDATED,
// S_LAT, N_LAT, E_LONG, W_LONG, LAT_INC, LONG_INC, GS_COUNT) and GS_COUNT node
// records of four 4-byte floats (latitude shift, longitude shift and their
// accuracies), and an END record. Each record is an 8-byte name and an 8-byte
// value: text, a double, or a 4-byte integer and 4 bytes of padding. Angles are
// in the GS_TYPE unit (SECONDS, MINUTES or DEGREES) with longitudes positive
// west; nodes run from the south-east corner, westward along each row, rows
// from south to north. A sub-grid lies within its PARENT ("NONE" for a
// top-level grid) and refines it.
//
// A file's fields by meaning: in a datum shift file, the latitude and
// longitude shifts (the GS_TYPE unit) and their accuracies; in Geoscience
// Australia's geoid models (AUSGeoid09, AUSGeoid2020, whose SYSTEM_T names the
// Australian Height Datum), N in metres and the deflections of the vertical in
// the meridian and prime vertical in arc seconds, or in AUSGeoid2020's
// uncertainty grid (_error.gsb) N's uncertainty in metres. kestrane/Grids.h
// reads it; a point then takes its shift from the finest sub-grid that holds
// it, by bilinear interpolation of the four nodes of its cell. A point outside
// every sub-grid is refused, never shifted some other way.

#include <string>
#include <string_view>

#include "kestrane/Export.h"
#include "kestrane/Grids.h"

namespace kestrane {

// An NTv2 datum shift file, as the datum chain's grid step takes it.
class KESTRANE_API TNtv2Grid : public THorizontalGrid {
public:
  // Reads the bytes of a .gsb file, little- or big-endian. Refuses a file that
  // is not whole and consistent, or is a geoid model, with EGridFileError.
  explicit TNtv2Grid(std::string_view bytes);
  // Reads the file at `path` once; EGridFileError if it cannot be read.
  static TNtv2Grid ReadFile(const std::string& path);

private:
  explicit TNtv2Grid(TGridFile file) : THorizontalGrid(std::move(file)) {}
};

}  // namespace kestrane
