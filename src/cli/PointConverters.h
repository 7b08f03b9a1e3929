#pragma once
// The point conversions of grid, geo and zone (cli/Converters.h says how one
// plugs into the record converter).

#include <cmath>
#include <optional>
#include <span>
#include <string_view>

#include "AngleOutput.h"
#include "Converters.h"
#include "kestrane/GridDefinition.h"
#include "RunNotes.h"
#include "ZoneText.h"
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
// ... and of geo's with each point's zone: zone ("56S", "56"), easting, northing.
const TCoordinateList& ZoneEastingNorthing();

// Where a grid's points are counted for the run's notes: Redfearn's series
// beyond their millimetre, and points north of the equator in a numbered
// zone with the southern false northing (cli/RunNotes.h).
struct TGridNotes {
  const TRunNotes* Notes = nullptr;
  bool Redfearn = false, North = false;
  TGridNotes() = default;
  TGridNotes(const TRunNotes* notes, const TGridDefinition& grid);
  // Counts a point at `longitude` converted `way`, at `latitude`. Inline, and
  // the projection asked only of a point the plain difference puts beyond.
  void Count(const TTransverseMercator& projection, long double latitude, long double longitude,
             TConversionWay way) const {
    if (Redfearn) {
      const long double reach = (way == cwForward ? kRedfearnForwardReach : kRedfearnReverseReach).Millimetre;
      if (!(std::fabs(longitude - projection.CentralMeridian()) < reach)) [[unlikely]]
        CountRedfearn(projection, longitude, way);
    }
    if (North && latitude > 0) [[unlikely]]
      Notes->Count(TRunNotes::nkNorthOfSouthernZone);
  }

private:
  void CountRedfearn(const TTransverseMercator& projection, long double longitude, TConversionWay way) const;
};

// grid's grid, built from the options before any line is read, and the
// decimals of metres.
struct TGridSettings {
  std::optional<TGridDefinition> Grid;  // each point in its own UTM zone where it has no central meridian
  int Decimals = 3;                     // of easting and northing
  const TRunNotes* Notes = nullptr;     // where its points are counted, if anywhere
};

// Latitude and longitude, each decimal degrees or an angle text
// (cli/AngleInput.h), to easting, northing, convergence and scale (after the
// zone, where each point has its own: with its hemisphere's letter where the
// hemisphere is each point's too, "56S"). A latitude may not carry E or W and
// a longitude not N or S.
class TGridPointConverter : public TPointConverter {
public:
  explicit TGridPointConverter(const TGridSettings& settings);
  const TPointFields& Fields() const override { return fields_; }
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;

private:
  TGridSettings settings_;
  bool eachPointsZone_, eachPointsHemisphere_;
  TGridNotes notes_;
  TPointFields fields_;
};

struct TGeoSettings {
  std::optional<TGridDefinition> Grid;  // about one central meridian, or each point's zone
  TGeoFormat To = TGeoFormat::Degrees;  // signed degrees, or the hemisphere layouts
  int Decimals = 10;                    // of the degrees, or of the last component
  const TRunNotes* Notes = nullptr;     // where its points are counted, if anywhere
};

// Easting and northing (metres, plain numbers), after the zone where each
// point has its own ("56S" or "30N", or "56" for the grid's own false
// northing), to latitude, longitude, convergence and scale.
class TGeoPointConverter : public TPointConverter {
public:
  explicit TGeoPointConverter(const TGeoSettings& settings);
  const TPointFields& Fields() const override { return fields_; }
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;

private:
  TGeoSettings settings_;
  bool eachPointsZone_;
  TGridNotes notes_;
  TPointFields fields_;
};

struct TZoneSettings {
  std::optional<TGridDefinition> From, To;  // the grid the points are in, and the one they go to
  int Decimals = 3;                         // of easting and northing
  const TRunNotes* Notes = nullptr;         // where its points are counted, if anywhere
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
  TGridNotes fromNotes_, toNotes_;
};

// The zone at the start of a line ("56S", "30n", "56"), or ELineError:
// "unreadable zone" for a text that is no zone, "out of range" for a number
// outside 1 to 60.
TZoneText ReadLineZone(std::string_view text);

}  // namespace kestrane
