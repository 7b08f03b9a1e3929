// GeographicToGrid against the peers, per call, on the same points: GeographicLib's
// transverse Mercator (Krüger series, and exact) with convergence and scale, and
// PROJ's tmerc through proj_trans.
#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/TransverseMercatorExact.hpp>
#include <benchmark/benchmark.h>
#include <proj.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cli/PointConverters.h"
#include "geodesy/projection/UGeodesy.h"
#include "platform/FloatEnvironment.h"

namespace {

constexpr double kA = 6378137, kInverseFlattening = 298.257223563, kK0 = 0.9996;
constexpr double kCentralMeridian = 153, kFalseEasting = 500000, kFalseNorthing = 10000000;

struct TPoint {
  double Latitude, Longitude;
};

// Random points with |φ| <= 80° and |λ − λ0| <= 6° (central meridian 153°).
const std::vector<TPoint>& Points() {
  static const std::vector<TPoint> points = [] {
    std::mt19937_64 random(56);
    std::uniform_real_distribution<double> latitude(-80, 80), longitude(147, 159);
    std::vector<TPoint> p(4096);
    for (TPoint& point : p) point = {latitude(random), longitude(random)};
    return p;
  }();
  return points;
}

void BM_Kestrane_GeographicToGrid(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = points[i++ & 4095];
    auto g = kestrane::GeographicToGrid(p.Latitude, p.Longitude, kCentralMeridian, kA,
                                        1 / static_cast<long double>(kInverseFlattening), kK0,
                                        kFalseEasting, kFalseNorthing);
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kestrane_GeographicToGrid);

// One whole line of `kestrane-convert grid`: reading, converting, writing.
void BM_Kestrane_GridLine(benchmark::State& state) {
  kestrane::InitFloatEnvironment();
  kestrane::TGridSettings settings;
  settings.Grid.emplace(kestrane::TGridOptions{.A = kA,
                                               .InverseFlattening = kInverseFlattening,
                                               .K0 = kK0,
                                               .FalseEasting = kFalseEasting,
                                               .FalseNorthing = kFalseNorthing,
                                               .CentralMeridian = kCentralMeridian});
  const kestrane::TGridPointConverter points(settings);
  const kestrane::TRecordConverters records(points, kestrane::TRecordSettings{});
  std::string problem;
  const std::shared_ptr<const kestrane::TLineConverter> converter = records.ForInput({}, problem);
  std::vector<std::string> lines;
  char text[64];
  for (const TPoint& p : Points()) {
    std::snprintf(text, sizeof text, "%.9f %.9f", p.Latitude, p.Longitude);
    lines.emplace_back(text);
  }
  kestrane::TTextBuffer out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.Clear();
    converter->Convert(lines[i++ & 4095], out);
    benchmark::DoNotOptimize(out.Data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Kestrane_GridLine);

void BM_GeographicLib_TransverseMercator_Forward(benchmark::State& state) {
  const GeographicLib::TransverseMercator tm(kA, 1 / kInverseFlattening, kK0);
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = points[i++ & 4095];
    double x, y, gamma, k;
    tm.Forward(kCentralMeridian, p.Latitude, p.Longitude, x, y, gamma, k);
    x += kFalseEasting;
    y += kFalseNorthing;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(gamma);
    benchmark::DoNotOptimize(k);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeographicLib_TransverseMercator_Forward);

void BM_GeographicLib_TransverseMercatorExact_Forward(benchmark::State& state) {
  const GeographicLib::TransverseMercatorExact tm(kA, 1 / kInverseFlattening, kK0);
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
BENCHMARK(BM_GeographicLib_TransverseMercatorExact_Forward);

// PROJ gives easting and northing only.
void BM_PROJ_proj_trans_tmerc(benchmark::State& state) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* tmerc = proj_create(context,
                          "+proj=tmerc +lat_0=0 +lon_0=153 +k_0=0.9996 +x_0=500000 +y_0=10000000 "
                          "+ellps=WGS84 +units=m");
  if (!tmerc) {
    state.SkipWithError("proj_create failed");
    proj_context_destroy(context);
    return;
  }
  const auto& points = Points();
  std::size_t i = 0;
  for (auto _ : state) {
    const TPoint& p = points[i++ & 4095];
    PJ_COORD c = proj_coord(proj_torad(p.Longitude), proj_torad(p.Latitude), 0, 0);
    c = proj_trans(tmerc, PJ_FWD, c);
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(state.iterations());
  proj_destroy(tmerc);
  proj_context_destroy(context);
}
BENCHMARK(BM_PROJ_proj_trans_tmerc);

}  // namespace
