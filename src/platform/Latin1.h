#pragma once
// The Latin-1 texts' conversions are public: kestrane/Text.h.
#include "kestrane/Text.h"
