#include "platform/FloatEnvironment.h"

#include <fpu_control.h>

#include "platform/Errors.h"

namespace kestrane {

void InitFloatEnvironment() {
  // x87: extended precision, round to nearest, every exception masked (no traps).
  fpu_control_t cw = _FPU_EXTENDED | _FPU_RC_NEAREST | _FPU_MASK_IM | _FPU_MASK_DM |
                     _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM;
  _FPU_SETCW(cw);
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

FloatFaultCheck::FloatFaultCheck() {
  std::fegetexceptflag(&saved_, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
}

FloatFaultCheck::~FloatFaultCheck() {
  if (!restored_) std::fesetexceptflag(&saved_, FE_ALL_EXCEPT);
}

void FloatFaultCheck::Check() {
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  std::fesetexceptflag(&saved_, FE_ALL_EXCEPT);
  restored_ = true;
  // Without traps the evaluation runs on past its first fault, and the infinity
  // of a division by zero or an overflow usually turns invalid later (∞ − ∞, 0·∞),
  // while the quiet NaN of an invalid operation raises nothing further. So when
  // several flags are up, the division by zero or overflow came first.
  if (raised & FE_DIVBYZERO) throw EZeroDivide();
  if (raised & FE_OVERFLOW) throw EOverflow();
  if (raised & FE_INVALID) throw EInvalidOp();
}

long double CheckedDivide(long double x, long double y) {
  FloatFaultCheck faults;
  Launder(x, y);
  long double quotient = x / y;
  Launder(quotient);
  faults.Check();
  return quotient;
}

}  // namespace kestrane
