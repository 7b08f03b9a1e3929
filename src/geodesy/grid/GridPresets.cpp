#include "kestrane/GridPresets.h"

#include <array>
#include <string>

#include "kestrane/DatumPresets.h"
#include "platform/CaseInsensitive.h"

namespace kestrane {

namespace {
// "Custom" starts from the WGS84 values with the southern false northing.
constexpr std::array<TGridPreset, 6> kPresets{{
    {"ANS", 6378160, 298.25L, 0.9996L, 500000, 10000000},
    {"Custom", 6378137, 298.257223563L, 0.9996L, 500000, 10000000},
    {"GRS80 South", 6378137, 298.257222101L, 0.9996L, 500000, 10000000},
    {"WGS72 South", 6378135, 298.26L, 0.9996L, 500000, 10000000},
    {"WGS84 South", 6378137, 298.257223563L, 0.9996L, 500000, 10000000},
    {"WGS84 North", 6378137, 298.257223563L, 0.9996L, 500000, 0},
}};

// The same rows under their first type, for kestrane/DatumPresets.h.
constexpr std::array<TDatumPreset, kPresets.size()> kDatumPresets = [] {
  std::array<TDatumPreset, kPresets.size()> rows{};
  for (std::size_t i = 0; i < kPresets.size(); ++i) {
    const TGridPreset& p = kPresets[i];
    rows[i] = {p.Name, p.A, p.InverseFlattening, p.K0, p.FalseEasting, p.FalseNorthing};
  }
  return rows;
}();
}  // namespace

TGridPresetList GridPresets() { return {kPresets.data(), kPresets.size()}; }

const TGridPreset* FindGridPreset(std::string_view name) {
  for (const TGridPreset& preset : kPresets)
    if (EqualsIgnoringCase(preset.Name, name)) return &preset;
  return nullptr;
}

std::string_view GridPresetNames() {
  static const std::string names = [] {
    std::string list;
    for (const TGridPreset& preset : kPresets)
      list.append(list.empty() ? "" : ", ").append("\"").append(preset.Name).append("\"");
    return list;
  }();
  return names;
}

TDatumPresetList DatumPresets() { return {kDatumPresets.data(), kDatumPresets.size()}; }

const TDatumPreset* FindDatumPreset(std::string_view item) {
  for (const TDatumPreset& preset : kDatumPresets)
    if (preset.Item == item) return &preset;
  return nullptr;
}

}  // namespace kestrane
