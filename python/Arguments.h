#pragma once
// The module's errors and the reading of its arguments: ConvertError and
// ParameterError, how a message shows the text it quotes, and the keywords
// read into numbers, a grid definition, an angle format and its decimal
// places, an error mode and a thread count.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>

#include "PointLoop.h"
#include "kestrane/AngleMask.h"
#include "kestrane/Errors.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/TransverseMercatorArrays.h"

namespace kestrane::python {

namespace py = pybind11;

// ---------------------------------------------------------------------------
// Errors.

// Creates kestrane.ConvertError (a ValueError) and kestrane.ParameterError (a
// ConvertError) in the module, kept for its life.
void AddErrors(py::module_& module);

// Raises ConvertError with `message`; its attribute `index` is `index` where
// one is given (an element's index, as numpy writes it).
[[noreturn]] void RaiseConvertError(const std::string& message, py::handle index = {});
[[noreturn]] void RaiseParameterError(const std::string& message);

// The library's readers quote the text they refuse in their exception's
// message, which ends at a NUL as a C string does. ReadText calls read(text)
// with each NUL in the text handed over as a control byte that the text does
// not hold (no number or angle format gives a control byte a meaning, so the
// reader does with it what it does with the NUL) and gives its value; for an
// Exception it gives nullopt and the message in `message`, with the NULs
// again where the text had them. (A text that holds every control byte but
// NUL is handed over as it is.)
char NulStandIn(std::string_view text);
std::string WithNulAs(std::string_view text, char standIn);
void RestoreNul(std::string& message, char standIn);

template <class Read>
auto ReadText(std::string_view text, const Read& read, std::string& message)
    -> std::optional<decltype(read(text))> {
  const char standIn = NulStandIn(text);
  try {
    if (!standIn) return read(text);
    const std::string handed = WithNulAs(text, standIn);
    return read(std::string_view(handed));
  } catch (const Exception& e) {
    message = e.what();
    RestoreNul(message, standIn);
    return std::nullopt;
  }
}

// ---------------------------------------------------------------------------
// Keywords.

// A whole number given as an int (or anything operator.index takes but a
// bool); one beyond the range of long long comes back as that range's end.
std::optional<long long> WholeNumber(py::handle value);

// A keyword's argument, and whether the caller gave it.
struct TKeyword {
  py::object Value;
  const char* Keyword;
  bool Given;
};
// One of a keyword and its alias (preset and datum, decimals and pods): the
// one given, else the keyword with its default; giving both is a TypeError.
TKeyword OneOf(TKeyword keyword, TKeyword alias);

// The defaults of preset= and of its alias datum=, "WGS84 South": each its
// own str object, so that an argument that is not that object was given
// (None too, which is not a preset).
py::handle PresetDefault();
py::handle DatumDefault();

// The keywords a grid is built from, apart from its central meridian: the
// grid preset (by the keyword the caller used) and the parameters given in
// place of its own, each None where not given.
struct TGridKeywords {
  TKeyword Preset;
  py::object A, InverseFlattening, K0, FalseEasting, FalseNorthing, Method;
};

// The central meridian's keywords: exactly one of a central meridian and a
// zone is given (central_meridian and zone, from_central_meridian and
// from_zone, ...).
struct TMeridianKeywords {
  py::object CentralMeridian;
  const char* CentralMeridianKeyword;
  py::object Zone;
  const char* ZoneKeyword;
};

// The grid definition the keywords give. A parameter without meaning raises
// ParameterError naming its keyword (the central meridian's is the caller's);
// one of the wrong type raises TypeError.
TGridDefinition GridDefinition(const TGridKeywords& grid, const TMeridianKeywords& meridian);

// An angle format by its name, case ignored ("LatDMS", "latdms").
TAngleMask AngleMask(const std::string& name);
// Decimal places, 0 to 18 (4 where not given).
int DecimalPlaces(const TKeyword& decimals);

TErrorMode ErrorMode(const std::string& errors);

// precision=: "extended" (apExtended) or "double" (apDouble); ValueError
// otherwise, TypeError for what is no str. And the name of each.
TArrayPrecision Precision(py::handle precision);
std::string PrecisionName(TArrayPrecision precision);

// threads=None: every processor the process may use; a number: at most that
// many, and no more than those processors (more would convert nothing faster).
unsigned ThreadCount(py::handle threads);

}  // namespace kestrane::python
