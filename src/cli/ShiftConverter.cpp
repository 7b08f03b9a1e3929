#include "ShiftConverter.h"

#include "LineError.h"

namespace kestrane {

const TCoordinateList& ShiftCoordinates(bool heightNeeded) {
  static const TCoordinateList optional{DatumCoordinates(ctGeographic, false).Fields, 2};
  static const TCoordinateList needed{DatumCoordinates(ctGeographic, false).Fields, 3};
  return heightNeeded ? needed : optional;
}

TShiftPointConverter::TShiftPointConverter(const TShiftSettings& settings)
    : settings_(settings), fields_{ShiftCoordinates(settings.Geoid != nullptr), {}} {
  if (settings_.Geoid)
    fields_.Results = {"latitude", "longitude", settings_.Inverse ? "ellipsoidal_height" : "geoid_height"};
  else
    fields_.Results = {"latitude", "longitude", "height"};
}

void TShiftPointConverter::Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                                   TTextBuffer& out) const {
  TLatitudeLongitude point{fields_.Read(0, coordinates[0], style), fields_.Read(1, coordinates[1], style)};
  const bool height = !coordinates[2].empty();
  long double h = height ? fields_.Read(2, coordinates[2], style) : 0;
  try {
    if (settings_.Geoid) {
      h = settings_.Inverse ? settings_.Geoid->EllipsoidalHeight(point, h) : settings_.Geoid->GeoidHeight(point, h);
    } else {
      point = settings_.Inverse ? settings_.Grid->Reverse(point) : settings_.Grid->Forward(point);
    }
  } catch (const EOutsideGrid& e) {
    throw ELineError("outside the grid file", e.what());
  } catch (const EConvertError& e) {
    throw ELineError("out of range", e.what());
  }
  const int decimals = settings_.Decimals;
  if (height) {
    AppendNumbers(out, {{point.Latitude, decimals}, {point.Longitude, decimals}, {h, kDatumHeightDecimals}},
                  style);
    return;
  }
  AppendNumbers(out, {{point.Latitude, decimals}, {point.Longitude, decimals}}, style);
  if (style.Csv) out.Append(style.Separator);  // the row keeps its empty height field
}

}  // namespace kestrane
