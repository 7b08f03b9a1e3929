// The chain's steps are worked out once; Convert runs them.

#include "kestrane/DatumChain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kestrane/Crs.h"
#include "geodesy/datum/GeodeticShift.h"
#include "geodesy/projection/Krueger.h"
#include "geodesy/datum/KruegerShift.h"
#include "geodesy/Refusals.h"
#include "geodesy/SineCosine.h"
#include "kestrane/Longitude.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

// The chain's change of coordinates: the composed Helmert shift between the
// end ellipsoids, and for grid to grid on one ellipsoid by Krüger's series the
// shift of the grid, with the sine and cosine of each central meridian.
struct TDatumChain::TChange {
  TChange(const TEllipsoid& from, const TEllipsoid& to, const THelmert::TShift& shift)
      : Geodetic(from, to, shift) {}
  TChange(const TChange&) = delete;
  TGeodeticShift Geodetic;
  std::optional<TKruegerSeries> Series;
  std::optional<TKruegerGridShift> Grid;
  std::vector<std::pair<double, double>>
      CentralMeridians;  // sin, cos: the one given, or zones 1 to 60's
};

namespace {
// Longitudes beyond this many degrees (finite, but no place's) go the long
// way, whose reduction of the angle is exact.
constexpr long double kChangeMaxLongitude = 1e6L;

std::string DatumName(TDatum datum) { return std::string(DatumDefinition(datum).Name); }

// How a grid file matches a step: by the datums it shifts between (in either
// order), or by the ellipsoids of NTv2's MAJOR_F and MAJOR_T in the published
// direction.
enum TGridMatch { gmNone, gmPublished, gmOpposite };

TGridMatch MatchByDatums(TDatum from, TDatum to, const TDatumTransformation& t) {
  if (from == t.From && to == t.To) return gmPublished;
  if (from == t.To && to == t.From) return gmOpposite;
  return gmNone;
}

TGridMatch MatchByEllipsoid(const THorizontalGrid& grid, const TDatumTransformation& t) {
  constexpr long double kTolerance = 1e-3L;  // metres
  return std::fabs(grid.SourceMajorAxis() - DatumDefinition(t.From).A) <= kTolerance &&
                 std::fabs(grid.TargetMajorAxis() - DatumDefinition(t.To).A) <= kTolerance
             ? gmPublished
             : gmNone;
}

// What a grid file says of the datums it shifts between: a GeoTIFF's EPSG
// codes of its source and target systems, NTv2's SYSTEM_F and SYSTEM_T where
// both are datum names.
struct TGridNames {
  bool Named = false;              // the file names both its systems
  std::string Text;                // "AGD66 to GDA94", "GDA94 to GDA2020 (EPSG:4283 to EPSG:7844)"
  std::optional<TDatum> From, To;  // their datums, where Kestrane has both
};

std::optional<TDatum> DatumOfCode(int code) {
  for (const TCrsCode& c : CrsCodes())
    if (c.Code == code && c.Kind != ckProjected) return c.Datum;
  return std::nullopt;
}

TGridNames NamesOf(const THorizontalGrid& grid) {
  TGridNames n;
  if (grid.SourceCrsCode() && grid.TargetCrsCode()) {
    n.Named = true;
    const std::string codes =
        "EPSG:" + std::to_string(grid.SourceCrsCode()) + " to EPSG:" + std::to_string(grid.TargetCrsCode());
    n.From = DatumOfCode(grid.SourceCrsCode()), n.To = DatumOfCode(grid.TargetCrsCode());
    n.Text = n.From && n.To ? DatumName(*n.From) + " to " + DatumName(*n.To) + " (" + codes + ")" : codes;
    return n;
  }
  std::optional<TDatum> from, to;
  for (const TDatumDefinition& d : Datums()) {
    if (grid.SourceSystem() == d.Name) from = d.Datum;
    if (grid.TargetSystem() == d.Name) to = d.Datum;
  }
  if (from && to) n = {true, grid.SourceSystem() + " to " + grid.TargetSystem(), from, to};
  return n;
}

// X ↦ X + (K₂·X' + T₂) after X ↦ X + (K₁·X + T₁): K = K₁ + K₂ + K₂K₁, T = T₁ + T₂ + K₂T₁.
THelmert::TShift Compose(const THelmert::TShift& first, const THelmert::TShift& second) {
  THelmert::TShift c;
  for (int i = 0; i < 3; ++i) {
    c.T[i] = first.T[i] + second.T[i];
    for (int j = 0; j < 3; ++j) {
      c.K[i][j] = first.K[i][j] + second.K[i][j];
      for (int k = 0; k < 3; ++k) c.K[i][j] += second.K[i][k] * first.K[k][j];
    }
    for (int k = 0; k < 3; ++k) c.T[i] += second.K[i][k] * first.T[k];
  }
  return c;
}

// True where two grids put every point in the same place: the one Krüger
// shift of the grid serves both.
bool SameGrid(const TGridDefinition& a, const TGridDefinition& b) {
  return a.Method() == b.Method() && a.K0() == b.K0() && a.FalseEasting() == b.FalseEasting() &&
         a.FalseNorthing() == b.FalseNorthing() &&
         a.EachPointHasItsZone() == b.EachPointHasItsZone() &&
         (a.EachPointHasItsZone() ||
          a.Projection().CentralMeridian() == b.Projection().CentralMeridian()) &&
         a.Zone() == b.Zone();
}

// The grid's central meridian, where one is given, within ±180°: the grid
// itself is checked where it was built.
void RequireMeridian(const TGridDefinition& grid) {
  if (!grid.Options().CentralMeridian) return;
  const long double cm = *grid.Options().CentralMeridian;
  if (!(std::fabs(cm) <= 180))
    RefuseParameter(EParameterError::ppCentralMeridian, "central meridian", cm, kDegreeDecimals,
                    "lies outside -180 to 180 degrees");
}
}  // namespace

TDatumChain::TDatumChain(const TDatumChainOptions& options) : options_(options) {
  if (options.From >= Datums().size() || options.To >= Datums().size())
    throw EConvertError("unknown datum " +
                        std::to_string(static_cast<int>(std::max(options.From, options.To))));
  if (options.In > ctGeocentric || options.Out > ctGeocentric)
    throw EConvertError("unknown kind of coordinates " +
                        std::to_string(static_cast<int>(std::max(options.In, options.Out))));
  if (options.In == ctGrid) RequireMeridian(options.Grid);
  if (options.Out == ctGrid) RequireMeridian(OutputGrid());
  const TDatumDefinition &from = DatumDefinition(options.From), &to = DatumDefinition(options.To);
  const std::string ends = DatumName(options.From) + " to " + DatumName(options.To);
  if (options.From != options.To && (from.Ensemble || to.Ensemble)) {
    const std::string ensemble(from.Ensemble ? from.Name : to.Name);
    throw EConvertError(ensemble +
                        " is a datum ensemble whose realizations EPSG holds to agree to no better "
                        "than 2 m, so no transformation from " +
                        ends + " is known to better and none is given (" + ensemble + " to " +
                        ensemble + " converts between its grid and geographic coordinates)");
  }

  // The epochs: the input's where it is a frame at an epoch, the output's
  // where it is one (ToEpoch, or Epoch); each wanted where a step depends on
  // it, and refused where no end has one.
  if (options.ToEpoch && !to.AtEpoch)
    throw EConvertError("an output epoch applies only where the output is a frame at an epoch "
                        "(ITRF2014, ATRF2014), and " + DatumName(options.To) + " is none");
  if (options.Epoch && !from.AtEpoch && !to.AtEpoch)
    throw EConvertError("an epoch applies only where a frame at an epoch (ITRF2014, ATRF2014) is "
                        "an end, and " + ends + " has none");
  if (options.Epoch && options.ToEpoch && !from.AtEpoch)
    throw EConvertError(DatumName(options.From) +
                        " is no frame at an epoch, so its coordinates have none: the epoch of the " +
                        DatumName(options.To) + " coordinates is given once");
  if (options.Epoch) RequireEpoch("epoch", *options.Epoch);
  if (options.ToEpoch) RequireEpoch("output epoch", *options.ToEpoch);
  const std::optional<long double> inEpoch = from.AtEpoch ? options.Epoch : std::nullopt;
  const std::optional<long double> outEpoch =
      !to.AtEpoch ? std::nullopt : options.ToEpoch ? options.ToEpoch : options.Epoch;

  // From a frame at one epoch to itself at another: to GDA2020 at the one and
  // back at the other.
  if (options.From == options.To && options.ToEpoch && options.ToEpoch != options.Epoch) {
    path_ = DatumPath(options.From, dmGDA2020);
    for (const TDatumStep& step : DatumPath(dmGDA2020, options.To)) path_.push_back(step);
  } else {
    path_ = DatumPath(options.From, options.To);
  }
  if (path_.empty() && options.From != options.To)
    throw EConvertError("no published transformation joins " + ends);
  // The epoch of each step that depends on one: the input's for the step
  // from it, the output's for the rest (the frames at an epoch hang from
  // GDA2020, so a path has at most one step at each end).
  std::vector<std::optional<long double>> stepEpochs(path_.size());
  for (std::size_t i = 0; i < path_.size(); ++i) {
    const TDatumTransformation& t = *path_[i].Transformation;
    if (!t.TimeDependent) continue;
    stepEpochs[i] = i == 0 && from.AtEpoch ? inEpoch : outEpoch;
    if (!stepEpochs[i])
      throw EConvertError(std::string(t.Name) + " needs the epoch of the coordinates");
  }

  // The step the grid file stands in for: between the datums the file names
  // or the options give, else (NTv2) the one its ellipsoids fit.
  bool gridPublished = true;
  if (options.ShiftGridFrom.has_value() != options.ShiftGridTo.has_value())
    throw EConvertError("the datums a grid file shifts between are given both or neither, not one of them");
  if (!options.ShiftGrid && options.ShiftGridFrom)
    throw EConvertError("the datums of a grid file are given without a grid file");
  if (options.ShiftGrid) {
    const THorizontalGrid& grid = *options.ShiftGrid;
    const TGridNames names = NamesOf(grid);
    std::optional<TDatum> gridFrom, gridTo;
    std::string named = names.Text;
    if (options.ShiftGridFrom) {
      if (*options.ShiftGridFrom >= Datums().size() || *options.ShiftGridTo >= Datums().size())
        throw EConvertError("unknown datum " + std::to_string(static_cast<int>(
                                                   std::max(*options.ShiftGridFrom, *options.ShiftGridTo))));
      const std::string given = DatumName(*options.ShiftGridFrom) + " to " + DatumName(*options.ShiftGridTo);
      if (names.Named && !(names.From == options.ShiftGridFrom && names.To == options.ShiftGridTo))
        throw EConvertError("the grid file is for " + names.Text + ", not " + given + " as given");
      gridFrom = options.ShiftGridFrom, gridTo = options.ShiftGridTo;
      named = given;
    } else if (names.Named) {
      if (!names.From || !names.To)
        throw EConvertError("the grid file is for " + names.Text + ", a system that is none of Kestrane's datums'");
      gridFrom = names.From, gridTo = names.To;
    } else if (grid.File().Format() != gfNtv2) {
      throw EUnknownGridStep(
          "the grid file does not say which datums it shifts between: its GeoTIFF metadata gives no EPSG codes "
          "of its source and target systems (GeodeticCRSGeoKey or source_crs_epsg_code, and "
          "target_crs_epsg_code)");
    }
    std::size_t found = 0;
    for (std::size_t i = 0; i < path_.size(); ++i) {
      if (!path_[i].Transformation->GridAlternative) continue;
      const TGridMatch m = gridFrom ? MatchByDatums(*gridFrom, *gridTo, *path_[i].Transformation)
                                    : MatchByEllipsoid(grid, *path_[i].Transformation);
      if (m == gmNone) continue;
      ++found;
      gridStep_ = i;
      gridPublished = m == gmPublished;
    }
    if (found > 1)
      throw EUnknownGridStep("the grid file's ellipsoids match more than one step from " + ends +
                             ", and its SYSTEM_F and SYSTEM_T name no datum");
    if (found == 0 && gridFrom)
      throw EConvertError("the grid file is for " + named + ", which is no step from " + ends +
                          " that a grid may stand in for");
    if (found == 0)
      throw EUnknownGridStep("the grid file's ellipsoids match no step from " + ends +
                             " that a grid may stand in for, and its SYSTEM_F and SYSTEM_T name no datum");
  }

  // One ellipsoid per datum of the path, in order.
  std::vector<TDatum> datums{options.From};
  for (const TDatumStep& step : path_) datums.push_back(step.To());
  ellipsoids_.reserve(datums.size());
  for (TDatum d : datums) ellipsoids_.emplace_back(DatumEllipsoid(d));

  // The operations, converting between geographic and geocentric coordinates
  // only where the next step needs the other.
  TCoordinateType state = options.In;
  unsigned char datum = 0;  // the place in ellipsoids_ of the datum the point is on
  const auto need = [&](TCoordinateType kind) {
    if (state == ctGrid) {
      steps_.push_back({opFromGrid, datum});
      state = ctGeographic;
    }
    if (state == kind) return;
    steps_.push_back({kind == ctGeocentric ? opToGeocentric : opToGeographic, datum});
    state = kind;
  };
  for (std::size_t i = 0; i < path_.size(); ++i) {
    const TDatumStep& step = path_[i];
    if (gridStep_ == i) {
      need(ctGeographic);
      steps_.push_back({step.Reversed == gridPublished ? opShiftReverse : opShiftForward, 0});
    } else {
      need(ctGeocentric);
      const TDatumTransformation& t = *step.Transformation;
      if (t.TimeDependent)
        helmerts_.push_back(
            TTimeDependentHelmert({t.Values, t.Rates, t.ReferenceEpoch}).AtEpoch(*stepEpochs[i]));
      else
        helmerts_.push_back(THelmert(t.Values));
      steps_.push_back({step.Reversed ? opHelmertReverse : opHelmertForward,
                        static_cast<unsigned char>(helmerts_.size() - 1)});
    }
    ++datum;
  }
  if (options.Out == ctGrid) {
    need(ctGeographic);
    steps_.push_back({opToGrid, datum});
  } else {
    need(options.Out);
  }

  // The input's and the output's grid, each on its datum's ellipsoid.
  const TGridDefinition& g = options.Grid;
  if (options.In == ctGrid) inGrid_ = g.OnEllipsoid(DatumEllipsoid(datums.front()));
  if (options.Out == ctGrid) outGrid_ = OutputGrid().OnEllipsoid(DatumEllipsoid(datums.back()));

  // The change of coordinates, where the steps are Helmert transformations
  // between geographic or grid coordinates.
  const bool helmertsOnly = !path_.empty() && !gridStep_;
  if (helmertsOnly && options.In != ctGeocentric && options.Out != ctGeocentric) {
    THelmert::TShift shift{};
    for (const TStep& step : steps_) {
      if (step.Operation != opHelmertForward && step.Operation != opHelmertReverse) continue;
      const THelmert& h = helmerts_[step.Index];
      shift =
          Compose(shift, step.Operation == opHelmertForward ? h.ForwardShift() : h.ReverseShift());
    }
    const TEllipsoid &fromEllipsoid = DatumEllipsoid(datums.front()),
                     &toEllipsoid = DatumEllipsoid(datums.back());
    auto change = std::make_shared<TChange>(fromEllipsoid, toEllipsoid, shift);
    if (options.In == ctGrid && options.Out == ctGrid && g.Method() == pmKrueger &&
        SameGrid(g, OutputGrid()) && fromEllipsoid.A() == toEllipsoid.A() &&
        fromEllipsoid.F() == toEllipsoid.F()) {
      change->Series.emplace(MakeKruegerSeries<kKruegerOrder>(toEllipsoid));
      change->Grid.emplace(toEllipsoid.A(), *change->Series, g.K0(), g.FalseEasting(), g.FalseNorthing(),
                           change->Geodetic);
      const auto addMeridian = [&](long double degrees) {
        const TSinCos m = SinCosDegrees(degrees);
        change->CentralMeridians.emplace_back(static_cast<double>(m.Sin),
                                              static_cast<double>(m.Cos));
      };
      if (g.EachPointHasItsZone())
        for (int zone = 1; zone <= 60; ++zone) addMeridian(UtmCentralMeridian(zone));
      else
        addMeridian(g.Projection().CentralMeridian());
    }
    change_ = std::move(change);
  }
}

const TTransverseMercator& TDatumChain::Projection(bool output, int zone,
                                                   THemisphere hemisphere) const {
  const TGridDefinition& grid = output ? *outGrid_ : *inGrid_;
  return grid.EachPointHasItsZone() ? grid.ZoneProjection(zone, hemisphere) : grid.Projection();
}

THemisphere TDatumChain::HemisphereOut(const TChainPoint& in, long double latitude) const {
  if (!OutputGrid().EachPointHasItsHemisphere()) return hmUnstated;
  return options_.In == ctGrid && in.Hemisphere != hmUnstated ? in.Hemisphere
                                                              : HemisphereOf(latitude);
}

inline const std::pair<double, double>* TDatumChain::ShiftMeridian(const TChainPoint& point) const {
  const TGridDefinition& g = options_.Grid;
  // The shift of the grid is of its own false northing: a point whose
  // hemisphere gives it another goes the long way.
  if (g.EachPointHasItsHemisphere() && point.Hemisphere != hmUnstated &&
      g.ZoneProjection(1, point.Hemisphere).FalseNorthing() != g.FalseNorthing())
    return nullptr;
  if (!g.EachPointHasItsZone()) return &change_->CentralMeridians[0];
  if (point.Zone < 1 || point.Zone > 60) return nullptr;
  return &change_->CentralMeridians[static_cast<std::size_t>(point.Zone - 1)];
}

inline TChainPoint TDatumChain::ShiftedPoint(const TChainPoint& point, long double easting,
                                             long double northing, long double height) const {
  const TGridDefinition& g = options_.Grid;
  const int zone = g.EachPointHasItsZone() ? point.Zone : g.Zone();
  const THemisphere hemisphere = g.EachPointHasItsHemisphere() ? point.Hemisphere : hmUnstated;
  return {{easting, northing, height}, g.Options().CentralMeridian ? 0 : zone, hemisphere};
}

// Within the reach of the change (geodesy/datum/GeodeticShift.h, KruegerShift.h) no
// arithmetic fault can arise: the inputs are finite, each division is by a
// quantity kept away from 0. So it goes without the fault check's reading of
// the status words, which would cost a tenth of its time.
bool TDatumChain::ConvertByChange(const TChainPoint& point, TChainPoint& result) const {
  const TGridDefinition& g = options_.Grid;
  const int zone = g.EachPointHasItsZone() ? point.Zone : g.Zone();
  const THemisphere hemisphere = g.EachPointHasItsHemisphere() ? point.Hemisphere : hmUnstated;
  if (change_->Grid) {
    // Grid to grid: the shift of the grid, about the point's central meridian.
    const std::pair<double, double>* meridian = ShiftMeridian(point);
    if (!meridian) return false;
    long double easting = point.Easting(), northing = point.Northing(), height = point.Height();
    if (!change_->Grid->Shift(easting, northing, height, meridian->first, meridian->second))
      return false;
    result = ShiftedPoint(point, easting, northing, height);
    return true;
  }

  // The geographic coordinates at the start, and their change.
  long double latitude = point.Latitude(), longitude = point.Longitude(), height = point.Height();
  if (options_.In == ctGrid) {
    if (!std::isfinite(height)) return false;
    const TGeographicCoordinates geo =
        Projection(false, zone, hemisphere).Reverse(point.Easting(), point.Northing());
    latitude = geo.Latitude, longitude = geo.Longitude;
  } else if (!(std::fabs(latitude) <= 90 && std::fabs(longitude) <= kChangeMaxLongitude &&
               std::isfinite(height))) {
    return false;
  }
  double sinPhi, cosPhi, sinLambda, cosLambda;
  sincos(static_cast<double>(latitude * kRadiansPerDegree), &sinPhi, &cosPhi);
  sincos(static_cast<double>(longitude * kRadiansPerDegree), &sinLambda, &cosLambda);
  TShiftChange change;
  if (!change_->Geodetic.Solve({sinPhi, cosPhi, sinLambda, cosLambda, static_cast<double>(height)},
                               change))
    return false;
  latitude += change.Latitude * kDegreesPerRadian;
  longitude = ReducedLongitude(longitude + change.Longitude * kDegreesPerRadian);
  height += change.Height;
  if (options_.Out == ctGeographic) {
    result = {{latitude, longitude, height}, 0};
    return true;
  }
  const TGridDefinition& og = OutputGrid();
  const int zoneOut = !og.EachPointHasItsZone()           ? og.Zone()
                      : options_.In == ctGrid && zone > 0 ? zone
                                                          : UtmZone(longitude);
  const THemisphere hemisphereOut = HemisphereOut(point, latitude);
  const TGridCoordinates grid =
      Projection(true, zoneOut, hemisphereOut).Forward(latitude, longitude);
  result = {{grid.Easting, grid.Northing, height}, zoneOut, hemisphereOut};
  return true;
}

void TDatumChain::Convert(const TChainPoint* points, std::size_t count,
                          TChainPoint* results) const {
  std::size_t i = 0;
  if (change_ && change_->Grid) {
    // The shift of the grid, points side by side; those it does not move go
    // alone, the long way.
    for (; i + kDoubleLanes <= count; i += kDoubleLanes) {
      TGridShiftLanes lanes;
      const std::pair<double, double>* meridians[kDoubleLanes];
      for (int l = 0; l < kDoubleLanes; ++l) {
        const TChainPoint& p = points[i + static_cast<std::size_t>(l)];
        meridians[l] = ShiftMeridian(p);
        lanes.Easting[l] = p.Easting(), lanes.Northing[l] = p.Northing();
        lanes.Height[l] = p.Height();
        lanes.SinCentralMeridian[l] = meridians[l] ? meridians[l]->first : 0;
        lanes.CosCentralMeridian[l] = meridians[l] ? meridians[l]->second : 1;
      }
      change_->Grid->Shift(lanes);
      for (int l = 0; l < kDoubleLanes; ++l) {
        const TChainPoint& p = points[i + static_cast<std::size_t>(l)];
        results[i + static_cast<std::size_t>(l)] =
            meridians[l] && lanes.Shifted[l]
                ? ShiftedPoint(p, lanes.Easting[l], lanes.Northing[l], lanes.Height[l])
                : Convert(p);
      }
    }
  }
  for (; i < count; ++i) results[i] = Convert(points[i]);
}

TChainPoint TDatumChain::Convert(const TChainPoint& point) const {
  if (change_) {
    TChainPoint result;
    if (ConvertByChange(point, result)) return result;
  }
  TChainPoint p = point;
  if (steps_.empty()) {
    // Nothing to do but the checks a conversion would make.
    if (options_.In == ctGeographic) {
      RequireLatitude("latitude", p.Latitude());
      RequireFinite("longitude", p.Longitude(), kDegreeDecimals);
      RequireFinite("height", p.Height(), kMetreDecimals);
    } else {
      RequireFinite("X", p.X(), kMetreDecimals);
      RequireFinite("Y", p.Y(), kMetreDecimals);
      RequireFinite("Z", p.Z(), kMetreDecimals);
    }
  }
  for (const TStep& step : steps_) {
    switch (step.Operation) {
      case opFromGrid: {
        RequireFinite("height", p.Height(), kMetreDecimals);
        const int zone = options_.Grid.EachPointHasItsZone() ? p.Zone : options_.Grid.Zone();
        const TGeographicCoordinates g =
            Projection(false, zone,
                       options_.Grid.EachPointHasItsHemisphere() ? p.Hemisphere : hmUnstated)
                .Reverse(p.Easting(), p.Northing());
        p.Latitude() = g.Latitude;
        p.Longitude() = g.Longitude;
        p.Zone = zone;  // the output's, where it takes the input's
        break;
      }
      case opToGeocentric: {
        const TGeocentricPoint xyz =
            ellipsoids_[step.Index].Forward({p.Latitude(), p.Longitude(), p.Height()});
        p.X() = xyz.X, p.Y() = xyz.Y, p.Z() = xyz.Z;
        break;
      }
      case opToGeographic: {
        const TGeodeticPoint g = ellipsoids_[step.Index].Reverse({p.X(), p.Y(), p.Z()});
        p.Latitude() = g.Latitude, p.Longitude() = g.Longitude, p.Height() = g.Height;
        break;
      }
      case opHelmertForward:
      case opHelmertReverse: {
        const THelmert& h = helmerts_[step.Index];
        const TGeocentricPoint in{p.X(), p.Y(), p.Z()};
        const TGeocentricPoint out = step.Operation == opHelmertForward ? h.Forward(in) : h.Reverse(in);
        p.X() = out.X, p.Y() = out.Y, p.Z() = out.Z;
        break;
      }
      case opShiftForward:
      case opShiftReverse: {
        RequireFinite("height", p.Height(), kMetreDecimals);
        const THorizontalGrid& grid = *options_.ShiftGrid;
        const TLatitudeLongitude in{p.Latitude(), p.Longitude()};
        const TLatitudeLongitude out = step.Operation == opShiftForward ? grid.Forward(in) : grid.Reverse(in);
        p.Latitude() = out.Latitude, p.Longitude() = out.Longitude;
        break;
      }
      case opToGrid: {
        const TGridDefinition& g = OutputGrid();
        if (!g.EachPointHasItsZone())
          p.Zone = g.Zone();  // 0 for a central meridian
        else if (options_.In != ctGrid || p.Zone == 0)
          p.Zone = UtmZone(ReducedLongitude(p.Longitude()));
        p.Hemisphere = HemisphereOut(point, p.Latitude());
        const TGridCoordinates grid =
            Projection(true, p.Zone, p.Hemisphere).Forward(p.Latitude(), p.Longitude());
        p.Easting() = grid.Easting, p.Northing() = grid.Northing;
        break;
      }
    }
  }
  if (options_.Out == ctGeographic) p.Longitude() = ReducedLongitude(p.Longitude());
  return p;
}

}  // namespace kestrane
