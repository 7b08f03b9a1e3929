// The one builder of a grid from what a user gives, and the one table of the
// names each front end gives its parameters.

#include "kestrane/GridDefinition.h"

#include <string>
#include <vector>

#include "geodesy/Refusals.h"
#include "kestrane/Zones.h"
#include "platform/CaseInsensitive.h"

namespace kestrane {

namespace {

const TGridPreset& PresetOf(const TGridOptions& options) {
  const TGridPreset* preset = FindGridPreset(options.Preset);
  if (!preset)
    throw EParameterError(EParameterError::ppPreset,
                          "grid preset \"" + std::string(options.Preset) + "\" is unknown (" +
                              std::string(GridPresetNames()) + ")");
  return *preset;
}

// The central meridian the options name: the one given, the zone's, or 0
// where each point has its own zone.
long double CentralMeridianOf(const TGridOptions& options) {
  if (options.CentralMeridian) {
    if (options.Hemisphere != hmUnstated)
      throw EParameterError(EParameterError::ppZone,
                            "a hemisphere is said of a zone, not of a central meridian");
    return *options.CentralMeridian;
  }
  if (options.Zone < 0 || options.Zone > 60)
    throw EParameterError(EParameterError::ppZone,
                          "zone " + std::to_string(options.Zone) +
                              " is not a UTM zone (1 to 60, or 0 for each point's own)");
  if (options.Hemisphere == hmEachPoint && options.Zone != 0)
    throw EParameterError(EParameterError::ppZone,
                          "each point's own hemisphere goes with each point's own zone, not zone " +
                              std::to_string(options.Zone));
  return options.Zone == 0 ? 0 : UtmCentralMeridian(options.Zone);
}

long double FalseNorthingOf(const TGridOptions& options, const TGridPreset& preset) {
  if (options.Hemisphere == hmUnstated) return options.FalseNorthing.value_or(preset.FalseNorthing);
  if (options.FalseNorthing)
    throw EParameterError(EParameterError::ppFalseNorthing,
                          options.Hemisphere == hmEachPoint
                              ? "a false northing and each point's own hemisphere are both given: "
                                "the hemisphere sets the false northing"
                              : "a false northing and a hemisphere are both given: the hemisphere "
                                "sets the false northing");
  if (options.Hemisphere == hmEachPoint) return preset.FalseNorthing;  // for points that say none
  return options.Hemisphere == hmSouth ? kSouthernFalseNorthing : 0;
}

TTransverseMercator Build(const TGridOptions& options, const TGridPreset& preset,
                          const TEllipsoid& ellipsoid) {
  return TTransverseMercator(ellipsoid, options.K0.value_or(preset.K0), CentralMeridianOf(options),
                             options.FalseEasting.value_or(preset.FalseEasting),
                             FalseNorthingOf(options, preset), options.Method);
}

TEllipsoid EllipsoidOf(const TGridOptions& options, const TGridPreset& preset) {
  return TEllipsoid::FromInverseFlattening(
      options.A.value_or(preset.A), options.InverseFlattening.value_or(preset.InverseFlattening));
}

}  // namespace

TGridDefinition::TGridDefinition(const TGridOptions& options)
    : TGridDefinition(options, EllipsoidOf(options, PresetOf(options))) {}

TGridDefinition::TGridDefinition(const TGridOptions& options, const TEllipsoid& ellipsoid)
    : options_(options),
      preset_(&PresetOf(options)),
      eachPointsZone_(!options.CentralMeridian && options.Zone == 0),
      projection_(Build(options, *preset_, ellipsoid)) {
  // The options keep no view of the caller's text: the preset's own name.
  options_.Preset = preset_->Name;
  if (eachPointsZone_) {
    auto zones = std::make_shared<std::vector<TTransverseMercator>>();
    zones->reserve(3 * 60);
    const TTransverseMercator& p = projection_;
    for (const long double falseNorthing : {p.FalseNorthing(), 0.0L, kSouthernFalseNorthing})
      for (int zone = 1; zone <= 60; ++zone)
        zones->emplace_back(p.Ellipsoid(), p.K0(), UtmCentralMeridian(zone), p.FalseEasting(),
                            falseNorthing, p.Method());
    zones_ = std::move(zones);
  }
}

const TTransverseMercator& TGridDefinition::ZoneProjection(int zone) const {
  return ZoneProjection(zone, hmUnstated);
}

const TTransverseMercator& TGridDefinition::ZoneProjection(int zone, THemisphere hemisphere) const {
  if (zone < 1 || zone > 60)
    throw EConvertError("zone " + std::to_string(zone) + " is not a UTM zone (1 to 60)");
  if (!zones_) throw EConvertError("the grid has one central meridian, not each point's zone");
  const std::size_t set = hemisphere == hmNorth ? 1 : hemisphere == hmSouth ? 2 : 0;
  return (*zones_)[set * 60 + static_cast<std::size_t>(zone - 1)];
}

TGridDefinition TGridDefinition::OnEllipsoid(const TEllipsoid& ellipsoid) const {
  TGridOptions options = options_;
  options.A.reset();
  options.InverseFlattening.reset();
  return TGridDefinition(options, ellipsoid);
}

const TGridParameterName& GridParameterName(EParameterError::TParameter parameter) {
  static constexpr TGridParameterName kNames[] = {
      {EParameterError::ppSemiMajorAxis, "--a", "a", "datum parameter a"},
      {EParameterError::ppFlattening, "--invf", "invf", "datum parameter 1/f"},
      {EParameterError::ppScaleFactor, "--k0", "k0", "datum parameter ko"},
      {EParameterError::ppCentralMeridian, "--cm", "central_meridian", "Central Meridian"},
      {EParameterError::ppFalseEasting, "--fe", "false_easting", "datum parameter E'"},
      {EParameterError::ppFalseNorthing, "--fn", "false_northing", "datum parameter N'"},
      {EParameterError::ppZone, "--zone", "zone", "Zone"},
      {EParameterError::ppMethod, "--method", "method", "Method"},
      {EParameterError::ppPreset, "--preset", "preset", "Datum"},
  };
  static_assert(std::size(kNames) == EParameterError::ppPreset + 1);
  static_assert([] {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      if (kNames[i].Parameter != i) return false;
    return true;
  }(), "the rows stand in the order of TParameter");
  return kNames[parameter <= EParameterError::ppPreset ? parameter : EParameterError::ppPreset];
}

std::optional<TProjectionMethod> FindProjectionMethod(std::string_view name) {
  if (EqualsIgnoringCase(name, "redfearn")) return pmRedfearn;
  if (EqualsIgnoringCase(name, "kruger") || EqualsIgnoringCase(name, "krueger")) return pmKrueger;
  return std::nullopt;
}

std::string_view ProjectionMethodName(TProjectionMethod method) {
  return method == pmKrueger ? "kruger" : "redfearn";
}

}  // namespace kestrane
