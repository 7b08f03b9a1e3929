#pragma once
// The grid files' classes and functions of the module (GridBindings.cpp).

#include <pybind11/pybind11.h>

namespace kestrane::python {

namespace py = pybind11;

void AddGrids(py::module_& module);

}  // namespace kestrane::python
