#pragma once
// Grid files of datum shifts and geoid heights: a grid of one or more bands of
// values at the nodes of latitude and longitude sub-grids, read from
//  - NTv2 (.gsb), the Canadian National Transformation version 2 format that
//    ICSM publishes its AGD66, AGD84 and GDA94 grids in, and that Geoscience
//    Australia publishes AUSGeoid09 and AUSGeoid2020 in (kestrane/NTv2.h tells
//    its layout);
//  - GeoTIFF, as PROJ's Geodetic TIFF grids lay it out (the au_icsm_*.tif and
//    au_ga_*.tif files of PROJ's grids): one image per sub-grid, each sample a
//    band, its meaning, unit and sign in the GDAL metadata;
//  - GTX, NOAA's vertical grid: a 40-byte big-endian header (the south-west
//    node's latitude and longitude, the steps, rows and columns) and the rows
//    of 4-byte floats from the south, each from the west.
// The format is told from the file's first bytes, never from its name.
//
// A file is read and checked once, whole, with its length and every count
// checked before its nodes are read, so a damaged or hostile file is refused
// (EGridFileError, with the reason) within a bounded time and memory. A point
// takes its values from the finest sub-grid that holds it, found through an
// index of the sub-grids by extent; a point's longitude is taken into the
// file's own range of longitudes (a grid over 170°E to 190°E holds -175°).
//
// The views: THorizontalGrid shifts latitude and longitude, as PROJ's
// hgridshift does; TGeoidGrid gives the geoid's height above the ellipsoid N
// and turns ellipsoidal heights into heights above the geoid, as vgridshift
// does. A point outside the grid, or where it has no value, is refused with
// EOutsideGrid quoting the point given, never given some other value.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kestrane/Errors.h"
#include "kestrane/Export.h"

namespace kestrane {

// A grid file that cannot be used, with the reason: "NTv2 file truncated: …",
// "GeoTIFF file has a wrong layout: …", "GTX file counts do not match: …".
// Messages name records and sub-grids by their place, never by text from the
// file; the caller names the file.
class KESTRANE_API EGridFileError : public EConvertError {
public:
  using EConvertError::EConvertError;
};

// A point the grid file has no value for: outside every sub-grid, where the
// file has no value, or one whose reverse shift leaves the grid or does not
// settle. Never given a value some other way.
class KESTRANE_API EOutsideGrid : public EConvertError {
public:
  using EConvertError::EConvertError;
};

struct TLatitudeLongitude {
  long double Latitude, Longitude;  // decimal degrees, north and east positive
};

enum TGridFormat : unsigned char { gfNtv2, gfGeoTiff, gfGtx };

// How a value between nodes is found. Bilinear from the four nodes of the
// point's cell, as PROJ's hgridshift and vgridshift and EPSG's description of
// the AUSGeoid09 and AUSGeoid2020 transformations have it; or bicubic from the
// sixteen nodes around the cell, the form Geoscience Australia's geoid tools
// and DynAdjust offer. At a node either gives the node's value exactly.
enum TGridInterpolation : unsigned char { giBilinear, giBicubic };

struct TGridData;  // the file's contents (src/geodesy/gridfile/GridData.h)

// The file read: its sub-grids and bands, and what they can serve as.
class KESTRANE_API TGridFile {
public:
  // Reads the bytes of a grid file, its format told by its first bytes.
  // EGridFileError if they are no grid file or not whole and consistent.
  explicit TGridFile(std::string_view bytes);
  // Reads the regular file at `path`; EGridFileError if it cannot be read or
  // used.
  static TGridFile ReadFile(const std::string& path);

  TGridFormat Format() const;
  std::size_t SubGridCount() const;
  std::size_t BandCount() const;
  // Whether the file holds latitude and longitude shifts (an NTv2 file that is
  // no geoid model, a GeoTIFF of TYPE HORIZONTAL_OFFSET), or geoid heights
  // (GTX, a GeoTIFF of TYPE VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL, an NTv2
  // file whose SYSTEM_F or SYSTEM_T names a height datum, AHD, as Geoscience
  // Australia's AUSGeoid files do).
  bool HoldsShifts() const;
  bool HoldsGeoid() const;
  // NTv2's SYSTEM_F and SYSTEM_T without their padding, and MAJOR_F and
  // MAJOR_T (metres); empty and 0 for the other formats.
  const std::string& SourceSystem() const;
  const std::string& TargetSystem() const;
  long double SourceMajorAxis() const;
  long double TargetMajorAxis() const;

private:
  friend class THorizontalGrid;
  friend class TGeoidGrid;
  friend class TNtv2Grid;
  explicit TGridFile(std::shared_ptr<const TGridData> data) : data_(std::move(data)) {}
  std::shared_ptr<const TGridData> data_;
};

// A grid file's latitude and longitude shifts.
class KESTRANE_API THorizontalGrid {
public:
  // Refuses a file that holds no shifts with EGridFileError.
  explicit THorizontalGrid(TGridFile file);
  static THorizontalGrid ReadFile(const std::string& path) { return THorizontalGrid(TGridFile::ReadFile(path)); }

  const TGridFile& File() const { return file_; }
  // NTv2's header, as TGridFile gives it.
  const std::string& SourceSystem() const { return file_.SourceSystem(); }
  const std::string& TargetSystem() const { return file_.TargetSystem(); }
  long double SourceMajorAxis() const { return file_.SourceMajorAxis(); }
  long double TargetMajorAxis() const { return file_.TargetMajorAxis(); }
  std::size_t SubGridCount() const { return file_.SubGridCount(); }

  // The shift at a point, in arc seconds north and east, bilinear in the
  // finest sub-grid that holds it. A point outside every sub-grid is refused
  // with EOutsideGrid quoting it.
  TLatitudeLongitude ShiftAt(const TLatitudeLongitude& point) const;
  // The point shifted: from the grid's source datum to its target. Refused
  // (EOutsideGrid) where the shift would take it beyond a pole.
  TLatitudeLongitude Forward(const TLatitudeLongitude& point) const;
  // The point that Forward takes to `point`, by fixed-point iteration until it
  // stops moving (about 1e-12 arc seconds), as EPSG's method 9615 reverses a
  // grid; refused (EOutsideGrid, quoting `point`) where an iterate leaves the
  // grid or the iteration does not settle.
  TLatitudeLongitude Reverse(const TLatitudeLongitude& point) const;

private:
  TGridFile file_;
  std::size_t latitudeBand_ = 0, longitudeBand_ = 1;
  long double latitudeToSeconds_ = 1, longitudeToSeconds_ = 1;  // signed: north and east
};

// The geoid's deflection of the vertical, arc seconds: in the meridian (north
// positive) and in the prime vertical (east positive).
struct TDeflections {
  long double Meridian, PrimeVertical;
};

// A grid file's geoid heights N (metres above the ellipsoid); or, read from an
// uncertainty grid such as AUSGeoid2020's _error.gsb, N's uncertainty.
class KESTRANE_API TGeoidGrid {
public:
  // Refuses a file that holds no geoid heights with EGridFileError.
  explicit TGeoidGrid(TGridFile file, TGridInterpolation interpolation = giBilinear);
  static TGeoidGrid ReadFile(const std::string& path, TGridInterpolation interpolation = giBilinear) {
    return TGeoidGrid(TGridFile::ReadFile(path), interpolation);
  }

  const TGridFile& File() const { return file_; }
  TGridInterpolation Interpolation() const { return interpolation_; }

  // N at the point, metres. Refused (EOutsideGrid) outside the grid or where
  // it has no value.
  long double Separation(const TLatitudeLongitude& point) const;
  // The deflections, where the file holds them (Geoscience Australia's NTv2
  // form: its second and third fields); EOutsideGrid as Separation, and
  // EGridFileError for a file without them.
  bool HasDeflections() const { return deflections_; }
  TDeflections Deflections(const TLatitudeLongitude& point) const;
  // The height above the geoid of an ellipsoidal height: H = h − N (the
  // direction of PROJ's vgridshift); and back, h = H + N.
  long double GeoidHeight(const TLatitudeLongitude& point, long double ellipsoidalHeight) const;
  long double EllipsoidalHeight(const TLatitudeLongitude& point, long double geoidHeight) const;

private:
  TGridFile file_;
  TGridInterpolation interpolation_;
  std::size_t band_ = 0;
  long double toMetres_ = 1;
  bool deflections_ = false;
};

}  // namespace kestrane
