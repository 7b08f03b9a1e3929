#include "GeodesicConverters.h"

#include <string>

#include "AngleOutput.h"
#include "LineError.h"
#include "kestrane/Errors.h"
#include "kestrane/NumberText.h"

namespace kestrane {

namespace {

// An azimuth or bearing in [0°, 360°): one that rounds to 360° at the decimals
// shown is written as 0°, the same direction.
void AppendAzimuth(TTextBuffer& out, long double degrees, const TGeodesicSettings& s,
                   const TFieldStyle& style) {
  if (s.To == TGeoFormat::Degrees) {
    const std::size_t start = out.Size();
    AppendFixed(out, degrees, s.AngleDecimals(), style.DecimalPoint);
    if (out.View().substr(start, 3) != "360") return;
    out.Truncate(start);
    AppendFixed(out, 0, s.AngleDecimals(), style.DecimalPoint);
    return;
  }
  // Judged on the text itself, before a CSV field's quotes.
  const TAngleMask layout = LayoutOf(TAngleRole::Azimuth, s.To);
  std::string text = AngleFieldText(degrees, layout, s.AngleDecimals(), style.DecimalPoint);
  if (text.compare(0, 3, "360") == 0) text = AngleFieldText(0, layout, s.AngleDecimals(), style.DecimalPoint);
  AppendTextField(out, text, style);
}

}  // namespace

const TCoordinateList& TwoPointsGeographic() {
  static const TCoordinateList list{
      {{TCoordinateKind::Latitude, "latitude 1", "missing latitude 1", "unreadable latitude 1",
        {"lat1", "latitude1", "latitude 1"}},
       {TCoordinateKind::Longitude, "longitude 1", "missing longitude 1", "unreadable longitude 1",
        {"lon1", "long1", "longitude1", "longitude 1"}},
       {TCoordinateKind::Latitude, "latitude 2", "missing latitude 2", "unreadable latitude 2",
        {"lat2", "latitude2", "latitude 2"}},
       {TCoordinateKind::Longitude, "longitude 2", "missing longitude 2", "unreadable longitude 2",
        {"lon2", "long2", "longitude2", "longitude 2"}}},
      4};
  return list;
}

const TCoordinateList& PointAzimuthDistance() {
  static const TCoordinateList list{
      {{TCoordinateKind::Latitude, "latitude 1", "missing latitude 1", "unreadable latitude 1",
        {"lat1", "latitude1", "latitude 1", "lat", "latitude"}},
       {TCoordinateKind::Longitude, "longitude 1", "missing longitude 1", "unreadable longitude 1",
        {"lon1", "long1", "longitude1", "longitude 1", "lon", "long", "longitude"}},
       {TCoordinateKind::Angle, "azimuth", "missing azimuth", "unreadable azimuth",
        {"azimuth12", "azi1", "azimuth"}},
       {TCoordinateKind::Metres, "distance", "missing distance", "unreadable distance",
        {"distance", "s12"}}},
      4};
  return list;
}

const TCoordinateList& TwoPointsGrid() {
  static const TCoordinateList list{
      {{TCoordinateKind::Metres, "easting 1", "missing easting 1", "unreadable easting 1",
        {"e1", "easting1", "easting 1"}},
       {TCoordinateKind::Metres, "northing 1", "missing northing 1", "unreadable northing 1",
        {"n1", "northing1", "northing 1"}},
       {TCoordinateKind::Metres, "easting 2", "missing easting 2", "unreadable easting 2",
        {"e2", "easting2", "easting 2"}},
       {TCoordinateKind::Metres, "northing 2", "missing northing 2", "unreadable northing 2",
        {"n2", "northing2", "northing 2"}}},
      4};
  return list;
}

TGeodesicPointConverter::TGeodesicPointConverter(const TGeodesicSettings& settings)
    : settings_(settings),
      direct_(settings.Problem == TGeodesicSettings::TProblem::Direct),
      fields_{direct_ ? PointAzimuthDistance() : TwoPointsGeographic(),
              direct_ ? std::vector<std::string_view>{"latitude2", "longitude2", "azimuth21"}
                      : std::vector<std::string_view>{"distance", "azimuth12", "azimuth21"}} {}

TGeodesicEnds TGeodesicPointConverter::ReadEnds(std::span<const std::string_view> coordinates,
                                                const TFieldStyle& style) const {
  TGeodesicEnds ends;
  ends.Latitude1 = fields_.Read(0, coordinates[0], style);
  ends.Longitude1 = fields_.Read(1, coordinates[1], style);
  ends.Latitude2 = fields_.Read(2, coordinates[2], style);
  ends.Longitude2 = fields_.Read(3, coordinates[3], style);
  return ends;
}

void TGeodesicPointConverter::Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                                      TTextBuffer& out) const {
  const TGeodesicSettings& s = settings_;
  if (!direct_) {
    const TGeodesicEnds ends = ReadEnds(coordinates, style);
    WriteInverse(LineResult("no such point",
                            [&] {
                              return s.Geodesic->Inverse(ends.Latitude1, ends.Longitude1, ends.Latitude2,
                                                         ends.Longitude2);
                            }),
                 style, out);
    return;
  }
  const long double latitude1 = fields_.Read(0, coordinates[0], style);
  const long double longitude1 = fields_.Read(1, coordinates[1], style);
  const long double azimuth = fields_.Read(2, coordinates[2], style);
  const long double distance = fields_.Read(3, coordinates[3], style);
  const TGeodesicDirect end = LineResult(
      "no such point", [&] { return s.Geodesic->Direct(latitude1, longitude1, azimuth, distance); });
  AppendAngle(out, end.Latitude, TAngleRole::Latitude, s.To, s.AngleDecimals(), style);
  out.Append(style.Separator);
  AppendAngle(out, end.Longitude, TAngleRole::Longitude, s.To, s.AngleDecimals(), style);
  out.Append(style.Separator);
  AppendAzimuth(out, end.Azimuth21, s, style);
}

void TGeodesicPointConverter::WriteInverse(const TGeodesicInverse& line, const TFieldStyle& style,
                                           TTextBuffer& out) const {
  const TGeodesicSettings& s = settings_;
  // The common case in one call, its numbers written side by side: no
  // azimuth below 359° rounds to 360° at any decimals.
  if (s.To == TGeoFormat::Degrees && line.Azimuth12 < 359 && line.Azimuth21 < 359) {
    AppendNumbers(out,
                  {{line.Distance, s.MetreDecimals},
                   {line.Azimuth12, s.AngleDecimals()},
                   {line.Azimuth21, s.AngleDecimals()}},
                  style);
    return;
  }
  AppendFixed(out, line.Distance, s.MetreDecimals, style.DecimalPoint);
  out.Append(style.Separator);
  AppendAzimuth(out, line.Azimuth12, s, style);
  out.Append(style.Separator);
  AppendAzimuth(out, line.Azimuth21, s, style);
}

// The lines of a run through the geodesic's many-point inverse (their
// double-precision starts side by side), read and written as Convert reads
// and writes them.
class TGeodesicPointConverter::TBatch : public TPointBatch {
public:
  explicit TBatch(const TGeodesicPointConverter& converter) : converter_(converter) {}
  void Read(std::size_t k, std::span<const std::string_view> coordinates, const TFieldStyle& style) override {
    ends_[k] = converter_.ReadEnds(coordinates, style);
  }
  void Convert(std::size_t count) override { converter_.settings_.Geodesic->Inverse(ends_, count, lines_); }
  void Write(std::size_t k, const TFieldStyle& style, TTextBuffer& out) const override {
    converter_.WriteInverse(lines_[k], style, out);
  }

private:
  const TGeodesicPointConverter& converter_;
  TGeodesicEnds ends_[kMaxPoints];
  TGeodesicInverse lines_[kMaxPoints];
};

std::unique_ptr<TPointBatch> TGeodesicPointConverter::NewBatch() const {
  if (direct_) return nullptr;
  return std::make_unique<TBatch>(*this);
}

TLinePointConverter::TLinePointConverter(const TGeodesicSettings& settings)
    : settings_(settings),
      fromGrid_(settings.FromGrid.value_or(false)),
      fields_{fromGrid_ ? TwoPointsGrid() : TwoPointsGeographic(),
              {"distance", "azimuth12", "azimuth21", "plane_distance", "plane_bearing",
               "grid_bearing12", "grid_bearing21", "line_scale", "arc_to_chord1", "arc_to_chord2"}} {}

void TLinePointConverter::Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                                  TTextBuffer& out) const {
  const TGeodesicSettings& s = settings_;
  long double values[4];
  for (std::size_t i = 0; i < 4; ++i) values[i] = fields_.Read(i, coordinates[i], style);
  const TLineReduction r = LineResult("outside the projection", [&] {
    return fromGrid_ ? s.Reductions->FromGrid(values[0], values[1], values[2], values[3])
                     : s.Reductions->FromGeographic(values[0], values[1], values[2], values[3]);
  });
  AppendFixed(out, r.Distance, s.MetreDecimals, style.DecimalPoint);
  for (const long double azimuth : {r.Azimuth12, r.Azimuth21}) {
    out.Append(style.Separator);
    AppendAzimuth(out, azimuth, s, style);
  }
  out.Append(style.Separator);
  AppendFixed(out, r.PlaneDistance, s.MetreDecimals, style.DecimalPoint);
  for (const long double bearing : {r.PlaneBearing, r.GridBearing12, r.GridBearing21}) {
    out.Append(style.Separator);
    AppendAzimuth(out, bearing, s, style);
  }
  out.Append(style.Separator);
  AppendNumbers(out,
                {{r.LineScale, kScaleDecimals},
                 {r.ArcToChord1, kArcToChordDecimals},
                 {r.ArcToChord2, kArcToChordDecimals}},
                style);
}

}  // namespace kestrane
