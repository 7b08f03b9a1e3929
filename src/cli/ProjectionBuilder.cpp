// The one grid of the command line: the grid options read to numbers, the
// central meridian said, the grid definition built (kestrane/GridDefinition.h).
#include <optional>
#include <string>

#include "ArgumentReader.h"
#include "Builders.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/Text.h"
#include "ZoneText.h"

namespace kestrane {

namespace {

// The grid options' numbers: each parameter, its option's text and its place
// in the grid options.
struct TGridNumber {
  EParameterError::TParameter Parameter;
  std::optional<std::string> TParse::*Text;
  std::optional<long double> TGridOptions::*Value;
};

constexpr TGridNumber kGridNumbers[] = {
    {EParameterError::ppSemiMajorAxis, &TParse::A, &TGridOptions::A},
    {EParameterError::ppFlattening, &TParse::InverseFlattening, &TGridOptions::InverseFlattening},
    {EParameterError::ppScaleFactor, &TParse::K0, &TGridOptions::K0},
    {EParameterError::ppFalseEasting, &TParse::FalseEasting, &TGridOptions::FalseEasting},
    {EParameterError::ppFalseNorthing, &TParse::FalseNorthing, &TGridOptions::FalseNorthing},
};

// The grid about the central meridian `option` gives as `text`.
TGridDefinition GridAbout(const TParse& parse, TGridOptions options, const std::string& option,
                          const std::string& text, TMeridianBy by) {
  SetMeridian(options, option, text, by);
  try {
    return TGridDefinition(options);
  } catch (const EParameterError& e) {
    ThrowRefusedGridOption(e, parse, option, text);
  }
}

// One of zone's grids: about zone `zoneOption` N or `angleOption` ANGLE.
TGridDefinition ZoneGrid(const TParse& parse, const TGridOptions& options,
                         const std::optional<std::string>& zone, const std::string& zoneOption,
                         const std::optional<std::string>& angle, const std::string& angleOption,
                         const char* what) {
  const std::string& text = OneOf(zone, (zoneOption + " N").c_str(), angle, (angleOption + " ANGLE").c_str(),
                                  std::string(parse.Command.Name), what);
  return zone ? GridAbout(parse, options, zoneOption, text, TMeridianBy::Zone)
              : GridAbout(parse, options, angleOption, text, TMeridianBy::Angle);
}

}  // namespace

TGridOptions GridOptionsOf(const TParse& parse, TGridOptions options) {
  if (parse.Preset) options.Preset = *parse.Preset;
  for (const TGridNumber& number : kGridNumbers)
    if (const std::optional<std::string>& text = parse.*number.Text)
      options.*number.Value = NumberOption(std::string(GridParameterName(number.Parameter).Option), *text);
  if (parse.Method) options.Method = *parse.Method;
  return options;
}

const std::string* GridNumberText(const TParse& parse, EParameterError::TParameter parameter) {
  for (const TGridNumber& number : kGridNumbers)
    if (number.Parameter == parameter && parse.*number.Text) return &*(parse.*number.Text);
  return nullptr;
}

void ThrowRefusedGridOption(const EParameterError& e, const TParse& parse, const std::string& meridianOption,
                            const std::string& meridianText) {
  const EParameterError::TParameter parameter = e.Parameter();
  std::string option(GridParameterName(parameter).Option);
  const std::string* text = GridNumberText(parse, parameter);
  if ((parameter == EParameterError::ppCentralMeridian || parameter == EParameterError::ppZone) &&
      !meridianOption.empty()) {
    option = meridianOption;
    text = &meridianText;
  }
  throw EUsageError(option + ": " + (text ? QuotedInput(*text) + ": " : "") + e.what());
}

void SetMeridian(TGridOptions& options, const std::string& option, const std::string& text, TMeridianBy by) {
  if (by == TMeridianBy::Angle) {
    options.CentralMeridian = CentralMeridianOption(option, text);
  } else if (by == TMeridianBy::ZoneOrEachPoint && EqualsIgnoringCase(text, "auto")) {
    options.Zone = 0;
    options.Hemisphere = hmEachPoint;
  } else if (const std::optional<TZoneText> zone = ReadZoneText(text)) {
    options.Zone = zone->Zone;
    options.Hemisphere = zone->Hemisphere;
  } else {
    // Not a zone: the number's own refusal where there is no letter.
    const char last = text.empty() ? 0 : text.back();
    if (last != 'N' && last != 'n' && last != 'S' && last != 's') {
      options.Zone = IntegerOption(option, text, 1, 60);
      return;
    }
    throw EUsageError(option + ": " + QuotedInput(text) +
                      " is not a UTM zone (1 to 60, with N or S for its hemisphere: 56S, 30N)");
  }
}

TGridDefinition CentralMeridianGrid(const TParse& parse, const TGridOptions& options) {
  const std::string& text = OneOf(parse.Cm, "--cm ANGLE", parse.ZoneNumber, "--zone N",
                                  std::string(parse.Command.Name), "the central meridian");
  if (parse.Cm) return GridAbout(parse, options, "--cm", text, TMeridianBy::Angle);
  const bool eachPoint = parse.Command.Command == TCommand::Grid || parse.Command.Command == TCommand::Geo;
  return GridAbout(parse, options, "--zone", text, eachPoint ? TMeridianBy::ZoneOrEachPoint : TMeridianBy::Zone);
}

namespace {

// "--zone 30N" where a grid's zone is given by its number with the southern
// false northing: what a point north of the equator is converted with in UTM.
void NoteNorthernZone(TRunNotes& notes, const TGridDefinition& grid, const std::string& option) {
  if (!NotesNorthernPoints(grid)) return;
  if (!notes.NorthernZones.empty()) notes.NorthernZones += " ";
  notes.NorthernZones += option + " " + std::to_string(grid.Zone()) + "N";
}

}  // namespace

void BuildProjection(TParse& parse) {
  TCommandLine& line = parse.Line;
  const TGridOptions options = GridOptionsOf(parse);
  const TDecimalsGiven& decimals = parse.Decimals;
  TRunNotes& notes = *line.Notes;
  switch (line.Command) {
    case TCommand::Grid:
      line.Grid.Grid = CentralMeridianGrid(parse, options);
      line.Grid.Decimals = decimals.OfMetres().value_or(line.Grid.Decimals);
      line.Grid.Notes = &notes;
      NoteNorthernZone(notes, *line.Grid.Grid, "--zone");
      break;
    case TCommand::Geo:
      line.Geo.Grid = CentralMeridianGrid(parse, options);
      line.Geo.Decimals = decimals.OfAngles().value_or(line.Geo.Decimals);
      line.Geo.Notes = &notes;
      NoteNorthernZone(notes, *line.Geo.Grid, "--zone");
      break;
    case TCommand::Zone:
      line.Zone.From = ZoneGrid(parse, options, parse.From, "--from", parse.FromCm, "--from-cm",
                                "the zone the points are in");
      line.Zone.To = ZoneGrid(parse, options, parse.ToZone, "--to", parse.ToCm, "--to-cm",
                              "the zone to convert to");
      line.Zone.Decimals = decimals.OfMetres().value_or(line.Zone.Decimals);
      line.Zone.Notes = &notes;
      NoteNorthernZone(notes, *line.Zone.From, "--from");
      NoteNorthernZone(notes, *line.Zone.To, "--to");
      break;
    default:
      throw EUsageError(std::string(parse.Command.Name) + " has no grid of its own");
  }
}

}  // namespace kestrane
