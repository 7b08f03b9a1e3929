#pragma once
// The point conversions of grid, geo and zone (cli/Converters.h says how one
// plugs into the record converter).

#include <optional>
#include <span>
#include <string_view>

#include "AngleOutput.h"
#include "Converters.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/Zones.h"

namespace kestrane {

// Decimals of the convergence (degrees) and of the scale factor.
inline constexpr int kConvergenceDecimals = 9;
inline constexpr int kScaleDecimals = 10;

// The coordinates of grid's lines: latitude, longitude.
const TCoordinateList& LatitudeLongitude();
// ... and of geo's and zone's: easting, northing.
const TCoordinateList& EastingNorthing();

// grid's grid, built from the options before any line is read, and the
// decimals of metres.
struct TGridSettings {
  std::optional<TGridDefinition> Grid;  // each point in its own UTM zone where it has no central meridian
  int Decimals = 3;                     // of easting and northing
};

// Latitude and longitude, each decimal degrees or an angle text
// (cli/AngleInput.h), to easting, northing, convergence and scale (after the
// zone, where each point has its own). A latitude may not carry E or W and a
// longitude not N or S.
class TGridPointConverter : public TPointConverter {
public:
  explicit TGridPointConverter(const TGridSettings& settings);
  const TPointFields& Fields() const override { return fields_; }
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;

private:
  TGridSettings settings_;
  bool eachPointsZone_;
  TPointFields fields_;
};

struct TGeoSettings {
  std::optional<TGridDefinition> Grid;  // about one central meridian
  TGeoFormat To = TGeoFormat::Degrees;  // signed degrees, or the hemisphere layouts
  int Decimals = 10;                    // of the degrees, or of the last component
};

// Easting and northing (metres, plain numbers) to latitude, longitude,
// convergence and scale.
class TGeoPointConverter : public TPointConverter {
public:
  explicit TGeoPointConverter(const TGeoSettings& settings) : settings_(settings) {}
  const TPointFields& Fields() const override;
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;

private:
  TGeoSettings settings_;
};

struct TZoneSettings {
  std::optional<TGridDefinition> From, To;  // the grid the points are in, and the one they go to
  int Decimals = 3;                         // of easting and northing
};

// Easting and northing about one central meridian to easting, northing,
// convergence and scale about the other.
class TZonePointConverter : public TPointConverter {
public:
  explicit TZonePointConverter(const TZoneSettings& settings);
  const TPointFields& Fields() const override;
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;

private:
  int decimals_;
  std::optional<TZoneToZone> zones_;
};

}  // namespace kestrane
