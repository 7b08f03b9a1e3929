#pragma once
// The grid presets (kestrane/GridPresets.h) under the names of the library's
// first version, kept for the programs built on it: the same presets in the
// same order, found by their exact name. New code uses GridPresets.h.

#include <cstddef>
#include <string_view>

#include "kestrane/Export.h"
#include "kestrane/GridPresets.h"

namespace kestrane {

struct TDatumPreset {
  std::string_view Item;          // its name ("WGS84 South")
  long double A;                  // semi-major axis, metres
  long double InverseFlattening;  // 1/f
  long double K0;                 // central scale factor
  long double FalseEasting;       // metres
  long double FalseNorthing;      // metres
};

struct TDatumPresetList {
  const TDatumPreset* First;
  std::size_t Count;
  const TDatumPreset* begin() const { return First; }
  const TDatumPreset* end() const { return First + Count; }
  const TDatumPreset* data() const { return First; }
  std::size_t size() const { return Count; }
  const TDatumPreset& operator[](std::size_t i) const { return First[i]; }
};

[[deprecated("use GridPresets()")]] KESTRANE_API TDatumPresetList DatumPresets();
// The preset whose Item is exactly `item`, or nullptr.
[[deprecated("use FindGridPreset()")]] KESTRANE_API const TDatumPreset* FindDatumPreset(
    std::string_view item);

inline constexpr std::string_view kDefaultDatumItem = kDefaultGridPreset;

}  // namespace kestrane
