// The Python module kestrane: the library's transverse Mercator projection,
// UTM zones and angle texts over numpy arrays.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>


#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PointLoop.h"
#include "geodesy/Refusals.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/GridPresets.h"
#include "kestrane/AngleMask.h"
#include "kestrane/AngleText.h"
#include "kestrane/Errors.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/Zones.h"
#include "platform/Latin1.h"
#include "platform/NumberText.h"
#include "platform/Processors.h"

namespace py = pybind11;

namespace kestrane::python {
namespace {

// kestrane.ConvertError (a ValueError) and kestrane.ParameterError (a
// ConvertError); created when the module is imported and kept for its life.
PyObject* gConvertError = nullptr;
PyObject* gParameterError = nullptr;

[[noreturn]] void ThrowParameterError(const std::string& message) {
  PyErr_SetString(gParameterError, message.c_str());
  throw py::error_already_set();
}

// ---------------------------------------------------------------------------
// The datum presets: the only place the module reads them.

struct TDatumNumbers {
  long double A, InverseFlattening, K0, FalseEasting, FalseNorthing;
};

// The numbers of the preset named exactly `name`; nullopt for any other name.
std::optional<TDatumNumbers> DatumNumbers(std::string_view name) {
  const TGridPreset* preset = FindGridPreset(name);
  if (!preset) return std::nullopt;
  return TDatumNumbers{preset->A, preset->InverseFlattening, preset->K0, preset->FalseEasting,
                       preset->FalseNorthing};
}

std::vector<std::string> DatumNames() {
  std::vector<std::string> names;
  for (const TGridPreset& preset : GridPresets()) names.emplace_back(preset.Name);
  return names;
}

std::string DatumNameList() {
  std::string list;
  for (const std::string& name : DatumNames())
    list += (list.empty() ? "" : ", ") + ("'" + name + "'");
  return list;
}

// ---------------------------------------------------------------------------
// Projection parameters from keyword arguments.

// A parameter given as a number (anything float() takes but a bool), or as a
// number text, which is read at extended precision ("298.257223563").
long double ParameterValue(py::handle value, const char* keyword) {
  if (py::isinstance<py::str>(value)) {
    const std::string text = value.cast<std::string>();
    try {
      return ReadNumber(text);
    } catch (const EConvertError& e) {
      ThrowParameterError(std::string(keyword) + ": " + e.what());
    }
  }
  if (py::isinstance<py::bool_>(value))
    throw py::type_error(std::string(keyword) + ": expected a number, got a bool");
  PyObject* number = PyNumber_Float(value.ptr());
  if (!number) {
    PyErr_Clear();
    throw py::type_error(std::string(keyword) + ": expected a number or a number text, got " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  }
  return py::reinterpret_steal<py::float_>(number).cast<double>();
}

// A whole number given as an int (or anything operator.index takes but a
// bool); one beyond the range of long long comes back as that range's end.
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

long double ZoneCentralMeridian(py::handle zone, const char* keyword) {
  const std::optional<long long> whole = WholeNumber(zone);
  if (!whole) throw py::type_error(std::string(keyword) + ": expected a zone number (1 to 60)");
  const long long number = *whole;
  if (number < 1 || number > 60)
    ThrowParameterError(std::string(keyword) + ": zone " + std::string(py::str(zone)) +
                        " is not a UTM zone (1 to 60)");
  return UtmCentralMeridian(static_cast<int>(number));
}

// The central meridian of exactly one of a central meridian and a zone.
long double CentralMeridian(py::handle centralMeridian, const char* cmKeyword, py::handle zone,
                            const char* zoneKeyword) {
  if (centralMeridian.is_none() == zone.is_none())
    ThrowParameterError(std::string("give one of ") + cmKeyword + " and " + zoneKeyword +
                        (zone.is_none() ? "" : ", not both"));
  return zone.is_none() ? ParameterValue(centralMeridian, cmKeyword)
                        : ZoneCentralMeridian(zone, zoneKeyword);
}

TProjectionMethod Method(py::handle method) {
  if (!py::isinstance<py::str>(method))
    throw py::type_error("method: expected 'redfearn' or 'kruger'");
  std::string name = method.cast<std::string>();
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (name == "redfearn") return pmRedfearn;
  if (name == "kruger" || name == "krueger") return pmKrueger;
  ThrowParameterError("method: unknown method '" + method.cast<std::string>() +
                      "' (redfearn or kruger)");
}

// The keyword arguments that the projection is built from, apart from its
// central meridian: the datum and the parameters given in place of its own.
struct TProjectionArguments {
  py::object Datum, A, InverseFlattening, K0, FalseEasting, FalseNorthing, Method;
};

// The keyword of a parameter the library refuses; the central meridian's is
// the caller's (central_meridian, zone, from_zone, ...).
const char* ParameterKeyword(EParameterError::TParameter parameter, const char* cmKeyword) {
  if (parameter == EParameterError::ppCentralMeridian) return cmKeyword;
  return GridParameterName(parameter).Keyword.data();
}

// The projection about centralMeridian; a parameter without meaning raises
// ParameterError naming its keyword.
TTransverseMercator BuildProjection(const TProjectionArguments& args, long double centralMeridian,
                                    const char* cmKeyword) {
  if (!py::isinstance<py::str>(args.Datum))
    throw py::type_error("datum: expected one of the names in kestrane.DATUMS");
  const std::string name = args.Datum.cast<std::string>();
  const std::optional<TDatumNumbers> datum = DatumNumbers(name);
  if (!datum) ThrowParameterError("datum: unknown datum '" + name + "' (" + DatumNameList() + ")");
  const auto value = [](const py::object& given, const char* keyword, long double preset) {
    return given.is_none() ? preset : ParameterValue(given, keyword);
  };
  const long double a = value(args.A, "a", datum->A);
  const long double invf = value(args.InverseFlattening, "invf", datum->InverseFlattening);
  const long double k0 = value(args.K0, "k0", datum->K0);
  const long double fe = value(args.FalseEasting, "false_easting", datum->FalseEasting);
  const long double fn = value(args.FalseNorthing, "false_northing", datum->FalseNorthing);
  const TProjectionMethod method = Method(args.Method);
  try {
    return TTransverseMercator(TEllipsoid::FromInverseFlattening(a, invf), k0, centralMeridian, fe,
                               fn, method);
  } catch (const EParameterError& e) {
    ThrowParameterError(std::string(ParameterKeyword(e.Parameter(), cmKeyword)) + ": " + e.what());
  } catch (const Exception& e) {
    ThrowParameterError(e.what());
  }
}

const char* MethodName(TProjectionMethod method) {
  return method == pmKrueger ? "kruger" : "redfearn";
}

// ---------------------------------------------------------------------------
// Arrays.

// numpy, imported once and kept to the end of the process (never released:
// the interpreter may be gone by the time static objects are destroyed).
py::module_& Numpy() {
  static py::module_* numpy = new py::module_(py::module_::import("numpy"));
  return *numpy;
}

// An input array of real numbers, as np.asarray gives it: native float64,
// float32 and long double are read where they lie, whatever their strides;
// any other real dtype (bool, integers, float16, object holding numbers) is
// cast to float64 once, as a ufunc would.
struct TRealArray {
  py::array Array;
  TElement Element = TElement::Float64;
};

TRealArray RealArray(py::handle value, const char* name) {
  py::array array = Numpy().attr("asarray")(value);
  const py::dtype dtype = array.dtype();
  if (dtype.equal(py::dtype::of<double>())) return {array, TElement::Float64};
  if (dtype.equal(py::dtype::of<float>())) return {array, TElement::Float32};
  if (dtype.equal(py::dtype::of<long double>())) return {array, TElement::LongDouble};
  const char kind = dtype.kind();
  if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f' && kind != 'O')
    throw py::type_error(std::string(name) + ": expected real numbers, got an array of " +
                         std::string(py::str(py::handle(dtype))));
  return {Numpy().attr("asarray")(array, "float64"), TElement::Float64};
}

using TShape = std::vector<std::ptrdiff_t>;

// The broadcast shape of the inputs; numpy's own ValueError when they do not
// broadcast.
template <std::size_t K>
TShape BroadcastShape(const std::array<TRealArray, K>& inputs) {
  py::list shapes;
  for (const TRealArray& in : inputs) shapes.append(in.Array.attr("shape"));
  const py::tuple shape = Numpy().attr("broadcast_shapes")(*shapes);
  TShape result;
  for (py::handle extent : shape) result.push_back(extent.cast<std::ptrdiff_t>());
  return result;
}

// An input's strides laid over the broadcast shape: 0 where it is broadcast.
TLoopInput LoopInput(const TRealArray& in, const TShape& shape) {
  TLoopInput input;
  input.Data = static_cast<const char*>(in.Array.data());
  input.Element = in.Element;
  const std::size_t nd = shape.size(), own = static_cast<std::size_t>(in.Array.ndim());
  input.Strides.assign(nd, 0);
  for (std::size_t d = 0; d < own; ++d) {
    if (in.Array.shape(static_cast<py::ssize_t>(d)) != 1)
      input.Strides[nd - own + d] = in.Array.strides(static_cast<py::ssize_t>(d));
  }
  return input;
}

py::tuple ShapeTuple(const TShape& shape) {
  py::tuple tuple(shape.size());
  for (std::size_t d = 0; d < shape.size(); ++d) tuple[d] = py::int_(shape[d]);
  return tuple;
}

// A new C-contiguous output of the broadcast shape.
template <class T>
py::array_t<T> NewOutput(const TShape& shape) {
  return py::array_t<T>(std::vector<py::ssize_t>(shape.begin(), shape.end()));
}

// What a call returns for an output: the array, or its one value as a numpy
// scalar for a 0-dimensional shape, as a ufunc returns it.
py::object Result(const py::array& out) {
  if (out.ndim() == 0) return out[py::tuple()];
  return out;
}

TErrorMode ErrorMode(const std::string& errors) {
  if (errors == "raise") return TErrorMode::Raise;
  if (errors == "nan") return TErrorMode::Nan;
  throw py::value_error("errors: expected 'raise' or 'nan', got '" + errors + "'");
}

// threads=None: every processor the process may use; a number: at most that
// many, and no more than those processors (more would convert nothing faster).
unsigned ThreadCount(py::handle threads) {
  const unsigned available = AvailableProcessors();
  if (threads.is_none()) return available;
  const std::optional<long long> whole = WholeNumber(threads);
  if (!whole) throw py::type_error("threads: expected a whole number of 1 or more, or None");
  const long long n = *whole;
  if (n < 1) throw py::value_error("threads: expected 1 or more, got " + std::to_string(n));
  return static_cast<unsigned>(std::min<long long>(n, available));
}

// The index of flat element i in `shape`, as numpy writes it: an int for one
// dimension, a tuple for more (and () for none).
py::object ElementIndex(std::size_t i, const TShape& shape) {
  if (shape.size() == 1) return py::int_(i);
  py::tuple index(shape.size());
  for (std::size_t d = shape.size(); d-- > 0;) {
    const auto extent = static_cast<std::size_t>(shape[d]);
    index[d] = py::int_(i % extent);
    i /= extent;
  }
  return index;
}

// Raises ConvertError for the first failing element: "element 3 (latitude
// 95.0, longitude 151.0): latitude 95.000000000 lies beyond 90 degrees"; its
// attribute `index` is the element's index.
template <std::size_t K>
[[noreturn]] void RaiseFirstFailure(const TFirstFailure<K>& failure, const TShape& shape,
                                    const std::array<const char*, K>& names) {
  const py::object index = ElementIndex(failure.Index(), shape);
  std::string values;
  for (std::size_t k = 0; k < K; ++k) {
    values += (k ? ", " : "") + std::string(names[k]) + " " +
              std::string(py::repr(py::float_(static_cast<double>(failure.Values()[k]))));
  }
  const std::string where =
      shape.empty() ? values : "element " + std::string(py::repr(index)) + " (" + values + ")";
  py::object error =
      py::reinterpret_borrow<py::object>(gConvertError)(where + ": " + failure.Reason());
  error.attr("index") = index;
  PyErr_SetObject(gConvertError, error.ptr());
  throw py::error_already_set();
}

// Converts every point of two broadcast inputs with convert(x, y), which
// returns four results or throws a kestrane::Exception for a point without an
// answer; the results are four new float64 outputs.
template <class Convert>
py::tuple ConvertPoints(py::handle x, py::handle y, std::array<const char*, 2> names,
                        py::handle threads, const std::string& errors, const Convert& convert) {
  const TErrorMode mode = ErrorMode(errors);
  const unsigned threadCount = ThreadCount(threads);
  const std::array<TRealArray, 2> inputs{RealArray(x, names[0]), RealArray(y, names[1])};
  const TShape shape = BroadcastShape(inputs);
  const TBroadcastLoop<2> loop(shape, {LoopInput(inputs[0], shape), LoopInput(inputs[1], shape)});
  std::array<py::array_t<double>, 4> outputs;
  std::array<double*, 4> out;
  for (std::size_t k = 0; k < 4; ++k) {
    outputs[k] = NewOutput<double>(shape);
    out[k] = outputs[k].mutable_data();
  }
  TFirstFailure<2> failure(mode);
  {
    py::gil_scoped_release release;
    RunChunks(loop.Count(), threadCount, [&](std::size_t begin, std::size_t end) {
      if (failure.Skips(begin)) return;
      loop.ForEach(begin, end, [&](std::size_t i, const std::array<long double, 2>& v) {
        try {
          const std::array<long double, 4> r = convert(v[0], v[1]);
          for (std::size_t k = 0; k < 4; ++k) out[k][i] = static_cast<double>(r[k]);
          return true;
        } catch (const Exception& e) {
          for (std::size_t k = 0; k < 4; ++k) out[k][i] = std::numeric_limits<double>::quiet_NaN();
          return failure.Record(i, v, e.what());
        }
      });
    });
  }
  if (failure.Any() && mode == TErrorMode::Raise) RaiseFirstFailure(failure, shape, names);
  return py::make_tuple(Result(outputs[0]), Result(outputs[1]), Result(outputs[2]),
                        Result(outputs[3]));
}

std::array<long double, 4> Grid(const TGridCoordinates& g) {
  return {g.Easting, g.Northing, g.Convergence, g.Scale};
}
std::array<long double, 4> Geographic(const TGeographicCoordinates& g) {
  return {g.Latitude, g.Longitude, g.Convergence, g.Scale};
}

// ---------------------------------------------------------------------------
// kestrane.TransverseMercator

class TPyTransverseMercator {
public:
  TPyTransverseMercator(py::object datum, py::object a, py::object invf, py::object k0,
                        py::object falseEasting, py::object falseNorthing,
                        py::object centralMeridian, py::object zone, py::object method)
      : args_{std::move(datum),        std::move(a),
              std::move(invf),         std::move(k0),
              std::move(falseEasting), std::move(falseNorthing),
              std::move(method)},
        centralMeridianArg_(std::move(centralMeridian)),
        zoneArg_(std::move(zone)),
        projection_(BuildProjection(
            args_, CentralMeridian(centralMeridianArg_, "central_meridian", zoneArg_, "zone"),
            zoneArg_.is_none() ? "central_meridian" : "zone")) {}

  const TTransverseMercator& Projection() const { return projection_; }
  std::string Datum() const { return args_.Datum.cast<std::string>(); }

  // The arguments it was built from, by keyword (those given).
  py::dict Arguments() const {
    py::dict kwargs;
    const auto put = [&](const char* keyword, const py::object& value) {
      if (!value.is_none()) kwargs[keyword] = value;
    };
    put("a", args_.A);
    put("invf", args_.InverseFlattening);
    put("k0", args_.K0);
    put("false_easting", args_.FalseEasting);
    put("false_northing", args_.FalseNorthing);
    put("central_meridian", centralMeridianArg_);
    put("zone", zoneArg_);
    put("method", args_.Method);
    return kwargs;
  }

  std::string Repr() const {
    std::string text = "kestrane.TransverseMercator(" + std::string(py::repr(args_.Datum));
    for (auto [keyword, value] : Arguments())
      text += ", " + keyword.cast<std::string>() + "=" + std::string(py::repr(value));
    return text + ")";
  }

  static TPyTransverseMercator FromArguments(const py::object& datum, const py::dict& kwargs) {
    const auto get = [&](const char* keyword) -> py::object {
      return kwargs.contains(keyword) ? py::object(kwargs[keyword]) : py::object(py::none());
    };
    return TPyTransverseMercator(datum, get("a"), get("invf"), get("k0"), get("false_easting"),
                                 get("false_northing"), get("central_meridian"), get("zone"),
                                 kwargs.contains("method") ? get("method") : py::str("redfearn"));
  }

private:
  TProjectionArguments args_;
  py::object centralMeridianArg_, zoneArg_;
  TTransverseMercator projection_;
};

// ---------------------------------------------------------------------------
// Angle texts.

TAngleMask MaskFromName(const std::string& name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (int m = amDMS; m < kAngleMaskCount; ++m) {
    const auto mask = static_cast<TAngleMask>(m);
    std::string candidate(AngleMaskName(mask).substr(2));  // "LatDMS" of "amLatDMS"
    for (char& c : candidate) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (candidate == lower) return mask;
  }
  throw py::value_error(
      "mask: unknown angle format '" + name +
      "' (DMS, DM, DEG, SignDMS, SignDM, SignDEG, LatDMS, LongDMS, LatDM or LongDM)");
}

int Pods(int pods) {
  if (pods < 0 || pods > kMaxFixedPointDecimals)
    throw py::value_error("pods: expected 0 to 18 decimal places, got " + std::to_string(pods));
  return pods;
}

py::object AngleText(py::handle values, const std::string& maskName, int pods) {
  const TAngleMask mask = MaskFromName(maskName);
  Pods(pods);
  const std::array<TRealArray, 1> inputs{RealArray(values, "values")};
  const TShape shape = BroadcastShape(inputs);
  const TBroadcastLoop<1> loop(shape, {LoopInput(inputs[0], shape)});
  std::vector<std::string> texts(loop.Count());
  TFirstFailure<1> failure(TErrorMode::Raise);
  {
    py::gil_scoped_release release;
    RunChunks(loop.Count(), 1, [&](std::size_t begin, std::size_t end) {
      loop.ForEach(begin, end, [&](std::size_t i, const std::array<long double, 1>& v) {
        try {
          // A latitude layout would show a value beyond 90 degrees reduced into
          // a plausible latitude: refused, as kestrane-convert refuses it.
          if (IsLatFormat(mask) && !(std::fabs(v[0]) <= 90))
            throw EConvertError(
                RefusalText("latitude", v[0], kDegreeDecimals, "lies beyond 90 degrees"));
          texts[i] = *AngleToText(v[0], mask, pods);
          return true;
        } catch (const Exception& e) {
          return failure.Record(i, v, e.what());
        }
      });
    });
  }
  if (failure.Any()) RaiseFirstFailure(failure, shape, {"value"});
  py::list flat;
  for (const std::string& text : texts)
    flat.append(py::reinterpret_steal<py::str>(
        PyUnicode_DecodeLatin1(text.data(), static_cast<py::ssize_t>(text.size()), nullptr)));
  if (shape.empty()) return flat[0];
  return Numpy().attr("array")(flat, "object").attr("reshape")(ShapeTuple(shape)).attr("tolist")();
}

py::object ReadAngle(py::handle texts, const std::string& maskName, int pods,
                     const std::string& errors) {
  const TAngleMask mask = MaskFromName(maskName);
  Pods(pods);
  const TErrorMode mode = ErrorMode(errors);
  const py::array array = Numpy().attr("asarray")(texts, "object");
  TShape shape;
  for (py::ssize_t d = 0; d < array.ndim(); ++d) shape.push_back(array.shape(d));
  // The texts in Latin-1, the library's own; an element that is no text, or
  // holds a character outside Latin-1, fails with its reason.
  const py::list flat = array.attr("ravel")().attr("tolist")();
  std::vector<std::string> latin1(flat.size());
  std::vector<std::string> refusal(flat.size());
  for (std::size_t i = 0; i < flat.size(); ++i) {
    py::handle item = flat[i];
    if (!py::isinstance<py::str>(item)) {
      refusal[i] = "not a text: " + std::string(py::repr(item));
      continue;
    }
    PyObject* bytes = PyUnicode_AsLatin1String(item.ptr());
    if (!bytes) {
      PyErr_Clear();
      refusal[i] = std::string(py::repr(item)) + " has a character that is not in any angle format";
      continue;
    }
    latin1[i] = py::reinterpret_steal<py::bytes>(bytes).cast<std::string>();
  }
  py::array_t<double> result = NewOutput<double>(shape);
  double* out = result.mutable_data();
  std::size_t firstIndex = flat.size();
  std::string firstReason;
  {
    py::gil_scoped_release release;
    TCallerFloatEnvironment caller;
    InitFloatEnvironment();
    for (std::size_t i = 0; i < latin1.size(); ++i) {
      if (refusal[i].empty()) {
        try {
          out[i] = static_cast<double>(*TextToAngle(latin1[i], mask, pods));
          continue;
        } catch (const Exception& e) {
          refusal[i] = Latin1ToUtf8(e.what());  // it quotes the Latin-1 text
        }
      }
      out[i] = std::numeric_limits<double>::quiet_NaN();
      if (mode == TErrorMode::Raise) {
        firstIndex = i;
        firstReason = refusal[i];
        break;
      }
    }
  }
  if (firstIndex < flat.size()) {
    const py::object index = ElementIndex(firstIndex, shape);
    const std::string where = shape.empty() ? "" : "element " + std::string(py::repr(index)) + ": ";
    py::object error = py::reinterpret_borrow<py::object>(gConvertError)(where + firstReason);
    error.attr("index") = index;
    PyErr_SetObject(gConvertError, error.ptr());
    throw py::error_already_set();
  }
  return Result(result);
}

// ---------------------------------------------------------------------------
// Docstrings.

constexpr const char* kModuleDoc = R"(Kestrane's transverse Mercator conversions over numpy arrays.

Redfearn's series (the GDA94 Technical Manual's) and Krüger's n-series (the
GDA2020 Technical Manual's) in 80-bit extended precision, with the grid
convergence and point scale of every point in the same pass; UTM zones and
zone to zone; the angle texts of Kestrane's angle fields.

Inputs are any array-like of real numbers, broadcast against each other as a
numpy ufunc's; float64, float32 and long double arrays are read where they
lie, contiguous or not, and other dtypes are cast to float64 first. Outputs are
new float64 arrays of the broadcast shape (numpy scalars for scalar inputs).
The GIL is released while the points are converted, and large arrays are
split over threads.

Errors: a point without an answer raises ConvertError (a ValueError) naming
the first such element, or with errors="nan" gives NaN in its outputs; a
parameter without meaning raises ParameterError when the projection is built.
)";

constexpr const char* kTransverseMercatorDoc =
    R"(A transverse Mercator projection, built and checked once.

Parameters
----------
datum : str, default "WGS84 South"
    One of the presets in ``kestrane.DATUMS``; the keywords below take the
    place of its values.
a : float or str, optional
    Semi-major axis in metres. A str is read at extended precision.
invf : float or str, optional
    Inverse flattening 1/f (``float("inf")`` for a sphere).
k0 : float or str, optional
    Central scale factor.
false_easting, false_northing : float or str, optional
    False origin in metres.
central_meridian : float or str, optional
    Central meridian in decimal degrees.
zone : int, optional
    UTM zone 1 to 60 (central meridian 6 * zone - 183). Exactly one of
    ``central_meridian`` and ``zone`` is given.
method : {"redfearn", "kruger"}, default "redfearn"
    Redfearn's series (the Kestrane window's) or Krüger's n-series.

Raises
------
ParameterError
    A parameter without meaning (a semi-major axis of 0, an unknown datum,
    zone 61), naming its keyword.

Examples
--------
>>> tm = kestrane.TransverseMercator("WGS84 South", zone=56)
>>> e, n, gamma, k = tm.forward(-33.6618513917, 151.319080033)
)";

constexpr const char* kForwardDoc =
    R"(Latitude and longitude to easting, northing, convergence and scale.

Parameters
----------
lat, lon : array_like
    Geodetic latitude and longitude in decimal degrees (north and east
    positive), broadcast against each other. Each point is converted in
    extended precision from its float64 (or long double) value.
threads : int, optional
    At most this many threads (no more than the processors the process may
    use); by default every such processor. ``threads=1`` converts on the
    calling thread.
errors : {"raise", "nan"}, default "raise"
    For a point without an answer (not finite, a latitude beyond 90
    degrees): raise ConvertError naming the first such element, or give
    NaN in its four outputs and convert the rest.

Returns
-------
easting, northing : ndarray
    Metres, false origin included.
convergence : ndarray
    Grid convergence in decimal degrees.
scale : ndarray
    Point scale factor.
)";

constexpr const char* kReverseDoc =
    R"(Easting and northing to latitude, longitude, convergence and scale.

Parameters
----------
easting, northing : array_like
    Metres, false origin included, broadcast against each other.
threads : int, optional
    As for ``forward``.
errors : {"raise", "nan"}, default "raise"
    For a point without an answer (not finite, a northing beyond the pole,
    a point whose longitude would lie 90 degrees or more from the central
    meridian): raise ConvertError, or give NaN in its outputs.

Returns
-------
lat, lon : ndarray
    Decimal degrees, north and east positive.
convergence : ndarray
    Grid convergence in decimal degrees.
scale : ndarray
    Point scale factor.
)";

constexpr const char* kUtmZoneDoc = R"(The UTM zone (1 to 60) of each longitude.

Six-degree zones from 180 degrees west; a longitude on a zone's edge belongs
to the zone east of it, 180 degrees to zone 60.

Parameters
----------
lon : array_like
    Longitude in decimal degrees, -180 to 180.

Returns
-------
ndarray of int64

Raises
------
ConvertError
    For a longitude outside -180 to 180 or not finite, naming the first.
)";

constexpr const char* kZoneToZoneDoc =
    R"(Grid coordinates about one central meridian to the same points about another.

The way back in the one projection, then the forward in the other, by the
same method and datum.

Parameters
----------
easting, northing : array_like
    Metres in the first projection, broadcast against each other.
from_zone, to_zone : int, optional
    UTM zones of the first and second projection, or
from_central_meridian, to_central_meridian : float or str, optional
    their central meridians (one of each pair is given).
datum, a, invf, k0, false_easting, false_northing, method
    As for ``TransverseMercator``; the same for both projections.
threads, errors
    As for ``TransverseMercator.forward``.

Returns
-------
easting, northing, convergence, scale : ndarray
    In the second projection.
)";

constexpr const char* kAngleTextDoc = R"(The texts of angles as Kestrane's angle field shows them.

Parameters
----------
values : array_like
    Angles in decimal degrees.
mask : str, default "LatDMS"
    The format: DMS, DM, DEG, SignDMS, SignDM, SignDEG, LatDMS, LongDMS,
    LatDM or LongDM (case ignored).
pods : int, default 4
    Decimal places of the last component, 0 to 18.

Returns
-------
list of str
    ``33°39'42.6650"S`` for -33.6618513917 in LatDMS with 4 places; nested
    lists for an array of more than one dimension, a str for a scalar.

Raises
------
ConvertError
    For a value that is not finite, naming the first.
)";

constexpr const char* kReadAngleDoc = R"(Angles read from texts of one angle field format.

Parameters
----------
texts : str or array_like of str
    Texts in the format (``33°39'42.6650"S`` for LatDMS); each read exactly
    as the angle field reads its text, spaces as 0.
mask : str, default "LatDMS"
    The format, as for ``angle_text``.
pods : int, default 4
    Decimal places the text is read with, 0 to 18.
errors : {"raise", "nan"}, default "raise"
    For a text that cannot be read: raise ConvertError naming the first, or
    give NaN in its place.

Returns
-------
ndarray of float64
    Decimal degrees, of the shape of ``texts`` (a numpy scalar for one text).
)";

}  // namespace
}  // namespace kestrane::python

PYBIND11_MODULE(kestrane, m) {
  using namespace kestrane;
  using namespace kestrane::python;
  using py::arg;

  m.doc() = kModuleDoc;
  Numpy();  // imported here, under the import lock, and not first in a call

  gConvertError = PyErr_NewExceptionWithDoc(
      "kestrane.ConvertError",
      "A value that has no answer: a point outside the projection, a number or angle text that "
      "cannot be read. Its attribute ``index`` is the index of the first such element.",
      PyExc_ValueError, nullptr);
  if (!gConvertError) throw py::error_already_set();
  gParameterError = PyErr_NewExceptionWithDoc(
      "kestrane.ParameterError",
      "A parameter of a projection that has no meaning, named by its keyword.", gConvertError,
      nullptr);
  if (!gParameterError) throw py::error_already_set();
  m.attr("ConvertError") = py::handle(gConvertError);
  m.attr("ParameterError") = py::handle(gParameterError);

  py::dict datums;
  for (const std::string& name : DatumNames()) {
    const TDatumNumbers d = *DatumNumbers(name);
    py::dict values;
    values["a"] = static_cast<double>(d.A);
    values["invf"] = static_cast<double>(d.InverseFlattening);
    values["k0"] = static_cast<double>(d.K0);
    values["false_easting"] = static_cast<double>(d.FalseEasting);
    values["false_northing"] = static_cast<double>(d.FalseNorthing);
    datums[py::str(name)] = values;
  }
  m.attr("DATUMS") = datums;

  py::class_<TPyTransverseMercator>(m, "TransverseMercator", kTransverseMercatorDoc)
      .def(py::init<py::object, py::object, py::object, py::object, py::object, py::object,
                    py::object, py::object, py::object>(),
           arg("datum") = std::string(kDefaultGridPreset), py::kw_only(), arg("a") = py::none(),
           arg("invf") = py::none(), arg("k0") = py::none(), arg("false_easting") = py::none(),
           arg("false_northing") = py::none(), arg("central_meridian") = py::none(),
           arg("zone") = py::none(), arg("method") = "redfearn")
      .def(
          "forward",
          [](const TPyTransverseMercator& self, py::handle lat, py::handle lon, py::handle threads,
             const std::string& errors) {
            const TTransverseMercator& tm = self.Projection();
            return ConvertPoints(
                lat, lon, {"latitude", "longitude"}, threads, errors,
                [&tm](long double x, long double y) { return Grid(tm.Forward(x, y)); });
          },
          arg("lat"), arg("lon"), py::kw_only(), arg("threads") = py::none(),
          arg("errors") = "raise", kForwardDoc)
      .def(
          "reverse",
          [](const TPyTransverseMercator& self, py::handle easting, py::handle northing,
             py::handle threads, const std::string& errors) {
            const TTransverseMercator& tm = self.Projection();
            return ConvertPoints(
                easting, northing, {"easting", "northing"}, threads, errors,
                [&tm](long double x, long double y) { return Geographic(tm.Reverse(x, y)); });
          },
          arg("easting"), arg("northing"), py::kw_only(), arg("threads") = py::none(),
          arg("errors") = "raise", kReverseDoc)
      .def_property_readonly("datum", &TPyTransverseMercator::Datum,
                             "The datum preset it starts from.")
      .def_property_readonly(
          "a",
          [](const TPyTransverseMercator& t) {
            return static_cast<double>(t.Projection().Ellipsoid().A());
          },
          "Semi-major axis, metres.")
      .def_property_readonly(
          "f",
          [](const TPyTransverseMercator& t) {
            return static_cast<double>(t.Projection().Ellipsoid().F());
          },
          "Flattening.")
      .def_property_readonly(
          "k0",
          [](const TPyTransverseMercator& t) { return static_cast<double>(t.Projection().K0()); },
          "Central scale factor.")
      .def_property_readonly(
          "central_meridian",
          [](const TPyTransverseMercator& t) {
            return static_cast<double>(t.Projection().CentralMeridian());
          },
          "Central meridian, decimal degrees.")
      .def_property_readonly(
          "false_easting",
          [](const TPyTransverseMercator& t) {
            return static_cast<double>(t.Projection().FalseEasting());
          },
          "False easting, metres.")
      .def_property_readonly(
          "false_northing",
          [](const TPyTransverseMercator& t) {
            return static_cast<double>(t.Projection().FalseNorthing());
          },
          "False northing, metres.")
      .def_property_readonly(
          "method",
          [](const TPyTransverseMercator& t) { return MethodName(t.Projection().Method()); },
          "'redfearn' or 'kruger'.")
      .def("__repr__", &TPyTransverseMercator::Repr)
      // Pickled as the arguments it was built from, so that a worker process
      // (Dask's, multiprocessing's) builds the same projection.
      .def(py::pickle(
          [](const TPyTransverseMercator& t) { return py::make_tuple(t.Datum(), t.Arguments()); },
          [](const py::tuple& state) {
            if (state.size() != 2)
              throw std::runtime_error("kestrane.TransverseMercator: bad pickled state");
            return TPyTransverseMercator::FromArguments(state[0], state[1].cast<py::dict>());
          }));

  m.def(
      "utm_zone",
      [](py::handle lon) -> py::object {
        const std::array<TRealArray, 1> inputs{RealArray(lon, "lon")};
        const TShape shape = BroadcastShape(inputs);
        const TBroadcastLoop<1> loop(shape, {LoopInput(inputs[0], shape)});
        py::array_t<std::int64_t> zones = NewOutput<std::int64_t>(shape);
        std::int64_t* out = zones.mutable_data();
        TFirstFailure<1> failure(TErrorMode::Raise);
        {
          py::gil_scoped_release release;
          RunChunks(loop.Count(), 1, [&](std::size_t begin, std::size_t end) {
            loop.ForEach(begin, end, [&](std::size_t i, const std::array<long double, 1>& v) {
              try {
                out[i] = UtmZone(v[0]);
                return true;
              } catch (const Exception& e) {
                return failure.Record(i, v, e.what());
              }
            });
          });
        }
        if (failure.Any()) RaiseFirstFailure(failure, shape, {"longitude"});
        return Result(zones);
      },
      arg("lon"), kUtmZoneDoc);

  m.def(
      "zone_to_zone",
      [](py::handle easting, py::handle northing, py::object fromZone, py::object toZone,
         py::object fromCentralMeridian, py::object toCentralMeridian, py::object datum,
         py::object a, py::object invf, py::object k0, py::object falseEasting,
         py::object falseNorthing, py::object method, py::handle threads,
         const std::string& errors) {
        const TProjectionArguments args{std::move(datum),        std::move(a),
                                        std::move(invf),         std::move(k0),
                                        std::move(falseEasting), std::move(falseNorthing),
                                        std::move(method)};
        const TZoneToZone zones(
            BuildProjection(args,
                            CentralMeridian(fromCentralMeridian, "from_central_meridian", fromZone,
                                            "from_zone"),
                            fromZone.is_none() ? "from_central_meridian" : "from_zone"),
            BuildProjection(
                args, CentralMeridian(toCentralMeridian, "to_central_meridian", toZone, "to_zone"),
                toZone.is_none() ? "to_central_meridian" : "to_zone"));
        return ConvertPoints(
            easting, northing, {"easting", "northing"}, threads, errors,
            [&zones](long double x, long double y) { return Grid(zones.Convert(x, y)); });
      },
      arg("easting"), arg("northing"), py::kw_only(), arg("from_zone") = py::none(),
      arg("to_zone") = py::none(), arg("from_central_meridian") = py::none(),
      arg("to_central_meridian") = py::none(), arg("datum") = std::string(kDefaultGridPreset),
      arg("a") = py::none(), arg("invf") = py::none(), arg("k0") = py::none(),
      arg("false_easting") = py::none(), arg("false_northing") = py::none(),
      arg("method") = "redfearn", arg("threads") = py::none(), arg("errors") = "raise",
      kZoneToZoneDoc);

  m.def("angle_text", &AngleText, arg("values"), arg("mask") = "LatDMS", arg("pods") = 4,
        kAngleTextDoc);
  m.def("read_angle", &ReadAngle, arg("texts"), arg("mask") = "LatDMS", arg("pods") = 4,
        py::kw_only(), arg("errors") = "raise", kReadAngleDoc);
}
