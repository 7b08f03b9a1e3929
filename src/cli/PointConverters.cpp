#include "PointConverters.h"

#include <cmath>
#include <string>
#include <utility>

#include "LineError.h"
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

TGridPointConverter::TGridPointConverter(const TGridSettings& settings)
    : settings_(settings),
      eachPointsZone_(settings_.Grid->EachPointHasItsZone()),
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
    const int zone = LineResult("outside the projection", [&] { return UtmZone(longitude); });
    projection = &definition.ZoneProjection(zone);
    if (zone >= 10) out.Append(static_cast<char>('0' + zone / 10));  // zones 1 to 60
    out.Append(static_cast<char>('0' + zone % 10));
    out.Append(style.Separator);
  }
  const TGridCoordinates grid =
      LineResult("outside the projection", [&] { return projection->Forward(latitude, longitude); });
  AppendGrid(out, grid, settings_.Decimals, style);
}

const TPointFields& TGeoPointConverter::Fields() const {
  static const TPointFields fields{EastingNorthing(), {"latitude", "longitude", "convergence", "scale"}};
  return fields;
}

void TGeoPointConverter::Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                                 TTextBuffer& out) const {
  const TPointFields& fields = Fields();
  const long double easting = fields.Read(0, coordinates[0], style);
  const long double northing = fields.Read(1, coordinates[1], style);
  const TGeographicCoordinates geo = LineResult(
      "outside the projection", [&] { return settings_.Grid->Projection().Reverse(easting, northing); });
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
  if (settings.From && settings.To) zones_.emplace(settings.From->Projection(), settings.To->Projection());
}

void TZonePointConverter::Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                                  TTextBuffer& out) const {
  const TPointFields& fields = Fields();
  const long double easting = fields.Read(0, coordinates[0], style);
  const long double northing = fields.Read(1, coordinates[1], style);
  const TGridCoordinates grid =
      LineResult("outside the projection", [&] { return zones_->Convert(easting, northing); });
  AppendGrid(out, grid, decimals_, style);
}

}  // namespace kestrane
