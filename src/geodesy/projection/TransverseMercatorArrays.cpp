// The projection over arrays: the runs read and written where they lie, the
// double-precision kernels chosen for the processor, and every point checked
// as TTransverseMercator checks it.

#include "kestrane/TransverseMercatorArrays.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "geodesy/projection/DoubleKrueger.h"
#include "geodesy/projection/Krueger.h"
#include "geodesy/Refusals.h"
#include "geodesy/SineCosine.h"
#include "kestrane/Longitude.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

TSimdLevel BestSimdLevel() {
  static const TSimdLevel level = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? slAvx2 : slSse2;
  }();
  return level;
}

const char* SimdLevelName(TSimdLevel level) {
  switch (level) {
    case slSse2: return "SSE2";
    case slAvx2: return "AVX2+FMA";
    default: return SimdLevelName(BestSimdLevel());
  }
}

struct TTransverseMercatorArrays::TState {
  TTransverseMercator Projection;  // the 80-bit path, the projection's own method
  TTransverseMercator Krueger;     // the same by Krüger's series: the double path's refusals
  TDoubleKruegerSeries Series;
  const TDoubleKruegerKernels* Kernels;

  // A point of the 80-bit path: its results or its status; the fault check
  // deferred to the caller or not.
  template <bool kDeferred>
  static TPointStatus ExtendedPoint(const TTransverseMercator& projection, bool reverse,
                                    long double x, long double y, long double (&r)[4]) {
    if (reverse) {
      const TGeographicCoordinates g = projection.ReverseBy<kDeferred>(x, y);
      r[0] = g.Latitude, r[1] = g.Longitude, r[2] = g.Convergence, r[3] = g.Scale;
    } else {
      const TGridCoordinates g = projection.ForwardBy<kDeferred>(x, y);
      r[0] = g.Easting, r[1] = g.Northing, r[2] = g.Convergence, r[3] = g.Scale;
    }
    return psConverted;
  }
};

namespace {

using TState = TTransverseMercatorArrays::TState;

TDoubleKruegerSeries DoubleSeries(const TTransverseMercator& projection) {
  const TKruegerSeries s = MakeKruegerSeries<kDoubleKruegerOrder>(projection.Ellipsoid());
  TDoubleKruegerSeries d{};
  for (int j = 0; j <= kDoubleKruegerOrder; ++j) {
    d.Alpha[j] = static_cast<double>(s.Alpha[j]);
    d.TwoJAlpha[j] = static_cast<double>(s.TwoJAlpha[j]);
    d.Beta[j] = static_cast<double>(s.Beta[j]);
    d.TwoJBeta[j] = static_cast<double>(s.TwoJBeta[j]);
  }
  for (int j = 0; j < 5; ++j) d.Delta[j] = static_cast<double>(s.Delta[j]);
  d.E = static_cast<double>(s.E);
  d.E2 = static_cast<double>(s.E2);
  d.OneMinusE2 = static_cast<double>(projection.Ellipsoid().OneMinusE2());
  d.KA = static_cast<double>(projection.K0() * projection.Ellipsoid().A() * s.AOverA);
  d.K0AOverA = static_cast<double>(projection.K0() * s.AOverA);
  d.PoleScaleOverK0AOverA = static_cast<double>(sqrtl(1 - s.E2) * expl(s.E * atanhl(s.E)));
  d.CentralMeridian = static_cast<double>(projection.CentralMeridian());
  d.FalseEasting = static_cast<double>(projection.FalseEasting());
  d.FalseNorthing = static_cast<double>(projection.FalseNorthing());
  d.MaxEta = static_cast<double>(std::min(s.MaxEta, 1e300L));
  return d;
}

// The caller's floating-point environment held for the length of a call:
// its flags kept aside and put back, rounding to nearest and no flushing of
// subnormal numbers meanwhile.
class THeldFloatEnvironment {
public:
  THeldFloatEnvironment() {
    std::feholdexcept(&saved_);
    std::fesetround(FE_TONEAREST);
    unsigned int csr;
    asm volatile("stmxcsr %0" : "=m"(csr));
    csr &= ~0x8040u;  // flush to zero, denormals are zero
    asm volatile("ldmxcsr %0" : : "m"(csr));
  }
  ~THeldFloatEnvironment() { std::fesetenv(&saved_); }
  THeldFloatEnvironment(const THeldFloatEnvironment&) = delete;
  THeldFloatEnvironment& operator=(const THeldFloatEnvironment&) = delete;

private:
  std::fenv_t saved_;
};

// Element access by byte stride; memcpy, as the elements need not be aligned.
inline double Read(TDoublesIn run, std::size_t i) {
  double x;
  std::memcpy(&x, reinterpret_cast<const char*>(run.Data) + static_cast<std::ptrdiff_t>(i) * run.Stride,
              sizeof x);
  return x;
}
inline void Write(TDoublesOut run, std::size_t i, double x) {
  std::memcpy(reinterpret_cast<char*>(run.Data) + static_cast<std::ptrdiff_t>(i) * run.Stride, &x,
              sizeof x);
}
inline void Write(TStatusesOut run, std::size_t i, TPointStatus status) {
  std::memcpy(reinterpret_cast<char*>(run.Data) + static_cast<std::ptrdiff_t>(i) * run.Stride,
              &status, sizeof status);
}

[[noreturn]] void ThrowFault(TPointStatus status) {
  switch (status) {
    case psInvalidOp: throw EInvalidOp();
    case psZeroDivide: throw EZeroDivide();
    case psOverflow: throw EOverflow();
    default: throw std::invalid_argument("the point has an answer: nothing to refuse");
  }
}

// What a call of one point throws, as a status.
template <class Call>
TPointStatus StatusOf(Call call) {
  try {
    if constexpr (std::is_same_v<decltype(call()), TPointStatus>) return call();
    call();
  } catch (const EOutsideProjection&) {
    return psOutsideProjection;
  } catch (const EZeroDivide&) {
    return psZeroDivide;
  } catch (const EOverflow&) {
    return psOverflow;
  } catch (const EInvalidOp&) {
    return psInvalidOp;
  }
  return psConverted;
}

bool AllFinite(const double* r) {
  return std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]) && std::isfinite(r[3]);
}

// Counts and marks the refused points, NaN in their outputs.
class TOutcomeBuilder {
public:
  TOutcomeBuilder(TDoublesOut (&out)[4], TStatusesOut status) : out_(out), status_(status) {}
  void Put(std::size_t i, TPointStatus status) {
    if (status != psConverted) {
      if (outcome_.Refused++ == 0) outcome_.First = i, outcome_.FirstStatus = status;
      for (TDoublesOut& o : out_)
        if (o.Data) Write(o, i, std::numeric_limits<double>::quiet_NaN());
    }
    if (status_.Data) Write(status_, i, status);
  }
  const TArrayOutcome& Outcome() const { return outcome_; }

private:
  TDoublesOut (&out_)[4];
  TStatusesOut status_;
  TArrayOutcome outcome_;
};

// The points a block of the double path takes at once: small enough for its
// buffers to stay in the first-level cache.
constexpr std::size_t kBlock = 256;

TArrayOutcome RunDouble(const TState& state, bool reverse, std::size_t count, TDoublesIn in1,
                        TDoublesIn in2, TDoublesOut (&out)[4], TStatusesOut status) {
  THeldFloatEnvironment held;
  const TDoubleKruegerKernels& kernels = *state.Kernels;
  const TDoubleKruegerKernel kernel = reverse ? kernels.Reverse : kernels.Forward;
  const std::size_t lanes = kernels.Lanes;
  alignas(64) double buffer1[kBlock], buffer2[kBlock], scratch[4][kBlock];
  alignas(64) unsigned char look[kBlock];
  // A point that converts anywhere, for the lanes past the end of the last block.
  const double pad1 = reverse ? state.Series.FalseEasting : 0;
  const double pad2 = reverse ? state.Series.FalseNorthing : state.Series.CentralMeridian;
  TOutcomeBuilder outcome(out, status);
  for (std::size_t begin = 0; begin < count; begin += kBlock) {
    const std::size_t n = std::min(kBlock, count - begin);
    const std::size_t full = n - n % lanes;
    const auto input = [&](TDoublesIn run, double* buffer, double pad) -> const double* {
      if (run.Stride == sizeof(double) && n == full) return run.Data + begin;
      for (std::size_t j = 0; j < n; ++j) buffer[j] = Read(run, begin + j);
      for (std::size_t j = n; j < full + lanes && j < kBlock; ++j) buffer[j] = pad;
      return buffer;
    };
    const double* a = input(in1, buffer1, pad1);
    const double* b = input(in2, buffer2, pad2);
    double* results[4];
    bool direct[4];
    for (int k = 0; k < 4; ++k) {
      direct[k] = out[k].Data && out[k].Stride == sizeof(double) && n == full;
      results[k] = direct[k] ? out[k].Data + begin : scratch[k];
    }
    kernel(state.Series, n == full ? n : full + lanes, a, b, results, look);
    TPointStatus statuses[kBlock];
    for (std::size_t j = 0; j < n; ++j) {
      TPointStatus s = psConverted;
      if (look[j]) [[unlikely]] {
        const double x = a[j], y = b[j];
        if (reverse) {
          s = StatusOf([&] { state.Krueger.Reverse(x, y); });
        } else {
          // Near 90° from the central meridian, or beyond it, where the
          // longitude may stand for one within (λ − λ0 reduced): the
          // projection's own answer in extended precision.
          s = StatusOf([&] {
            const TGridCoordinates g = state.Krueger.Forward(x, y);
            const double r[4] = {static_cast<double>(g.Easting), static_cast<double>(g.Northing),
                                 static_cast<double>(g.Convergence), static_cast<double>(g.Scale)};
            for (int k = 0; k < 4; ++k) results[k][j] = r[k];
          });
        }
        const double r[4] = {results[0][j], results[1][j], results[2][j], results[3][j]};
        if (s == psConverted && !AllFinite(r)) s = psOverflow;
      }
      // The longitudes in (−180°, 180°], as the projection gives them.
      if (reverse && !(std::fabs(results[1][j]) <= 180))
        results[1][j] = static_cast<double>(ReducedLongitude(results[1][j]));
      statuses[j] = s;
    }
    for (int k = 0; k < 4; ++k)
      if (!direct[k] && out[k].Data)
        for (std::size_t j = 0; j < n; ++j) Write(out[k], begin + j, results[k][j]);
    for (std::size_t j = 0; j < n; ++j) outcome.Put(begin + j, statuses[j]);
  }
  return outcome.Outcome();
}

// The 80-bit path a chunk at a time: each point through the projection's own
// Forward or Reverse with the fault check deferred, and the flags read once at
// the chunk's end. A chunk that raised a fault flag, or in which a point was
// refused, runs again point by point through the checked calls, which find
// the point and its error as a call of one point would.
constexpr std::size_t kChunk = 256;

template <bool kDeferred>
TPointStatus ExtendedPoint(const TTransverseMercator& projection, bool reverse, long double x,
                           long double y, long double (&r)[4]) {
  return TState::ExtendedPoint<kDeferred>(projection, reverse, x, y, r);
}

// A point's results rounded to double and written, or psOverflow for a result
// beyond double's range (as the double path has it).
TPointStatus WriteResults(TDoublesOut (&out)[4], std::size_t i, const long double (&r)[4]) {
  const double d[4] = {static_cast<double>(r[0]), static_cast<double>(r[1]),
                       static_cast<double>(r[2]), static_cast<double>(r[3])};
  if (!AllFinite(d)) return psOverflow;
  for (int k = 0; k < 4; ++k)
    if (out[k].Data) Write(out[k], i, d[k]);
  return psConverted;
}

// Points [begin, begin + n) with the check deferred; false (and the flags
// cleared) when the chunk must run again checked.
bool RunExtendedChunk(const TTransverseMercator& projection, bool reverse, std::size_t begin,
                      std::size_t n, TDoublesIn in1, TDoublesIn in2, TDoublesOut (&out)[4],
                      TOutcomeBuilder& outcome) {
  TPointStatus statuses[kChunk];
  try {
    for (std::size_t j = 0; j < n; ++j) {
      long double r[4];
      statuses[j] =
          ExtendedPoint<true>(projection, reverse, Read(in1, begin + j), Read(in2, begin + j), r);
      if (statuses[j] == psConverted) statuses[j] = WriteResults(out, begin + j, r);
    }
  } catch (...) {  // a refusal: the checked calls decide it, after any fault before it
    std::feclearexcept(FE_ALL_EXCEPT);
    return false;
  }
  if (FloatFaultCheck::RaisedFlags() & FloatFaultCheck::kFaultFlags) {
    std::feclearexcept(FE_ALL_EXCEPT);
    return false;
  }
  for (std::size_t j = 0; j < n; ++j) outcome.Put(begin + j, statuses[j]);
  return true;
}

TArrayOutcome RunExtended(const TState& state, bool reverse, std::size_t count, TDoublesIn in1,
                          TDoublesIn in2, TDoublesOut (&out)[4], TStatusesOut status) {
  THeldFloatEnvironment held;  // the flags clear from here on
  TOutcomeBuilder outcome(out, status);
  const TTransverseMercator& projection = state.Projection;
  for (std::size_t begin = 0; begin < count; begin += kChunk) {
    const std::size_t n = std::min(kChunk, count - begin);
    if (RunExtendedChunk(projection, reverse, begin, n, in1, in2, out, outcome)) continue;
    for (std::size_t i = begin; i < begin + n; ++i) {
      long double r[4];
      TPointStatus s = StatusOf(
          [&] { return ExtendedPoint<false>(projection, reverse, Read(in1, i), Read(in2, i), r); });
      if (s == psConverted) s = WriteResults(out, i, r);
      outcome.Put(i, s);
    }
  }
  return outcome.Outcome();
}

}  // namespace

TTransverseMercatorArrays::TTransverseMercatorArrays(const TTransverseMercator& projection,
                                                     TArrayPrecision precision, TSimdLevel level)
    : precision_(precision), level_(level == slBest ? BestSimdLevel() : level) {
  if (precision != apExtended && precision != apDouble)
    throw EConvertError("unknown array precision " + std::to_string(static_cast<int>(precision)));
  if (level_ != slSse2 && level_ != slAvx2)
    throw EConvertError("unknown instruction set " + std::to_string(static_cast<int>(level)));
  if (level_ == slAvx2 && BestSimdLevel() != slAvx2)
    throw EConvertError("this processor lacks AVX2 and FMA");
  state_ = std::make_shared<const TState>(TState{
      projection,
      TTransverseMercator(projection.Ellipsoid(), projection.K0(), projection.CentralMeridian(),
                          projection.FalseEasting(), projection.FalseNorthing(), pmKrueger),
      DoubleSeries(projection),
      level_ == slAvx2 ? &DoubleKruegerKernelsAvx2() : &DoubleKruegerKernelsSse2()});
}

TArrayOutcome TTransverseMercatorArrays::Forward(std::size_t count, TDoublesIn latitude,
                                                 TDoublesIn longitude, TDoublesOut easting,
                                                 TDoublesOut northing, TDoublesOut convergence,
                                                 TDoublesOut scale, TStatusesOut status) const {
  TDoublesOut out[4] = {easting, northing, convergence, scale};
  return precision_ == apDouble ? RunDouble(*state_, false, count, latitude, longitude, out, status)
                                : RunExtended(*state_, false, count, latitude, longitude, out, status);
}

TArrayOutcome TTransverseMercatorArrays::Reverse(std::size_t count, TDoublesIn easting,
                                                 TDoublesIn northing, TDoublesOut latitude,
                                                 TDoublesOut longitude, TDoublesOut convergence,
                                                 TDoublesOut scale, TStatusesOut status) const {
  TDoublesOut out[4] = {latitude, longitude, convergence, scale};
  return precision_ == apDouble ? RunDouble(*state_, true, count, easting, northing, out, status)
                                : RunExtended(*state_, true, count, easting, northing, out, status);
}

void TTransverseMercatorArrays::ThrowForward(TPointStatus status, double latitude,
                                             double longitude) const {
  if (status == psOutsideProjection) {
    (precision_ == apDouble ? state_->Krueger : state_->Projection).Forward(latitude, longitude);
    throw std::invalid_argument("the point has an answer: nothing to refuse");
  }
  ThrowFault(status);
}

void TTransverseMercatorArrays::ThrowReverse(TPointStatus status, double easting,
                                             double northing) const {
  if (status == psOutsideProjection) {
    (precision_ == apDouble ? state_->Krueger : state_->Projection).Reverse(easting, northing);
    throw std::invalid_argument("the point has an answer: nothing to refuse");
  }
  ThrowFault(status);
}

}  // namespace kestrane
