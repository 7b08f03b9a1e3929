#pragma once
// Angles as kestrane-convert writes them: in the angle field's layouts, or in
// decimal degrees.

#include <string>

#include "Converters.h"
#include "kestrane/AngleMask.h"

namespace kestrane {

// The text the angle field shows for `value` in layout `mask` with `pods`
// decimals, in UTF-8, its decimal point `decimalPoint`. A latitude layout
// refuses a value beyond 90 degrees, which its text would show reduced into a
// plausible latitude (-504.63 as 44°37'48"S): the line fails with "cannot
// write angle", the message quoting the value.
std::string AngleFieldText(long double value, TAngleMask mask, int pods, char decimalPoint = '.');

// How geo, geodesic and line write their angles: decimal degrees, or the
// angle field's DMS or DM layouts.
enum class TGeoFormat { Degrees, DMS, DM };

// What an angle of the output is, and so its layouts: an azimuth the unsigned
// DMS and DM, a latitude and a longitude the hemisphere layouts (LatDMS,
// LongDM, ...).
enum class TAngleRole { Azimuth, Latitude, Longitude };

TAngleMask LayoutOf(TAngleRole role, TGeoFormat to);

// Appends an angle as a field of the line's style: in decimal degrees with
// `decimals` decimals, or as the angle field shows it in the role's layout
// with `decimals` decimals of its last component.
void AppendAngle(TTextBuffer& out, long double degrees, TAngleRole role, TGeoFormat to, int decimals,
                 const TFieldStyle& style);

}  // namespace kestrane
