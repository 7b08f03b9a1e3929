#pragma once
// The refusals of the geodesy: the public ones (kestrane/Refusals.h) and those
// of the library's own parameters.

#include <string_view>

#include "kestrane/Errors.h"
#include "kestrane/Refusals.h"

namespace kestrane {

// Refuses a parameter of an ellipsoid or a projection (EParameterError).
[[noreturn]] inline void RefuseParameter(EParameterError::TParameter parameter,
                                         std::string_view what, long double value, int decimals,
                                         std::string_view reason) {
  throw EParameterError(parameter, RefusalText(what, value, decimals, reason));
}

// Refuses an epoch outside kEarliestEpoch to kLatestEpoch (kestrane/Helmert.h)
// with EConvertError: "<what> 2150.000 lies outside 1900 to 2100". In
// Helmert.cpp.
void RequireEpoch(const char* what, long double epoch);

}  // namespace kestrane
