#include "Arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kestrane/AngleText.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/Refusals.h"
#include "kestrane/Text.h"
#include "kestrane/Zones.h"

namespace kestrane::python {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

py::handle MaskedArrayType() {
  static const py::handle type = py::object(Numpy().attr("ma").attr("MaskedArray")).release();
  return type;
}

bool IsMaskedArray(py::handle value) {
  return py::isinstance(value, MaskedArrayType());
}

// A masked array's mask as a C-contiguous bool array of its shape.
py::array MaskOf(py::handle masked) {
  return Numpy().attr("asarray")(Numpy().attr("ma").attr("getmaskarray")(masked), "bool",
                                 py::arg("order") = "C");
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

py::tuple ShapeTuple(const TShape& shape) {
  py::tuple tuple(shape.size());
  for (std::size_t d = 0; d < shape.size(); ++d) tuple[d] = py::int_(shape[d]);
  return tuple;
}

// The missing values of object arrays: None, numpy.ma.masked, and pandas.NA
// and pandas.NaT where pandas is loaded (without it there are none).
class TMissingValues {
public:
  TMissingValues() : masked_(Numpy().attr("ma").attr("masked")) {
    const py::object pandas = py::module_::import("sys").attr("modules").attr("get")("pandas");
    if (!pandas.is_none()) {
      na_ = pandas.attr("NA");
      nat_ = pandas.attr("NaT");
    }
  }
  bool Holds(py::handle item) const {
    return item.is_none() || item.is(masked_) || (na_ && item.is(na_)) || (nat_ && item.is(nat_));
  }

private:
  py::object masked_, na_, nat_;
};

// An object array as float64, element by element as float() reads each (as
// numpy casts them, but for the elements that are no number): each is NaN,
// and kept as a bad element unless masked.
TRealArray ObjectArray(const py::array& array, const py::object& mask) {
  TShape shape;
  for (py::ssize_t d = 0; d < array.ndim(); ++d) shape.push_back(array.shape(d));
  py::array_t<double> values = NewOutput<double>(shape);
  double* out = values.mutable_data();
  const py::array items = Numpy().attr("ascontiguousarray")(array);  // 1-dimensional for a scalar
  PyObject* const* item = static_cast<PyObject* const*>(items.data());
  const bool* masked = mask.is_none() ? nullptr : static_cast<const bool*>(py::array(mask).data());
  const TMissingValues missing;
  TRealArray result{values, TElement::Float64, mask, {}};
  for (std::size_t i = 0, n = static_cast<std::size_t>(values.size()); i < n; ++i) {
    const py::handle value(item[i]);
    const char* reason = nullptr;
    if (PyFloat_Check(value.ptr())) {
      out[i] = PyFloat_AS_DOUBLE(value.ptr());
      continue;
    }
    if (missing.Holds(value)) {
      reason = "is a missing value";
    } else if (PyObject* number = PyNumber_Float(value.ptr())) {
      out[i] = PyFloat_AS_DOUBLE(number);
      Py_DECREF(number);
      continue;
    } else {
      reason = PyErr_ExceptionMatches(PyExc_OverflowError) ? "lies beyond the range of float64"
                                                           : "is not a number";
      PyErr_Clear();
    }
    out[i] = kNan;
    if (!(masked && masked[i]))
      result.Bad.push_back({i, py::reinterpret_borrow<py::object>(value), reason});
  }
  return result;
}

// The flat index, in the input's own shape, of element `index` of the
// broadcast shape.
std::size_t OwnIndex(const TRealArray& input, std::size_t index, const TShape& shape) {
  const std::size_t nd = shape.size(), own = static_cast<std::size_t>(input.Array.ndim());
  std::vector<std::size_t> at(nd);
  for (std::size_t d = nd; d-- > 0;) {
    at[d] = index % static_cast<std::size_t>(shape[d]);
    index /= static_cast<std::size_t>(shape[d]);
  }
  std::size_t flat = 0;
  for (std::size_t d = 0; d < own; ++d) {
    const auto extent = static_cast<std::size_t>(input.Array.shape(static_cast<py::ssize_t>(d)));
    flat = flat * extent + (extent == 1 ? 0 : at[nd - own + d]);
  }
  return flat;
}

const TBadElement* BadElement(const TRealArray& input, std::size_t index, const TShape& shape) {
  if (input.Bad.empty()) return nullptr;
  const std::size_t own = OwnIndex(input, index, shape);
  const auto found =
      std::lower_bound(input.Bad.begin(), input.Bad.end(), own,
                       [](const TBadElement& b, std::size_t i) { return b.Index < i; });
  return found != input.Bad.end() && found->Index == own ? &*found : nullptr;
}

[[noreturn]] void RaiseAt(std::size_t index, const TShape& shape, const std::string& message) {
  const py::object where = ElementIndex(index, shape);
  const std::string prefix = shape.empty() ? "" : "element " + std::string(py::repr(where)) + ": ";
  RaiseConvertError(prefix + message, where);
}

// A list of texts (or None) as nested lists of the shape, or its one item.
py::object NestedList(const py::list& flat, const TShape& shape) {
  if (shape.empty()) return flat[0];
  return Numpy().attr("array")(flat, "object").attr("reshape")(ShapeTuple(shape)).attr("tolist")();
}

// The encodings a text array's elements are read in: the angle texts'
// Latin-1, or UTF-8.
enum class TTextEncoding { Latin1, Utf8 };

// An array of texts (a masked array's data, its mask kept), each element's
// bytes in the encoding; an element that is no str, or holds a character the
// encoding has not, has its refusal in place of its text.
struct TTextArray {
  TShape Shape;
  py::object Mask = py::none();
  const bool* MaskData = nullptr;
  std::vector<std::string> Texts, Refusals;
  bool Masked(std::size_t i) const { return MaskData && MaskData[i]; }
};

TTextArray TextArray(py::handle texts, TTextEncoding encoding, const char* unencodable) {
  TTextArray in;
  py::object data = py::reinterpret_borrow<py::object>(texts);
  if (IsMaskedArray(texts)) {
    in.Mask = MaskOf(texts);
    data = texts.attr("data");
  }
  const py::array array = Numpy().attr("asarray")(data, "object");
  for (py::ssize_t d = 0; d < array.ndim(); ++d) in.Shape.push_back(array.shape(d));
  if (!in.Mask.is_none()) in.MaskData = static_cast<const bool*>(py::array(in.Mask).data());
  const py::list flat = array.attr("ravel")().attr("tolist")();
  in.Texts.resize(flat.size());
  in.Refusals.resize(flat.size());
  for (std::size_t i = 0; i < flat.size(); ++i) {
    if (in.Masked(i)) continue;
    py::handle item = flat[i];
    if (!py::isinstance<py::str>(item)) {
      in.Refusals[i] = "not a text: " + std::string(py::repr(item));
      continue;
    }
    PyObject* bytes = encoding == TTextEncoding::Latin1 ? PyUnicode_AsLatin1String(item.ptr())
                                                        : PyUnicode_AsUTF8String(item.ptr());
    if (!bytes) {
      PyErr_Clear();
      in.Refusals[i] = std::string(py::repr(item)) + unencodable;
      continue;
    }
    in.Texts[i] = py::reinterpret_steal<py::bytes>(bytes).cast<std::string>();
  }
  return in;
}

}  // namespace

py::module_& Numpy() {
  // Never released: the interpreter may be gone by the time static objects
  // are destroyed.
  static py::module_* numpy = new py::module_(py::module_::import("numpy"));
  return *numpy;
}

TRealArray RealArray(py::handle value, const char* name) {
  py::object data = py::reinterpret_borrow<py::object>(value);
  py::object mask = py::none();
  if (IsMaskedArray(value)) {
    mask = MaskOf(value);
    data = value.attr("data");
  }
  py::array array = Numpy().attr("asarray")(data);
  const py::dtype dtype = array.dtype();
  if (dtype.equal(py::dtype::of<double>())) return {array, TElement::Float64, mask, {}};
  if (dtype.equal(py::dtype::of<float>())) return {array, TElement::Float32, mask, {}};
  if (dtype.equal(py::dtype::of<long double>())) return {array, TElement::LongDouble, mask, {}};
  const char kind = dtype.kind();
  if (kind == 'O') return ObjectArray(array, mask);
  if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f')
    throw py::type_error(std::string(name) + ": expected real numbers, got an array of " +
                         std::string(py::str(py::handle(dtype))));
  return {Numpy().attr("asarray")(array, "float64"), TElement::Float64, mask, {}};
}

TRealArray Float64Array(py::handle value, const char* name) {
  TRealArray real = RealArray(value, name);
  if (real.Element != TElement::Float64) {
    real.Array = Numpy().attr("asarray")(real.Array, "float64");
    real.Element = TElement::Float64;
  }
  return real;
}

TShape BroadcastShape(const TRealArray* inputs, std::size_t count) {
  py::list shapes;
  for (std::size_t k = 0; k < count; ++k) shapes.append(inputs[k].Array.attr("shape"));
  const py::tuple shape = Numpy().attr("broadcast_shapes")(*shapes);
  TShape result;
  for (py::handle extent : shape) result.push_back(extent.cast<std::ptrdiff_t>());
  return result;
}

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

py::object BroadcastMask(const TRealArray* inputs, std::size_t count, const TShape& shape) {
  py::object mask = py::none();
  for (std::size_t k = 0; k < count; ++k) {
    if (inputs[k].Mask.is_none()) continue;
    if (mask.is_none()) mask = Numpy().attr("zeros")(ShapeTuple(shape), "bool");
    Numpy().attr("logical_or")(mask, inputs[k].Mask, py::arg("out") = mask);
  }
  return mask;
}

py::object Result(const py::array& out, const py::object& mask) {
  if (mask.is_none()) return out.ndim() == 0 ? py::object(out[py::tuple()]) : py::object(out);
  py::object masked =
      Numpy().attr("ma").attr("MaskedArray")(out, py::arg("mask") = mask.attr("copy")());
  return out.ndim() == 0 ? py::object(masked[py::tuple()]) : masked;
}

void RaiseElementFailure(std::size_t index, const TShape& shape, const TRealArray* inputs,
                         const char* const* names, const long double* values, std::size_t count,
                         const std::string& reason) {
  std::string shown, because;
  for (std::size_t k = 0; k < count; ++k) {
    const TBadElement* bad = BadElement(inputs[k], index, shape);
    const std::string value =
        bad ? std::string(py::repr(bad->Value))
            : std::string(py::repr(py::float_(static_cast<double>(values[k]))));
    shown += (k ? ", " : "") + std::string(names[k]) + " " + value;
    if (bad && because.empty()) because = std::string(names[k]) + " " + value + " " + bad->Reason;
  }
  if (because.empty()) because = EscapedText(reason);
  const py::object where = ElementIndex(index, shape);
  const std::string prefix =
      shape.empty() ? shown : "element " + std::string(py::repr(where)) + " (" + shown + ")";
  RaiseConvertError(prefix + ": " + because, where);
}

py::object UtmZones(py::handle lon) {
  const TCallInputs<1> inputs({RealArray(lon, "lon")}, {"longitude"});
  py::array_t<std::int64_t> zones = NewOutput<std::int64_t>(inputs.Shape());
  std::int64_t* out = zones.mutable_data();
  TFirstFailure<1> failure(TErrorMode::Raise);
  {
    py::gil_scoped_release release;
    RunChunks(inputs.Loop().Count(), 1, [&](std::size_t begin, std::size_t end) {
      inputs.Loop().ForEach(begin, end, [&](std::size_t i, const std::array<long double, 1>& v) {
        try {
          out[i] = inputs.Masked(i) ? 0 : UtmZone(v[0]);
          return true;
        } catch (const Exception& e) {
          return failure.Record(i, v, e.what());
        }
      });
    });
  }
  if (failure.Any()) inputs.Raise(failure);
  return inputs.Result(zones);
}

py::object AngleTexts(py::handle values, TAngleMask mask, int decimals) {
  const TCallInputs<1> inputs({RealArray(values, "values")}, {"value"});
  std::vector<std::string> texts(inputs.Loop().Count());
  TFirstFailure<1> failure(TErrorMode::Raise);
  {
    py::gil_scoped_release release;
    RunChunks(inputs.Loop().Count(), 1, [&](std::size_t begin, std::size_t end) {
      inputs.Loop().ForEach(begin, end, [&](std::size_t i, const std::array<long double, 1>& v) {
        if (inputs.Masked(i)) return true;
        try {
          const char* what = IsLatFormat(mask) ? "latitude" : "value";
          RequireFinite(what, v[0], kDegreeDecimals);
          // A latitude layout would show a value beyond 90 degrees reduced into
          // a plausible latitude: refused, as kestrane-convert refuses it.
          if (IsLatFormat(mask) && !(std::fabs(v[0]) <= 90))
            throw EConvertError(RefusalText(what, v[0], kDegreeDecimals, "lies beyond 90 degrees"));
          texts[i] = *AngleToText(v[0], mask, decimals);
          return true;
        } catch (const Exception& e) {
          return failure.Record(i, v, e.what());
        }
      });
    });
  }
  if (failure.Any()) inputs.Raise(failure);
  py::list flat;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (inputs.Masked(i)) {
      flat.append(py::none());
      continue;
    }
    const std::string& text = texts[i];
    flat.append(py::reinterpret_steal<py::str>(
        PyUnicode_DecodeLatin1(text.data(), static_cast<py::ssize_t>(text.size()), nullptr)));
  }
  return NestedList(flat, inputs.Shape());
}

py::object ReadAngles(py::handle texts, TAngleMask mask, int decimals, TErrorMode mode) {
  // The texts in Latin-1, the library's own.
  TTextArray in =
      TextArray(texts, TTextEncoding::Latin1, " has a character that is not in any angle format");
  py::array_t<double> result = NewOutput<double>(in.Shape);
  double* out = result.mutable_data();
  std::size_t firstIndex = in.Texts.size();
  {
    py::gil_scoped_release release;
    TCallerFloatEnvironment caller;
    InitFloatEnvironment();
    const auto read = [&](std::string_view text) { return *TextToAngle(text, mask, decimals); };
    for (std::size_t i = 0; i < in.Texts.size(); ++i) {
      if (in.Masked(i)) {
        out[i] = kNan;
        continue;
      }
      if (in.Refusals[i].empty()) {
        std::string message;
        if (const auto angle = ReadText(in.Texts[i], read, message)) {
          out[i] = static_cast<double>(*angle);
          continue;
        }
        in.Refusals[i] = EscapedText(Latin1ToUtf8(message));  // it quotes the Latin-1 text
      }
      out[i] = kNan;
      if (mode == TErrorMode::Raise) {
        firstIndex = i;
        break;
      }
    }
  }
  if (firstIndex < in.Texts.size()) RaiseAt(firstIndex, in.Shape, in.Refusals[firstIndex]);
  return Result(result, in.Mask);
}

py::object MgrsReferences(py::handle lat, py::handle lon, const TMgrs& mgrs, int resolution,
                          TMgrsLayout layout, py::handle threads, TErrorMode mode) {
  const unsigned threadCount = ThreadCount(threads);
  const TCallInputs<2> inputs({RealArray(lat, "lat"), RealArray(lon, "lon")},
                              {"latitude", "longitude"});
  std::vector<std::string> texts(inputs.Loop().Count());
  TFirstFailure<2> failure(mode);
  {
    py::gil_scoped_release release;
    RunChunks(inputs.Loop().Count(), threadCount, [&](std::size_t begin, std::size_t end) {
      if (failure.Skips(begin)) return;
      inputs.Loop().ForEach(begin, end, [&](std::size_t i, const std::array<long double, 2>& v) {
        if (inputs.Masked(i)) return true;
        try {
          texts[i] = mgrs.Reference(v[0], v[1], resolution, layout);
          return true;
        } catch (const Exception& e) {
          return failure.Record(i, v, e.what());
        }
      });
    });
  }
  if (failure.Any() && mode == TErrorMode::Raise) inputs.Raise(failure);
  // A numpy array of str as wide as the longest (the texts are ASCII): one
  // UCS-4 unit per character, the rest of each element zero.
  std::size_t width = 1;
  for (const std::string& text : texts) width = std::max(width, text.size());
  const TShape& shape = inputs.Shape();
  py::array out(py::dtype("<U" + std::to_string(width)),
                std::vector<py::ssize_t>(shape.begin(), shape.end()));
  auto* units = static_cast<std::uint32_t*>(out.mutable_data());
  std::fill(units, units + texts.size() * width, 0u);
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t k = 0; k < texts[i].size(); ++k)
      units[i * width + k] = static_cast<unsigned char>(texts[i][k]);
  return inputs.Result(out);
}

py::tuple ReadMgrsReferences(py::handle texts, const TMgrs& mgrs, TMgrsPoint point,
                             py::handle threads, TErrorMode mode) {
  const unsigned threadCount = ThreadCount(threads);
  TTextArray in = TextArray(texts, TTextEncoding::Utf8, " has a character that UTF-8 cannot hold");
  py::array_t<double> latitudes = NewOutput<double>(in.Shape),
                      longitudes = NewOutput<double>(in.Shape);
  double* lat = latitudes.mutable_data();
  double* lon = longitudes.mutable_data();
  {
    py::gil_scoped_release release;
    RunChunks(in.Texts.size(), threadCount, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        lat[i] = lon[i] = kNan;
        if (in.Masked(i) || !in.Refusals[i].empty()) continue;
        try {
          // The library quotes the text it refuses in a message that is safe
          // as it stands (a NUL in it written \x00).
          const TMgrsLocation at = mgrs.Read(in.Texts[i], point);
          lat[i] = static_cast<double>(at.Latitude);
          lon[i] = static_cast<double>(at.Longitude);
        } catch (const Exception& e) {
          in.Refusals[i] = e.what();
        }
      }
    });
  }
  if (mode == TErrorMode::Raise)
    for (std::size_t i = 0; i < in.Texts.size(); ++i)
      if (!in.Masked(i) && !in.Refusals[i].empty()) RaiseAt(i, in.Shape, in.Refusals[i]);
  return py::make_tuple(Result(latitudes, in.Mask), Result(longitudes, in.Mask));
}

}  // namespace kestrane::python
