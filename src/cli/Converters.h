#pragma once
// The two line conversions of kestrane-convert: "grid" (latitude and longitude
// to easting, northing, convergence and scale) and "angle" (an angle in another
// layout).

#include <string_view>

#include "cli/LinePipeline.h"
#include "ostrel/AngleMask.h"

namespace kestrane {

struct TGridSettings {
  long double CentralMeridian = 0;  // decimal degrees
  long double A = 0;                // semi-major axis, metres
  long double F = 0;                // flattening (not its inverse)
  long double K0 = 0;
  long double FalseEasting = 0;
  long double FalseNorthing = 0;
  int Precision = 3;  // decimals of easting and northing
  bool Csv = false;
};

// Decimals of the convergence (degrees) and of the scale factor.
inline constexpr int kConvergenceDecimals = 9;
inline constexpr int kScaleDecimals = 10;

// A line holds a latitude and a longitude, separated by a comma when the line has
// one (blanks around the fields ignored) and by blanks otherwise. Each is decimal
// degrees or an angle text (cli/AngleInput.h); a latitude may not carry E or W and
// a longitude not N or S. The output line is easting, northing, convergence and
// scale, separated by a blank (by a comma with Csv).
class TGridLineConverter : public TLineConverter {
public:
  explicit TGridLineConverter(const TGridSettings& settings) : settings_(settings) {}
  bool Convert(std::string_view line, TTextBuffer& out, TLineFailure& failure) const override;
  void AppendFailureLine(const TLineFailure& failure, TTextBuffer& out) const override;
  // The first output line with Csv.
  static constexpr std::string_view kCsvHeader = "easting,northing,convergence,scale\n";

private:
  TGridSettings settings_;
};

struct TAngleSettings {
  bool ToValue = false;    // write decimal degrees, 21 significant digits
  TAngleMask To = amDMS;   // otherwise this layout
  int Pods = 4;
};

// A line holds one angle; the output is it in the layout asked for, exactly as
// the angle field shows that value (UTF-8).
class TAngleLineConverter : public TLineConverter {
public:
  explicit TAngleLineConverter(const TAngleSettings& settings) : settings_(settings) {}
  bool Convert(std::string_view line, TTextBuffer& out, TLineFailure& failure) const override;
  void AppendFailureLine(const TLineFailure& failure, TTextBuffer& out) const override;

private:
  TAngleSettings settings_;
};

}  // namespace kestrane
