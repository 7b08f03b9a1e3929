#pragma once
// kestrane-convert shift: a grid file applied on its own to each line's point,
// LAT LON [H]: a horizontal grid (NTv2 or GeoTIFF) shifts latitude and
// longitude as PROJ's hgridshift does, or takes them back (--inverse); a geoid
// (GTX, GeoTIFF, or Geoscience Australia's NTv2 form) turns an ellipsoidal
// height into the height above the geoid, H = h − N, or back.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Converters.h"
#include "DatumConverter.h"
#include "kestrane/Grids.h"

namespace kestrane {

struct TShiftSettings {
  // One of them, read before any line is.
  std::shared_ptr<const THorizontalGrid> Grid;
  std::shared_ptr<const TGeoidGrid> Geoid;
  bool Inverse = false;
  int Decimals = kDatumDegreeDecimals;  // of latitude and longitude
};

// The coordinates of shift's lines: LAT LON [H] with a horizontal grid, LAT
// LON H with a geoid.
const TCoordinateList& ShiftCoordinates(bool heightNeeded);

// A line's point shifted, written LAT LON [H] in signed decimal degrees and
// metres (heights with kDatumHeightDecimals). A point the grid has no value
// for fails with "outside the grid file", its reason on standard error.
class TShiftPointConverter : public TPointConverter {
public:
  explicit TShiftPointConverter(const TShiftSettings& settings);
  const TPointFields& Fields() const override { return fields_; }
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;

private:
  TShiftSettings settings_;
  TPointFields fields_;
};

}  // namespace kestrane
