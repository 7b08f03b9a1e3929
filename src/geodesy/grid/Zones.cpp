// UTM zones and zone to zone.

#include "kestrane/Zones.h"

#include <cmath>
#include <string>

#include "geodesy/Refusals.h"

namespace kestrane {

int UtmZone(long double longitude) {
  // Beyond ±180° a longitude is refused rather than reduced: the conversions
  // take λ − λ0 as it stands, so a zone found for the reduced longitude would
  // not be the zone of the longitude then converted.
  if (!(std::fabs(longitude) <= 180)) {
    RequireFinite("longitude", longitude, kDegreeDecimals);
    Refuse("longitude", longitude, kDegreeDecimals, "lies outside -180 to 180 degrees");
  }
  // The edges 6·zone − 186 are whole degrees, so the comparisons below are exact
  // where (longitude + 180)/6 may round onto an edge, or, taken to double (0 to
  // 60, so truncated is floored), up onto the next. (Truncated as double, it
  // needs no switch of the x87 control word, whose four switches a call made
  // this function's speed hang on where the linker placed it.)
  int zone = static_cast<int>(static_cast<double>((longitude + 180) / 6)) + 1;
  if (zone > 60) zone = 60;
  if (zone > 1 && longitude < 6 * zone - 186) --zone;
  if (zone < 60 && longitude >= 6 * zone - 180) ++zone;
  return zone;
}

long double UtmCentralMeridian(int zone) {
  if (zone < 1 || zone > 60) {
    throw EConvertError("zone " + std::to_string(zone) + " is not a UTM zone (1 to 60)");
  }
  return 6.0L * zone - 183;
}

TGridCoordinates TZoneToZone::Convert(long double easting, long double northing) const {
  const TGeographicCoordinates point = from_.Reverse(easting, northing);
  return to_.Forward(point.Latitude, point.Longitude);
}

}  // namespace kestrane
