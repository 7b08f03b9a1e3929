#pragma once
// Kestrane's errors. Every failure is an exception whose message a user can
// read; a message names the offending text or value where there is one.

#include <stdexcept>
#include <string>
#include <string_view>

#include "kestrane/Export.h"

namespace kestrane {

// Base of every error the program raises itself.
class KESTRANE_API Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A fault of the floating-point arithmetic.
class KESTRANE_API EMathError : public Exception {
public:
  using Exception::Exception;
};

class KESTRANE_API EInvalidOp : public EMathError {
public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class KESTRANE_API EZeroDivide : public EMathError {
public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};

class KESTRANE_API EOverflow : public EMathError {
public:
  EOverflow() : EMathError("Floating point overflow") {}
};

// A text that is not a number (or a number that has no text).
class KESTRANE_API EConvertError : public Exception {
public:
  using Exception::Exception;
  // "'12x' is not a valid number": the text is shown as given.
  static EConvertError NotANumber(std::string_view text);
};

// A parameter of an ellipsoid or a projection that has no meaning (a semi-major
// axis of 0, a scale factor that is not a number, an unknown preset); Parameter()
// says which, and GridParameterName (kestrane/GridDefinition.h) how each front
// end names it.
class KESTRANE_API EParameterError : public EConvertError {
public:
  enum TParameter : unsigned char {
    ppSemiMajorAxis,
    ppFlattening,  // the flattening or its inverse, as it was given
    ppScaleFactor,
    ppCentralMeridian,
    ppFalseEasting,
    ppFalseNorthing,
    ppZone,    // a UTM zone, or a hemisphere where it has no meaning
    ppMethod,  // the projection's method
    ppPreset   // a grid preset's name
  };
  EParameterError(TParameter parameter, const std::string& message)
      : EConvertError(message), parameter_(parameter) {}
  TParameter Parameter() const { return parameter_; }

private:
  TParameter parameter_;
};

// A coordinate that a projection has no answer for: not a finite number, a
// latitude beyond 90 degrees, a northing beyond the pole, a grid point whose
// latitude or longitude would lie outside the projection.
class KESTRANE_API EOutsideProjection : public EConvertError {
public:
  using EConvertError::EConvertError;
};

}  // namespace kestrane
