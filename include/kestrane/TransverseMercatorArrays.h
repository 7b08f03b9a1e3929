#pragma once
// The transverse Mercator projection over arrays of points: latitudes and
// longitudes to eastings, northings, convergences and scales, and back, each
// array a run of doubles with a stride of its own (numpy's byte strides can be
// passed as they are).
//
// Two precisions:
//   apExtended  the projection's own method in 80-bit extended precision, with
//               the projection's results rounded to double (one beyond
//               double's range an overflow); the arithmetic faults are
//               checked once per chunk of points, and a chunk with a fault is
//               run again point by point to find which.
//   apDouble    Krüger's series to n⁶ in double precision, several points at a
//               time (AVX2 and FMA where the processor has them, SSE2
//               otherwise, with the same results to the bit), whichever
//               method the projection names: within a few nanometres of the
//               exact projection out to 35° from the central meridian, about
//               eight times as fast as apExtended.
//
// Every point is checked as TTransverseMercator checks it, and a point without
// an answer is refused alone: the call goes on with the rest, writes NaN into
// that point's outputs and its status into the status array, and says which
// point was refused first. ThrowForward and ThrowReverse then raise the error
// TTransverseMercator raises for it, with the same message. As there, Forward
// reduces λ − λ0 to (−180°, 180°] and refuses a point 90° or more from the
// central meridian, and Reverse gives longitudes in (−180°, 180°]. apDouble
// computes Krüger's series whatever the method, so Redfearn's reach
// (kRedfearnForwardReach, kRedfearnReverseReach) limits apExtended alone.
//
// The calls are const and may run on any number of threads at once, each on
// its own part of the arrays. They leave the caller's floating-point exception
// flags as they found them.

#include <cstddef>
#include <limits>
#include <memory>

#include "kestrane/Export.h"
#include "kestrane/TransverseMercator.h"

namespace kestrane {

// Element i of a run lies at (const char*)Data + i·Stride: Stride in bytes, of
// any sign, and elements need not be aligned.
struct TDoublesIn {
  const double* Data;
  std::ptrdiff_t Stride = sizeof(double);
};

// An output run; a null Data leaves that output unwritten.
struct TDoublesOut {
  double* Data = nullptr;
  std::ptrdiff_t Stride = sizeof(double);
};

// Why a point has no answer (or psConverted if it has one).
enum TPointStatus : unsigned char {
  psConverted = 0,
  psOutsideProjection,  // EOutsideProjection: not finite, beyond 90°, beyond the pole, ...
  psInvalidOp,          // an arithmetic fault: EInvalidOp
  psZeroDivide,         // EZeroDivide
  psOverflow            // EOverflow
};

// Statuses, one byte each, with a byte stride; a null Data writes none.
struct TStatusesOut {
  TPointStatus* Data = nullptr;
  std::ptrdiff_t Stride = sizeof(TPointStatus);
};

struct TArrayOutcome {
  std::size_t Refused = 0;  // how many points have no answer
  // The first of them (the count when there is none) and its status.
  std::size_t First = std::numeric_limits<std::size_t>::max();
  TPointStatus FirstStatus = psConverted;
};

enum TArrayPrecision : unsigned char { apExtended, apDouble };

// The instruction sets the double precision may run on.
enum TSimdLevel : unsigned char {
  slBest,  // the best this processor has
  slSse2,  // two points at a time (every x86-64 processor)
  slAvx2   // four points at a time (AVX2 and FMA)
};

// The level slBest stands for on this processor, and a level's name ("SSE2",
// "AVX2+FMA").
KESTRANE_API TSimdLevel BestSimdLevel();
KESTRANE_API const char* SimdLevelName(TSimdLevel level);

class KESTRANE_API TTransverseMercatorArrays {
public:
  // The projection's ellipsoid, scale factor, central meridian and false
  // origin. level applies to apDouble: a level the processor lacks throws
  // EConvertError.
  explicit TTransverseMercatorArrays(const TTransverseMercator& projection,
                                     TArrayPrecision precision = apDouble,
                                     TSimdLevel level = slBest);

  // count points: latitudes and longitudes (decimal degrees) to eastings and
  // northings (metres, false origin included), grid convergences (decimal
  // degrees) and point scale factors.
  TArrayOutcome Forward(std::size_t count, TDoublesIn latitude, TDoublesIn longitude,
                        TDoublesOut easting, TDoublesOut northing, TDoublesOut convergence,
                        TDoublesOut scale, TStatusesOut status = {}) const;

  // count points: eastings and northings to latitudes, longitudes,
  // convergences and scales.
  TArrayOutcome Reverse(std::size_t count, TDoublesIn easting, TDoublesIn northing,
                        TDoublesOut latitude, TDoublesOut longitude, TDoublesOut convergence,
                        TDoublesOut scale, TStatusesOut status = {}) const;

  // Throws the error that a refused point's status stands for, with the
  // message TTransverseMercator gives for the point ("latitude 95.000000000
  // lies beyond 90 degrees"). Throws std::invalid_argument for psConverted.
  [[noreturn]] void ThrowForward(TPointStatus status, double latitude, double longitude) const;
  [[noreturn]] void ThrowReverse(TPointStatus status, double easting, double northing) const;

  TArrayPrecision Precision() const { return precision_; }
  // The instruction set apDouble runs on (slBest resolved); slSse2 for apExtended.
  TSimdLevel Level() const { return level_; }

  struct TState;  // what is prepared once

private:
  TArrayPrecision precision_;
  TSimdLevel level_;
  std::shared_ptr<const TState> state_;
};

}  // namespace kestrane
