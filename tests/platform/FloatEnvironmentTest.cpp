#include "platform/FloatEnvironment.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "platform/Errors.h"

namespace kestrane {
namespace {

TEST(FloatFaultCheck, RaisesTheFaultsAndPassesTheRest) {
  EXPECT_THROW(CheckedDivide(0, 0), EInvalidOp);
  EXPECT_THROW(CheckedDivide(1, 0), EZeroDivide);
  EXPECT_THROW(CheckedDivide(LDBL_MAX, 0.5L), EOverflow);
  EXPECT_EQ(CheckedDivide(1, 4), 0.25L);
  EXPECT_NO_THROW(CheckedDivide(1, 3));                       // inexact
  EXPECT_NO_THROW(CheckedDivide(LDBL_MIN, 1e10L));            // underflow
  EXPECT_NO_THROW(CheckedDivide(LDBL_TRUE_MIN * 4, 2));      // denormal operand
}

TEST(FloatFaultCheck, FaultMessagesAreReadable) {
  try {
    CheckedDivide(1, 0);
    FAIL() << "no fault";
  } catch (const EMathError& e) {
    EXPECT_STREQ(e.what(), "Floating point division by zero");
  }
}

TEST(FloatFaultCheck, GivesBackTheCallersFlags) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_OVERFLOW);
  EXPECT_THROW(CheckedDivide(0, 0), EInvalidOp);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), FE_OVERFLOW);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace kestrane
