#pragma once
// Coordinate reference systems by their EPSG codes: each code of what
// Kestrane computes, with its datum, the kind of its coordinates, its grid
// and the order of its axes, as the EPSG registry defines them.
//
//   datum     geographic 2D  geographic 3D  geocentric  projected
//   GDA94     4283           4939           4938        MGA zones 48-58: 28348-28358
//   GDA2020   7844           7843           7842        MGA zones 46-59: 7846-7859
//   AGD66     4202                                      AMG zones 48-58: 20248-20258
//   AGD84     4203                                      AMG zones 48-58: 20348-20358
//   ITRF2014                 7912           7789
//   ATRF2014  9309           9308           9307
//   WGS 84    4326                                      UTM zones 1-60 north: 32601-32660,
//                                                       south: 32701-32760
//
// A projected system's grid is the transverse Mercator of its zone (k0
// 0.9996, false easting 500,000 m, false northing 10,000,000 m in the south
// and 0 in the north) by Krüger's series on its datum's ellipsoid. A
// geographic 2D or projected system carries no height: a front end takes the
// ellipsoidal height as given (0 where none is), as the datum chain does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrane/DatumChain.h"
#include "kestrane/Datums.h"
#include "kestrane/Errors.h"
#include "kestrane/Export.h"
#include "kestrane/GridDefinition.h"

namespace kestrane {

enum TCrsKind : unsigned char { ckGeographic2D, ckGeographic3D, ckGeocentric, ckProjected };

// The axes in the registry's order.
enum TAxisOrder : unsigned char {
  aoLatitudeLongitude,  // north, east (and up, in three dimensions)
  aoEastingNorthing,    // east, north
  aoXYZ,                // geocentric X, Y, Z
};

// One code of the table.
struct TCrsCode {
  int Code;
  TDatum Datum;
  TCrsKind Kind;
  int Zone;                // projected: the UTM zone, 1 to 60; else 0
  THemisphere Hemisphere;  // projected: hmNorth or hmSouth; else hmUnstated
};

// The codes above, datum by datum as the table gives them.
KESTRANE_API const std::vector<TCrsCode>& CrsCodes();

// A system resolved: its code's row, with its name and its grid.
struct KESTRANE_API TCrs {
  int Code;
  TDatum Datum;
  TCrsKind Kind;
  TAxisOrder Axes;
  std::string Name;  // EPSG's: "GDA94 / MGA zone 56", "GDA2020", "WGS 84 / UTM zone 56S"
  // A projected system's grid, on its datum's ellipsoid; none for the others.
  std::optional<TGridDefinition> Grid;

  // The datum chain's kind of coordinates: geographic (2D or 3D), grid or
  // geocentric.
  TCoordinateType CoordinateType() const;
  // The number of its coordinates: 2 for geographic 2D and projected, 3 else.
  int Dimensions() const { return Kind == ckGeographic2D || Kind == ckProjected ? 2 : 3; }
};

// A text that names no system of the table; the message quotes it
// (kestrane/QuotedInput.h), Text() is the text as given.
class KESTRANE_API EUnknownCrs : public EConvertError {
public:
  EUnknownCrs(std::string_view text, const std::string& message)
      : EConvertError(message), text_(text) {}
  const std::string& Text() const { return text_; }

private:
  std::string text_;
};

// The system of an EPSG code: "EPSG:28356" (the authority in any case), "28356"
// or 28356; or of a name Kestrane knows, in any case: a datum's name
// (Datums(): "GDA2020", "ITRF2014") is its geographic system, 2D where it has
// one (GDA2020 is EPSG:7844, ITRF2014 EPSG:7912), and EPSG's name of a
// projected system ("GDA94 / MGA zone 56") is that system. Refuses anything
// else with EUnknownCrs.
KESTRANE_API TCrs ResolveCrs(std::string_view text);
KESTRANE_API TCrs ResolveCrs(int code);

// The datum chain from one system to the other: From, To, In, Out and the
// grids (Grid the input's where it is projected, else the output's; OutGrid
// the output's). Epoch, ToEpoch and ShiftGrid are left for the caller.
KESTRANE_API TDatumChainOptions CrsChainOptions(const TCrs& from, const TCrs& to);

}  // namespace kestrane
