// The transverse Mercator over 1,000,000 points in one run against the peers
// on the same points (zone 56 south, GRS80, within 3° of the central
// meridian, latitudes 0 to 80° south): the double-precision array path at each
// instruction set, the 80-bit array path and the 80-bit calls one point at a
// time, GeographicLib's TransverseMercator (Krüger's series to n⁶ in double,
// with convergence and scale) and PROJ's tmerc through proj_trans_generic
// (easting and northing only). Per point: items_per_second.
#include <GeographicLib/TransverseMercator.hpp>
#include <benchmark/benchmark.h>
#include <proj.h>

#include <random>
#include <vector>

#include "kestrane/TransverseMercator.h"
#include "kestrane/TransverseMercatorArrays.h"
#include "platform/FloatEnvironment.h"

namespace {

using namespace kestrane;

constexpr double kA = 6378137, kInverseFlattening = 298.257222101, kK0 = 0.9996;
constexpr double kCentralMeridian = 153, kFalseEasting = 500000, kFalseNorthing = 10000000;
constexpr std::size_t kPoints = 1000000;

struct TPoints {
  std::vector<double> Latitude, Longitude, Easting, Northing;
};

const TPoints& Points() {
  static const TPoints points = [] {
    const GeographicLib::TransverseMercator tm(kA, 1 / kInverseFlattening, kK0);
    std::mt19937_64 random(56);
    std::uniform_real_distribution<double> latitude(-80, 0), longitude(150, 156);
    TPoints p;
    for (std::size_t i = 0; i < kPoints; ++i) {
      const double lat = latitude(random), lon = longitude(random);
      double x, y;
      tm.Forward(kCentralMeridian, lat, lon, x, y);
      p.Latitude.push_back(lat);
      p.Longitude.push_back(lon);
      p.Easting.push_back(x + kFalseEasting);
      p.Northing.push_back(y + kFalseNorthing);
    }
    return p;
  }();
  return points;
}

TTransverseMercator Projection(TProjectionMethod method) {
  return TTransverseMercator(TEllipsoid::FromInverseFlattening(kA, kInverseFlattening), kK0,
                             kCentralMeridian, kFalseEasting, kFalseNorthing, method);
}

struct TOutputs {
  std::vector<double> A = std::vector<double>(kPoints), B = A, C = A, D = A;
};

void RunArrays(benchmark::State& state, const TTransverseMercatorArrays& arrays, bool reverse) {
  InitFloatEnvironment();
  const TPoints& p = Points();
  TOutputs out;
  for (auto _ : state) {
    const TArrayOutcome outcome =
        reverse ? arrays.Reverse(kPoints, {p.Easting.data()}, {p.Northing.data()}, {out.A.data()},
                                 {out.B.data()}, {out.C.data()}, {out.D.data()})
                : arrays.Forward(kPoints, {p.Latitude.data()}, {p.Longitude.data()},
                                 {out.A.data()}, {out.B.data()}, {out.C.data()}, {out.D.data()});
    if (outcome.Refused) state.SkipWithError("a point was refused");
    benchmark::DoNotOptimize(out.A.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}

// Arg: the instruction set (TSimdLevel).
void BM_Kestrane_DoubleForward(benchmark::State& state) {
  const auto level = static_cast<TSimdLevel>(state.range(0));
  if (level == slAvx2 && BestSimdLevel() != slAvx2) return state.SkipWithError("no AVX2");
  state.SetLabel(SimdLevelName(level));
  RunArrays(state, TTransverseMercatorArrays(Projection(pmKrueger), apDouble, level), false);
}
BENCHMARK(BM_Kestrane_DoubleForward)->Arg(slAvx2)->Arg(slSse2)->Unit(benchmark::kMillisecond);

void BM_Kestrane_DoubleReverse(benchmark::State& state) {
  const auto level = static_cast<TSimdLevel>(state.range(0));
  if (level == slAvx2 && BestSimdLevel() != slAvx2) return state.SkipWithError("no AVX2");
  state.SetLabel(SimdLevelName(level));
  RunArrays(state, TTransverseMercatorArrays(Projection(pmKrueger), apDouble, level), true);
}
BENCHMARK(BM_Kestrane_DoubleReverse)->Arg(slAvx2)->Arg(slSse2)->Unit(benchmark::kMillisecond);

// Arg: the method (TProjectionMethod).
void BM_Kestrane_ExtendedArrayForward(benchmark::State& state) {
  const auto method = static_cast<TProjectionMethod>(state.range(0));
  state.SetLabel(method == pmKrueger ? "Krueger" : "Redfearn");
  RunArrays(state, TTransverseMercatorArrays(Projection(method), apExtended), false);
}
BENCHMARK(BM_Kestrane_ExtendedArrayForward)->Arg(pmRedfearn)->Arg(pmKrueger)->Unit(benchmark::kMillisecond);

void BM_Kestrane_ExtendedArrayReverse(benchmark::State& state) {
  const auto method = static_cast<TProjectionMethod>(state.range(0));
  state.SetLabel(method == pmKrueger ? "Krueger" : "Redfearn");
  RunArrays(state, TTransverseMercatorArrays(Projection(method), apExtended), true);
}
BENCHMARK(BM_Kestrane_ExtendedArrayReverse)->Arg(pmRedfearn)->Arg(pmKrueger)->Unit(benchmark::kMillisecond);

// The 80-bit calls one point at a time, as a program makes them.
void BM_Kestrane_Forward(benchmark::State& state) {
  InitFloatEnvironment();
  const auto method = static_cast<TProjectionMethod>(state.range(0));
  state.SetLabel(method == pmKrueger ? "Krueger" : "Redfearn");
  const TTransverseMercator projection = Projection(method);
  const TPoints& p = Points();
  TOutputs out;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      const TGridCoordinates g = projection.Forward(p.Latitude[i], p.Longitude[i]);
      out.A[i] = static_cast<double>(g.Easting), out.B[i] = static_cast<double>(g.Northing);
      out.C[i] = static_cast<double>(g.Convergence), out.D[i] = static_cast<double>(g.Scale);
    }
    benchmark::DoNotOptimize(out.A.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_Kestrane_Forward)->Arg(pmRedfearn)->Arg(pmKrueger)->Unit(benchmark::kMillisecond);

void BM_Kestrane_Reverse(benchmark::State& state) {
  InitFloatEnvironment();
  const auto method = static_cast<TProjectionMethod>(state.range(0));
  state.SetLabel(method == pmKrueger ? "Krueger" : "Redfearn");
  const TTransverseMercator projection = Projection(method);
  const TPoints& p = Points();
  TOutputs out;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      const TGeographicCoordinates g = projection.Reverse(p.Easting[i], p.Northing[i]);
      out.A[i] = static_cast<double>(g.Latitude), out.B[i] = static_cast<double>(g.Longitude);
      out.C[i] = static_cast<double>(g.Convergence), out.D[i] = static_cast<double>(g.Scale);
    }
    benchmark::DoNotOptimize(out.A.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_Kestrane_Reverse)->Arg(pmRedfearn)->Arg(pmKrueger)->Unit(benchmark::kMillisecond);

// The window's conversion, its parameters passed as it passes them.
void BM_Kestrane_GeographicToGrid(benchmark::State& state) {
  InitFloatEnvironment();
  const TPoints& p = Points();
  TOutputs out;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      const TGridCoordinates g =
          GeographicToGrid(p.Latitude[i], p.Longitude[i], kCentralMeridian, kA,
                           1 / static_cast<long double>(kInverseFlattening), kK0, kFalseEasting,
                           kFalseNorthing);
      out.A[i] = static_cast<double>(g.Easting), out.B[i] = static_cast<double>(g.Northing);
      out.C[i] = static_cast<double>(g.Convergence), out.D[i] = static_cast<double>(g.Scale);
    }
    benchmark::DoNotOptimize(out.A.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_Kestrane_GeographicToGrid)->Unit(benchmark::kMillisecond);

void BM_GeographicLib_Forward(benchmark::State& state) {
  const GeographicLib::TransverseMercator tm(kA, 1 / kInverseFlattening, kK0);
  const TPoints& p = Points();
  TOutputs out;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      double x, y, gamma, k;
      tm.Forward(kCentralMeridian, p.Latitude[i], p.Longitude[i], x, y, gamma, k);
      out.A[i] = x + kFalseEasting, out.B[i] = y + kFalseNorthing, out.C[i] = gamma, out.D[i] = k;
    }
    benchmark::DoNotOptimize(out.A.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_GeographicLib_Forward)->Unit(benchmark::kMillisecond);

void BM_GeographicLib_Reverse(benchmark::State& state) {
  const GeographicLib::TransverseMercator tm(kA, 1 / kInverseFlattening, kK0);
  const TPoints& p = Points();
  TOutputs out;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      double lat, lon, gamma, k;
      tm.Reverse(kCentralMeridian, p.Easting[i] - kFalseEasting, p.Northing[i] - kFalseNorthing,
                 lat, lon, gamma, k);
      out.A[i] = lat, out.B[i] = lon, out.C[i] = gamma, out.D[i] = k;
    }
    benchmark::DoNotOptimize(out.A.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
}
BENCHMARK(BM_GeographicLib_Reverse)->Unit(benchmark::kMillisecond);

// PROJ in place on arrays of its own units (radians in, metres out), as
// proj_trans_generic takes them: the copy into those arrays is not timed.
void RunProj(benchmark::State& state, PJ_DIRECTION direction) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* tmerc = proj_create(context,
                          "+proj=tmerc +lat_0=0 +lon_0=153 +k_0=0.9996 +x_0=500000 "
                          "+y_0=10000000 +ellps=GRS80 +units=m");
  if (!tmerc) {
    state.SkipWithError("proj_create failed");
    proj_context_destroy(context);
    return;
  }
  const TPoints& p = Points();
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < kPoints; ++i) {
      x[i] = direction == PJ_FWD ? proj_torad(p.Longitude[i]) : p.Easting[i];
      y[i] = direction == PJ_FWD ? proj_torad(p.Latitude[i]) : p.Northing[i];
    }
    state.ResumeTiming();
    proj_trans_generic(tmerc, direction, x.data(), sizeof(double), kPoints, y.data(),
                       sizeof(double), kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints));
  proj_destroy(tmerc);
  proj_context_destroy(context);
}
void BM_PROJ_Forward(benchmark::State& state) { RunProj(state, PJ_FWD); }
void BM_PROJ_Inverse(benchmark::State& state) { RunProj(state, PJ_INV); }
BENCHMARK(BM_PROJ_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PROJ_Inverse)->Unit(benchmark::kMillisecond);

}  // namespace
