#include "ReferenceConverters.h"

#include <string>

#include "LineError.h"
#include "PointConverters.h"

namespace kestrane {

const TCoordinateList& MgrsReferenceFields() {
  // The pieces after the first have no header names: a CSV reference is one
  // field, and a column named easting or northing is no piece of it.
  static const TCoordinateList list{{{TCoordinateKind::Text,
                                      "reference",
                                      "missing reference",
                                      "unreadable reference",
                                      {"mgrs", "reference", "ref", "grid reference", "gridref"}},
                                     {TCoordinateKind::Text,
                                      "reference's square",
                                      "missing reference",
                                      "unreadable reference",
                                      {}},
                                     {TCoordinateKind::Text,
                                      "reference's easting",
                                      "missing reference",
                                      "unreadable reference",
                                      {}},
                                     {TCoordinateKind::Text,
                                      "reference's northing",
                                      "missing reference",
                                      "unreadable reference",
                                      {}}},
                                    1};
  return list;
}

const TPointFields& TToMgrsPointConverter::Fields() const {
  static const TPointFields fields{LatitudeLongitude(), {"mgrs"}};
  return fields;
}

void TToMgrsPointConverter::Convert(std::span<const std::string_view> coordinates,
                                    const TFieldStyle& style, TTextBuffer& out) const {
  const TPointFields& fields = Fields();
  const long double latitude = fields.Read(0, coordinates[0], style);
  const long double longitude = fields.Read(1, coordinates[1], style);
  const std::string reference = LineResult("outside the projection", [&] {
    return settings_.Mgrs->Reference(latitude, longitude, settings_.Resolution, settings_.Layout);
  });
  AppendTextField(out, reference, style);
}

const TPointFields& TFromMgrsPointConverter::Fields() const {
  static const TPointFields fields{MgrsReferenceFields(), {"latitude", "longitude"}};
  return fields;
}

void TFromMgrsPointConverter::Convert(std::span<const std::string_view> coordinates,
                                      const TFieldStyle& style, TTextBuffer& out) const {
  // The pieces of a spaced reference that blanks split, one blank between.
  std::string reference(coordinates[0]);
  for (std::size_t k = 1; k < coordinates.size(); ++k)
    if (!coordinates[k].empty()) reference.append(" ").append(coordinates[k]);
  const TMgrsLocation at = LineResult(
      "unreadable reference", [&] { return settings_.Mgrs->Read(reference, settings_.Point); });
  AppendNumbers(out, {{at.Latitude, settings_.Decimals}, {at.Longitude, settings_.Decimals}},
                style);
}

std::unique_ptr<TPointConverter> MakeReferencePoints(const TReferenceSettings& settings) {
  if (settings.Direction == TReferenceSettings::TDirection::FromMgrs)
    return std::make_unique<TFromMgrsPointConverter>(settings);
  return std::make_unique<TToMgrsPointConverter>(settings);
}

}  // namespace kestrane
