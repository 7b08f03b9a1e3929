#pragma once
// The arguments and results that the bindings take and give as Python
// objects (an array-like read by the call itself, None or a number, an array
// or a tuple of arrays), under the names that help() and the type stubs give
// them, in place of pybind11's "handle" and "object". Each accepts any
// object, as py::object does: what the call reads it as is checked where it
// is read, with the message that names the argument.

#include <pybind11/pybind11.h>

namespace kestrane::python {

namespace py = pybind11;

inline bool AnyObject(PyObject*) { return true; }

#define KESTRANE_NAMED_OBJECT(Type)                   \
  class Type : public py::object {                    \
  public:                                             \
    PYBIND11_OBJECT_DEFAULT(Type, object, AnyObject)  \
  }

KESTRANE_NAMED_OBJECT(TArrayLike);     // anything numpy.asarray reads
KESTRANE_NAMED_OBJECT(TOptionalInt);   // threads=, zone=: None or an int
KESTRANE_NAMED_OBJECT(TInt);           // resolution=, decimals=
KESTRANE_NAMED_OBJECT(TOptionalNumber); // a=, k0=, central_meridian=, ...: None, a number or its text
KESTRANE_NAMED_OBJECT(TText);          // preset=, method=: a str
KESTRANE_NAMED_OBJECT(TGridArgument);  // a HorizontalGrid, or a grid file's path
KESTRANE_NAMED_OBJECT(TArrayResult);   // a float64 (or texts') array, a numpy scalar for scalars

#undef KESTRANE_NAMED_OBJECT

}  // namespace kestrane::python

namespace pybind11::detail {

#define KESTRANE_TYPE_NAME(Type, Name)                   \
  template <>                                            \
  struct handle_type_name<kestrane::python::Type> {      \
    static constexpr auto name = const_name(Name);       \
  }

KESTRANE_TYPE_NAME(TArrayLike, "ArrayLike");
KESTRANE_TYPE_NAME(TOptionalInt, "Optional[int]");
KESTRANE_TYPE_NAME(TInt, "int");
KESTRANE_TYPE_NAME(TOptionalNumber, "Union[float, str, None]");
KESTRANE_TYPE_NAME(TText, "str");
KESTRANE_TYPE_NAME(TGridArgument, "Union[HorizontalGrid, str, os.PathLike]");
KESTRANE_TYPE_NAME(TArrayResult, "numpy.ndarray");

#undef KESTRANE_TYPE_NAME

}  // namespace pybind11::detail
