// The projection object: the parameters checked once, the method's series
// prepared once, and the checks that both methods share.

#include "kestrane/TransverseMercator.h"

#include <cmath>

#include "geodesy/projection/Krueger.h"
#include "geodesy/Refusals.h"
#include "geodesy/projection/UGeodesy.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

struct TTransverseMercator::TSeries {
  TProjectionParameters Parameters;
  TKruegerSeries Krueger;  // Krüger's method only
  TGridCoordinates (*Forward)(const TSeries&, const long double&, const long double&);
  TGeographicCoordinates (*Reverse)(const TSeries&, long double, long double);
  // The same with the fault check left to the caller (TDeferredFaultCheck).
  TGridCoordinates (*ForwardDeferred)(const TSeries&, const long double&, const long double&);
  TGeographicCoordinates (*ReverseDeferred)(const TSeries&, long double, long double);
};

namespace {

using TSeries = TTransverseMercator::TSeries;

template <class TFaultCheck>
TGridCoordinates RedfearnForwardBy(const TSeries& s, const long double& latitude,
                                   const long double& longitude) {
  return RedfearnForward<TFaultCheck>(latitude, longitude, s.Parameters);
}
template <class TFaultCheck>
TGeographicCoordinates RedfearnReverseBy(const TSeries& s, long double easting, long double northing) {
  return RedfearnReverse<TFaultCheck>(easting, northing, s.Parameters);
}
template <class TFaultCheck>
TGridCoordinates KruegerForwardBy(const TSeries& s, const long double& latitude,
                                  const long double& longitude) {
  return KruegerForward<kKruegerOrder, TFaultCheck>(latitude, longitude, s.Parameters, s.Krueger);
}
template <class TFaultCheck>
TGeographicCoordinates KruegerReverseBy(const TSeries& s, long double easting, long double northing) {
  return KruegerInverse<kKruegerOrder, TFaultCheck>(easting, northing, s.Parameters, s.Krueger);
}

// A false origin further than this from the projection's own is a mistake,
// not a grid (the largest in use are some tens of millions of metres).
constexpr long double kMaxFalseOrigin = 1e9L;

void RequireFalseOrigin(EParameterError::TParameter parameter, std::string_view what,
                        long double value) {
  if (!(std::fabs(value) <= kMaxFalseOrigin))
    RefuseParameter(parameter, what, value, kMetreDecimals,
                    std::isfinite(value) ? "lies beyond 1e9 metres" : "is not a finite number");
}
}  // namespace

TTransverseMercator::TTransverseMercator(const TEllipsoid& ellipsoid, long double k0,
                                         long double centralMeridian, long double falseEasting,
                                         long double falseNorthing, TProjectionMethod method)
    : ellipsoid_(ellipsoid),
      k0_(k0),
      centralMeridian_(centralMeridian),
      falseEasting_(falseEasting),
      falseNorthing_(falseNorthing),
      method_(method) {
  if (!(k0 > 0 && std::isfinite(k0)))
    RefuseParameter(EParameterError::ppScaleFactor, "scale factor", k0, kRatioDecimals,
                    "is not a positive number");
  if (!std::isfinite(centralMeridian))
    RefuseParameter(EParameterError::ppCentralMeridian, "central meridian", centralMeridian,
                    kDegreeDecimals, "is not a finite number");
  RequireFalseOrigin(EParameterError::ppFalseEasting, "false easting", falseEasting);
  RequireFalseOrigin(EParameterError::ppFalseNorthing, "false northing", falseNorthing);

  auto series = std::make_shared<TSeries>();
  series->Parameters = {centralMeridian, ellipsoid.A(), ellipsoid.F(), k0, falseEasting, falseNorthing};
  switch (method) {
    case pmRedfearn:
      series->Forward = RedfearnForwardBy<FloatFaultCheck>;
      series->Reverse = RedfearnReverseBy<FloatFaultCheck>;
      series->ForwardDeferred = RedfearnForwardBy<TDeferredFaultCheck>;
      series->ReverseDeferred = RedfearnReverseBy<TDeferredFaultCheck>;
      break;
    case pmKrueger:
      series->Krueger = MakeKruegerSeries<kKruegerOrder>(ellipsoid);
      series->Forward = KruegerForwardBy<FloatFaultCheck>;
      series->Reverse = KruegerReverseBy<FloatFaultCheck>;
      series->ForwardDeferred = KruegerForwardBy<TDeferredFaultCheck>;
      series->ReverseDeferred = KruegerReverseBy<TDeferredFaultCheck>;
      break;
    default:
      throw EConvertError("unknown projection method " + std::to_string(static_cast<int>(method)));
  }
  series_ = std::move(series);
}

TTransverseMercator TTransverseMercator::WithCentralMeridian(long double centralMeridian) const {
  return TTransverseMercator(ellipsoid_, k0_, centralMeridian, falseEasting_, falseNorthing_, method_);
}

namespace {
// The refusals, out of the way of the points that convert.
[[noreturn, gnu::cold, gnu::noinline]] void RefuseGeographic(long double latitude,
                                                             long double longitude) {
  RequireFinite("latitude", latitude, kDegreeDecimals);
  RequireFinite("longitude", longitude, kDegreeDecimals);
  Refuse("latitude", latitude, kDegreeDecimals, "lies beyond 90 degrees");
}

[[noreturn, gnu::cold, gnu::noinline]] void RefuseGrid(long double easting, long double northing) {
  RequireFinite("easting", easting, kMetreDecimals);
  Refuse("northing", northing, kMetreDecimals, "is not a finite number");
}
}  // namespace

template <bool kDeferred>
TGridCoordinates TTransverseMercator::ForwardBy(long double latitude, long double longitude) const {
  if (!(std::fabs(latitude) <= 90 && std::isfinite(longitude))) [[unlikely]]
    RefuseGeographic(latitude, longitude);
  return (kDeferred ? series_->ForwardDeferred : series_->Forward)(*series_, latitude, longitude);
}

template <bool kDeferred>
TGeographicCoordinates TTransverseMercator::ReverseBy(long double easting,
                                                      long double northing) const {
  if (!(std::isfinite(easting) && std::isfinite(northing))) [[unlikely]] RefuseGrid(easting, northing);
  const TGeographicCoordinates geo =
      (kDeferred ? series_->ReverseDeferred : series_->Reverse)(*series_, easting, northing);
  // The northing has a foot-point latitude (the kernels refuse one beyond the
  // pole), so a point that lands outside the projection does so by its
  // easting: Redfearn's series diverge far from the central meridian, and
  // there is no transverse Mercator 90° or more from it. At a pole every
  // longitude is the same point.
  if (!(std::fabs(geo.Longitude - centralMeridian_) < 90) && !(std::fabs(geo.Latitude) == 90))
    Refuse("easting", easting, kMetreDecimals,
           "lies outside the projection: its longitude would be 90 degrees or more from the "
           "central meridian");
  if (!(std::fabs(geo.Latitude) <= 90))
    Refuse("easting", easting, kMetreDecimals,
           "lies outside the projection: its latitude would be beyond 90 degrees");
  return geo;
}

template TGridCoordinates TTransverseMercator::ForwardBy<false>(long double, long double) const;
template TGridCoordinates TTransverseMercator::ForwardBy<true>(long double, long double) const;
template TGeographicCoordinates TTransverseMercator::ReverseBy<false>(long double,
                                                                     long double) const;
template TGeographicCoordinates TTransverseMercator::ReverseBy<true>(long double,
                                                                    long double) const;

TGridCoordinates TTransverseMercator::Forward(long double latitude, long double longitude) const {
  return ForwardBy<false>(latitude, longitude);
}

TGeographicCoordinates TTransverseMercator::Reverse(long double easting, long double northing) const {
  return ReverseBy<false>(easting, northing);
}

}  // namespace kestrane
