#include "platform/LocaleNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/NumberText.h"

namespace kestrane {

long double StrToFloat(std::string_view text, const TFormatSettings& settings) {
  return ReadNumberWithSeparator(text, settings.DecimalSeparator);
}

std::string FloatToStrF(long double x, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  const TDecimalDigits r = RoundDecimalDigits(x, digits, precision);
  const std::string& d = r.Digits;
  const int e = r.Exponent;
  const auto digitAt = [&](int i) { return i >= 0 && i < int(d.size()) ? d[i] : '0'; };

  std::string text;
  if (!d.empty() && r.Negative) text += '-';
  if (e > precision) {
    // The general format: too many whole digits for the precision.
    text += d[0];
    if (d.size() > 1) {
      text += settings.DecimalSeparator;
      text.append(d, 1);
    }
    char exp[16];
    const auto end = std::to_chars(exp, exp + sizeof exp, e - 1).ptr;
    text.append("E").append(exp, end);
    return text;
  }
  if (e <= 0) {
    text += '0';
  } else {
    for (int i = 0; i < e; ++i) {
      if (format == ffNumber && i > 0 && (e - i) % 3 == 0) text += settings.ThousandSeparator;
      text += digitAt(i);
    }
  }
  if (digits > 0) {
    text += settings.DecimalSeparator;
    for (int j = 0; j < digits; ++j) text += digitAt(e + j);
  }
  return text;
}

}  // namespace kestrane
