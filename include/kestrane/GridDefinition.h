#pragma once
// A transverse Mercator grid as a user names it: a grid preset, the numbers
// given in place of the preset's, the method, and either a central meridian,
// a UTM zone (with its hemisphere, if one is said), or each point's own zone.
// Built once, with every parameter checked then: whatever a front end reads
// (options, keywords, a window's fields) goes through this one builder, and a
// parameter it refuses throws EParameterError, whose Parameter() names it in
// every front end's own words through GridParameterName.

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "kestrane/Ellipsoid.h"
#include "kestrane/Errors.h"
#include "kestrane/Export.h"
#include "kestrane/GridPresets.h"
#include "kestrane/TransverseMercator.h"

namespace kestrane {

// UTM's hemispheres: a zone said as "56S" has the southern false northing
// (10,000,000 m), "30N" the northern (0). hmEachPoint, with each point's own
// zone: each point's own too, as its grid coordinates say it ("56S") or, from
// a latitude, north from 0° on and south below (−0° too, as GeoConvert has
// it); a point whose grid coordinates say none has the grid's own false
// northing.
enum THemisphere : unsigned char { hmUnstated, hmNorth, hmSouth, hmEachPoint };

// The hemisphere of a latitude, as hmEachPoint takes it.
inline THemisphere HemisphereOf(long double latitude) {
  return latitude < 0 || (latitude == 0 && std::signbit(latitude)) ? hmSouth : hmNorth;
}

inline constexpr long double kSouthernFalseNorthing = 10000000;

// What a front end was given. The preset's numbers stand where nothing else is
// given.
struct TGridOptions {
  std::string_view Preset = kDefaultGridPreset;  // a name FindGridPreset knows
  std::optional<long double> A, InverseFlattening, K0, FalseEasting, FalseNorthing;
  TProjectionMethod Method = pmRedfearn;
  // The central meridian (decimal degrees), in place of a zone.
  std::optional<long double> CentralMeridian;
  // 1 to 60, or 0 for each point's own zone (its grid coordinates carry it, or
  // its longitude gives it). Not used where CentralMeridian is given.
  int Zone = 0;
  // A hemisphere sets the false northing; with FalseNorthing given too, the
  // grid is refused (ppFalseNorthing). Only with a zone; hmEachPoint only
  // with each point's own zone.
  THemisphere Hemisphere = hmUnstated;
};

class KESTRANE_API TGridDefinition {
public:
  // Refuses, with EParameterError: an unknown preset (ppPreset), a zone
  // outside 0 to 60 (ppZone), a hemisphere with a central meridian or with a
  // false northing, and whatever TEllipsoid and TTransverseMercator refuse.
  explicit TGridDefinition(const TGridOptions& options = {});

  const TGridOptions& Options() const { return options_; }
  const TGridPreset& Preset() const { return *preset_; }
  const TEllipsoid& Ellipsoid() const { return projection_.Ellipsoid(); }
  long double K0() const { return projection_.K0(); }
  long double FalseEasting() const { return projection_.FalseEasting(); }
  long double FalseNorthing() const { return projection_.FalseNorthing(); }
  TProjectionMethod Method() const { return projection_.Method(); }

  // True where each point carries its own zone (no central meridian, zone 0).
  bool EachPointHasItsZone() const { return eachPointsZone_; }
  // True where each point has its own hemisphere too (hmEachPoint).
  bool EachPointHasItsHemisphere() const { return options_.Hemisphere == hmEachPoint; }
  // The zone given (1 to 60), or 0 for a central meridian or each point's own.
  int Zone() const { return eachPointsZone_ || options_.CentralMeridian ? 0 : options_.Zone; }

  // The projection about the grid's central meridian. Where each point has
  // its own zone, the central meridian is 0 (use ZoneProjection).
  const TTransverseMercator& Projection() const { return projection_; }
  // The projection of zone 1 to 60 (its central meridian, the grid's other
  // parameters), prepared once for all 60. Refuses any other zone
  // (EConvertError).
  const TTransverseMercator& ZoneProjection(int zone) const;
  // The same in a hemisphere said of each point ("56S", "30N"): its false
  // northing that of UTM's hemisphere (kSouthernFalseNorthing or 0), or the
  // grid's own for hmUnstated. Prepared once with the others.
  const TTransverseMercator& ZoneProjection(int zone, THemisphere hemisphere) const;

  // The same grid on another ellipsoid (a geodetic datum's own): the preset's
  // ellipsoid and any A or InverseFlattening given are replaced.
  TGridDefinition OnEllipsoid(const TEllipsoid& ellipsoid) const;

private:
  TGridDefinition(const TGridOptions& options, const TEllipsoid& ellipsoid);
  TGridOptions options_;
  const TGridPreset* preset_;
  bool eachPointsZone_;
  TTransverseMercator projection_;
  // The 60 zones', when each point has its own: with the grid's false
  // northing, then UTM's north's, then its south's.
  std::shared_ptr<const std::vector<TTransverseMercator>> zones_;
};

// A parameter's name in each front end, the one table of them.
struct TGridParameterName {
  EParameterError::TParameter Parameter;
  std::string_view Option;   // kestrane-convert's option: "--a"
  std::string_view Keyword;  // the Python module's keyword: "a"
  std::string_view Field;    // the windows' field: "datum parameter a"
};

// The row of `parameter`.
KESTRANE_API const TGridParameterName& GridParameterName(EParameterError::TParameter parameter);

// "redfearn" or "kruger" (case ignored; "krueger" too, the German spelling),
// or nullopt.
KESTRANE_API std::optional<TProjectionMethod> FindProjectionMethod(std::string_view name);
// "redfearn" or "kruger".
KESTRANE_API std::string_view ProjectionMethodName(TProjectionMethod method);

}  // namespace kestrane
