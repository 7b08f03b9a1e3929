#pragma once
// The text buffer is public: kestrane/TextBuffer.h.
#include "kestrane/TextBuffer.h"
