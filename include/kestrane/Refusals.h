#pragma once
// The messages of values that have no answer, as the library writes them:
// "<what> <value> <reason>", the value quoted with the number texts' own
// writing and a number of decimals for its kind: "latitude 91.000000000 lies
// beyond 90 degrees". A program that refuses a value of its own says it the
// same way.

#include <cmath>
#include <string>
#include <string_view>

#include "kestrane/Errors.h"
#include "kestrane/NumberText.h"

namespace kestrane {

// Metres are quoted with 3 decimals and degrees with 9, as kestrane-convert
// writes them; ratios (a flattening or its inverse, a scale factor) with 10.
inline constexpr int kMetreDecimals = 3;
inline constexpr int kDegreeDecimals = 9;
inline constexpr int kRatioDecimals = 10;

// The value with `decimals` decimals (FixedPointText); one that is not finite
// as "NAN", "INF" or "-INF".
inline std::string QuotedValue(long double value, int decimals) {
  return std::isfinite(value) ? FixedPointText(value, decimals) : NonFiniteText(value);
}

// "<what> <value> <reason>", as in "northing 30000000.000 lies beyond the pole".
inline std::string RefusalText(std::string_view what, long double value, int decimals,
                               std::string_view reason) {
  std::string message(what);
  message.append(" ").append(QuotedValue(value, decimals)).append(" ").append(reason);
  return message;
}

// Refuses a coordinate (EOutsideProjection).
[[noreturn]] inline void Refuse(std::string_view what, long double value, int decimals,
                                std::string_view reason) {
  throw EOutsideProjection(RefusalText(what, value, decimals, reason));
}

// Refuses a coordinate that is not a finite number.
inline void RequireFinite(std::string_view what, long double value, int decimals) {
  if (!std::isfinite(value)) Refuse(what, value, decimals, "is not a finite number");
}

// Refuses a latitude beyond ±90° or not a finite number: "latitude
// 91.000000000 lies beyond 90 degrees".
inline void RequireLatitude(std::string_view what, long double value) {
  if (!(std::fabs(value) <= 90)) {
    RequireFinite(what, value, kDegreeDecimals);
    Refuse(what, value, kDegreeDecimals, "lies beyond 90 degrees");
  }
}

}  // namespace kestrane
