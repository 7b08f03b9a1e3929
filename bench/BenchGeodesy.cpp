#include <benchmark/benchmark.h>

#include "geodesy/projection/UGeodesy.h"
#include "platform/FloatEnvironment.h"

namespace {

void BM_GeographicToGrid(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  long double lat = -33.6618513917L;
  for (auto _ : state) {
    auto g = kestrane::GeographicToGrid(lat, 151.319080033L, 153, 6378137,
                                        1 / 298.257223563L, 0.9996L, 500000, 10000000);
    benchmark::DoNotOptimize(g);
    lat += 1e-9L;  // a fresh point each call
  }
}
BENCHMARK(BM_GeographicToGrid);

}  // namespace
