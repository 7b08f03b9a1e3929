#pragma once
// Krüger's series of the transverse Mercator in double precision, several
// points at a time: the series of an ellipsoid prepared once, and the kernels
// of each instruction set over contiguous runs of points. The kernels check
// nothing: each marks the points that need a closer look (TTransverseMercatorArrays
// decides those one by one with the extended-precision checks).
//
// The kernels' translation units (DoubleKruegerSse2.cpp, DoubleKruegerAvx2.cpp)
// are built with -fno-rounding-math -fno-trapping-math and -ffp-contract=off:
// they run with rounding to nearest (the array call sets it) and with the
// exception flags put back afterwards, so that neither the rounding mode nor
// a flag a masked lane raises can matter, and every fused multiply-add is one
// the code writes (the AVX2 kernel's exact products' errors), none the
// compiler makes: the levels give the same results, bit for bit.

#include <cstddef>

#include "kestrane/TransverseMercatorArrays.h"

namespace kestrane {

// The order in n of the double series, chosen by measurement against the
// exact projection (the accuracy test): n⁶ leaves 0.5 nm of truncation within
// 35° of the central meridian, below the rounding of double's results (about
// 2 nm at 10,000 km); n⁵ leaves 30 nm.
inline constexpr int kDoubleKruegerOrder = 6;

struct TDoubleKruegerSeries {
  double Alpha[kDoubleKruegerOrder + 1], TwoJAlpha[kDoubleKruegerOrder + 1];  // index 1..order
  double Beta[kDoubleKruegerOrder + 1], TwoJBeta[kDoubleKruegerOrder + 1];
  double Delta[5];                 // geodetic from conformal latitude, in e², index 1..4
  double E, E2, OneMinusE2;        // e, e², 1 − e²
  double KA;                       // k0·A (A the rectifying radius), metres
  double K0AOverA;                 // k0·A/a
  double PoleScaleOverK0AOverA;    // √(1 − e²)·exp(e·atanh e), the scale at a pole over k0·A/a
  double CentralMeridian, FalseEasting, FalseNorthing;
  double MaxEta;                   // the inverse's series converge for |η| below this
};

// Forward: in1, in2 latitude and longitude; out[0..3] easting, northing,
// convergence, scale. Reverse: in1, in2 easting and northing; out latitude,
// longitude, convergence, scale. count a multiple of the kernel's lanes.
// look[i] is set to 1 for a point that may be refused or whose results may
// not be finite, else 0.
using TDoubleKruegerKernel = void (*)(const TDoubleKruegerSeries& series, std::size_t count,
                                      const double* in1, const double* in2, double* const out[4],
                                      unsigned char* look);

struct TDoubleKruegerKernels {
  TDoubleKruegerKernel Forward, Reverse;
  std::size_t Lanes;
};

// The kernels of an instruction set (slSse2 or slAvx2; the caller checks
// that the processor has it).
const TDoubleKruegerKernels& DoubleKruegerKernelsSse2();
const TDoubleKruegerKernels& DoubleKruegerKernelsAvx2();

}  // namespace kestrane
