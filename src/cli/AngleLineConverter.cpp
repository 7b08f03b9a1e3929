// angle's lines (cli/Converters.h): one angle each, written in a layout.
#include <algorithm>
#include <cstdio>
#include <string>

#include "AngleInput.h"
#include "AngleOutput.h"
#include "Blanks.h"
#include "Converters.h"
#include "LineError.h"

namespace kestrane {

void TAngleLineConverter::Convert(std::string_view line, TTextBuffer& out) const {
  const std::string_view text = TrimBlanks(line);
  if (text.empty()) throw ELineError("missing angle", "");
  const long double value = ReadCoordinate(text, TCoordinateKind::Angle, "unreadable angle", settings_.DecimalPoint);
  if (settings_.ToValue) {
    char digits[64];
    const int n = std::snprintf(digits, sizeof digits, "%.21Lg", value);  // "C" locale: "."
    std::replace(digits, digits + n, '.', settings_.DecimalPoint);
    out.Append(std::string_view(digits, static_cast<std::size_t>(n)));
    return;
  }
  out.Append(AngleFieldText(value, settings_.To, settings_.Decimals, settings_.DecimalPoint));
}

void TAngleLineConverter::AppendFailureLine(std::string_view, std::string_view summary,
                                            TTextBuffer& out) const {
  out.Append("error: ");
  out.Append(summary);
}

}  // namespace kestrane
