#pragma once
// Names the command takes in any case: EqualsIgnoringCase, in kestrane/Text.h.
#include "kestrane/Text.h"
