#pragma once
// The processors this process may use.

#include "kestrane/Export.h"

namespace kestrane {

// The processors in the process's affinity mask (sched_getaffinity), at
// least 1: what a program that converts in parallel may use.
KESTRANE_API unsigned AvailableProcessors();

}  // namespace kestrane
