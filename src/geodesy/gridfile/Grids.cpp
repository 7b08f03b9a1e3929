// The grid file read by content, and its two views: the horizontal shift and
// the geoid.

#include "kestrane/Grids.h"

#include <cmath>
#include <cstring>

#include "geodesy/Refusals.h"
#include "geodesy/gridfile/Readers.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

namespace grid {

TGridData ReadGrid(const TByteSource& source) {
  char first[8] = {};
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), sizeof first));
  source.Read(0, n, first);
  const std::string_view magic(first, n);
  if (magic.substr(0, 8) == "NUM_OREC") return ReadNtv2(source);
  // TIFF and BigTIFF, either byte order.
  if (magic.substr(0, 4) == std::string_view("II*\0", 4) || magic.substr(0, 4) == std::string_view("MM\0*", 4) ||
      magic.substr(0, 4) == std::string_view("II+\0", 4) || magic.substr(0, 4) == std::string_view("MM\0+", 4))
    return ReadGeoTiff(source);
  // GTX has no signature: a header of a latitude, longitude and two steps in
  // degrees, and two counts.
  if (source.Size() >= 40) {
    unsigned char header[40];
    source.Read(0, sizeof header, header);
    const auto big = [&](std::size_t at) {
      std::uint64_t bits = 0;
      for (std::size_t i = 0; i < 8; ++i) bits = bits << 8 | header[at + i];
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    };
    const auto count = [&](std::size_t at) {
      return std::uint64_t{header[at]} << 24 | std::uint64_t{header[at + 1]} << 16 |
             std::uint64_t{header[at + 2]} << 8 | header[at + 3];
    };
    const double south = big(0), west = big(8), dy = big(16), dx = big(24);
    const bool plausible = std::fabs(south) <= 90 && std::fabs(west) <= 720 && dy > 0 && dy <= 180 && dx > 0 &&
                           dx <= 360;
    if (plausible && count(32) > 0 && count(32) < 0x80000000u && count(36) > 0 && count(36) < 0x80000000u)
      return ReadGtx(source);
  }
  throw EGridFileError(
      "grid file is not NTv2, GeoTIFF or GTX: it begins with neither NUM_OREC nor a TIFF header, and is no GTX "
      "header and nodes");
}

}  // namespace grid

TGridFile::TGridFile(std::string_view bytes)
    : data_(std::make_shared<const TGridData>(grid::ReadGrid(grid::TMemorySource(bytes)))) {}

TGridFile TGridFile::ReadFile(const std::string& path) {
  return TGridFile(std::make_shared<const TGridData>(grid::ReadGrid(grid::TFileSource(path, "grid file"))));
}

TGridFormat TGridFile::Format() const { return data_->Format; }
std::size_t TGridFile::SubGridCount() const { return data_->SubGrids.size(); }
std::size_t TGridFile::BandCount() const { return data_->Bands; }
bool TGridFile::HoldsShifts() const { return data_->Horizontal.has_value(); }
bool TGridFile::HoldsGeoid() const { return data_->Vertical.has_value(); }
const std::string& TGridFile::SourceSystem() const { return data_->SourceSystem; }
const std::string& TGridFile::TargetSystem() const { return data_->TargetSystem; }
long double TGridFile::SourceMajorAxis() const { return data_->SourceMajor; }
long double TGridFile::TargetMajorAxis() const { return data_->TargetMajor; }

namespace {
constexpr long double kSecondsPerDegree = grid::kSecondsPerDegree;
// Where the reverse iteration stops: an iterate within this many arc seconds
// of the last, a few units in the last place of a longitude.
constexpr long double kReverseTolerance = 1e-12L;
constexpr int kReverseIterations = 30;

void RequirePoint(const TLatitudeLongitude& point) {
  RequireFinite("latitude", point.Latitude, kDegreeDecimals);
  RequireFinite("longitude", point.Longitude, kDegreeDecimals);
}

// A shifted point beyond a pole is no point: refused, quoting the point given.
TLatitudeLongitude WithinPoles(const TLatitudeLongitude& shifted, const TLatitudeLongitude& given) {
  if (!(std::fabs(shifted.Latitude) <= 90))
    throw EOutsideGrid(grid::PointText(given) + " is shifted beyond a pole by the grid file");
  return shifted;
}
}  // namespace

THorizontalGrid::THorizontalGrid(TGridFile file) : file_(std::move(file)) {
  const TGridData& data = *file_.data_;
  if (!data.Horizontal)
    throw EGridFileError(std::string(data.Name) + " holds no latitude and longitude shifts: " + data.NotHorizontal);
  latitudeBand_ = data.Horizontal->Latitude, longitudeBand_ = data.Horizontal->Longitude;
  latitudeToSeconds_ = data.Horizontal->LatitudeToSeconds;
  longitudeToSeconds_ = data.Horizontal->LongitudeToSeconds;
}

TLatitudeLongitude THorizontalGrid::ShiftAt(const TLatitudeLongitude& point) const {
  RequirePoint(point);
  const TGridData& data = *file_.data_;
  FloatFaultCheck faults;
  TLatitudeLongitude p = point;
  Launder(p);
  const grid::TCell cell = grid::Locate(data, p);
  TLatitudeLongitude shift;
  shift.Latitude =
      grid::Interpolate(cell, data.Bands, latitudeBand_, giBilinear, point) * latitudeToSeconds_;
  shift.Longitude =
      grid::Interpolate(cell, data.Bands, longitudeBand_, giBilinear, point) * longitudeToSeconds_;
  Launder(shift);
  faults.Check();
  return shift;
}

TLatitudeLongitude THorizontalGrid::Forward(const TLatitudeLongitude& point) const {
  const TLatitudeLongitude shift = ShiftAt(point);
  return WithinPoles({point.Latitude + shift.Latitude / kSecondsPerDegree,
                      point.Longitude + shift.Longitude / kSecondsPerDegree},
                     point);
}

TLatitudeLongitude THorizontalGrid::Reverse(const TLatitudeLongitude& point) const {
  TLatitudeLongitude shift = ShiftAt(point);
  TLatitudeLongitude guess{point.Latitude - shift.Latitude / kSecondsPerDegree,
                           point.Longitude - shift.Longitude / kSecondsPerDegree};
  for (int iteration = 0; iteration < kReverseIterations; ++iteration) {
    try {
      shift = ShiftAt(guess);
    } catch (const EOutsideGrid&) {
      // The iterate is no point of the user's: the message names the one given.
      throw EOutsideGrid("the reverse grid shift of " + grid::PointText(point) +
                         " leaves every sub-grid of the grid file");
    } catch (const EOutsideProjection&) {
      throw EOutsideGrid("the reverse grid shift of " + grid::PointText(point) +
                         " leaves every sub-grid of the grid file");
    }
    const TLatitudeLongitude next{point.Latitude - shift.Latitude / kSecondsPerDegree,
                                  point.Longitude - shift.Longitude / kSecondsPerDegree};
    const long double moved =
        std::fmax(std::fabs(next.Latitude - guess.Latitude), std::fabs(next.Longitude - guess.Longitude));
    guess = next;
    if (moved * kSecondsPerDegree <= kReverseTolerance) return WithinPoles(guess, point);
  }
  throw EOutsideGrid("the reverse grid shift of " + grid::PointText(point) + " does not settle");
}

TGeoidGrid::TGeoidGrid(TGridFile file, TGridInterpolation interpolation)
    : file_(std::move(file)), interpolation_(interpolation) {
  const TGridData& data = *file_.data_;
  if (interpolation != giBilinear && interpolation != giBicubic)
    throw EConvertError("unknown interpolation " + std::to_string(static_cast<int>(interpolation)));
  if (!data.Vertical) throw EGridFileError(std::string(data.Name) + " holds no geoid heights: " + data.NotVertical);
  band_ = data.Vertical->Band;
  toMetres_ = data.Vertical->ToMetres;
  deflections_ = data.Vertical->Deflections;
}

long double TGeoidGrid::Separation(const TLatitudeLongitude& point) const {
  RequirePoint(point);
  const TGridData& data = *file_.data_;
  FloatFaultCheck faults;
  TLatitudeLongitude p = point;
  Launder(p);
  const grid::TCell cell = grid::Locate(data, p);
  long double n = grid::Interpolate(cell, data.Bands, band_, interpolation_, point) * toMetres_;
  Launder(n);
  faults.Check();
  return n;
}

TDeflections TGeoidGrid::Deflections(const TLatitudeLongitude& point) const {
  const TGridData& data = *file_.data_;
  if (!deflections_)
    throw EGridFileError(std::string(data.Name) + " holds no deflections of the vertical");
  RequirePoint(point);
  FloatFaultCheck faults;
  TLatitudeLongitude p = point;
  Launder(p);
  const grid::TCell cell = grid::Locate(data, p);
  TDeflections d{grid::Interpolate(cell, data.Bands, 1, interpolation_, point),
                 grid::Interpolate(cell, data.Bands, 2, interpolation_, point)};
  Launder(d);
  faults.Check();
  return d;
}

long double TGeoidGrid::GeoidHeight(const TLatitudeLongitude& point, long double ellipsoidalHeight) const {
  RequireFinite("height", ellipsoidalHeight, kMetreDecimals);
  return ellipsoidalHeight - Separation(point);
}

long double TGeoidGrid::EllipsoidalHeight(const TLatitudeLongitude& point, long double geoidHeight) const {
  RequireFinite("height", geoidHeight, kMetreDecimals);
  return geoidHeight + Separation(point);
}

}  // namespace kestrane
