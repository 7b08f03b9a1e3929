// geodesic's geodesics and line's grid calculations, from the options.
#include <string>

#include "Builders.h"
#include "kestrane/GridPresets.h"

namespace kestrane {

void BuildGeodesic(TParse& parse) {
  TCommandLine& line = parse.Line;
  TGeodesicSettings& settings = line.Geodesic;
  const bool isLine = line.Command == TCommand::Line;
  if (isLine && !settings.FromGrid)
    throw EUsageError("line needs the form of its points: --in geo or --in grid");
  if (!isLine && !settings.Problem) throw EUsageError("geodesic needs --inverse or --direct");
  settings.AngleDecimalsGiven = parse.Decimals.OfAngles();
  settings.MetreDecimals = parse.Decimals.OfMetres().value_or(settings.MetreDecimals);
  const TGridOptions options = GridOptionsOf(parse);
  if (isLine) {
    const TGridDefinition grid = CentralMeridianGrid(parse, options);
    try {
      settings.Reductions.emplace(grid.Projection());
    } catch (const EParameterError& e) {
      ThrowRefusedGridOption(e, parse);
    }
    return;
  }
  // The ellipsoid alone: the preset's, with the numbers given in place of its own.
  const TGridPreset& preset = *FindGridPreset(options.Preset);
  try {
    settings.Geodesic.emplace(TEllipsoid::FromInverseFlattening(
        options.A.value_or(preset.A), options.InverseFlattening.value_or(preset.InverseFlattening)));
  } catch (const EParameterError& e) {
    ThrowRefusedGridOption(e, parse);
  }
}

}  // namespace kestrane
