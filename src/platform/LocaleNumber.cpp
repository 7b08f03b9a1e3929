#include "platform/LocaleNumber.h"

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"

namespace kestrane {

long double StrToFloat(std::string_view text, const TFormatSettings& settings) {
  return ReadNumberWithSeparator(text, settings.DecimalSeparator);
}

std::string FloatToStrF(long double x, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  return FormatDecimalDigits(RoundDecimalDigits(x, digits, precision), digits, precision,
                             settings.DecimalSeparator,
                             format == ffNumber ? settings.ThousandSeparator : '\0');
}

}  // namespace kestrane
