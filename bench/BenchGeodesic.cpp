// The geodesic problems per call, at the program's order and the orders either
// side of it (Arg 0: random lines of the whole earth; 1: lines up to 100 km;
// 2: lines up to 2 km), and the grid calculations of a line.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "GeodesicLines.h"
#include "kestrane/Geodesic.h"
#include "kestrane/GridReductions.h"
#include "platform/FloatEnvironment.h"

namespace {
using kestrane::bench::GeodesicLines;
using kestrane::bench::TGeodesicLine;

template <int Order>
void BM_GeodesicInverse(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const kestrane::TGeodesicOfOrder<Order> geodesic(kestrane::TEllipsoid(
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
BENCHMARK(BM_GeodesicInverse<6>)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_GeodesicInverse<7>)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_GeodesicInverse<8>)->Arg(0)->Arg(1)->Arg(2);

template <int Order>
void BM_GeodesicDirect(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const kestrane::TGeodesicOfOrder<Order> geodesic(kestrane::TEllipsoid(
      kestrane::bench::kGeodesicA,
      1 / static_cast<long double>(kestrane::bench::kGeodesicInverseFlattening)));
  const auto& lines = GeodesicLines(state.range(0));
  std::vector<long double> azimuth(4096), distance(4096);
  for (std::size_t k = 0; k < 4096; ++k) {
    const auto g = geodesic.Inverse(lines[k].Lat1, lines[k].Lon1, lines[k].Lat2, lines[k].Lon2);
    azimuth[k] = g.Azimuth12;
    distance[k] = g.Distance;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & 4095;
    auto g = geodesic.Direct(lines[k].Lat1, lines[k].Lon1, azimuth[k], distance[k]);
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeodesicDirect<6>)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_GeodesicDirect<7>)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_GeodesicDirect<8>)->Arg(0)->Arg(1)->Arg(2);
}  // namespace

// The grid calculations of one line per call, from grid and from geographic
// coordinates: lines up to 100 km in zone 55 within 3° of its central meridian.
namespace {
struct TGridLine {
  long double Lat1, Lon1, Lat2, Lon2, E1, N1, E2, N2;
};

const std::vector<TGridLine>& GridLines(const kestrane::TGridReductions& reductions) {
  static const std::vector<TGridLine> lines = [&] {
    std::mt19937_64 random(55);
    std::uniform_real_distribution<long double> latitude(-44, -10), offset(-2.5L, 2.5L),
        step(-0.4L, 0.4L);
    std::vector<TGridLine> l(4096);
    for (TGridLine& line : l) {
      line.Lat1 = latitude(random);
      line.Lon1 = 147 + offset(random);
      line.Lat2 = line.Lat1 + step(random);
      line.Lon2 = line.Lon1 + step(random);
      const kestrane::TLineReduction r =
          reductions.FromGeographic(line.Lat1, line.Lon1, line.Lat2, line.Lon2);
      line.E1 = r.Point1.Easting, line.N1 = r.Point1.Northing;
      line.E2 = r.Point2.Easting, line.N2 = r.Point2.Northing;
    }
    return l;
  }();
  return lines;
}

void BM_GridReductions(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const kestrane::TGridReductions reductions(kestrane::TTransverseMercator(
      kestrane::TEllipsoid(6378137, 1 / 298.257222101L), 0.9996L, 147, 500000, 10000000,
      kestrane::pmKrueger));
  const auto& lines = GridLines(reductions);
  const bool fromGrid = state.range(0) != 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const TGridLine& l = lines[i++ & 4095];
    auto r = fromGrid ? reductions.FromGrid(l.E1, l.N1, l.E2, l.N2)
                      : reductions.FromGeographic(l.Lat1, l.Lon1, l.Lat2, l.Lon2);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridReductions)->ArgName("fromGrid")->Arg(0)->Arg(1);
}  // namespace
