// MGRS references: the grid zones with Norway's and Svalbard's exceptions, the
// 100 km squares' letters of UTM and UPS, writing a point's square (truncated)
// and reading a reference back, with every part checked.

#include "kestrane/Mgrs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "geodesy/Refusals.h"
#include "geodesy/projection/PolarStereographic.h"
#include "kestrane/Errors.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/Zones.h"

namespace kestrane {

namespace {

constexpr long double kA = 6378137;
constexpr long double kWgs84InverseFlattening = 298.257223563L;
constexpr long double kGrs80InverseFlattening = 298.257222101L;

constexpr long double kUtmK0 = 0.9996L, kUtmFalseEasting = 500000,
                      kUtmSouthFalseNorthing = 10000000;
constexpr long double kUpsK0 = 0.994L, kUpsFalseOrigin = 2000000;
constexpr long long kSquare = 100000;  // metres

// UTM's latitude limits: band C from 80°S, band X to 84°N.
constexpr long double kUtmSouth = -80, kUtmNorth = 84;

// The latitude bands, 8° each from 80°S; X, the last, is 12°.
constexpr std::string_view kBands = "CDEFGHJKLMNPQRSTUVWX";
constexpr int kBandM = 9, kBandV = 17, kBandX = 19;
// The column letters of zones 1, 2 and 3 (and so on in turn), for the 100 km
// columns from 100 000 m east; the row letters, for 100 km rows from the
// equator's northing (0 or 10 000 000 m), five on in even zones.
constexpr std::string_view kColumnSets[3] = {"ABCDEFGH", "JKLMNPQR", "STUVWXYZ"};
constexpr std::string_view kRows = "ABCDEFGHJKLMNPQRSTUV";
constexpr int kEvenZoneRowShift = 5;

// UPS's polar bands: their columns and the 100 km column index (easting /
// 100 km) of the first, and the rows of their pole with the first's index.
struct TPolarBand {
  char Band;
  bool North;
  std::string_view Columns;
  int FirstColumn;
};
constexpr TPolarBand kPolarBands[] = {
    {'A', false, "JKLPQRSTUXYZ", 8},
    {'B', false, "ABCFGHJKLPQR", 20},
    {'Y', true, "RSTUXYZ", 13},
    {'Z', true, "ABCFGHJ", 20},
};
constexpr std::string_view kSouthPolarRows = "ABCDEFGHJKLMNPQRSTUVWXYZ",
                           kNorthPolarRows = "ABCDEFGHJKLMNP";
constexpr int kSouthPolarFirstRow = 8, kNorthPolarFirstRow = 13;

const TPolarBand* FindPolarBand(char band) {
  for (const TPolarBand& polar : kPolarBands)
    if (polar.Band == band) return &polar;
  return nullptr;
}

// The figures of each coordinate at a resolution, 5 at 1 m to 0 at 100 km.
int FiguresOf(int resolution) {
  for (int i = 0; i < static_cast<int>(std::size(kMgrsResolutions)); ++i)
    if (kMgrsResolutions[i] == resolution) return 5 - i;
  throw EConvertError("resolution " + std::to_string(resolution) +
                      " m is not an MGRS resolution (1, 10, 100, 1000, 10000 or 100000 m)");
}

// A UTM grid zone: its zone and band, and where it lies.
struct TGridZone {
  int Zone, Band;
  long double West, East, South, North;  // degrees
};

// Norway's and Svalbard's exceptions: 32V is 3°E to 12°E and 31V 0° to 3°E;
// in band X 31X is 0° to 9°E, 33X 9° to 21°, 35X 21° to 33° and 37X 33° to
// 42°, and 32X, 34X and 36X do not exist.
bool GridZoneExists(int zone, int band) {
  return !(band == kBandX && (zone == 32 || zone == 34 || zone == 36));
}

TGridZone GridZoneOf(int zone, int band) {
  TGridZone z{zone,
              band,
              6.0L * zone - 186,
              6.0L * zone - 180,
              kUtmSouth + 8.0L * band,
              band == kBandX ? kUtmNorth : kUtmSouth + 8.0L * band + 8};
  if (band == kBandV && zone == 31) z.East = 3;
  if (band == kBandV && zone == 32) z.West = 3;
  if (band == kBandX && zone >= 31 && zone <= 37) {
    z.West = zone == 31 ? 0 : 6.0L * zone - 189;
    z.East = zone == 37 ? 42 : 6.0L * zone - 177;
  }
  return z;
}

// The band of a latitude from 80°S up to 84°N (not included); the edges are
// whole degrees, so the comparisons below are exact where (latitude + 80)/8
// may round onto an edge.
int BandOf(long double latitude) {
  int band = std::clamp(static_cast<int>(std::floor((latitude - kUtmSouth) / 8)), 0, kBandX);
  if (band > 0 && latitude < kUtmSouth + 8.0L * band) --band;
  if (band < kBandX && latitude >= kUtmSouth + 8.0L * (band + 1)) ++band;
  return band;
}

// The zone of a point of band `band`, with the exceptions; a longitude of
// 180° has been taken as -180°.
int ZoneOf(long double longitude, int band) {
  int zone = UtmZone(longitude);
  if (band == kBandV && zone == 31 && longitude >= 3) zone = 32;
  if (band == kBandX) {
    if (zone == 32) zone = longitude < 9 ? 31 : 33;
    if (zone == 34) zone = longitude < 21 ? 33 : 35;
    if (zone == 36) zone = longitude < 33 ? 35 : 37;
  }
  return zone;
}

[[noreturn]] void RefuseReference(std::string_view text, const std::string& reason) {
  throw EConvertError(QuotedInput(text) + " is not an MGRS reference: " + reason);
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string ZoneName(int zone, int band) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d%c", zone, kBands[static_cast<std::size_t>(band)]);
  return text;
}

// The reference's text from its parts: the grid zone ("55H", or "Z" for UPS),
// the square's letters and its offsets in metres within the 100 km square.
std::string ReferenceText(const std::string& gridZone, char column, char row, long long east,
                          long long north, int resolution, TMgrsLayout layout) {
  const int figures = FiguresOf(resolution);
  const char* gap = layout == mlSpaced ? " " : "";
  std::string text = gridZone + gap + column + row;
  if (figures > 0) {
    // Each offset's figures, the leading zeros kept: 0 <= offset / resolution
    // < 10^figures.
    const auto append = [&](long long value) {
      text += gap;
      const std::size_t at = text.size();
      text.append(static_cast<std::size_t>(figures), '0');
      for (std::size_t k = at + static_cast<std::size_t>(figures); value > 0; value /= 10)
        text[--k] = static_cast<char>('0' + value % 10);
    };
    append(east / resolution);
    append(north / resolution);
  }
  return text;
}

// The metre below a coordinate: its truncation. Grid coordinates are below
// 10^8 m, well within a long long.
long long Metres(long double coordinate) {
  return static_cast<long long>(std::floor(coordinate));
}

}  // namespace

struct TMgrs::TGrids {
  TEllipsoid Ellipsoid;
  // UTM about the central meridian 0, with the northern and the southern
  // false northing: a zone's longitudes are taken relative to its own.
  TTransverseMercator North, South;
  TPolarStereographic Polar;
  long double NorthPolarLimit, SouthPolarLimit;  // ρ at 84°N and at 80°S, metres

  explicit TGrids(const TEllipsoid& ellipsoid)
      : Ellipsoid(ellipsoid),
        North(ellipsoid, kUtmK0, 0, kUtmFalseEasting, 0, pmKrueger),
        South(ellipsoid, kUtmK0, 0, kUtmFalseEasting, kUtmSouthFalseNorthing, pmKrueger),
        Polar(ellipsoid, kUpsK0) {
    const TPolarPoint north = Polar.Forward(true, kUtmNorth, 0),
                      south = Polar.Forward(false, kUtmSouth, 0);
    NorthPolarLimit = -north.Y;
    SouthPolarLimit = south.Y;
  }

  // UTM's grid coordinates of a point in a zone.
  TGridCoordinates Utm(int zone, bool south, long double latitude, long double longitude) const {
    return (south ? South : North).Forward(latitude, longitude - UtmCentralMeridian(zone));
  }
};

TMgrs::TMgrs() : TMgrs(TEllipsoid::FromInverseFlattening(kA, kWgs84InverseFlattening)) {}

TMgrs::TMgrs(const TEllipsoid& ellipsoid) {
  if (ellipsoid.A() != kA)
    RefuseParameter(EParameterError::ppSemiMajorAxis, "semi-major axis", ellipsoid.A(),
                    kMetreDecimals, "is not WGS 84's or GRS80's (6378137 m), which MGRS is on");
  if (ellipsoid.F() != TEllipsoid::FromInverseFlattening(kA, kWgs84InverseFlattening).F() &&
      ellipsoid.F() != TEllipsoid::FromInverseFlattening(kA, kGrs80InverseFlattening).F())
    RefuseParameter(EParameterError::ppFlattening, "inverse flattening", 1 / ellipsoid.F(),
                    kRatioDecimals,
                    "is not WGS 84's (298.257223563) or GRS80's (298.257222101), which MGRS is on");
  grids_ = std::make_shared<const TGrids>(ellipsoid);
}

const TEllipsoid& TMgrs::Ellipsoid() const {
  return grids_->Ellipsoid;
}

std::string TMgrs::Reference(long double latitude, long double longitude, int resolution,
                             TMgrsLayout layout) const {
  FiguresOf(resolution);
  RequireLatitude("latitude", latitude);
  if (!(std::fabs(longitude) <= 180)) {
    RequireFinite("longitude", longitude, kDegreeDecimals);
    Refuse("longitude", longitude, kDegreeDecimals, "lies outside -180 to 180 degrees");
  }
  // 180° is the west edge of zone 1.
  if (longitude == 180) longitude = -180;
  const TGrids& grids = *grids_;

  if (latitude < kUtmSouth || latitude >= kUtmNorth) {
    const bool north = latitude > 0;
    const TPolarPoint p = grids.Polar.Forward(north, latitude, longitude);
    const long long east = Metres(kUpsFalseOrigin + p.X), northing = Metres(kUpsFalseOrigin + p.Y);
    const bool eastHalf = east >= static_cast<long long>(kUpsFalseOrigin);
    const TPolarBand& band =
        *FindPolarBand(north ? (eastHalf ? 'Z' : 'Y') : (eastHalf ? 'B' : 'A'));
    const std::string_view rows = north ? kNorthPolarRows : kSouthPolarRows;
    const long long column = east / kSquare - band.FirstColumn,
                    row = northing / kSquare - (north ? kNorthPolarFirstRow : kSouthPolarFirstRow);
    return ReferenceText(std::string(1, band.Band), band.Columns[static_cast<std::size_t>(column)],
                         rows[static_cast<std::size_t>(row)], east % kSquare, northing % kSquare,
                         resolution, layout);
  }

  const int band = BandOf(latitude);
  const int zone = ZoneOf(longitude, band);
  const bool south = band <= kBandM;
  const TGridCoordinates grid = grids.Utm(zone, south, latitude, longitude);
  const long long east = Metres(grid.Easting);
  // South of the equator the northing is below 10 000 000 m, however near the
  // equator: one that rounds onto it is truncated as the value below.
  long long north = Metres(grid.Northing);
  if (south && north >= static_cast<long long>(kUtmSouthFalseNorthing))
    north = static_cast<long long>(kUtmSouthFalseNorthing) - 1;
  const long long column = east / kSquare;  // 1 to 8 within 9° of a zone's central meridian
  const int rowShift = zone % 2 == 0 ? kEvenZoneRowShift : 0;
  const char columnLetter = kColumnSets[(zone - 1) % 3][static_cast<std::size_t>(column - 1)];
  const char rowLetter = kRows[static_cast<std::size_t>((north / kSquare + rowShift) % 20)];
  return ReferenceText(ZoneName(zone, band), columnLetter, rowLetter, east % kSquare,
                       north % kSquare, resolution, layout);
}

namespace {

// The parts of a reference, as read.
struct TParsedReference {
  int Zone = 0;  // 0: UPS
  char Band = 0, Column = 0, Row = 0;
  long long East = 0, North = 0;  // metres within the 100 km square
  int Resolution = kSquare;
};

TParsedReference Parse(std::string_view text) {
  for (char c : text)
    if (!IsDigit(c) && !IsLetter(c) && c != ' ')
      RefuseReference(text, "it holds a character other than letters, figures and spaces");
  std::size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  if (i == end) RefuseReference(text, "it is empty");

  TParsedReference r;
  const std::size_t zoneStart = i;
  while (i < end && IsDigit(text[i])) ++i;
  const std::size_t zoneFigures = i - zoneStart;
  if (zoneFigures > 2) RefuseReference(text, "a zone has one or two figures");
  for (std::size_t k = zoneStart; k < i; ++k) r.Zone = r.Zone * 10 + (text[k] - '0');
  if (zoneFigures > 0 && (r.Zone < 1 || r.Zone > 60))
    RefuseReference(text, "zone " + std::to_string(r.Zone) + " is not a UTM zone (1 to 60)");
  // (Without a zone the text starts with a letter: a figure would be a zone's.)
  if (i == end || !IsLetter(text[i])) RefuseReference(text, "no latitude band follows the zone");
  r.Band = Upper(text[i++]);
  const std::string band(1, r.Band);
  if (zoneFigures > 0) {
    if (FindPolarBand(r.Band))
      RefuseReference(text, "band " + band + " is a polar (UPS) band, which has no zone");
    const std::size_t b = kBands.find(r.Band);
    if (b == std::string_view::npos)
      RefuseReference(text, "band " + band + " is not a latitude band (C to X, without I and O)");
    if (!GridZoneExists(r.Zone, static_cast<int>(b)))
      RefuseReference(text, "grid zone " + ZoneName(r.Zone, static_cast<int>(b)) +
                                " does not exist (Svalbard's 31X, 33X, 35X and 37X cover it)");
  } else if (!FindPolarBand(r.Band)) {
    RefuseReference(text,
                    kBands.find(r.Band) != std::string_view::npos
                        ? "band " + band + " needs its zone (1 to 60) before it"
                        : "band " + band + " is not a polar band (A, B, Y or Z) and has no zone");
  }

  while (i < end && text[i] == ' ') ++i;
  std::size_t letters = 0;
  while (i + letters < end && IsLetter(text[i + letters])) ++letters;
  if (letters != 2)
    RefuseReference(text, letters < 2 ? "the 100 km square's two letters do not follow the band"
                                      : "more than two letters follow the band");
  r.Column = Upper(text[i]);
  r.Row = Upper(text[i + 1]);
  i += 2;

  // The figures: one group, or the easting's and the northing's apart.
  while (i < end && text[i] == ' ') ++i;
  std::size_t groups[2] = {0, 0}, count = 0, start[2] = {i, i};
  while (i < end) {
    if (count == 2) RefuseReference(text, "more than two groups of figures follow the square");
    start[count] = i;
    while (i < end && IsDigit(text[i])) ++i;
    groups[count] = i - start[count];
    if (groups[count] == 0)
      RefuseReference(text, count == 0
                                ? "letters follow the square's letters where its figures would"
                                : "letters follow the square's figures");
    ++count;
    while (i < end && text[i] == ' ') ++i;
  }
  const std::size_t figures = groups[0] + groups[1];
  if (count == 2 && groups[0] != groups[1])
    RefuseReference(text, "the easting has " + std::to_string(groups[0]) +
                              " figures and the northing " + std::to_string(groups[1]));
  if (figures % 2 != 0)
    RefuseReference(text, "it has an odd number of figures (" + std::to_string(figures) +
                              "): the easting and the northing have as many each");
  if (figures > 10)
    RefuseReference(text, "it has more than ten figures (" + std::to_string(figures) +
                              "): the finest square is 1 m");
  const std::size_t each = figures / 2;
  r.Resolution = kMgrsResolutions[5 - each];
  // The figures run on across the gap, if any.
  std::string digits;
  for (std::size_t g = 0; g < count; ++g) digits.append(text.substr(start[g], groups[g]));
  for (std::size_t k = 0; k < each; ++k) {
    r.East = r.East * 10 + (digits[k] - '0');
    r.North = r.North * 10 + (digits[each + k] - '0');
  }
  r.East *= r.Resolution;
  r.North *= r.Resolution;
  return r;
}

}  // namespace

TMgrsLocation TMgrs::Read(std::string_view text, TMgrsPoint point) const {
  const TParsedReference r = Parse(text);
  const TGrids& grids = *grids_;
  const std::string square{r.Column, r.Row};
  const long double half = point == mpCentre ? r.Resolution / 2.0L : 0;
  TMgrsLocation location{};
  location.Zone = r.Zone;
  location.Band = r.Band;
  location.Resolution = r.Resolution;

  if (r.Zone == 0) {
    const TPolarBand& band = *FindPolarBand(r.Band);
    const std::string_view rows = band.North ? kNorthPolarRows : kSouthPolarRows;
    const std::size_t column = band.Columns.find(r.Column), row = rows.find(r.Row);
    if (column == std::string_view::npos)
      RefuseReference(text, "column letter " + std::string(1, r.Column) + " is not in band " +
                                std::string(1, r.Band) + "'s set (" + std::string(band.Columns) +
                                ")");
    if (row == std::string_view::npos)
      RefuseReference(text, "row letter " + std::string(1, r.Row) + " is not in the " +
                                (band.North ? "north" : "south") + " polar set (" +
                                std::string(rows) + ")");
    const long double east0 = static_cast<long double>(
                          (band.FirstColumn + static_cast<long long>(column)) * kSquare),
                      north0 = static_cast<long double>(
                          ((band.North ? kNorthPolarFirstRow : kSouthPolarFirstRow) +
                           static_cast<long long>(row)) *
                          kSquare);
    // The square must reach inside the polar cap, the circle of 84°N or 80°S.
    const long double dx = kUpsFalseOrigin - std::clamp(kUpsFalseOrigin, east0, east0 + kSquare),
                      dy = kUpsFalseOrigin - std::clamp(kUpsFalseOrigin, north0, north0 + kSquare);
    if (!(hypotl(dx, dy) < (band.North ? grids.NorthPolarLimit : grids.SouthPolarLimit)))
      RefuseReference(text, "square " + square + " does not lie in band " + std::string(1, r.Band));
    location.Easting = east0 + r.East + half;
    location.Northing = north0 + r.North + half;
    const TPolarGeographic geo = grids.Polar.Reverse(band.North, location.Easting - kUpsFalseOrigin,
                                                     location.Northing - kUpsFalseOrigin);
    location.Latitude = geo.Latitude;
    location.Longitude = geo.Longitude;
    return location;
  }

  const int bandIndex = static_cast<int>(kBands.find(r.Band));
  const TGridZone zone = GridZoneOf(r.Zone, bandIndex);
  const std::string_view columns = kColumnSets[(r.Zone - 1) % 3];
  const std::size_t column = columns.find(r.Column), rowLetter = kRows.find(r.Row);
  if (column == std::string_view::npos)
    RefuseReference(text, "column letter " + std::string(1, r.Column) + " is not in zone " +
                              std::to_string(r.Zone) + "'s set (" + std::string(columns) + ")");
  if (rowLetter == std::string_view::npos)
    RefuseReference(text, "row letter " + std::string(1, r.Row) + " is not a row letter (" +
                              std::string(kRows) + ")");
  const bool south = bandIndex <= kBandM;
  const std::string gridZone = ZoneName(r.Zone, bandIndex);
  const auto notInZone = [&] {
    RefuseReference(text, "square " + square + " does not lie in grid zone " + gridZone);
  };

  // The grid zone's corners, and the middle of its parallels (the lowest or
  // highest northing of each): the zone's northings run between the least and
  // the greatest of them.
  const long double centralMeridian = UtmCentralMeridian(r.Zone);
  const long double middle = std::clamp(centralMeridian, zone.West, zone.East);
  const long double lats[2] = {zone.South, zone.North}, lons[3] = {zone.West, middle, zone.East};
  long double edgeEast[6], edgeNorth[6];
  int n = 0;
  for (long double lat : lats)
    for (long double lon : lons) {
      const TGridCoordinates g = grids.Utm(r.Zone, south, lat, lon);
      edgeEast[n] = g.Easting;
      edgeNorth[n++] = g.Northing;
    }
  const long double northMin = *std::min_element(edgeNorth, edgeNorth + 6),
                    northMax = *std::max_element(edgeNorth, edgeNorth + 6);

  // The row letters repeat every 2000 km, more than any grid zone's height:
  // the one row of that letter whose square reaches into the zone's northings.
  const int rowShift = r.Zone % 2 == 0 ? kEvenZoneRowShift : 0;
  const long long rowResidue = (static_cast<long long>(rowLetter) - rowShift + 20) % 20;
  long long row = static_cast<long long>(std::floor(northMin / kSquare));
  row += ((rowResidue - row) % 20 + 20) % 20;
  if (!(row * kSquare < northMax)) notInZone();
  const long double east0 =
                        static_cast<long double>((static_cast<long long>(column) + 1) * kSquare),
                    north0 = static_cast<long double>(row * kSquare);

  // The square and the grid zone overlap where a corner of the zone (or a
  // middle of its parallels) lies inside the square, or a corner of the
  // square inside the zone: their edges are too gently curved, and each too
  // large beside the other, for them to cross otherwise.
  const auto insideSquare = [&](long double e, long double nn) {
    return e > east0 && e < east0 + kSquare && nn > north0 && nn < north0 + kSquare;
  };
  bool overlap = false;
  for (int k = 0; k < 6 && !overlap; ++k) overlap = insideSquare(edgeEast[k], edgeNorth[k]);
  const TTransverseMercator& projection = south ? grids.South : grids.North;
  for (int k = 0; k < 4 && !overlap; ++k) {
    const TGeographicCoordinates g =
        projection.Reverse(east0 + (k & 1) * kSquare, north0 + (k >> 1) * kSquare);
    const long double lon = g.Longitude + centralMeridian;
    overlap =
        g.Latitude > zone.South && g.Latitude < zone.North && lon > zone.West && lon < zone.East;
  }
  if (!overlap) notInZone();

  location.Easting = east0 + r.East + half;
  location.Northing = north0 + r.North + half;
  const TGeographicCoordinates geo = projection.Reverse(location.Easting, location.Northing);
  location.Latitude = geo.Latitude;
  long double longitude = geo.Longitude + centralMeridian;
  if (longitude > 180) longitude -= 360;
  if (longitude <= -180) longitude += 360;
  location.Longitude = longitude;
  return location;
}

}  // namespace kestrane
