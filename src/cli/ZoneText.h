#pragma once
// A UTM zone as kestrane-convert reads and writes it: the number 1 to 60, and
// the hemisphere's letter if one is said ("56S", "30n"), in an option
// (--zone 56S) and at the start of a line (geo and datum with --zone auto).

#include <optional>
#include <string_view>

#include "kestrane/GridDefinition.h"
#include "kestrane/TextBuffer.h"

namespace kestrane {

struct TZoneText {
  int Zone = 0;                          // 1 to 60
  THemisphere Hemisphere = hmUnstated;   // hmNorth or hmSouth where a letter says it
};

// "56", "56S", "30n" (the letter in either case, no blanks): the zone and its
// hemisphere; nullopt for any other text or a zone outside 1 to 60.
std::optional<TZoneText> ReadZoneText(std::string_view text);

// "56S", "30N", or "56" for hmUnstated.
void AppendZoneText(TTextBuffer& out, int zone, THemisphere hemisphere);

}  // namespace kestrane
