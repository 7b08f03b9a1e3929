// shift's grid file, from the options; the reading of grid files for shift
// and datum.
#include <memory>
#include <string>

#include "ArgumentReader.h"
#include "Builders.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/Text.h"

namespace kestrane {

std::shared_ptr<const THorizontalGrid> ShiftGridOption(const std::string& path) {
  try {
    return std::make_shared<const THorizontalGrid>(THorizontalGrid::ReadFile(path));
  } catch (const EGridFileError& e) {
    throw EFileError("--grid " + ShownName(path) + ": " + e.what());
  }
}

std::shared_ptr<const TGeoidGrid> GeoidOption(const char* option, const std::string& path,
                                              const std::optional<std::string>& interpolation) {
  TGridInterpolation how = giBilinear;
  if (interpolation) {
    if (EqualsIgnoringCase(*interpolation, "bicubic"))
      how = giBicubic;
    else if (!EqualsIgnoringCase(*interpolation, "bilinear"))
      throw EUsageError("--interpolation: unknown interpolation " + QuotedInput(*interpolation) +
                        " (bilinear or bicubic)");
  }
  try {
    return std::make_shared<const TGeoidGrid>(TGeoidGrid::ReadFile(path, how));
  } catch (const EGridFileError& e) {
    throw EFileError(std::string(option) + " " + ShownName(path) + ": " + e.what());
  }
}

// shift: --grid FILE or --geoid FILE, one of them; latitudes and longitudes
// with --decimals or --pods.
void BuildShift(TParse& parse) {
  const TDatumTexts& t = parse.DatumTexts;
  TShiftSettings& settings = parse.Line.Shift;
  if (t.GridFile && t.GeoidFile) throw EUsageError("shift takes --grid FILE or --geoid FILE, not both");
  if (!t.GridFile && !t.GeoidFile) throw EUsageError("shift needs --grid FILE or --geoid FILE");
  if (t.Interpolation && !t.GeoidFile) throw EUsageError("--interpolation is for --geoid");
  if (parse.Columns) parse.Line.Records.Columns = ParseColumns(*parse.Columns, ShiftCoordinates(t.GeoidFile.has_value()));
  settings.Inverse = t.Inverse;
  settings.Decimals = parse.Decimals.OfAngles().value_or(kDatumDegreeDecimals);
  if (t.GridFile)
    settings.Grid = ShiftGridOption(*t.GridFile);
  else
    settings.Geoid = GeoidOption("--geoid", *t.GeoidFile, t.Interpolation);
}

}  // namespace kestrane
