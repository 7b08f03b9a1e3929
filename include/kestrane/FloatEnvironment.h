#pragma once
// The program's floating-point environment: 80-bit extended precision, rounding
// to nearest, and faults reported as exceptions. There are no hardware traps:
// a checked evaluation clears the exception flags, evaluates, tests the flags and
// throws EInvalidOp, EZeroDivide or EOverflow. Underflow, denormal operands and
// inexact results pass silently.
//
// A program calls InitFloatEnvironment once at start-up, before its first
// conversion; the library's routines bracket their arithmetic with
// FloatFaultCheck themselves, and a program's own arithmetic may do the same.

#include <cfenv>
#include <limits>

#include "kestrane/Export.h"

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "Kestrane needs long double to be the x87 80-bit extended format");

namespace kestrane {

// Sets rounding to nearest and extended precision and clears the flags; called
// once at start-up by each program.
KESTRANE_API void InitFloatEnvironment();

// Forces the compiler to treat x as read and rewritten here. Evaluations cannot
// be hoisted above, or sunk below, a laundering point: GCC otherwise moves pure
// arithmetic across the flag tests of <cfenv>, even with -frounding-math.
template <class T>
inline void Launder(T& x) {
  asm volatile("" : "+m"(x) : : "memory");
}

template <class... T>
inline void Launder(T&... xs) {
  (Launder(xs), ...);
}

// Brackets one checked evaluation. The constructor reads the exception flags
// (x87 and SSE status); Check() reads them again and throws on a fault raised
// since. When the caller already had a fault flag up, the constructor saves the
// flags and clears them first, and Check() puts them back, so stale flags
// neither raise nor hide a fault and are never lost. Otherwise nothing is
// cleared or written back: reading the status twice costs a few cycles, where
// saving and restoring the environment costs hundreds. The flags of a fault
// raised by the evaluation are cleared before the throw; inexact, underflow and
// denormal flags it raised may stay up (they never raise). Launder the inputs
// after construction and the results before Check().
class KESTRANE_API FloatFaultCheck {
public:
  FloatFaultCheck() {
    if (RaisedFlags() & kFaultFlags) SaveAndClear();
  }
  ~FloatFaultCheck() {
    if (!checked_) Abandon();
  }
  FloatFaultCheck(const FloatFaultCheck&) = delete;
  FloatFaultCheck& operator=(const FloatFaultCheck&) = delete;

  // Throws EZeroDivide, EOverflow or EInvalidOp, in that order of precedence:
  // the fault that ended the evaluation first.
  void Check() {
    if (saved_ || (RaisedFlags() & kFaultFlags)) CheckSlowly();
    checked_ = true;
  }

  // The flags that raise an error.
  static constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

  // The exception flags now up, of the x87 unit and the SSE unit together.
  static int RaisedFlags() {
    unsigned short x87;
    unsigned int sse;
    asm volatile("fnstsw %0" : "=m"(x87) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(sse) : : "memory");
    return (x87 | sse) & FE_ALL_EXCEPT;
  }

private:
  void SaveAndClear();
  void CheckSlowly();
  void Abandon();

  bool saved_ = false;  // the caller's flags are in savedFlags_, to be put back
  bool checked_ = false;
  std::fexcept_t savedFlags_{};
};

}  // namespace kestrane
