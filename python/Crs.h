#pragma once
// The native parts of kestrane.Transformer, kestrane.Geod and
// TransverseMercator.line (Crs.cpp).

#include <pybind11/pybind11.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Arguments.h"
#include "kestrane/Crs.h"
#include "kestrane/DatumChain.h"
#include "kestrane/DatumHeights.h"
#include "kestrane/Geodesic.h"
#include "kestrane/GridDefinition.h"

namespace kestrane::python {

// What a chain takes beside its systems and epochs: a horizontal grid file
// (NTv2 or GeoTIFF) and the datums it shifts between where it does not say;
// AHD heights in or out with a geoid file and N's uncertainty grid (each file
// a path, read once in the process).
struct TPyChainFiles {
  py::handle Grid = py::none(), GridFrom = py::none(), GridTo = py::none();
  py::handle Geoid = py::none(), GeoidError = py::none();
  std::string HeightIn = "ellipsoidal", HeightOut = "ellipsoidal", GeoidInterpolation = "bilinear";
};

// The datum chain from one system to the other, built once: the systems an
// EPSG code (int or "EPSG:n") or a name give, the epochs, and the files.
// Transform takes and gives the systems' own coordinates in Kestrane's order
// (latitude, longitude, height; easting, northing, height; X, Y, Z), and N's
// uncertainty after them where a geoid_error file is given. With c None the
// heights are 0 and only the first two coordinates come back.
class TPyChain {
public:
  TPyChain(py::handle from, py::handle to, py::handle epoch, py::handle toEpoch, const TPyChainFiles& files);
  py::tuple Transform(py::handle a, py::handle b, py::handle c, py::handle threads,
                      const std::string& errors) const;
  const TCrs& From() const { return from_; }
  const TCrs& To() const { return to_; }
  const std::string& GridPath() const { return gridPath_; }
  const std::vector<std::string>& GeoidPaths() const { return geoidPaths_; }
  static py::dict Describe(const TCrs& crs);

private:
  TCrs from_, to_;
  template <std::size_t K>
  py::tuple TransformPoints(const std::array<py::handle, K>& values, const std::array<const char*, K>& names,
                            py::handle threads, const std::string& errors) const;
  py::tuple TransformHeights(py::handle a, py::handle b, py::handle c, py::handle threads,
                             const std::string& errors, const std::array<const char*, 3>& names) const;
  std::string gridPath_;
  std::vector<std::string> geoidPaths_;  // geoid=, geoid_error=
  std::shared_ptr<const TDatumChain> chain_;
  std::shared_ptr<const TDatumHeights> heights_;  // where AHD heights are in or out
};

// Geodesics on one ellipsoid: Inverse gives (distance, azimuth12,
// azimuth21), Direct (lat2, lon2, azimuth21), azimuth21 the reverse azimuth
// at point 2; in degrees in [0°, 360°) as kestrane-convert geodesic gives
// them, or with signedAzimuths in (−180°, 180°] as pyproj gives them.
class TPyGeodesic {
public:
  TPyGeodesic(double a, double f);
  py::tuple Inverse(py::handle lat1, py::handle lon1, py::handle lat2, py::handle lon2,
                    bool signedAzimuths, py::handle threads, const std::string& errors) const;
  py::tuple Direct(py::handle lat1, py::handle lon1, py::handle azimuth, py::handle distance,
                   bool signedAzimuths, py::handle threads, const std::string& errors) const;

private:
  std::shared_ptr<const TGeodesic> geodesic_;
};

// The ten quantities of kestrane-convert line for each pair of points on the
// grid: distance, azimuth12, azimuth21, plane_distance, plane_bearing,
// grid_bearing12, grid_bearing21, line_scale, arc_to_chord1, arc_to_chord2.
py::tuple LineQuantities(const TGridDefinition& grid, bool fromGrid, py::handle a1, py::handle b1,
                         py::handle a2, py::handle b2, py::handle threads, const std::string& errors);

}  // namespace kestrane::python
