#pragma once
// A datum transformation from end to end: the input coordinates (geographic,
// geocentric, or grid coordinates in a zone), the datum steps from one datum to
// the other through the tree of kestrane/Datums.h, and the output coordinates.
// Built once, with every parameter checked then; Convert is const and keeps no
// state, so threads may share one chain.
//
// Helmert steps act on geocentric coordinates and grid shifts on geographic
// ones; the chain converts between them on each datum's ellipsoid only where a
// step needs it. A grid shift moves latitude and longitude and keeps the
// ellipsoidal height.
//
// Where the steps are Helmert transformations only and the points are
// geographic or grid coordinates, the chain finds the change of the point's
// coordinates rather than its new coordinates (the transformation moves a
// point by metres; its coordinates are thousands of kilometres): geographic
// to geographic, the change of latitude, longitude and height, added to the
// point's; grid to grid on one ellipsoid by Krüger's series, the change of
// easting and northing, added to the point's. Each change comes out to about
// 1e-16 of itself, so the results are those of geographic to geocentric, the
// transformation and back, to within the rounding of extended precision, in a
// fraction of the time; within 0.1° of a pole and far from the ellipsoid the
// chain takes that long way.

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "kestrane/Datums.h"
#include "kestrane/Errors.h"
#include "kestrane/Export.h"
#include "kestrane/Geocentric.h"
#include "kestrane/Grids.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/Helmert.h"
#include "kestrane/NTv2.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/Zones.h"

namespace kestrane {

// What a chain's coordinates are: geographic latitude, longitude and height,
// grid easting, northing and height, or geocentric X, Y, Z.
enum TCoordinateType : unsigned char { ctGeographic, ctGrid, ctGeocentric };

// The grid of grid coordinates in or out unless told otherwise: MGA (AMG on
// AGD66 and AGD84), the grid constants of the preset "GRS80 South" (k0 0.9996,
// false origin 500,000 m east, 10,000,000 m north) by Krüger's series, in each
// point's own zone: grid input carries it with the point, and grid output
// takes the input's zone or, from other input, the zone of the output
// longitude. A zone or a central meridian given puts every point in it.
inline TGridOptions DatumGridOptions() {
  TGridOptions options;
  options.Preset = "GRS80 South";
  options.Method = pmKrueger;
  return options;
}

// One point: geographic latitude and longitude (degrees) and height (metres),
// grid easting, northing and height, or geocentric X, Y, Z (metres), as the
// chain's In or Out says; each named by what it is in each kind.
struct TChainPoint {
  long double Coordinates[3];
  int Zone = 0;  // grid coordinates' zone, where the zone is each point's own
  // ... and their hemisphere, where the grid's is each point's own
  // (hmEachPoint): hmNorth, hmSouth, or hmUnstated for the grid's own false
  // northing.
  THemisphere Hemisphere = hmUnstated;

  long double& Latitude() { return Coordinates[0]; }
  long double& Longitude() { return Coordinates[1]; }
  long double& Easting() { return Coordinates[0]; }
  long double& Northing() { return Coordinates[1]; }
  long double& Height() { return Coordinates[2]; }  // geographic and grid
  long double& X() { return Coordinates[0]; }
  long double& Y() { return Coordinates[1]; }
  long double& Z() { return Coordinates[2]; }
  long double Latitude() const { return Coordinates[0]; }
  long double Longitude() const { return Coordinates[1]; }
  long double Easting() const { return Coordinates[0]; }
  long double Northing() const { return Coordinates[1]; }
  long double Height() const { return Coordinates[2]; }
  long double X() const { return Coordinates[0]; }
  long double Y() const { return Coordinates[1]; }
  long double Z() const { return Coordinates[2]; }
};

struct TDatumChainOptions {
  TDatum From = dmGDA94, To = dmGDA2020;
  TCoordinateType In = ctGeographic, Out = ctGeographic;
  // For grid input or output, on each datum's own ellipsoid in place of the
  // grid's (TGridDefinition::OnEllipsoid).
  TGridDefinition Grid{DatumGridOptions()};
  // The output's grid where it is not Grid's (another zone: MGA94 zone 56 to
  // MGA2020 zone 55), on the output datum's ellipsoid likewise.
  std::optional<TGridDefinition> OutGrid;
  // The epoch of the coordinates (decimal year, 1900 to 2100) where one end
  // is a frame at an epoch (TDatumDefinition::AtEpoch: ITRF2014, ATRF2014):
  // the input's where it is one, else the output's. Required where a step
  // depends on it; refused where neither end is such a frame.
  std::optional<long double> Epoch;
  // The epoch of the output where it is a frame at an epoch and its epoch is
  // another than Epoch: ITRF2014 at 2018.0 to ITRF2014 at 2025.0 goes to
  // GDA2020 at the one and back at the other, by the plate motion model's
  // rates. Where the input is no such frame (GDA2020 to ITRF2014), it may
  // stand in for Epoch, not beside it.
  std::optional<long double> ToEpoch;
  // A horizontal grid file (NTv2 or GeoTIFF, read by content: kestrane/Grids.h)
  // in place of the path's 7-parameter step that it models: the step between
  // the datums the file names, in either order (its published direction the
  // file's), or ShiftGridFrom and ShiftGridTo name. An NTv2 file names them
  // by SYSTEM_F and SYSTEM_T where both are datum names; a GeoTIFF by the
  // EPSG codes of its source and target systems (TGridFile::SourceCrsCode,
  // TargetCrsCode: GDA94's 4283 and GDA2020's 7844 in PROJ's
  // au_icsm_GDA94_GDA2020_conformal.tif). An NTv2 file that names none is
  // the step whose ellipsoids match MAJOR_F and MAJOR_T (its forward taken as
  // the published direction). Refused where no step matches, or more than
  // one; EUnknownGridStep where the file does not tell and no datums are
  // given. (A TNtv2Grid, which programs written before the GeoTIFF grids set,
  // is such a grid.)
  std::shared_ptr<const THorizontalGrid> ShiftGrid;
  // The datums ShiftGrid shifts from and to, both or neither: for a file that
  // does not name them (a GeoTIFF without EPSG codes, an NTv2 file whose
  // ellipsoids fit more than one step). Where the file names its datums these
  // must be the same, else the chain is refused.
  std::optional<TDatum> ShiftGridFrom, ShiftGridTo;
};

// A grid file that does not tell which step of the path it stands in for
// (above): name its datums (TDatumChainOptions::ShiftGridFrom, ShiftGridTo).
class KESTRANE_API EUnknownGridStep : public EConvertError {
public:
  using EConvertError::EConvertError;
};

class KESTRANE_API TDatumChain {
public:
  // Refuses what cannot be carried out with EConvertError saying why.
  explicit TDatumChain(const TDatumChainOptions& options);

  // The point converted; geographic longitudes out in (−180°, 180°], and
  // each point's zone for grid output that of its reduced longitude (from
  // grid input, the input's zone). Where the grid's hemisphere is each
  // point's own, grid output's is the input's (grid input) or that of the
  // output latitude. Bad
  // coordinates (a latitude beyond 90°, a point off the grid file, a zone
  // outside 1 to 60, a height deeper than TGeocentric takes) are refused with
  // EConvertError quoting the value; arithmetic faults throw EInvalidOp,
  // EZeroDivide or EOverflow.
  TChainPoint Convert(const TChainPoint& point) const;

  // count points converted into results, each as Convert converts it, bit
  // for bit. Grid to grid on one ellipsoid (MGA94 to MGA2020) takes
  // several points at a time by the change of easting and northing, in
  // about two fifths of the time. Throws as Convert does for the first point
  // without an answer, the points before it converted.
  void Convert(const TChainPoint* points, std::size_t count, TChainPoint* results) const;

  const TDatumChainOptions& Options() const { return options_; }
  // The output's grid: OutGrid where given, else Grid.
  const TGridDefinition& OutputGrid() const { return options_.OutGrid ? *options_.OutGrid : options_.Grid; }
  // The published transformations from end to end, and which of them (its
  // place in Path) the grid file stands in for, if any.
  const std::vector<TDatumStep>& Path() const { return path_; }
  std::optional<std::size_t> GridStep() const { return gridStep_; }

private:
  enum TOperation : unsigned char {
    opFromGrid,      // easting, northing → latitude, longitude
    opToGeocentric,  // geographic → geocentric
    opToGeographic,  // geocentric → geographic
    opHelmertForward,
    opHelmertReverse,
    opShiftForward,  // grid file, its source → its target
    opShiftReverse,
    opToGrid,  // latitude, longitude → easting, northing
  };
  struct TStep {
    TOperation Operation;
    unsigned char Index;  // the ellipsoid or the Helmert transformation
  };

  // The projection of the input's grid (output false) or the output's (true),
  // on its datum's ellipsoid: the grid's, or zone 1 to 60's in the hemisphere
  // where each point has its own.
  const TTransverseMercator& Projection(bool output, int zone, THemisphere hemisphere) const;
  // The hemisphere of a point's grid output, the point going in as `in` and
  // coming out at `latitude`.
  THemisphere HemisphereOut(const TChainPoint& in, long double latitude) const;

  // The change of a point's coordinates where the steps allow it (above);
  // false where the point lies beyond its reach, to be taken the long way.
  bool ConvertByChange(const TChainPoint& point, TChainPoint& result) const;
  // Grid to grid by the shift of the grid: the sine and cosine of the central
  // meridian the point is shifted about (null where it has none, a zone
  // outside 1 to 60), and the point as the shift leaves it.
  const std::pair<double, double>* ShiftMeridian(const TChainPoint& point) const;
  TChainPoint ShiftedPoint(const TChainPoint& point, long double easting, long double northing,
                           long double height) const;

  TDatumChainOptions options_;
  std::vector<TDatumStep> path_;
  std::optional<std::size_t> gridStep_;
  std::vector<TGeocentric> ellipsoids_;  // each datum's of the path, in order
  // The input's and the output's grid, each on its datum's ellipsoid; built once.
  std::optional<TGridDefinition> inGrid_, outGrid_;
  std::vector<THelmert> helmerts_;
  std::vector<TStep> steps_;
  struct TChange;  // what ConvertByChange prepares once (geodesy/datum/GeodeticShift.h, KruegerShift.h)
  std::shared_ptr<const TChange> change_;
};

}  // namespace kestrane
