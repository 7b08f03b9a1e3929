#pragma once
// kestrane-convert datum: a datum transformation of each line's point, by the
// chain of kestrane/DatumChain.h built once from the options, and the text of
// datum --list.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Converters.h"
#include "kestrane/DatumChain.h"
#include "kestrane/DatumHeights.h"
#include "kestrane/Grids.h"

namespace kestrane {

// Decimals of heights in every output, and the defaults of the others.
inline constexpr int kDatumHeightDecimals = 4;
inline constexpr int kDatumGridDecimals = 3;        // E, N (--decimals, --precision)
inline constexpr int kDatumGeocentricDecimals = 4;  // X, Y, Z (--decimals, --precision)
inline constexpr int kDatumDegreeDecimals = 10;     // latitude, longitude (--decimals, --pods)

// The texts of datum's own options, and shift's, kept until all options are
// in (the coordinates of --columns depend on --in and --zone).
struct TDatumTexts {
  std::optional<std::string> From, To, Epoch, ToEpoch, GridFile, GridFrom, GridTo, In, Out, Columns;
  std::optional<std::string> GeoidFile, GeoidErrorFile, Interpolation, HeightIn, HeightOut;
  bool List = false;
  bool Inverse = false;  // shift --inverse
};

struct TDatumSettings {
  bool List = false;  // datum --list: the datums and transformations, nothing converted
  // Built from the options before any line is read (a grid file read once).
  std::shared_ptr<const TDatumChain> Chain;
  int Decimals = kDatumGridDecimals;  // of E, N; of X, Y, Z; of latitude and longitude
  // The chain with AHD heights in or out (--geoid, --height-in,
  // --height-out, --geoid-error); none where the heights are ellipsoidal.
  std::shared_ptr<const TDatumHeights> Heights;
};

// The coordinates of datum's lines: LAT LON [H] (geographic), E N [H] (grid),
// ZONE E N [H] (grid with each point's own zone), X Y Z (geocentric).
const TCoordinateList& DatumCoordinates(TCoordinateType type, bool ownZone);

// The datum named (AGD66, AGD84, GDA94, GDA2020, ITRF2014; case ignored), or
// none; and the names as "AGD66, AGD84, GDA94, GDA2020 or ITRF2014".
std::optional<TDatum> FindDatum(std::string_view name);
std::string DatumNames();

// A line's point through the chain, written as the chain's output type:
// LAT LON [H] in signed decimal degrees and metres, [ZONE] E N [H] or X Y Z,
// each with the settings' decimals and heights with kDatumHeightDecimals. A
// line without a height is taken at height 0 and written without one. A point
// the chain refuses fails with "outside the grid file" (off every sub-grid of
// the grid file) or "out of range" (a latitude beyond 90°, a northing beyond
// the pole, a zone that is not 1 to 60), its reason on standard error.
class TDatumPointConverter : public TPointConverter {
public:
  explicit TDatumPointConverter(const TDatumSettings& settings);
  TDatumPointConverter(const TDatumPointConverter&) = delete;
  TDatumPointConverter& operator=(const TDatumPointConverter&) = delete;

  const TPointFields& Fields() const override { return fields_; }
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;
  // The chain's many-point call; none with AHD heights, whose geoid takes
  // each point alone.
  std::unique_ptr<TPointBatch> NewBatch() const override;

private:
  class TBatch;
  // The steps of Convert: the point of a line's coordinates, and whether the
  // line gives its height; the result fields of the chain's result.
  TChainPoint ReadPoint(std::span<const std::string_view> coordinates, const TFieldStyle& style,
                        bool& height) const;
  void WriteResult(const TChainPoint& result, bool height, long double uncertainty, const TFieldStyle& style,
                   TTextBuffer& out) const;

  TDatumSettings settings_;
  const TDatumChain& chain_;
  bool zoneIn_, zoneOut_;                 // the line starts with the zone; the output does
  bool heightIn_;                         // the line may hold a height
  std::vector<std::string> resultNames_;  // "gda2020_latitude", ...
  TPointFields fields_;
};

// datum --list: each datum with its ellipsoid, each transformation with its
// parameters and their source, and how the others are reached.
std::string DatumListText();

}  // namespace kestrane
