// The one grid of the command line: the grid options read to numbers, the
// central meridian said, the grid definition built (kestrane/GridDefinition.h).
#include <optional>
#include <string>

#include "ArgumentReader.h"
#include "Builders.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/Text.h"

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
  if (by == TMeridianBy::Angle)
    options.CentralMeridian = CentralMeridianOption(option, text);
  else if (by == TMeridianBy::ZoneOrEachPoint && EqualsIgnoringCase(text, "auto"))
    options.Zone = 0;
  else
    options.Zone = IntegerOption(option, text, 1, 60);
}

TGridDefinition CentralMeridianGrid(const TParse& parse, const TGridOptions& options) {
  const std::string& text = OneOf(parse.Cm, "--cm ANGLE", parse.ZoneNumber, "--zone N",
                                  std::string(parse.Command.Name), "the central meridian");
  if (parse.Cm) return GridAbout(parse, options, "--cm", text, TMeridianBy::Angle);
  return GridAbout(parse, options, "--zone", text,
                   parse.Command.Command == TCommand::Grid ? TMeridianBy::ZoneOrEachPoint : TMeridianBy::Zone);
}

void BuildProjection(TParse& parse) {
  TCommandLine& line = parse.Line;
  const TGridOptions options = GridOptionsOf(parse);
  const TDecimalsGiven& decimals = parse.Decimals;
  switch (line.Command) {
    case TCommand::Grid:
      line.Grid.Grid = CentralMeridianGrid(parse, options);
      line.Grid.Decimals = decimals.OfMetres().value_or(line.Grid.Decimals);
      break;
    case TCommand::Geo:
      line.Geo.Grid = CentralMeridianGrid(parse, options);
      line.Geo.Decimals = decimals.OfAngles().value_or(line.Geo.Decimals);
      break;
    case TCommand::Zone:
      line.Zone.From = ZoneGrid(parse, options, parse.From, "--from", parse.FromCm, "--from-cm",
                                "the zone the points are in");
      line.Zone.To = ZoneGrid(parse, options, parse.ToZone, "--to", parse.ToCm, "--to-cm",
                              "the zone to convert to");
      line.Zone.Decimals = decimals.OfMetres().value_or(line.Zone.Decimals);
      break;
    default:
      throw EUsageError(std::string(parse.Command.Name) + " has no grid of its own");
  }
}

}  // namespace kestrane
