// The datum core per point: the chain GDA94 to GDA2020 in geographic
// coordinates (the kernel of `datum --from GDA94 --to GDA2020`), MGA94 to
// MGA2020, and the steps it is made of.

#include <benchmark/benchmark.h>

#include "geodesy/datum/GeodeticShift.h"
#include "geodesy/datum/KruegerShift.h"
#include "geodesy/Ntv2TestFile.h"
#include "kestrane/DatumChain.h"
#include "platform/FloatEnvironment.h"

namespace {

using namespace kestrane;

TDatumChainOptions Options(TCoordinateType kind) {
  TDatumChainOptions o;
  o.From = dmGDA94, o.To = dmGDA2020, o.In = o.Out = kind;
  TGridOptions grid = DatumGridOptions();
  grid.Zone = 56;
  o.Grid = TGridDefinition(grid);
  return o;
}

void BM_DatumChain_Gda94ToGda2020Geographic(benchmark::State& state) {
  InitFloatEnvironment();
  const TDatumChain chain(Options(ctGeographic));
  TChainPoint p{-33.8567844L, 151.2152967L, 25.0L};
  for (auto _ : state) {
    TChainPoint q = chain.Convert(p);
    benchmark::DoNotOptimize(q);
    p.Latitude() += 1e-9L;  // a fresh point each call
  }
}
BENCHMARK(BM_DatumChain_Gda94ToGda2020Geographic);

void BM_DatumChain_Mga94ToMga2020Zone56(benchmark::State& state) {
  InitFloatEnvironment();
  const TDatumChain chain(Options(ctGrid));
  TChainPoint p{334368.6336L, 6250948.3454L, 25.0L};
  for (auto _ : state) {
    TChainPoint q = chain.Convert(p);
    benchmark::DoNotOptimize(q);
    p.Easting() += 1e-6L;
  }
}
BENCHMARK(BM_DatumChain_Mga94ToMga2020Zone56);

void BM_Geocentric_Forward(benchmark::State& state) {
  InitFloatEnvironment();
  const TGeocentric grs80(DatumEllipsoid(dmGDA2020));
  TGeodeticPoint p{-33.8567844L, 151.2152967L, 25.0L};
  for (auto _ : state) {
    TGeocentricPoint q = grs80.Forward(p);
    benchmark::DoNotOptimize(q);
    p.Latitude += 1e-9L;
  }
}
BENCHMARK(BM_Geocentric_Forward);

void BM_Geocentric_Reverse(benchmark::State& state) {
  InitFloatEnvironment();
  const TGeocentric grs80(DatumEllipsoid(dmGDA2020));
  TGeocentricPoint p{-4646956.2L, 2553208.9L, -3534366.9L};
  for (auto _ : state) {
    TGeodeticPoint q = grs80.Reverse(p);
    benchmark::DoNotOptimize(q);
    p.X += 1e-6L;
  }
}
BENCHMARK(BM_Geocentric_Reverse);

void BM_Helmert_Forward(benchmark::State& state) {
  InitFloatEnvironment();
  const THelmert helmert(DatumTransformations()[0].Values);
  TGeocentricPoint p{-4646956.2L, 2553208.9L, -3534366.9L};
  for (auto _ : state) {
    TGeocentricPoint q = helmert.Forward(p);
    benchmark::DoNotOptimize(q);
    p.X += 1e-6L;
  }
}
BENCHMARK(BM_Helmert_Forward);

// The grid shift from the finest of two sub-grids (the tests' file).
void BM_Ntv2_Forward(benchmark::State& state) {
  InitFloatEnvironment();
  const TNtv2Grid grid(test::Ntv2Bytes(test::ParentAndChild()));
  TLatitudeLongitude p{-25.1L, 134.2L};
  for (auto _ : state) {
    TLatitudeLongitude q = grid.Forward(p);
    benchmark::DoNotOptimize(q);
    p.Latitude += 1e-9L;
  }
}
BENCHMARK(BM_Ntv2_Forward);

}  // namespace

// The chain's change of coordinates, its two parts: the change of geodetic
// coordinates (GeodeticShift) and the change of grid coordinates around it
// (KruegerShift), GDA94 to GDA2020 in zone 56.
void BM_GeodeticShift_Gda94ToGda2020(benchmark::State& state) {
  InitFloatEnvironment();
  const THelmert helmert(DatumTransformations()[0].Values);
  const TGeodeticShift shift(DatumEllipsoid(dmGDA94), DatumEllipsoid(dmGDA2020),
                             helmert.ForwardShift());
  TShiftPoint p{-0.5571989, 0.8303772, 0.4818285, -0.8762640, 25.0};
  TShiftChange change{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(shift.Solve(p, change));
    benchmark::DoNotOptimize(change);
    p.Height += 1e-6;
  }
}
BENCHMARK(BM_GeodeticShift_Gda94ToGda2020);

void BM_KruegerGridShift_Mga94ToMga2020(benchmark::State& state) {
  InitFloatEnvironment();
  const THelmert helmert(DatumTransformations()[0].Values);
  const TEllipsoid& grs80 = DatumEllipsoid(dmGDA2020);
  const TGeodeticShift shift(grs80, grs80, helmert.ForwardShift());
  const TKruegerSeries series = MakeKruegerSeries<kKruegerOrder>(grs80);
  const TKruegerGridShift grid(6378137, series, 0.9996L, 500000, 10000000, shift);
  long double easting = 334368.6336L;
  for (auto _ : state) {
    long double e = easting, n = 6250948.3454L, h = 25;
    benchmark::DoNotOptimize(grid.Shift(e, n, h, 0.45399049973954675, -0.8910065241883679));
    benchmark::DoNotOptimize(e);
    easting += 1e-6L;
  }
}
BENCHMARK(BM_KruegerGridShift_Mga94ToMga2020);
