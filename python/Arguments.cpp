#include "Arguments.h"

#include <algorithm>
#include <limits>

#include "kestrane/GridPresets.h"
#include "kestrane/NumberText.h"
#include "kestrane/Processors.h"
#include "kestrane/Text.h"
#include "kestrane/Zones.h"

namespace kestrane::python {

namespace {

// Created when the module is imported and kept for its life.
PyObject* gConvertError = nullptr;
PyObject* gParameterError = nullptr;

[[noreturn]] void Raise(PyObject* type, const std::string& message, py::handle index) {
  py::object error = py::reinterpret_borrow<py::object>(type)(py::str(message));
  if (index) error.attr("index") = index;
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

// The control bytes a NUL may be handed over as: those of C0 and DEL, which no
// message of the library holds but in the text it quotes.
constexpr bool IsStandIn(unsigned char c) {
  return (c >= 0x01 && c <= 0x1F) || c == 0x7F;
}

// A str's UTF-8 bytes; a str that has none (a lone surrogate) raises Python's
// UnicodeEncodeError.
std::string Utf8(py::handle text) {
  Py_ssize_t size = 0;
  const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!bytes) throw py::error_already_set();
  return std::string(bytes, static_cast<std::size_t>(size));
}

// A parameter given as a number (anything float() takes but a bool), or as a
// number text, which is read at extended precision ("298.257223563").
long double ParameterValue(py::handle value, const std::string& keyword) {
  if (py::isinstance<py::str>(value)) {
    std::string message;
    const auto number = ReadText(
        Utf8(value), [](std::string_view text) { return ReadNumber(text); }, message);
    if (!number) RaiseParameterError(keyword + ": " + EscapedText(message));
    return *number;
  }
  if (py::isinstance<py::bool_>(value))
    throw py::type_error(keyword + ": expected a number, got a bool");
  PyObject* number = PyNumber_Float(value.ptr());
  if (!number) {
    PyErr_Clear();
    throw py::type_error(keyword + ": expected a number or a number text, got " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  }
  return py::reinterpret_steal<py::float_>(number).cast<double>();
}

std::string Keyword(EParameterError::TParameter parameter) {
  return std::string(GridParameterName(parameter).Keyword);
}

// A UTM zone, 1 to 60 (TGridOptions' zone 0, each point's own, is not one
// of the module's).
int ZoneNumber(py::handle zone, const char* keyword) {
  const std::optional<long long> whole = WholeNumber(zone);
  if (!whole) throw py::type_error(std::string(keyword) + ": expected a zone number (1 to 60)");
  if (*whole < 1 || *whole > 60)
    RaiseParameterError(std::string(keyword) + ": zone " + std::string(py::str(zone)) +
                        " is not a UTM zone (1 to 60)");
  return static_cast<int>(*whole);
}

TProjectionMethod Method(py::handle method) {
  const std::string keyword = Keyword(EParameterError::ppMethod);
  if (!py::isinstance<py::str>(method))
    throw py::type_error(keyword + ": expected 'redfearn' or 'kruger'");
  const std::string name = Utf8(method);
  const std::optional<TProjectionMethod> found = FindProjectionMethod(name);
  if (!found)
    RaiseParameterError(keyword + ": unknown method '" + EscapedText(name) +
                        "' (redfearn or kruger)");
  return *found;
}

}  // namespace

void AddErrors(py::module_& module) {
  gConvertError = PyErr_NewExceptionWithDoc(
      "kestrane.ConvertError",
      "A value that has no answer: a point outside the projection, a missing value, a number or "
      "angle text that cannot be read. Its attribute ``index`` is the index of the first such "
      "element.",
      PyExc_ValueError, nullptr);
  if (!gConvertError) throw py::error_already_set();
  gParameterError = PyErr_NewExceptionWithDoc(
      "kestrane.ParameterError",
      "A parameter of a projection that has no meaning, named by its keyword.", gConvertError,
      nullptr);
  if (!gParameterError) throw py::error_already_set();
  module.attr("ConvertError") = py::handle(gConvertError);
  module.attr("ParameterError") = py::handle(gParameterError);
}

void RaiseConvertError(const std::string& message, py::handle index) {
  Raise(gConvertError, message, index);
}

void RaiseParameterError(const std::string& message) {
  Raise(gParameterError, message, {});
}

char NulStandIn(std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return 0;
  bool held[256] = {};
  for (char c : text) held[static_cast<unsigned char>(c)] = true;
  for (int c = 1; c < 256; ++c)
    if (IsStandIn(static_cast<unsigned char>(c)) && !held[c]) return static_cast<char>(c);
  return 0;
}

std::string WithNulAs(std::string_view text, char standIn) {
  std::string handed(text);
  std::replace(handed.begin(), handed.end(), '\0', standIn);
  return handed;
}

void RestoreNul(std::string& message, char standIn) {
  if (standIn) std::replace(message.begin(), message.end(), standIn, '\0');
}

std::optional<long long> WholeNumber(py::handle value) {
  if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) return std::nullopt;
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow)
    return overflow > 0 ? std::numeric_limits<long long>::max()
                        : std::numeric_limits<long long>::min();
  return number;
}

TKeyword OneOf(TKeyword keyword, TKeyword alias) {
  if (keyword.Given && alias.Given)
    throw py::type_error(std::string("give one of ") + keyword.Keyword + " and " + alias.Keyword +
                         ", not both (" + alias.Keyword + " is another name of " + keyword.Keyword +
                         ")");
  return alias.Given ? alias : keyword;
}

py::handle PresetDefault() {
  static const py::handle preset = py::str(std::string(kDefaultGridPreset)).release();
  return preset;
}

py::handle DatumDefault() {
  static const py::handle datum = py::str(std::string(kDefaultGridPreset)).release();
  return datum;
}

TGridDefinition GridDefinition(const TGridKeywords& grid, const TMeridianKeywords& meridian) {
  if (meridian.CentralMeridian.is_none() == meridian.Zone.is_none())
    RaiseParameterError(std::string("give one of ") + meridian.CentralMeridianKeyword + " and " +
                        meridian.ZoneKeyword + (meridian.Zone.is_none() ? "" : ", not both"));
  const char* meridianKeyword =
      meridian.Zone.is_none() ? meridian.CentralMeridianKeyword : meridian.ZoneKeyword;
  TGridOptions options;
  if (meridian.Zone.is_none())
    options.CentralMeridian = ParameterValue(meridian.CentralMeridian, meridianKeyword);
  else
    options.Zone = ZoneNumber(meridian.Zone, meridianKeyword);

  const std::string presetKeyword = grid.Preset.Keyword;
  if (!py::isinstance<py::str>(grid.Preset.Value))
    throw py::type_error(presetKeyword + ": expected one of the names in kestrane.GRID_PRESETS");
  const std::string presetName = Utf8(grid.Preset.Value);
  options.Preset = presetName;
  const auto given = [](const py::object& value, EParameterError::TParameter parameter) {
    return value.is_none() ? std::optional<long double>()
                           : std::optional<long double>(ParameterValue(value, Keyword(parameter)));
  };
  options.A = given(grid.A, EParameterError::ppSemiMajorAxis);
  options.InverseFlattening = given(grid.InverseFlattening, EParameterError::ppFlattening);
  options.K0 = given(grid.K0, EParameterError::ppScaleFactor);
  options.FalseEasting = given(grid.FalseEasting, EParameterError::ppFalseEasting);
  options.FalseNorthing = given(grid.FalseNorthing, EParameterError::ppFalseNorthing);
  options.Method = Method(grid.Method);
  try {
    return TGridDefinition(options);
  } catch (const EParameterError& e) {
    switch (e.Parameter()) {
      case EParameterError::ppPreset: {
        // "preset: unknown grid preset 'WGS 84'", "datum: unknown datum 'WGS 84'".
        const bool alias = presetKeyword != Keyword(EParameterError::ppPreset);
        RaiseParameterError(presetKeyword + ": unknown " + (alias ? presetKeyword : "grid preset") +
                            " '" + EscapedText(presetName) + "' (" + std::string(GridPresetNames()) +
                            ")");
      }
      case EParameterError::ppCentralMeridian:
      case EParameterError::ppZone:
        RaiseParameterError(std::string(meridianKeyword) + ": " + EscapedText(e.what()));
      default:
        RaiseParameterError(Keyword(e.Parameter()) + ": " + EscapedText(e.what()));
    }
  } catch (const Exception& e) {
    RaiseParameterError(EscapedText(e.what()));
  }
}

TAngleMask AngleMask(const std::string& name) {
  for (int m = amDMS; m < kAngleMaskCount; ++m) {
    const auto mask = static_cast<TAngleMask>(m);
    if (EqualsIgnoringCase(AngleMaskName(mask).substr(2), name))
      return mask;  // "LatDMS" of "amLatDMS"
  }
  throw py::value_error(
      "mask: unknown angle format '" + EscapedText(name) +
      "' (DMS, DM, DEG, SignDMS, SignDM, SignDEG, LatDMS, LongDMS, LatDM or LongDM)");
}

int DecimalPlaces(const TKeyword& decimals) {
  if (!decimals.Given) return 4;
  const std::optional<long long> whole = WholeNumber(decimals.Value);
  if (!whole)
    throw py::type_error(std::string(decimals.Keyword) +
                         ": expected a whole number of decimal places");
  if (*whole < 0 || *whole > kMaxAnglePods)
    throw py::value_error(std::string(decimals.Keyword) + ": expected 0 to " +
                          std::to_string(kMaxAnglePods) + " decimal places, got " +
                          std::string(py::str(decimals.Value)));
  return static_cast<int>(*whole);
}

TErrorMode ErrorMode(const std::string& errors) {
  if (errors == "raise") return TErrorMode::Raise;
  if (errors == "nan") return TErrorMode::Nan;
  throw py::value_error("errors: expected 'raise' or 'nan', got '" + EscapedText(errors) + "'");
}

TArrayPrecision Precision(py::handle precision) {
  if (!py::isinstance<py::str>(precision))
    throw py::type_error("precision: expected 'extended' or 'double'");
  const std::string name = Utf8(precision);
  if (name == "extended") return apExtended;
  if (name == "double") return apDouble;
  throw py::value_error("precision: expected 'extended' or 'double', got '" + EscapedText(name) +
                        "'");
}

std::string PrecisionName(TArrayPrecision precision) {
  return precision == apDouble ? "double" : "extended";
}

unsigned ThreadCount(py::handle threads) {
  const unsigned available = AvailableProcessors();
  if (threads.is_none()) return available;
  const std::optional<long long> whole = WholeNumber(threads);
  if (!whole) throw py::type_error("threads: expected a whole number of 1 or more, or None");
  const long long n = *whole;
  if (n < 1) throw py::value_error("threads: expected 1 or more, got " + std::to_string(n));
  return static_cast<unsigned>(std::min<long long>(n, available));
}

}  // namespace kestrane::python
