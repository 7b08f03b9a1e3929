#pragma once
// The locale's numbers are public: kestrane/LocaleNumber.h.
#include "kestrane/LocaleNumber.h"
