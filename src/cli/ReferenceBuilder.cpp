// ref's references, from the options.
#include <iterator>
#include <memory>
#include <string>

#include "ArgumentReader.h"
#include "Builders.h"
#include "kestrane/GridPresets.h"
#include "kestrane/QuotedInput.h"

namespace kestrane {

namespace {

// --resolution: metres, one of MGRS's.
int ResolutionOption(const std::string& text) {
  const int metres = IntegerOption("--resolution", text, 1, 100000);
  for (int resolution : kMgrsResolutions)
    if (resolution == metres) return metres;
  throw EUsageError("--resolution: " + QuotedInput(text) +
                    " is not an MGRS resolution (1, 10, 100, 1000, 10000 or 100000 metres)");
}

// --figures: 6, 8 or 10, the spaced form's, at 100, 10 or 1 m.
int FiguresResolution(const std::string& text) {
  const int figures = IntegerOption("--figures", text, 6, 10);
  if (figures % 2 != 0) throw EUsageError("--figures: " + QuotedInput(text) + " is not 6, 8 or 10");
  return kMgrsResolutions[(10 - figures) / 2];
}

}  // namespace

void BuildReference(TParse& parse) {
  TCommandLine& line = parse.Line;
  TReferenceSettings& settings = line.Reference;
  using TDirection = TReferenceSettings::TDirection;
  if (settings.Direction == TDirection::Unstated)
    throw EUsageError("ref needs --to mgrs or --from mgrs");
  if (settings.Direction == TDirection::ToMgrs) {
    if (parse.Resolution && parse.Figures)
      throw EUsageError("give --resolution or --figures, not both");
    if (parse.Resolution) settings.Resolution = ResolutionOption(*parse.Resolution);
    if (parse.Figures) {
      settings.Resolution = FiguresResolution(*parse.Figures);
      settings.Layout = mlSpaced;
    }
    if (parse.Centre) throw EUsageError("--centre is for ref --from mgrs");
    if (parse.Decimals.All)
      throw EUsageError("--decimals is for ref --from mgrs: a reference has its figures");
  } else {
    if (parse.Resolution || parse.Figures)
      throw EUsageError(std::string(parse.Resolution ? "--resolution" : "--figures") +
                        " is for ref --to mgrs: a reference read gives its own");
    if (parse.Centre) settings.Point = mpCentre;
    settings.Decimals = parse.Decimals.All.value_or(settings.Decimals);
  }
  if (parse.Columns)
    line.Records.Columns = ParseColumns(*parse.Columns, settings.Direction == TDirection::ToMgrs
                                                            ? LatitudeLongitude()
                                                            : MgrsReferenceFields());

  // MGRS is on WGS 84 (or GRS80): a preset on another ellipsoid is refused.
  const TGridPreset& preset = *FindGridPreset(parse.Preset.value_or(kDefaultGridPreset));
  try {
    settings.Mgrs = std::make_shared<const TMgrs>(
        TEllipsoid::FromInverseFlattening(preset.A, preset.InverseFlattening));
  } catch (const EParameterError& e) {
    throw EUsageError("--preset: " + QuotedInput(preset.Name) + ": " + e.what());
  }
}

}  // namespace kestrane
