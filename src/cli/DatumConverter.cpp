#include "DatumConverter.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "LineError.h"
#include "ZoneText.h"
#include "kestrane/Crs.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/NumberText.h"
#include "kestrane/Text.h"

namespace kestrane {

namespace {

// A height: optional, after the other two coordinates.
TCoordinateField Height() {
  return {TCoordinateKind::Metres,
          "height",
          "missing height",
          "unreadable height",
          {"h", "height", "ellipsoidal height"}};
}

TCoordinateField Metres(std::string_view name, std::string_view missing,
                        std::string_view unreadable, std::vector<std::string_view> headers) {
  return {TCoordinateKind::Metres, name, missing, unreadable, std::move(headers)};
}

// The zone at the start of a line: a whole number 1 to 60, with N or S for
// its hemisphere if any ("56S").
TZoneText ReadZone(const TPointFields& fields, std::string_view text, const TFieldStyle& style) {
  if (const std::optional<TZoneText> zone = ReadZoneText(text)) return *zone;
  const long double value = fields.Read(0, text, style);
  if (value != std::floor(value))
    throw ELineError("unreadable zone", QuotedInput(text) + " is not a whole number");
  if (!(value >= 1 && value <= 60))
    throw ELineError("out of range", "zone " + QuotedInput(text) + " is not a UTM zone (1 to 60)");
  return {static_cast<int>(value), hmUnstated};
}

// A parameter as published: its decimals to the last that is not 0.
std::string ParameterText(long double value) {
  std::string text = FixedPointText(value, 9);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

}  // namespace

const TCoordinateList& DatumCoordinates(TCoordinateType type, bool ownZone) {
  static const TCoordinateList geographic{{{TCoordinateKind::Latitude,
                                            "latitude",
                                            "missing latitude",
                                            "unreadable latitude",
                                            {"lat", "latitude"}},
                                           {TCoordinateKind::Longitude,
                                            "longitude",
                                            "missing longitude",
                                            "unreadable longitude",
                                            {"lon", "long", "longitude"}},
                                           Height()},
                                          2};
  static const TCoordinateList grid{
      {Metres("easting", "missing easting", "unreadable easting", {"e", "easting"}),
       Metres("northing", "missing northing", "unreadable northing", {"n", "northing"}), Height()},
      2};
  static const TCoordinateList zoneGrid{
      {Metres("zone", "missing zone", "unreadable zone", {"zone"}), grid.Fields[0], grid.Fields[1],
       Height()},
      3};
  static const TCoordinateList geocentric{{Metres("X", "missing X", "unreadable X", {"x"}),
                                           Metres("Y", "missing Y", "unreadable Y", {"y"}),
                                           Metres("Z", "missing Z", "unreadable Z", {"z"})},
                                          3};
  switch (type) {
    case ctGeographic:
      return geographic;
    case ctGrid:
      return ownZone ? zoneGrid : grid;
    case ctGeocentric:
      break;
  }
  return geocentric;
}

std::optional<TDatum> FindDatum(std::string_view name) {
  for (const TDatumDefinition& d : Datums())
    if (EqualsIgnoringCase(d.Name, name)) return d.Datum;
  return std::nullopt;
}

std::string DatumNames() {
  std::string names;
  const std::vector<TDatumDefinition>& datums = Datums();
  for (std::size_t i = 0; i < datums.size(); ++i)
    names.append(i == 0 ? "" : i + 1 == datums.size() ? " or " : ", ").append(datums[i].Name);
  return names;
}

TDatumPointConverter::TDatumPointConverter(const TDatumSettings& settings)
    : settings_(settings),
      chain_(*settings_.Chain),
      zoneIn_(chain_.Options().In == ctGrid && chain_.Options().Grid.EachPointHasItsZone()),
      zoneOut_(chain_.Options().Out == ctGrid && chain_.OutputGrid().EachPointHasItsZone()),
      heightIn_(chain_.Options().In != ctGeocentric),
      fields_{DatumCoordinates(chain_.Options().In, zoneIn_), {}} {
  const std::string prefix = Lowered(DatumDefinition(chain_.Options().To).Name) + "_";
  switch (chain_.Options().Out) {
    case ctGeographic:
      resultNames_ = {"latitude", "longitude", "height"};
      break;
    case ctGrid:
      resultNames_ = {"easting", "northing", "height"};
      if (zoneOut_) resultNames_.insert(resultNames_.begin(), "zone");
      break;
    case ctGeocentric:
      resultNames_ = {"x", "y", "z"};
      break;
  }
  if (settings_.Heights && settings_.Heights->Options().GeoidError) resultNames_.push_back("height_uncertainty");
  for (std::string& name : resultNames_) name.insert(0, prefix);
  for (const std::string& name : resultNames_) fields_.Results.push_back(name);
}

TChainPoint TDatumPointConverter::ReadPoint(std::span<const std::string_view> coordinates,
                                            const TFieldStyle& style, bool& height) const {
  TChainPoint point{};
  std::size_t i = 0;
  if (zoneIn_) {
    const TZoneText zone = ReadZone(fields_, coordinates[i++], style);
    point.Zone = zone.Zone;
    point.Hemisphere = zone.Hemisphere;
  }
  point.Coordinates[0] = fields_.Read(i, coordinates[i], style);
  point.Coordinates[1] = fields_.Read(i + 1, coordinates[i + 1], style);
  height = !heightIn_ || !coordinates[i + 2].empty();
  point.Coordinates[2] = height ? fields_.Read(i + 2, coordinates[i + 2], style) : 0;
  return point;
}

void TDatumPointConverter::Convert(std::span<const std::string_view> coordinates,
                                   const TFieldStyle& style, TTextBuffer& out) const {
  bool height;
  const TChainPoint point = ReadPoint(coordinates, style, height);

  // With the geoid: AHD heights in or out (kestrane/DatumHeights.h), and N's
  // uncertainty at the end whose heights are AHD.
  const TDatumHeights* heights = settings_.Heights.get();
  if (heights && !height) throw ELineError("missing height", "an AHD height needs a height");
  TChainPoint result;
  long double uncertainty = 0;
  try {
    result = heights ? heights->Convert(point, &uncertainty) : chain_.Convert(point);
  } catch (const EOutsideGrid& e) {
    throw ELineError("outside the grid file", e.what());
  } catch (const EConvertError& e) {
    throw ELineError("out of range", e.what());
  }
  WriteResult(result, height, uncertainty, style, out);
}

void TDatumPointConverter::WriteResult(const TChainPoint& result, bool height, long double uncertainty,
                                       const TFieldStyle& style, TTextBuffer& out) const {
  const TDatumChainOptions& options = chain_.Options();
  const int decimals = settings_.Decimals;
  if (zoneOut_) {
    AppendZoneText(out, result.Zone, result.Hemisphere);
    out.Append(style.Separator);
  }
  if (options.Out == ctGeocentric) {
    AppendNumbers(out,
                  {{result.Coordinates[0], decimals},
                   {result.Coordinates[1], decimals},
                   {result.Coordinates[2], decimals}},
                  style);
    return;
  }
  if (height) {
    AppendNumbers(
        out,
        {{result.Coordinates[0], decimals},
         {result.Coordinates[1], decimals},
         {result.Coordinates[2], kDatumHeightDecimals}},
        style);
    if (settings_.Heights && settings_.Heights->Options().GeoidError) {
      out.Append(style.Separator);
      AppendNumbers(out, {{uncertainty, kDatumHeightDecimals}}, style);
    }
    return;
  }
  AppendNumbers(out, {{result.Coordinates[0], decimals}, {result.Coordinates[1], decimals}}, style);
  if (style.Csv) out.Append(style.Separator);  // the row keeps its empty height field
}

// The points of a run of lines through the chain's many-point call (grid to
// grid on one ellipsoid several at a time), read and written as Convert
// reads and writes them.
class TDatumPointConverter::TBatch : public TPointBatch {
public:
  explicit TBatch(const TDatumPointConverter& converter) : converter_(converter) {}
  void Read(std::size_t k, std::span<const std::string_view> coordinates, const TFieldStyle& style) override {
    points_[k] = converter_.ReadPoint(coordinates, style, height_[k]);
  }
  void Convert(std::size_t count) override { converter_.chain_.Convert(points_, count, results_); }
  void Write(std::size_t k, const TFieldStyle& style, TTextBuffer& out) const override {
    converter_.WriteResult(results_[k], height_[k], 0, style, out);
  }

private:
  const TDatumPointConverter& converter_;
  TChainPoint points_[kMaxPoints], results_[kMaxPoints];
  bool height_[kMaxPoints];
};

std::unique_ptr<TPointBatch> TDatumPointConverter::NewBatch() const {
  if (settings_.Heights) return nullptr;
  return std::make_unique<TBatch>(*this);
}

// The EPSG codes, a datum to a line: its geographic, geocentric and
// projected systems, the projected ones as ranges of zones.
std::string CrsCodesText() {
  std::string text =
      "EPSG codes (--from, --to in place of a datum, as EPSG:CODE or CODE): each says the\n"
      "coordinates, as --in or --out would, and the zone; geographic ones are latitude,\n"
      "longitude [, height], projected ones easting, northing:\n";
  const std::vector<TCrsCode>& codes = CrsCodes();
  for (std::size_t i = 0; i < codes.size();) {
    const TDatum datum = codes[i].Datum;
    std::string name(DatumDefinition(datum).Name);
    name.resize(10, ' ');
    std::string line = "  " + name;
    bool first = true;
    for (; i < codes.size() && codes[i].Datum == datum;) {
      const TCrsCode& c = codes[i];
      std::string item;
      if (c.Kind == ckProjected) {
        std::size_t last = i;
        while (last + 1 < codes.size() && codes[last + 1].Datum == datum &&
               codes[last + 1].Kind == ckProjected && codes[last + 1].Hemisphere == c.Hemisphere)
          ++last;
        const TCrs crs = ResolveCrs(c.Code);
        const std::string grid = crs.Name.substr(crs.Name.find("/ ") + 2, 3);  // MGA, AMG, UTM
        item = grid + " zones " + std::to_string(c.Zone) + "-" + std::to_string(codes[last].Zone) +
               (c.Hemisphere == hmNorth ? " north" : grid == "UTM" ? " south" : "") + " " +
               std::to_string(c.Code) + "-" + std::to_string(codes[last].Code);
        i = last + 1;
      } else {
        item = std::string(c.Kind == ckGeographic2D   ? "geographic "
                           : c.Kind == ckGeographic3D ? "geographic 3D "
                                                      : "geocentric ") +
               std::to_string(c.Code);
        ++i;
      }
      if (!first && line.size() + 2 + item.size() > 78) {
        text += line + ",\n";
        line = std::string(12, ' ');
      } else if (!first) {
        line += ", ";
      }
      line += item;
      first = false;
    }
    text += line + "\n";
  }
  return text;
}

std::string DatumListText() {
  std::string text = "Datums (--from, --to; names in any case):\n";
  for (const TDatumDefinition& d : Datums()) {
    std::string name(d.Name);
    name.resize(10, ' ');
    text += "  " + name + std::string(d.Title) + ", on " + std::string(d.Ellipsoid) +
            " (a = " + ParameterText(d.A) + " m, 1/f = " + ParameterText(d.InverseFlattening) +
            ")\n";
    if (d.AtEpoch) text += "            a frame at an epoch: its coordinates move with the plate (--epoch)\n";
    if (d.Ensemble)
      text += "            an ensemble known to 2 m: to and from itself alone (its grid and geographic\n"
              "            coordinates)\n";
  }
  text +=
      "\nTransformations, each as published and reversed the other way (coordinate frame\n"
      "convention; Tx, Ty, Tz in metres, Rx, Ry, Rz in arc seconds, Sc in ppm):\n";
  const auto parameters = [](const THelmertParameters& p, std::string_view unit) {
    const std::pair<const char*, long double> values[] = {
        {"Tx", p.Tx}, {"Ty", p.Ty}, {"Tz", p.Tz},   {"Rx", p.Rx},
        {"Ry", p.Ry}, {"Rz", p.Rz}, {"Sc", p.Scale}};
    std::string line;
    for (const auto& [name, value] : values)
      line.append(line.empty() ? "" : " ").append(name).append(" ").append(ParameterText(value));
    return line.append(unit);
  };
  for (const TDatumTransformation& t : DatumTransformations()) {
    text += "  " + std::string(t.Name) + ": " + std::string(t.Source) + "\n";
    if (t.TimeDependent) {
      text +=
          "    at " + FixedPointText(t.ReferenceEpoch, 1) + ": " + parameters(t.Values, "") + "\n";
      text += "    rates: " + parameters(t.Rates, " per year") + "\n";
      text += "    at the epoch of the coordinates, --epoch YEAR\n";
    } else {
      text += "    " + parameters(t.Values, "") + "\n";
    }
    if (t.GridAlternative) text += "    a grid file (--grid FILE, NTv2 or GeoTIFF) may stand in for it\n";
  }
  text +=
      "\nOther pairs go through GDA94 and GDA2020: AGD66 and AGD84 to GDA94, GDA94 to GDA2020,\n"
      "GDA2020 to ITRF2014 and ATRF2014 (AGD66 to GDA2020 takes two steps). ITRF2014 or\n"
      "ATRF2014 at one epoch to either at another (--epoch, --to-epoch) goes to GDA2020 at the\n"
      "one and back at the other.\n";
  text.append("\n").append(CrsCodesText());
  return text;
}

}  // namespace kestrane
