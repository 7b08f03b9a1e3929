#include "AngleOutput.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "LineError.h"
#include "kestrane/AngleText.h"
#include "kestrane/Errors.h"
#include "kestrane/Refusals.h"
#include "kestrane/Text.h"

namespace kestrane {

std::string AngleFieldText(long double value, TAngleMask mask, int pods, char decimalPoint) {
  if (IsLatFormat(mask) && !(std::fabs(value) <= 90))
    throw ELineError("cannot write angle",
                     RefusalText("latitude", value, kDegreeDecimals, "lies beyond 90 degrees"));
  std::string text = Latin1ToUtf8(AngleToText(value, mask, pods).value_or(std::string()));
  if (decimalPoint != '.') std::replace(text.begin(), text.end(), '.', decimalPoint);  // the field's is "."
  return text;
}

TAngleMask LayoutOf(TAngleRole role, TGeoFormat to) {
  const bool dms = to == TGeoFormat::DMS;
  switch (role) {
    case TAngleRole::Latitude: return dms ? amLatDMS : amLatDM;
    case TAngleRole::Longitude: return dms ? amLongDMS : amLongDM;
    case TAngleRole::Azimuth: break;
  }
  return dms ? amDMS : amDM;
}

void AppendAngle(TTextBuffer& out, long double degrees, TAngleRole role, TGeoFormat to, int decimals,
                 const TFieldStyle& style) {
  if (to == TGeoFormat::Degrees) {
    AppendFixed(out, degrees, decimals, style.DecimalPoint);
    return;
  }
  AppendTextField(out, AngleFieldText(degrees, LayoutOf(role, to), decimals, style.DecimalPoint), style);
}

}  // namespace kestrane
