#pragma once
// The grid presets: an ellipsoid with a transverse Mercator grid's constants
// (central scale factor and false origin), found by name. "WGS84 South" is
// WGS84's ellipsoid on UTM's southern grid. A grid preset is not a geodetic
// datum: the datum transformations' datums are in kestrane/Datums.h.

#include <cstddef>
#include <string_view>

#include "kestrane/Export.h"

namespace kestrane {

struct TGridPreset {
  std::string_view Name;          // "WGS84 South"
  long double A;                  // semi-major axis, metres
  long double InverseFlattening;  // 1/f
  long double K0;                 // central scale factor
  long double FalseEasting;       // metres
  long double FalseNorthing;      // metres
};

// The presets in a row, for range-for and indexing.
struct TGridPresetList {
  const TGridPreset* First;
  std::size_t Count;
  const TGridPreset* begin() const { return First; }
  const TGridPreset* end() const { return First + Count; }
  const TGridPreset* data() const { return First; }
  std::size_t size() const { return Count; }
  const TGridPreset& operator[](std::size_t i) const { return First[i]; }
};

// The presets in the order of the windows' lists (index 0 to 5): "ANS",
// "Custom" (the WGS84 values), "GRS80 South", "WGS72 South", "WGS84 South",
// "WGS84 North".
KESTRANE_API TGridPresetList GridPresets();

// The preset whose name is `name`, case ignored ("wgs84 south"), or nullptr.
KESTRANE_API const TGridPreset* FindGridPreset(std::string_view name);

// The presets' names, quoted and separated by ", ", for messages.
KESTRANE_API std::string_view GridPresetNames();

// The preset selected when a window opens, and the commands' default.
inline constexpr std::string_view kDefaultGridPreset = "WGS84 South";

}  // namespace kestrane
