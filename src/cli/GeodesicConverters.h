#pragma once
// The point conversions of geodesic and line (cli/Converters.h says how they
// plug into the record converter): the distance and azimuths between two
// points, the end of a line from a point, an azimuth and a distance, and a
// line's grid calculations in one zone.

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "Converters.h"
#include "PointConverters.h"
#include "kestrane/Geodesic.h"
#include "kestrane/GridReductions.h"

namespace kestrane {

// Decimals of the arc-to-chord corrections (seconds of arc).
inline constexpr int kArcToChordDecimals = 3;
// Decimals of angles in degrees, and of the last component of DMS and DM, by default.
inline constexpr int kGeodesicDegreeDecimals = 9;
inline constexpr int kGeodesicLayoutDecimals = 4;

// The coordinates of geodesic --inverse's lines and line --in geo's: LAT1 LON1
// LAT2 LON2.
const TCoordinateList& TwoPointsGeographic();
// ... geodesic --direct's: LAT1 LON1 AZIMUTH12 DISTANCE.
const TCoordinateList& PointAzimuthDistance();
// ... line --in grid's: E1 N1 E2 N2.
const TCoordinateList& TwoPointsGrid();

// geodesic's and line's settings, checked and their objects built before any
// line is read.
struct TGeodesicSettings {
  enum class TProblem { Inverse, Direct };
  std::optional<TGeodesic> Geodesic;          // geodesic: the ellipsoid's geodesics
  std::optional<TGridReductions> Reductions;  // line: the zone's grid calculations
  std::optional<TProblem> Problem;            // geodesic: --inverse or --direct
  std::optional<bool> FromGrid;               // line: --in grid, or --in geo
  TGeoFormat To = TGeoFormat::Degrees;        // the angles: degrees, DMS or DM
  std::optional<int> AngleDecimalsGiven;      // of the angles' last component
  int MetreDecimals = 4;                      // of distances

  // The decimals given, else 9 in degrees and 4 in DMS and DM.
  int AngleDecimals() const {
    return AngleDecimalsGiven.value_or(To == TGeoFormat::Degrees ? kGeodesicDegreeDecimals
                                                                 : kGeodesicLayoutDecimals);
  }
};

// geodesic --inverse: LAT1 LON1 LAT2 LON2 to DISTANCE AZIMUTH12 AZIMUTH21;
// geodesic --direct: LAT1 LON1 AZIMUTH12 DISTANCE to LAT2 LON2 AZIMUTH21.
// AZIMUTH21 is the reverse azimuth, at point 2 towards point 1. Azimuths in
// [0°, 360°), in decimal degrees or the angle field's unsigned DMS or DM
// layout; the latitude and longitude of --direct in signed decimal degrees or
// the hemisphere layouts, as geo writes them.
class TGeodesicPointConverter : public TPointConverter {
public:
  explicit TGeodesicPointConverter(const TGeodesicSettings& settings);
  const TPointFields& Fields() const override { return fields_; }
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;
  // --inverse: the geodesic's many-point call; none for --direct.
  std::unique_ptr<TPointBatch> NewBatch() const override;

private:
  class TBatch;
  // The steps of Convert for --inverse: the ends of a line's geodesic, and
  // the result fields of its solution.
  TGeodesicEnds ReadEnds(std::span<const std::string_view> coordinates, const TFieldStyle& style) const;
  void WriteInverse(const TGeodesicInverse& line, const TFieldStyle& style, TTextBuffer& out) const;

  TGeodesicSettings settings_;
  bool direct_;
  TPointFields fields_;
};

// line --in geo (LAT1 LON1 LAT2 LON2) or --in grid (E1 N1 E2 N2) to DISTANCE
// AZIMUTH12 AZIMUTH21 PLANE_DISTANCE PLANE_BEARING GRID_BEARING12
// GRID_BEARING21 LINE_SCALE ARC_TO_CHORD1 ARC_TO_CHORD2 (kestrane/GridReductions.h).
class TLinePointConverter : public TPointConverter {
public:
  explicit TLinePointConverter(const TGeodesicSettings& settings);
  const TPointFields& Fields() const override { return fields_; }
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;

private:
  TGeodesicSettings settings_;
  bool fromGrid_;
  TPointFields fields_;
};

}  // namespace kestrane
