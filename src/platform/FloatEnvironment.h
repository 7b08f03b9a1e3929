#pragma once
// The floating-point environment (kestrane/FloatEnvironment.h, public), and
// what only the library's own parts use of it.

#include "kestrane/FloatEnvironment.h"

namespace kestrane {

// x / y, with a fault thrown as FloatFaultCheck throws it.
long double CheckedDivide(long double x, long double y);

}  // namespace kestrane
