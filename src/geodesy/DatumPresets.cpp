#include "geodesy/DatumPresets.h"

#include <array>

namespace kestrane {

namespace {
// "Custom" starts from the WGS84 values under the name "WGS South".
constexpr std::array<TDatumPreset, 6> kPresets{{
    {"ANS", "ANS", "6378160", "298.25", "0.9996", "500000", "10000000"},
    {"Custom", "WGS South", "6378137", "298.257223563", "0.9996", "500000", "10000000"},
    {"GRS80 South", "GRS80 South", "6378137", "298.257222101", "0.9996", "500000", "10000000"},
    {"WGS72 South", "WGS72 South", "6378135", "298.26", "0.9996", "500000", "10000000"},
    {"WGS84 South", "WGS84 South", "6378137", "298.257223563", "0.9996", "500000", "10000000"},
    {"WGS84 North", "WGS84 North", "6378137", "298.257223563", "0.9996", "500000", "0"},
}};
}  // namespace

std::span<const TDatumPreset> DatumPresets() { return kPresets; }

const TDatumPreset* FindDatumPreset(std::string_view item) {
  for (const TDatumPreset& preset : kPresets)
    if (preset.Item == item) return &preset;
  return nullptr;
}

}  // namespace kestrane
