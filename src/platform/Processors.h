#pragma once
// The processors are public: kestrane/Processors.h.
#include "kestrane/Processors.h"
