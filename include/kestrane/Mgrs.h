#pragma once
// The Military Grid Reference System (MGRS), the grid references of
// Australia's fire services, emergency services and walkers' maps: a point's
// latitude and longitude as the square that holds it, and a reference read
// back as its square's south-west corner or centre.
//
// A reference names a grid zone (a UTM zone and a latitude band, "55H"), a
// 100 km square in it ("BT") and the square of the resolution inside that,
// the easting's figures and then the northing's, as many of each: at 1 m
// "55HBT7374196489", at 100 m "55HBT737964". The spaced form writes the same
// groups apart: "55H BT 737 964".
//
// Between 80°S and 84°N the grid is UTM: zones 1 to 60 and the latitude bands
// C to X (8° each, X 12°), with the two exceptions of the grid zones, Norway's
// (32V reaches west to 3°E over 31V) and Svalbard's (31X, 33X, 35X and 37X, 9°
// or 12° wide; there is no 32X, 34X or 36X). About the poles it is UPS, the
// polar stereographic grids: bands A and B south of 80°S, Y and Z from 84°N,
// with no zone number ("ZAA0000033272"). The 100 km squares are lettered in
// MGRS's scheme for WGS 84: the column letters run A-H, J-R and S-Z in turn
// from zone to zone, the row letters A-V repeat every 2000 km from the
// equator, shifted by five letters in even zones; UPS has its own letters.
//
// MGRS is on WGS 84 by definition; GRS80, whose ellipsoid differs from it by
// a tenth of a millimetre in the semi-minor axis, is taken as well (GDA94 and
// GDA2020 are on it). The transverse Mercator is Krüger's series, good to
// picometres within a zone. A reference is truncated to its square, never
// rounded: a point 73741.9 m east in its 100 km square is 73741 at 1 m.

#include <memory>
#include <string>
#include <string_view>

#include "kestrane/Ellipsoid.h"
#include "kestrane/Export.h"

namespace kestrane {

// How a reference is written: "55HBT737964" or "55H BT 737 964".
enum TMgrsLayout : unsigned char { mlCompact, mlSpaced };

// The point of its square that a reference is read as.
enum TMgrsPoint : unsigned char { mpSouthWest, mpCentre };

// A reference read back.
struct TMgrsLocation {
  long double Latitude;   // decimal degrees, north positive
  long double Longitude;  // decimal degrees, east positive, -180 to 180
  int Zone;               // the UTM zone, 1 to 60, or 0 for UPS
  char Band;              // the latitude band, 'C' to 'X', or 'A', 'B', 'Y', 'Z'
  long double Easting;    // of the point, metres: UTM's or UPS's grid, false origin included
  long double Northing;
  int Resolution;  // the side of the square the reference names, metres
};

// The resolutions a reference has, in metres: 1, 10, 100, 1000, 10000 and
// 100000 (the 100 km square alone), with 10 to 0 figures.
inline constexpr int kMgrsResolutions[] = {1, 10, 100, 1000, 10000, 100000};

class KESTRANE_API TMgrs {
public:
  // On WGS 84's ellipsoid.
  TMgrs();
  // On `ellipsoid`, which must be WGS 84's (a = 6378137 m, 1/f =
  // 298.257223563) or GRS80's (1/f = 298.257222101); any other is refused
  // with EParameterError (ppSemiMajorAxis or ppFlattening).
  explicit TMgrs(const TEllipsoid& ellipsoid);

  // The reference of the square of `resolution` metres (one of
  // kMgrsResolutions) that holds the point: the UTM zone its longitude and
  // latitude give (a longitude of 180° is zone 1's, as -180°), or UPS beyond
  // 84°N and south of 80°S. Refuses a latitude or longitude that is not finite,
  // a latitude beyond ±90° and a longitude outside -180° to 180°
  // (EOutsideProjection), and any other resolution (EConvertError).
  std::string Reference(long double latitude, long double longitude, int resolution = 1,
                        TMgrsLayout layout = mlCompact) const;

  // A reference in either layout (letters of either case; the zone with or
  // without a leading zero; spaces only between the groups, and between the
  // easting's and the northing's figures only where both have as many) as its
  // square's south-west corner or centre. Refuses with EConvertError, the
  // reference quoted: a character other than letters, figures and spaces, a
  // zone outside 1 to 60, a band that is not MGRS's (or a polar band with a
  // zone, a UTM band without one), a grid zone that does not exist (32X, 34X,
  // 36X), square letters not in the zone's or polar band's sets, a square
  // that does not lie in the grid zone, an odd number of figures or more than
  // ten, and anything left over.
  TMgrsLocation Read(std::string_view reference, TMgrsPoint point = mpSouthWest) const;

  const TEllipsoid& Ellipsoid() const;

  struct TGrids;  // the projections, prepared once

private:
  std::shared_ptr<const TGrids> grids_;
};

}  // namespace kestrane
