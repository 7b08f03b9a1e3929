// The projection object: the parameters checked once, the method's series
// prepared once, and the checks that both methods share.

#include "kestrane/TransverseMercator.h"

#include <cmath>

#include "geodesy/projection/Krueger.h"
#include "geodesy/Refusals.h"
#include "geodesy/SineCosine.h"
#include "geodesy/projection/UGeodesy.h"
#include "kestrane/Longitude.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

struct TTransverseMercator::TSeries {
  TProjectionParameters Parameters;
  TKruegerSeries Krueger;  // Krüger's method only
  // |λ − λ0| from which Forward takes its slower way, which reduces the
  // longitude and refuses what lies too far: 90°, or Redfearn's metre.
  long double ForwardReach;
  // Redfearn's method only: tan of the reverse's metre and a degree more
  // (RedfearnReverseBy).
  long double ReverseReachTangent;
  TGridCoordinates (*Forward)(const TSeries&, const long double&, const long double&);
  TGeographicCoordinates (*Reverse)(const TSeries&, long double, long double);
  // The same with the fault check left to the caller (TDeferredFaultCheck).
  TGridCoordinates (*ForwardDeferred)(const TSeries&, const long double&, const long double&);
  TGeographicCoordinates (*ReverseDeferred)(const TSeries&, long double, long double);
};

namespace {

using TSeries = TTransverseMercator::TSeries;

// "16.88 degrees or more from the central meridian, where Redfearn's series
// are off by a metre or more: use Krueger's series", with `series` for
// "Redfearn's series".
std::string BeyondRedfearn(long double reach, std::string_view series) {
  return FixedPointText(reach, 2) + " degrees or more from the central meridian, where " +
         std::string(series) + " are off by a metre or more: use Krueger's series";
}

// A grid point whose longitude would lie 90° or more from the central
// meridian, whichever series find it so.
[[noreturn]] void RefuseBeyondHemisphere(long double easting) {
  Refuse("easting", easting, kMetreDecimals,
         "lies outside the projection: its longitude would be 90 degrees or more from the "
         "central meridian");
}

// A grid point Redfearn's series do not reach: outside the projection, as
// Krüger's series (exact wherever they converge) find it, or else beyond
// Redfearn's metre.
[[noreturn, gnu::cold, gnu::noinline]] void RefuseBeyondRedfearn(const TSeries& s, long double easting,
                                                                 long double northing) {
  const TProjectionParameters& p = s.Parameters;
  bool inside = false;
  try {
    const TKruegerSeries krueger = MakeKruegerSeries<kKruegerOrder>(TEllipsoid(p.A, p.F));
    const TGeographicCoordinates g = KruegerInverse<kKruegerOrder>(easting, northing, p, krueger);
    inside = std::fabs(g.Longitude - p.CentralMeridian) < 90;
  } catch (const Exception&) {
    // Beyond where Krüger's series converge, or a fault: outside.
  }
  if (!inside) RefuseBeyondHemisphere(easting);
  Refuse("easting", easting, kMetreDecimals,
         "lies beyond the reach of Redfearn's series: its point would be " +
             BeyondRedfearn(kRedfearnReverseReach.Metre, "they"));
}

template <class TFaultCheck>
TGridCoordinates RedfearnForwardBy(const TSeries& s, const long double& latitude,
                                   const long double& longitude) {
  return RedfearnForward<TFaultCheck>(latitude, longitude, s.Parameters);
}
// Redfearn's series diverge far from the central meridian, and not in the
// longitude alone: their longitude of a point far out may come back near the
// meridian. So a point is refused unless it lies within the reach by the
// longitude they give and, before that, by the foot point's spherical
// longitude difference (RedfearnReverse's spread), with a degree to spare for
// the ellipsoid. bench/RedfearnBounds.cpp's measurement and
// test_transverse_mercator's sweep of the plane hold them to the metre.
template <class TFaultCheck>
TGeographicCoordinates RedfearnReverseBy(const TSeries& s, long double easting, long double northing) {
  long double spread;
  const TGeographicCoordinates geo =
      RedfearnReverse<TFaultCheck>(easting, northing, s.Parameters, &spread);
  if (!(spread <= s.ReverseReachTangent &&
        std::fabs(geo.Longitude - s.Parameters.CentralMeridian) < kRedfearnReverseReach.Metre))
    [[unlikely]]
    RefuseBeyondRedfearn(s, easting, northing);
  return geo;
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
      series->ForwardReach = kRedfearnForwardReach.Metre;
      series->ReverseReachTangent = tanl((kRedfearnReverseReach.Metre + 1) * kRadiansPerDegree);
      series->Forward = RedfearnForwardBy<FloatFaultCheck>;
      series->Reverse = RedfearnReverseBy<FloatFaultCheck>;
      series->ForwardDeferred = RedfearnForwardBy<TDeferredFaultCheck>;
      series->ReverseDeferred = RedfearnReverseBy<TDeferredFaultCheck>;
      break;
    case pmKrueger:
      series->ForwardReach = 90;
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

// Forward's slower way: a point the quick test leaves in doubt, refused or
// converted with λ − λ0 reduced to (−180°, 180°]. The longitude handed on is
// the central meridian plus the reduced difference, whose rounding costs a
// picometre on the ground whatever the longitude's size.
[[gnu::cold, gnu::noinline]] TGridCoordinates ForwardFar(const TSeries& s, long double latitude,
                                                         long double longitude,
                                                         TProjectionMethod method, bool deferred) {
  if (!(std::fabs(latitude) <= 90 && std::isfinite(longitude))) RefuseGeographic(latitude, longitude);
  const long double centralMeridian = s.Parameters.CentralMeridian;
  const long double reduced = ReducedLongitude(longitude - centralMeridian);
  if (!(std::fabs(reduced) < 90))
    Refuse("longitude", longitude, kDegreeDecimals, "lies 90 degrees or more from the central meridian");
  if (method == pmRedfearn && !(std::fabs(reduced) < kRedfearnForwardReach.Metre))
    Refuse("longitude", longitude, kDegreeDecimals,
           "lies " + BeyondRedfearn(kRedfearnForwardReach.Metre, "Redfearn's series"));
  const long double within = centralMeridian + reduced;
  return (deferred ? s.ForwardDeferred : s.Forward)(s, latitude, within);
}
}  // namespace

template <bool kDeferred>
TGridCoordinates TTransverseMercator::ForwardBy(long double latitude, long double longitude) const {
  const TSeries& s = *series_;
  if (!(std::fabs(latitude) <= 90 && std::fabs(longitude - centralMeridian_) < s.ForwardReach))
    [[unlikely]]
    return ForwardFar(s, latitude, longitude, method_, kDeferred);
  return (kDeferred ? s.ForwardDeferred : s.Forward)(s, latitude, longitude);
}

bool TTransverseMercator::RedfearnErrorBeyondMillimetre(long double longitude,
                                                       TConversionWay way) const {
  if (method_ != pmRedfearn || !std::isfinite(longitude)) return false;
  const long double reach =
      (way == cwReverse ? kRedfearnReverseReach : kRedfearnForwardReach).Millimetre;
  return !(std::fabs(ReducedLongitude(longitude - centralMeridian_)) < reach);
}

template <bool kDeferred>
TGeographicCoordinates TTransverseMercator::ReverseBy(long double easting,
                                                      long double northing) const {
  if (!(std::isfinite(easting) && std::isfinite(northing))) [[unlikely]] RefuseGrid(easting, northing);
  TGeographicCoordinates geo =
      (kDeferred ? series_->ReverseDeferred : series_->Reverse)(*series_, easting, northing);
  // The northing has a foot-point latitude (the kernels refuse one beyond the
  // pole), so a point that lands outside the projection does so by its
  // easting: Redfearn's series diverge far from the central meridian, and
  // there is no transverse Mercator 90° or more from it. At a pole every
  // longitude is the same point.
  if (!(std::fabs(geo.Longitude - centralMeridian_) < 90) && !(std::fabs(geo.Latitude) == 90))
    RefuseBeyondHemisphere(easting);
  if (!(std::fabs(geo.Latitude) <= 90))
    Refuse("easting", easting, kMetreDecimals,
           "lies outside the projection: its latitude would be beyond 90 degrees");
  if (!(std::fabs(geo.Longitude) <= 180)) [[unlikely]]
    geo.Longitude = ReducedLongitude(geo.Longitude);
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
