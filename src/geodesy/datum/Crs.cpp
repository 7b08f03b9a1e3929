// The EPSG codes of what Kestrane computes, and the one way a code or a name
// becomes a system.

#include "kestrane/Crs.h"

#include <charconv>

#include "kestrane/QuotedInput.h"
#include "kestrane/Text.h"

namespace kestrane {

namespace {

// Each datum's systems as EPSG numbers and names them.
struct TDatumCodes {
  TDatum Datum;
  std::string_view CrsName;  // EPSG's name of its geographic systems: "WGS 84"
  int Geographic2D, Geographic3D, Geocentric;  // 0: none
  std::string_view GridName;                   // "MGA", "AMG", "UTM"
  int FirstZone, LastZone;                     // projected zones, 0 for none
  int SouthBase, NorthBase;                    // a zone's code is base + zone (0: none)
};

constexpr TDatumCodes kDatumCodes[] = {
    {dmGDA94, "GDA94", 4283, 4939, 4938, "MGA", 48, 58, 28300, 0},
    {dmGDA2020, "GDA2020", 7844, 7843, 7842, "MGA", 46, 59, 7800, 0},
    {dmAGD66, "AGD66", 4202, 0, 0, "AMG", 48, 58, 20200, 0},
    {dmAGD84, "AGD84", 4203, 0, 0, "AMG", 48, 58, 20300, 0},
    {dmITRF2014, "ITRF2014", 0, 7912, 7789, "", 0, 0, 0, 0},
    {dmATRF2014, "ATRF2014", 9309, 9308, 9307, "", 0, 0, 0, 0},
    {dmWGS84, "WGS 84", 4326, 0, 0, "UTM", 1, 60, 32700, 32600},
};

const TDatumCodes& CodesOf(TDatum datum) {
  for (const TDatumCodes& c : kDatumCodes)
    if (c.Datum == datum) return c;
  throw EConvertError("datum " + std::string(DatumDefinition(datum).Name) + " has no EPSG codes");
}

std::vector<TCrsCode> MakeCodes() {
  std::vector<TCrsCode> codes;
  for (const TDatumCodes& c : kDatumCodes) {
    if (c.Geographic2D) codes.push_back({c.Geographic2D, c.Datum, ckGeographic2D, 0, hmUnstated});
    if (c.Geographic3D) codes.push_back({c.Geographic3D, c.Datum, ckGeographic3D, 0, hmUnstated});
    if (c.Geocentric) codes.push_back({c.Geocentric, c.Datum, ckGeocentric, 0, hmUnstated});
    for (const auto& [base, hemisphere] : {std::pair{c.NorthBase, hmNorth}, std::pair{c.SouthBase, hmSouth}})
      if (base)
        for (int zone = c.FirstZone; zone <= c.LastZone; ++zone)
          codes.push_back({base + zone, c.Datum, ckProjected, zone, hemisphere});
  }
  return codes;
}

std::string NameOf(const TCrsCode& row) {
  const TDatumCodes& c = CodesOf(row.Datum);
  std::string name(c.CrsName);
  if (row.Kind != ckProjected) return name;
  name.append(" / ").append(c.GridName).append(" zone ").append(std::to_string(row.Zone));
  if (c.NorthBase) name += row.Hemisphere == hmNorth ? 'N' : 'S';
  return name;
}

TCrs Resolve(const TCrsCode& row) {
  TCrs crs{row.Code, row.Datum, row.Kind,
           row.Kind == ckProjected    ? aoEastingNorthing
           : row.Kind == ckGeocentric ? aoXYZ
                                      : aoLatitudeLongitude,
           NameOf(row), std::nullopt};
  if (row.Kind == ckProjected) {
    TGridOptions grid = DatumGridOptions();
    grid.Zone = row.Zone;
    grid.Hemisphere = row.Hemisphere;
    crs.Grid = TGridDefinition(grid).OnEllipsoid(DatumEllipsoid(row.Datum));
  }
  return crs;
}

const TCrsCode* FindCode(int code) {
  for (const TCrsCode& row : CrsCodes())
    if (row.Code == code) return &row;
  return nullptr;
}

// A code of digits alone, or nullopt.
std::optional<int> Digits(std::string_view text) {
  int code = 0;
  if (text.empty() || text.size() > 9) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-')
    return std::nullopt;
  return code;
}

[[noreturn]] void RefuseCode(std::string_view text, int code) {
  throw EUnknownCrs(text, "EPSG:" + std::to_string(code) + " is no system Kestrane computes");
}

}  // namespace

const std::vector<TCrsCode>& CrsCodes() {
  static const std::vector<TCrsCode> codes = MakeCodes();
  return codes;
}

TCoordinateType TCrs::CoordinateType() const {
  return Kind == ckProjected ? ctGrid : Kind == ckGeocentric ? ctGeocentric : ctGeographic;
}

TCrs ResolveCrs(int code) {
  const TCrsCode* row = FindCode(code);
  if (!row) RefuseCode("", code);
  return Resolve(*row);
}

TCrs ResolveCrs(std::string_view text) {
  constexpr std::string_view kAuthority = "EPSG:";
  std::string_view digits = text;
  if (text.size() > kAuthority.size() &&
      EqualsIgnoringCase(text.substr(0, kAuthority.size()), kAuthority))
    digits = text.substr(kAuthority.size());
  if (const std::optional<int> code = Digits(digits)) {
    const TCrsCode* row = FindCode(*code);
    if (!row) RefuseCode(text, *code);
    return Resolve(*row);
  }
  for (const TDatumDefinition& d : Datums())
    if (EqualsIgnoringCase(d.Name, text)) {
      const TDatumCodes& c = CodesOf(d.Datum);
      return ResolveCrs(c.Geographic2D ? c.Geographic2D : c.Geographic3D);
    }
  for (const TCrsCode& row : CrsCodes())
    if (EqualsIgnoringCase(NameOf(row), text)) return Resolve(row);
  throw EUnknownCrs(text, QuotedInput(text) +
                              " is no EPSG code (\"EPSG:28356\") nor the name of a datum or a "
                              "system Kestrane knows");
}

TDatumChainOptions CrsChainOptions(const TCrs& from, const TCrs& to) {
  TDatumChainOptions options;
  options.From = from.Datum;
  options.To = to.Datum;
  options.In = from.CoordinateType();
  options.Out = to.CoordinateType();
  if (from.Grid) options.Grid = *from.Grid;
  else if (to.Grid) options.Grid = *to.Grid;
  if (to.Grid) options.OutGrid = *to.Grid;
  return options;
}

}  // namespace kestrane
