#pragma once
// The point conversions of ref (cli/Converters.h says how they plug into the
// record converter): a latitude and longitude to its MGRS reference, and a
// reference back to its square's south-west corner or centre.

#include <memory>
#include <span>
#include <string_view>

#include "Converters.h"
#include "kestrane/Mgrs.h"

namespace kestrane {

// Decimals of the degrees ref --from mgrs writes, by default (as geo's).
inline constexpr int kReferenceDegreeDecimals = 10;

// ref's settings, checked and the references' grids built before any line is
// read.
struct TReferenceSettings {
  enum class TDirection { Unstated, ToMgrs, FromMgrs };
  TDirection Direction = TDirection::Unstated;
  std::shared_ptr<const TMgrs> Mgrs;        // on the grid preset's ellipsoid, WGS 84's or GRS80's
  int Resolution = 1;                       // --to mgrs: metres, one of kMgrsResolutions
  TMgrsLayout Layout = mlCompact;           // --to mgrs: spaced with --figures
  TMgrsPoint Point = mpSouthWest;           // --from mgrs: the centre with --centre
  int Decimals = kReferenceDegreeDecimals;  // --from mgrs: of the degrees
};

// The coordinates of ref --from mgrs's lines: a reference, in one field or
// (the spaced form on a blank-separated line) in up to four: the grid zone,
// the square's letters, the easting's figures and the northing's. With
// --csv the one column named mgrs, reference, ref or grid reference.
const TCoordinateList& MgrsReferenceFields();

// ref --to mgrs: LATITUDE LONGITUDE (as grid reads them) to the reference,
// "55HBT7374196489", or spaced; a point that has none fails with "outside the
// projection".
class TToMgrsPointConverter : public TPointConverter {
public:
  explicit TToMgrsPointConverter(const TReferenceSettings& settings) : settings_(settings) {}
  const TPointFields& Fields() const override;
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;

private:
  TReferenceSettings settings_;
};

// ref --from mgrs: a reference in either form to LATITUDE LONGITUDE in
// signed decimal degrees; one that cannot be read fails with "unreadable
// reference", the library's reason on standard error.
class TFromMgrsPointConverter : public TPointConverter {
public:
  explicit TFromMgrsPointConverter(const TReferenceSettings& settings) : settings_(settings) {}
  const TPointFields& Fields() const override;
  void Convert(std::span<const std::string_view> coordinates, const TFieldStyle& style,
               TTextBuffer& out) const override;

private:
  TReferenceSettings settings_;
};

// ref's point conversion, by its direction.
std::unique_ptr<TPointConverter> MakeReferencePoints(const TReferenceSettings& settings);

}  // namespace kestrane
