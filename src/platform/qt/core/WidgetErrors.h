#pragma once
// The errors of the windows' own parts, which the library does not raise: the
// masked edit's (its core, MaskEditCore.h, throws them) and printing's.

#include "kestrane/Errors.h"

namespace kestrane {

// The masked edit refused to be left with a required position unfilled.
class EDBEditError : public Exception {
public:
  EDBEditError() : Exception("Invalid input value.  Use escape key to abandon changes") {}
};

// An edit mask the masked edit cannot parse.
class EMaskError : public Exception {
public:
  using Exception::Exception;
};

// Printing could not be done (no default printer, or the print job failed).
class EPrinter : public Exception {
public:
  using Exception::Exception;
};

}  // namespace kestrane
