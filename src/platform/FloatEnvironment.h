#pragma once
// The floating-point environment (kestrane/FloatEnvironment.h, public), and
// what only the library's own parts use of it.

#include "kestrane/FloatEnvironment.h"

namespace kestrane {

// In place of FloatFaultCheck where the caller checks the flags itself around a
// run of evaluations (TTransverseMercatorArrays, once for a chunk of points,
// which it runs again point by point with FloatFaultCheck if a fault flag is
// up at its end): the same evaluation, with nothing read or thrown.
struct TDeferredFaultCheck {
  void Check() {}
};

// x / y, with a fault thrown as FloatFaultCheck throws it.
long double CheckedDivide(long double x, long double y);

}  // namespace kestrane
