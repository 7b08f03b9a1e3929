#include "PointConverters.h"

#include <cmath>
#include <string>
#include <utility>

#include "RunNotes.h"
#include "LineError.h"
#include "kestrane/Longitude.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/Errors.h"
#include "kestrane/NumberText.h"
#include "kestrane/Refusals.h"

namespace kestrane {

namespace {

void AppendGrid(TTextBuffer& out, const TGridCoordinates& grid, int decimals, const TFieldStyle& style) {
  AppendNumbers(out,
                {{grid.Easting, decimals},
                 {grid.Northing, decimals},
                 {grid.Convergence, kConvergenceDecimals},
                 {grid.Scale, kScaleDecimals}},
                style);
}

}  // namespace

const TCoordinateList& LatitudeLongitude() {
  static const TCoordinateList list{
      {{TCoordinateKind::Latitude, "latitude", "missing latitude", "unreadable latitude", {"lat", "latitude"}},
       {TCoordinateKind::Longitude, "longitude", "missing longitude", "unreadable longitude",
        {"lon", "long", "lng", "longitude"}}},
      2};
  return list;
}

const TCoordinateList& EastingNorthing() {
  static const TCoordinateList list{
      {{TCoordinateKind::Metres, "easting", "missing easting", "unreadable easting", {"e", "east", "easting"}},
       {TCoordinateKind::Metres, "northing", "missing northing", "unreadable northing",
        {"n", "north", "northing"}}},
      2};
  return list;
}

const TCoordinateList& ZoneEastingNorthing() {
  static const TCoordinateList list{
      {{TCoordinateKind::Metres, "zone", "missing zone", "unreadable zone", {"zone"}},
       EastingNorthing().Fields[0], EastingNorthing().Fields[1]},
      3};
  return list;
}

TZoneText ReadLineZone(std::string_view text) {
  if (const std::optional<TZoneText> zone = ReadZoneText(text)) return *zone;
  long double value;
  if (ReadDecimal(text, value) && value == std::floor(value))
    throw ELineError("out of range", "zone " + QuotedInput(text) + " is not a UTM zone (1 to 60)");
  throw ELineError("unreadable zone",
                   QuotedInput(text) + " is not a UTM zone (1 to 60, with N or S for its hemisphere: 56S, 30N)");
}

TGridNotes::TGridNotes(const TRunNotes* notes, const TGridDefinition& grid)
    : Notes(notes), Redfearn(notes && grid.Method() == pmRedfearn), North(notes && NotesNorthernPoints(grid)) {}

void TGridNotes::CountRedfearn(const TTransverseMercator& projection, long double longitude,
                               TConversionWay way) const {
  if (projection.RedfearnErrorBeyondMillimetre(longitude, way))
    Notes->Count(way == cwForward ? TRunNotes::nkRedfearnForward : TRunNotes::nkRedfearnReverse);
}

TGridPointConverter::TGridPointConverter(const TGridSettings& settings)
    : settings_(settings),
      eachPointsZone_(settings_.Grid->EachPointHasItsZone()),
      eachPointsHemisphere_(settings_.Grid->EachPointHasItsHemisphere()),
      notes_(settings_.Notes, *settings_.Grid),
      fields_{LatitudeLongitude(), {"easting", "northing", "convergence", "scale"}} {
  if (eachPointsZone_) fields_.Results.insert(fields_.Results.begin(), "zone");
}

void TGridPointConverter::Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                                  TTextBuffer& out) const {
  const long double latitude = fields_.Read(0, coordinates[0], style);
  const long double longitude = fields_.Read(1, coordinates[1], style);
  const TGridDefinition& definition = *settings_.Grid;
  const TTransverseMercator* projection = &definition.Projection();
  if (eachPointsZone_) {
    // The zone of the longitude, beyond ±180° of the one it stands for (as
    // the projection reduces it): 181° is in zone 1, 180° in zone 60 and
    // −180° in zone 1, as UtmZone has them.
    const int zone = LineResult("outside the projection", [&] {
      return UtmZone(std::fabs(longitude) <= 180 ? longitude : ReducedLongitude(longitude));
    });
    const THemisphere hemisphere = eachPointsHemisphere_ ? HemisphereOf(latitude) : hmUnstated;
    projection = &definition.ZoneProjection(zone, hemisphere);
    AppendZoneText(out, zone, hemisphere);
    out.Append(style.Separator);
  }
  const TGridCoordinates grid =
      LineResult("outside the projection", [&] { return projection->Forward(latitude, longitude); });
  notes_.Count(*projection, latitude, longitude, cwForward);
  AppendGrid(out, grid, settings_.Decimals, style);
}

TGeoPointConverter::TGeoPointConverter(const TGeoSettings& settings)
    : settings_(settings),
      eachPointsZone_(settings_.Grid->EachPointHasItsZone()),
      notes_(settings_.Notes, *settings_.Grid),
      fields_{eachPointsZone_ ? ZoneEastingNorthing() : EastingNorthing(),
              {"latitude", "longitude", "convergence", "scale"}} {}

void TGeoPointConverter::Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                                 TTextBuffer& out) const {
  const TPointFields& fields = fields_;
  const TGridDefinition& definition = *settings_.Grid;
  const TTransverseMercator* projection = &definition.Projection();
  std::size_t i = 0;
  if (eachPointsZone_) {
    const TZoneText zone = ReadLineZone(coordinates[i++]);
    projection = &definition.ZoneProjection(
        zone.Zone, definition.EachPointHasItsHemisphere() ? zone.Hemisphere : hmUnstated);
  }
  const long double easting = fields.Read(i, coordinates[i], style);
  const long double northing = fields.Read(i + 1, coordinates[i + 1], style);
  const TGeographicCoordinates geo =
      LineResult("outside the projection", [&] { return projection->Reverse(easting, northing); });
  notes_.Count(*projection, geo.Latitude, geo.Longitude, cwReverse);
  // No latitude beyond the poles is written, in degrees or reduced in a layout.
  if (!(std::fabs(geo.Latitude) <= 90))
    throw ELineError("outside the projection",
                     RefusalText("latitude", geo.Latitude, kDegreeDecimals, "lies beyond 90 degrees"));
  const TGeoSettings& s = settings_;
  if (s.To == TGeoFormat::Degrees) {  // the common case in one call
    AppendNumbers(out,
                  {{geo.Latitude, s.Decimals},
                   {geo.Longitude, s.Decimals},
                   {geo.Convergence, kConvergenceDecimals},
                   {geo.Scale, kScaleDecimals}},
                  style);
    return;
  }
  AppendAngle(out, geo.Latitude, TAngleRole::Latitude, s.To, s.Decimals, style);
  out.Append(style.Separator);
  AppendAngle(out, geo.Longitude, TAngleRole::Longitude, s.To, s.Decimals, style);
  out.Append(style.Separator);
  AppendNumbers(out, {{geo.Convergence, kConvergenceDecimals}, {geo.Scale, kScaleDecimals}}, style);
}

const TPointFields& TZonePointConverter::Fields() const {
  static const TPointFields fields{EastingNorthing(), {"easting", "northing", "convergence", "scale"}};
  return fields;
}

TZonePointConverter::TZonePointConverter(const TZoneSettings& settings) : decimals_(settings.Decimals) {
  if (!settings.From || !settings.To) return;
  zones_.emplace(settings.From->Projection(), settings.To->Projection());
  fromNotes_ = TGridNotes(settings.Notes, *settings.From);
  toNotes_ = TGridNotes(settings.Notes, *settings.To);
  // A point is counted once north of the equator, however many of the zones note it.
  if (fromNotes_.North) toNotes_.North = false;
}

void TZonePointConverter::Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                                  TTextBuffer& out) const {
  const TPointFields& fields = Fields();
  const long double easting = fields.Read(0, coordinates[0], style);
  const long double northing = fields.Read(1, coordinates[1], style);
  // TZoneToZone's two steps, the point between them counted.
  const TGeographicCoordinates geo =
      LineResult("outside the projection", [&] { return zones_->From().Reverse(easting, northing); });
  const TGridCoordinates grid = LineResult(
      "outside the projection", [&] { return zones_->To().Forward(geo.Latitude, geo.Longitude); });
  fromNotes_.Count(zones_->From(), geo.Latitude, geo.Longitude, cwReverse);
  toNotes_.Count(zones_->To(), geo.Latitude, geo.Longitude, cwForward);
  AppendGrid(out, grid, decimals_, style);
}

}  // namespace kestrane
