#pragma once
// The program's floating-point environment: 80-bit extended precision, rounding
// to nearest, and faults reported as exceptions. There are no hardware traps:
// a checked evaluation clears the exception flags, evaluates, tests the flags and
// throws EInvalidOp, EZeroDivide or EOverflow. Underflow, denormal operands and
// inexact results pass silently.

#include <cfenv>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "Kestrane needs long double to be the x87 80-bit extended format");

namespace kestrane {

// Sets rounding to nearest and extended precision and clears the flags; called
// once at start-up by each program.
void InitFloatEnvironment();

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

// Brackets one checked evaluation. The constructor saves the flags the caller
// had and clears them; Check() throws on a fault raised since, and the flags the
// caller had are put back either way, so stale flags neither raise nor hide a
// fault. Launder the inputs after construction and the results before Check().
class FloatFaultCheck {
public:
  FloatFaultCheck();
  ~FloatFaultCheck();
  FloatFaultCheck(const FloatFaultCheck&) = delete;
  FloatFaultCheck& operator=(const FloatFaultCheck&) = delete;

  // Throws EZeroDivide, EOverflow or EInvalidOp, in that order of precedence:
  // the fault that ended the evaluation first.
  void Check();

private:
  std::fexcept_t saved_;
  bool restored_ = false;
};

// x / y, with a fault thrown as above.
long double CheckedDivide(long double x, long double y);

}  // namespace kestrane
