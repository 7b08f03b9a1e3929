#pragma once
// The errors of Kestrane's platform layer. Every failure is an exception whose
// message a user can read; a message names the offending text where there is one.

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrane {

// Base of every error the program raises itself.
class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A fault of the floating-point arithmetic.
class EMathError : public Exception {
public:
  using Exception::Exception;
};

class EInvalidOp : public EMathError {
public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EZeroDivide : public EMathError {
public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EOverflow : public EMathError {
public:
  EOverflow() : EMathError("Floating point overflow") {}
};

// A text that is not a number (or a number that has no text).
class EConvertError : public Exception {
public:
  using Exception::Exception;
  // "'12x' is not a valid number": the text is shown as given.
  static EConvertError NotANumber(std::string_view text);
};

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
