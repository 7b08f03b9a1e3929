#pragma once
// Names taken in any case: EqualsIgnoringCase is public, in kestrane/Text.h.
#include "kestrane/Text.h"
