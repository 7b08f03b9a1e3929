// datum's chain, from the options.
#include <memory>
#include <string>

#include "ArgumentReader.h"
#include "Builders.h"
#include "kestrane/Crs.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/Text.h"

namespace kestrane {

namespace {

// datum's options: geo, grid or xyz.
TCoordinateType CoordinateTypeOption(const char* option, const std::string& text) {
  if (EqualsIgnoringCase(text, "geo")) return ctGeographic;
  if (EqualsIgnoringCase(text, "grid")) return ctGrid;
  if (EqualsIgnoringCase(text, "xyz")) return ctGeocentric;
  throw EUsageError(std::string(option) + ": unknown coordinates " + QuotedInput(text) +
                    " (geo, grid or xyz)");
}

// --from and --to: a datum's name, or an EPSG code of a system (or its EPSG
// name), which also says what the coordinates are and their grid.
struct TEnd {
  TDatum Datum;
  std::optional<TCrs> Crs;
};

TEnd EndOption(const char* option, const std::optional<std::string>& text) {
  if (!text)
    throw EUsageError(std::string("datum needs ") + option + " DATUM (" + DatumNames() + ") or " +
                      option + " EPSG:CODE");
  if (const std::optional<TDatum> datum = FindDatum(*text)) return {*datum, std::nullopt};
  try {
    TCrs crs = ResolveCrs(*text);
    return {crs.Datum, std::move(crs)};
  } catch (const EUnknownCrs& e) {
    const bool code = EqualsIgnoringCase(text->substr(0, 5), "EPSG:") ||
                      (!text->empty() && text->find_first_not_of("0123456789") == std::string::npos);
    if (code) throw EUsageError(std::string(option) + ": " + e.what() + " (datum --list shows the codes)");
  }
  throw EUsageError(std::string(option) + ": unknown datum " + QuotedInput(*text) + " (" +
                    DatumNames() + ", or an EPSG code: datum --list)");
}

// What an end's code implies, refused beside it: "--in is implied by --from
// EPSG:28356".
void Implied(const TEnd& end, const char* endOption, const std::optional<std::string>& given,
             const char* option) {
  if (end.Crs && given)
    throw EUsageError(std::string(option) + " is implied by " + endOption + " EPSG:" +
                      std::to_string(end.Crs->Code) + " (" + end.Crs->Name + ")");
}

}  // namespace

// datum's chain, built from the options before any line is read: a grid file
// that cannot be read and whatever the chain refuses (an epoch where ITRF2014
// is no end, none where it is one, a grid file for no step of the path) are
// usage errors. Its grid coordinates are in MGA (AMG) zones by Krüger's series
// unless the options say otherwise; the ellipsoids are the datums' own.
void BuildDatum(TParse& parse) {
  const TDatumTexts& t = parse.DatumTexts;
  TCommandLine& line = parse.Line;
  TDatumSettings& settings = line.Datum;
  if (t.List) {
    if (parse.OptionsGiven > 1 || !line.Operands.empty())
      throw EUsageError("datum --list takes no other options and no files");
    settings.List = true;
    return;
  }
  TDatumChainOptions options;
  const TEnd from = EndOption("--from", t.From), to = EndOption("--to", t.To);
  Implied(from, "--from", t.In, "--in");
  Implied(to, "--to", t.Out, "--out");
  options.From = from.Datum;
  options.To = to.Datum;
  options.In = from.Crs ? from.Crs->CoordinateType() : t.In ? CoordinateTypeOption("--in", *t.In) : ctGeographic;
  options.Out = to.Crs ? to.Crs->CoordinateType() : t.Out ? CoordinateTypeOption("--out", *t.Out) : options.In;
  if (t.Epoch) options.Epoch = NumberOption("--epoch", *t.Epoch);
  if (t.ToEpoch) options.ToEpoch = NumberOption("--to-epoch", *t.ToEpoch);

  // The grid options serve a grid end that no code gives; grid output after
  // a projected code is in its zone unless --zone or --cm says otherwise.
  const bool outInInputsZone = from.Crs && from.Crs->Grid && !parse.Cm && !parse.ZoneNumber;
  const bool gridOfOptions = (options.In == ctGrid && !from.Crs) ||
                             (options.Out == ctGrid && !to.Crs && !outInInputsZone);
  if (gridOfOptions) {
    TGridOptions grid = GridOptionsOf(parse, DatumGridOptions());
    if (parse.Cm && parse.ZoneNumber) throw EUsageError("give --zone or --cm, not both");
    if (parse.Cm)
      SetMeridian(grid, "--cm", *parse.Cm, TMeridianBy::Angle);
    else if (parse.ZoneNumber)
      SetMeridian(grid, "--zone", *parse.ZoneNumber, TMeridianBy::ZoneOrEachPoint);
    else
      throw EUsageError(
          "datum needs the zone of its grid coordinates: --zone N, --zone auto or --cm ANGLE");
    try {
      options.Grid = TGridDefinition(grid);
    } catch (const EParameterError& e) {
      // Named by its option, with the text given, in datum's words: "--k0: "0"
      // is not a positive number".
      const std::string* given = GridNumberText(parse, e.Parameter());
      std::string_view reason = e.what();  // "scale factor 0.0000000000 is not a positive number"
      for (const std::string_view verb : {" is ", " lies "})
        if (const std::size_t at = reason.find(verb); at != std::string_view::npos) {
          reason.remove_prefix(at + 1);
          break;
        }
      if (!given) throw EUsageError(e.what());
      throw EUsageError(std::string(GridParameterName(e.Parameter()).Option) + ": " + QuotedInput(*given) +
                        " " + std::string(reason));
    }
  } else {
    const std::pair<bool, const char*> gridOptions[] = {
        {parse.ZoneNumber.has_value(), "--zone"}, {parse.Cm.has_value(), "--cm"},
        {parse.Method.has_value(), "--method"},   {parse.K0.has_value(), "--k0"},
        {parse.FalseEasting.has_value(), "--fe"}, {parse.FalseNorthing.has_value(), "--fn"}};
    const TEnd& coded = from.Crs && from.Crs->Grid ? from : to;
    for (const auto& [given, name] : gridOptions)
      if (given && coded.Crs && coded.Crs->Grid)
        throw EUsageError(std::string(name) + " is implied by " + (&coded == &from ? "--from" : "--to") +
                          " EPSG:" + std::to_string(coded.Crs->Code) + " (" + coded.Crs->Name + ")");
      else if (given)
        throw EUsageError(std::string(name) + " is for grid coordinates (--in grid or --out grid)");
  }
  // Each coded end's own grid; the options' grid serves the other.
  if (options.Out == ctGrid && to.Crs) options.OutGrid = *to.Crs->Grid;
  else if (options.Out == ctGrid && from.Crs && options.In == ctGrid)
    options.OutGrid = gridOfOptions ? options.Grid : *from.Crs->Grid;
  if (options.In == ctGrid && from.Crs) options.Grid = *from.Crs->Grid;
  else if (options.In != ctGrid && options.OutGrid) options.Grid = *options.OutGrid;
  const bool ownZone = options.In == ctGrid && options.Grid.EachPointHasItsZone();

  const TDecimalsGiven& decimals = parse.Decimals;
  if (options.Out == ctGeographic) {
    if (decimals.Metres)
      throw EUsageError(
          "--precision is for --out grid and xyz; latitudes and longitudes take --decimals or --pods");
    settings.Decimals = decimals.OfAngles().value_or(kDatumDegreeDecimals);
  } else {
    if (decimals.Angles)
      throw EUsageError(
          "--pods is for --out geo; grid and xyz coordinates take --decimals or --precision");
    settings.Decimals = decimals.OfMetres().value_or(options.Out == ctGrid ? kDatumGridDecimals
                                                                            : kDatumGeocentricDecimals);
  }
  if (parse.Columns)
    line.Records.Columns = ParseColumns(*parse.Columns, DatumCoordinates(options.In, ownZone));

  // The heights: ellipsoidal, or above the geoid of --geoid at that end, where
  // the points are geographic or grid coordinates.
  const auto heightKind = [](const char* option, const std::optional<std::string>& text) {
    if (!text || EqualsIgnoringCase(*text, "ellipsoidal")) return THeightKind::Ellipsoidal;
    if (EqualsIgnoringCase(*text, "ahd")) return THeightKind::Ahd;
    throw EUsageError(std::string(option) + ": unknown height " + QuotedInput(*text) + " (ellipsoidal or ahd)");
  };
  settings.HeightIn = heightKind("--height-in", t.HeightIn);
  settings.HeightOut = heightKind("--height-out", t.HeightOut);
  const bool ahdIn = settings.HeightIn == THeightKind::Ahd, ahdOut = settings.HeightOut == THeightKind::Ahd;
  if ((ahdIn || ahdOut) && !t.GeoidFile) throw EUsageError("--height-in ahd and --height-out ahd need --geoid FILE");
  if (t.GeoidFile && !ahdIn && !ahdOut) throw EUsageError("--geoid is for --height-in ahd or --height-out ahd");
  if (t.GeoidErrorFile && !t.GeoidFile) throw EUsageError("--geoid-error is for --geoid");
  if (t.Interpolation && !t.GeoidFile) throw EUsageError("--interpolation is for --geoid");
  if ((ahdIn && options.In == ctGeocentric) || (ahdOut && options.Out == ctGeocentric))
    throw EUsageError("AHD heights are for geographic and grid coordinates (--in and --out geo or grid), not xyz");

  if (t.GridFile) {
    try {
      options.ShiftGrid = std::make_shared<const TNtv2Grid>(TNtv2Grid::ReadFile(*t.GridFile));
    } catch (const EGridFileError& e) {
      throw EFileError("--grid " + ShownName(*t.GridFile) + ": " + e.what());
    }
  }
  if (t.GeoidFile) settings.Geoid = GeoidOption("--geoid", *t.GeoidFile, t.Interpolation);
  if (t.GeoidErrorFile) settings.GeoidError = GeoidOption("--geoid-error", *t.GeoidErrorFile, t.Interpolation);
  // Grid coordinates' latitude and longitude on their own datum, for the geoid.
  const auto geographicOf = [&](TDatum datum) {
    TDatumChainOptions o;
    o.From = o.To = datum;
    o.In = ctGrid, o.Out = ctGeographic;
    o.Grid = options.Grid;
    return std::make_shared<const TDatumChain>(o);
  };
  if (ahdIn && options.In == ctGrid) settings.InGeographic = geographicOf(options.From);
  if (ahdOut && options.Out == ctGrid)
    settings.OutGeographic = geographicOf(options.To);
  try {
    settings.Chain = std::make_shared<const TDatumChain>(options);
  } catch (const EConvertError& e) {
    throw EUsageError(e.what());
  }
}

}  // namespace kestrane
