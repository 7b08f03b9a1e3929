#include "ZoneText.h"

namespace kestrane {

std::optional<TZoneText> ReadZoneText(std::string_view text) {
  TZoneText zone;
  if (!text.empty()) {
    const char last = text.back();
    if (last == 'N' || last == 'n' || last == 'S' || last == 's') {
      zone.Hemisphere = last == 'N' || last == 'n' ? hmNorth : hmSouth;
      text.remove_suffix(1);
    }
  }
  if (text.empty() || text.size() > 2) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    zone.Zone = zone.Zone * 10 + (c - '0');
  }
  if (zone.Zone < 1 || zone.Zone > 60) return std::nullopt;
  return zone;
}

void AppendZoneText(TTextBuffer& out, int zone, THemisphere hemisphere) {
  if (zone >= 10) out.Append(static_cast<char>('0' + zone / 10));
  out.Append(static_cast<char>('0' + zone % 10));
  if (hemisphere == hmNorth) out.Append('N');
  if (hemisphere == hmSouth) out.Append('S');
}

}  // namespace kestrane
