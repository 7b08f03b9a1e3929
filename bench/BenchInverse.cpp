// The projection object's Forward and Reverse per call, by both methods,
// against GeographicLib's series (TransverseMercator, Krüger to n⁶ in double
// precision) on the same points of zone 56 south within 3° of its central
// meridian; Krüger's series by order. And the geodesic problems against
// GeographicLib's Geodesic (series to order 6 in double precision) on the same
// lines (Arg 0: random lines of the whole earth; 1: up to 100 km; 2: up to 2 km).
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "GeodesicLines.h"
#include "geodesy/projection/Krueger.h"
#include "kestrane/Geodesic.h"
#include "kestrane/TransverseMercator.h"
#include "platform/FloatEnvironment.h"

namespace {

constexpr double kA = 6378137, kInverseFlattening = 298.257222101, kK0 = 0.9996;
constexpr double kCentralMeridian = 153, kFalseEasting = 500000, kFalseNorthing = 10000000;
const long double kF = 1 / static_cast<long double>(kInverseFlattening);

struct TPoint {
  double Latitude, Longitude, Easting, Northing;
};

const std::vector<TPoint>& Points() {
  static const std::vector<TPoint> points = [] {
    const GeographicLib::TransverseMercator tm(kA, 1 / kInverseFlattening, kK0);
    std::mt19937_64 random(56);
    std::uniform_real_distribution<double> latitude(-80, 0), longitude(150, 156);
    std::vector<TPoint> p(4096);
    for (TPoint& point : p) {
      point.Latitude = latitude(random);
      point.Longitude = longitude(random);
      double x, y;
      tm.Forward(kCentralMeridian, point.Latitude, point.Longitude, x, y);
      point.Easting = x + kFalseEasting;
      point.Northing = y + kFalseNorthing;
    }
    return p;
  }();
  return points;
}

// The projection object, built once as a program builds it.
const kestrane::TTransverseMercator& Projection(kestrane::TProjectionMethod method) {
  static const kestrane::TTransverseMercator redfearn(
      kestrane::TEllipsoid(kA, kF), kK0, kCentralMeridian, kFalseEasting, kFalseNorthing,
      kestrane::pmRedfearn);
  static const kestrane::TTransverseMercator krueger(
      kestrane::TEllipsoid(kA, kF), kK0, kCentralMeridian, kFalseEasting, kFalseNorthing,
      kestrane::pmKrueger);
  return method == kestrane::pmRedfearn ? redfearn : krueger;
}

void BM_Kestrane_Forward(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const auto& projection = Projection(static_cast<kestrane::TProjectionMethod>(state.range(0)));
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = points[i++ & 4095];
    auto g = projection.Forward(p.Latitude, p.Longitude);
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) == kestrane::pmRedfearn ? "Redfearn" : "Krueger");
}
BENCHMARK(BM_Kestrane_Forward)->Arg(kestrane::pmRedfearn)->Arg(kestrane::pmKrueger);

void BM_Kestrane_Reverse(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const auto& projection = Projection(static_cast<kestrane::TProjectionMethod>(state.range(0)));
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = points[i++ & 4095];
    auto g = projection.Reverse(p.Easting, p.Northing);
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) == kestrane::pmRedfearn ? "Redfearn" : "Krueger");
}
BENCHMARK(BM_Kestrane_Reverse)->Arg(kestrane::pmRedfearn)->Arg(kestrane::pmKrueger);

// Krüger's series to a given order, both ways: n⁶ (the order before n⁸) and
// n⁸ (kKruegerOrder) in the same run.
const kestrane::TProjectionParameters& Parameters() {
  static const kestrane::TProjectionParameters parameters{kCentralMeridian, kA, kF, kK0,
                                                          kFalseEasting, kFalseNorthing};
  return parameters;
}

template <int Order>
void BM_Kestrane_KruegerForward(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const kestrane::TKruegerSeries series = kestrane::MakeKruegerSeries<Order>(kestrane::TEllipsoid(kA, kF));
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = points[i++ & 4095];
    auto g = kestrane::KruegerForward<Order>(p.Latitude, p.Longitude, Parameters(), series);
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_Kestrane_KruegerForward, 6);
BENCHMARK_TEMPLATE(BM_Kestrane_KruegerForward, 7);
BENCHMARK_TEMPLATE(BM_Kestrane_KruegerForward, 8);

template <int Order>
void BM_Kestrane_KruegerInverse(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const kestrane::TKruegerSeries series = kestrane::MakeKruegerSeries<Order>(kestrane::TEllipsoid(kA, kF));
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = points[i++ & 4095];
    auto g = kestrane::KruegerInverse<Order>(p.Easting, p.Northing, Parameters(), series);
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_Kestrane_KruegerInverse, 6);
BENCHMARK_TEMPLATE(BM_Kestrane_KruegerInverse, 7);
BENCHMARK_TEMPLATE(BM_Kestrane_KruegerInverse, 8);

// With convergence and scale, as the routines above give them.
void BM_GeographicLib_TransverseMercator_Forward(benchmark::State& state) {
  const GeographicLib::TransverseMercator tm(kA, 1 / kInverseFlattening, kK0);
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = points[i++ & 4095];
    double x, y, gamma, k;
    tm.Forward(kCentralMeridian, p.Latitude, p.Longitude, x, y, gamma, k);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(gamma);
    benchmark::DoNotOptimize(k);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeographicLib_TransverseMercator_Forward);

void BM_GeographicLib_TransverseMercator_Reverse(benchmark::State& state) {
  const GeographicLib::TransverseMercator tm(kA, 1 / kInverseFlattening, kK0);
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = points[i++ & 4095];
    double latitude, longitude, gamma, k;
    tm.Reverse(kCentralMeridian, p.Easting - kFalseEasting, p.Northing - kFalseNorthing, latitude,
               longitude, gamma, k);
    benchmark::DoNotOptimize(latitude);
    benchmark::DoNotOptimize(longitude);
    benchmark::DoNotOptimize(gamma);
    benchmark::DoNotOptimize(k);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeographicLib_TransverseMercator_Reverse);

}  // namespace

namespace {
using kestrane::bench::GeodesicLines;
using kestrane::bench::TGeodesicLine;

void BM_Kestrane_GeodesicInverse(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const kestrane::TGeodesic geodesic(kestrane::TEllipsoid(
      kestrane::bench::kGeodesicA,
      1 / static_cast<long double>(kestrane::bench::kGeodesicInverseFlattening)));
  const auto& lines = GeodesicLines(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    const TGeodesicLine& l = lines[i++ & 4095];
    auto g = geodesic.Inverse(l.Lat1, l.Lon1, l.Lat2, l.Lon2);
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kestrane_GeodesicInverse)->Arg(0)->Arg(1)->Arg(2);

void BM_GeographicLib_GeodesicInverse(benchmark::State& state) {
  const GeographicLib::Geodesic geodesic(kestrane::bench::kGeodesicA,
                                         1 / kestrane::bench::kGeodesicInverseFlattening);
  const auto& lines = GeodesicLines(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    const TGeodesicLine& l = lines[i++ & 4095];
    double s12, azi1, azi2;
    geodesic.Inverse(l.Lat1, l.Lon1, l.Lat2, l.Lon2, s12, azi1, azi2);
    benchmark::DoNotOptimize(s12);
    benchmark::DoNotOptimize(azi1);
    benchmark::DoNotOptimize(azi2);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeographicLib_GeodesicInverse)->Arg(0)->Arg(1)->Arg(2);

void BM_Kestrane_GeodesicDirect(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const kestrane::TGeodesic geodesic(kestrane::TEllipsoid(
      kestrane::bench::kGeodesicA,
      1 / static_cast<long double>(kestrane::bench::kGeodesicInverseFlattening)));
  const auto& lines = GeodesicLines(state.range(0));
  std::vector<double> azimuth(4096), distance(4096);
  for (std::size_t k = 0; k < 4096; ++k) {
    const auto g = geodesic.Inverse(lines[k].Lat1, lines[k].Lon1, lines[k].Lat2, lines[k].Lon2);
    azimuth[k] = static_cast<double>(g.Azimuth12);
    distance[k] = static_cast<double>(g.Distance);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & 4095;
    auto g = geodesic.Direct(lines[k].Lat1, lines[k].Lon1, azimuth[k], distance[k]);
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kestrane_GeodesicDirect)->Arg(0)->Arg(1)->Arg(2);

void BM_GeographicLib_GeodesicDirect(benchmark::State& state) {
  const GeographicLib::Geodesic geodesic(kestrane::bench::kGeodesicA,
                                         1 / kestrane::bench::kGeodesicInverseFlattening);
  const auto& lines = GeodesicLines(state.range(0));
  std::vector<double> azimuth(4096), distance(4096);
  for (std::size_t k = 0; k < 4096; ++k) {
    double azi2;
    geodesic.Inverse(lines[k].Lat1, lines[k].Lon1, lines[k].Lat2, lines[k].Lon2, distance[k],
                     azimuth[k], azi2);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & 4095;
    double lat2, lon2, azi2;
    geodesic.Direct(lines[k].Lat1, lines[k].Lon1, azimuth[k], distance[k], lat2, lon2, azi2);
    benchmark::DoNotOptimize(lat2);
    benchmark::DoNotOptimize(lon2);
    benchmark::DoNotOptimize(azi2);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeographicLib_GeodesicDirect)->Arg(0)->Arg(1)->Arg(2);
}  // namespace
