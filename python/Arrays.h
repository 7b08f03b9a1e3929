#pragma once
// The arrays of a call: its inputs read as numpy reads a ufunc's operands
// (any real dtype, object arrays such as pandas' nullable columns give them,
// numpy's masked arrays), broadcast against each other, walked by the point
// loop over threads (PointLoop.h), and its outputs: new float64 arrays, masked
// where an input is masked.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Arguments.h"
#include "PointLoop.h"
#include "kestrane/AngleMask.h"
#include "kestrane/Errors.h"
#include "kestrane/Mgrs.h"
#include "kestrane/TransverseMercatorArrays.h"

namespace kestrane::python {

// numpy, imported once and kept to the end of the process.
py::module_& Numpy();

using TShape = std::vector<std::ptrdiff_t>;

// An element of an object array that is no number: a missing value (None,
// pandas.NA, pandas.NaT) or anything float() refuses ('-33.66x'). The loop
// reads it as NaN; a failure there is reported as this element's.
struct TBadElement {
  std::size_t Index;  // in the input's own shape, flat
  py::object Value;
  const char* Reason;  // "is a missing value"
};

// An input array of real numbers, as np.asarray gives it: native float64,
// float32 and long double are read where they lie, whatever their strides;
// any other real dtype (bool, integers, float16, object holding numbers) is
// cast to float64 once, as a ufunc would. A masked array's data is read so,
// and its mask kept.
struct TRealArray {
  py::array Array;
  TElement Element = TElement::Float64;
  py::object Mask = py::none();  // a masked array's mask, of Array's shape
  std::vector<TBadElement> Bad;  // in the order of Index
};

TRealArray RealArray(py::handle value, const char* name);
// The same as float64 throughout: float32 and long double arrays are cast to
// float64 too, for the double-precision path, which reads doubles.
TRealArray Float64Array(py::handle value, const char* name);

// Helpers of TCallInputs over its K inputs.
TShape BroadcastShape(const TRealArray* inputs, std::size_t count);
TLoopInput LoopInput(const TRealArray& input, const TShape& shape);
// The inputs' masks over the broadcast shape, or None where no input is
// masked; a C-contiguous bool array.
py::object BroadcastMask(const TRealArray* inputs, std::size_t count, const TShape& shape);
// An output as a call returns it: masked by `mask` where that is not None,
// and its one value (a numpy scalar, or numpy.ma.masked) for a 0-dimensional
// shape, as a ufunc returns it.
py::object Result(const py::array& out, const py::object& mask);
// Raises ConvertError for element `index` of the broadcast shape: "element 3
// (latitude 95.0, longitude 151.0): latitude 95.000000000 lies beyond 90
// degrees"; its attribute `index` is the element's index.
[[noreturn]] void RaiseElementFailure(std::size_t index, const TShape& shape,
                                      const TRealArray* inputs, const char* const* names,
                                      const long double* values, std::size_t count,
                                      const std::string& reason);

template <class T>
py::array_t<T> NewOutput(const TShape& shape) {
  return py::array_t<T>(std::vector<py::ssize_t>(shape.begin(), shape.end()));
}

// The pages of `count` new outputs of `size` doubles each, touched by the
// calling thread before threads write them: the kernel takes the first
// writes to fresh pages from one thread at once much faster than from
// several (two threads faulting them in ran 5 % slower than one thread
// faulting them in first, 1,000,000 points).
inline void FaultIn(double* const* outputs, std::size_t count, std::size_t size) {
  constexpr std::size_t kPageDoubles = 4096 / sizeof(double);
  for (std::size_t k = 0; k < count; ++k)
    for (std::size_t i = 0; i < size; i += kPageDoubles) outputs[k][i] = 0;
}

// The inputs of a call over their broadcast shape (numpy's own ValueError
// where they do not broadcast).
template <std::size_t K>
class TCallInputs {
public:
  TCallInputs(std::array<TRealArray, K> inputs, std::array<const char*, K> names)
      : inputs_(std::move(inputs)),
        names_(names),
        shape_(BroadcastShape(inputs_.data(), K)),
        loop_(shape_, LoopInputs()),
        mask_(BroadcastMask(inputs_.data(), K, shape_)),
        masked_(mask_.is_none() ? nullptr : static_cast<const bool*>(py::array(mask_).data())) {}

  const TShape& Shape() const { return shape_; }
  const TBroadcastLoop<K>& Loop() const { return loop_; }
  // Whether element i (flat, in C order) is masked: it is neither converted
  // nor refused.
  bool Masked(std::size_t i) const { return masked_ && masked_[i]; }
  py::object Result(const py::array& out) const { return python::Result(out, mask_); }

  [[noreturn]] void Raise(const TFirstFailure<K>& failure) const {
    RaiseElementFailure(failure.Index(), shape_, inputs_.data(), names_.data(),
                        failure.Values().data(), K, failure.Reason());
  }

private:
  std::array<TLoopInput, K> LoopInputs() const {
    std::array<TLoopInput, K> loop;
    for (std::size_t k = 0; k < K; ++k) loop[k] = LoopInput(inputs_[k], shape_);
    return loop;
  }

  std::array<TRealArray, K> inputs_;
  std::array<const char*, K> names_;
  TShape shape_;
  TBroadcastLoop<K> loop_;
  py::object mask_;
  const bool* masked_;
};

// Converts every point of K broadcast inputs with convert(values), which
// returns N results or throws a kestrane::Exception for a point without an
// answer; the results are N new float64 outputs (masked where an input is),
// as a tuple, or the one output alone where N is 1. With TErrorMode::Raise the
// first point without an answer raises ConvertError; with Nan its outputs are
// NaN.
//
// convertBlock, where given, converts a block of up to kBlockPoints points at
// once, each as convert converts it, bit for bit, into the outputs' doubles
// (convertBlock(values, results, count), results std::array<double, N>), and
// throws where any of them has no answer: that block
// (or one with a masked point) is then converted point by point, so that each
// point is reported as convert reports it.
template <std::size_t K, std::size_t N, class Convert, class ConvertBlock = std::nullptr_t>
py::object ConvertEach(const std::array<py::handle, K>& values, std::array<const char*, K> names,
                       py::handle threads, const std::string& errors, const Convert& convert,
                       const ConvertBlock& convertBlock = nullptr) {
  const TErrorMode mode = ErrorMode(errors);
  const unsigned threadCount = ThreadCount(threads);
  const TCallInputs<K> inputs(
      [&]<std::size_t... k>(std::index_sequence<k...>) {
        return std::array<TRealArray, K>{RealArray(values[k], names[k])...};
      }(std::make_index_sequence<K>()),
      names);
  std::array<py::array_t<double>, N> outputs;
  std::array<double*, N> out;
  for (std::size_t k = 0; k < N; ++k) {
    outputs[k] = NewOutput<double>(inputs.Shape());
    out[k] = outputs[k].mutable_data();
  }
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  if (threadCount > 1) FaultIn(out.data(), N, inputs.Loop().Count());
  TFirstFailure<K> failure(mode);
  // Point i alone; false where the chunk should stop.
  const auto one = [&](std::size_t i, const std::array<long double, K>& v) {
    if (inputs.Masked(i)) {
      for (std::size_t k = 0; k < N; ++k) out[k][i] = kNan;
      return true;
    }
    try {
      const std::array<long double, N> r = convert(v);
      for (std::size_t k = 0; k < N; ++k) out[k][i] = static_cast<double>(r[k]);
      return true;
    } catch (const Exception& e) {
      for (std::size_t k = 0; k < N; ++k) out[k][i] = kNan;
      return failure.Record(i, v, e.what());
    }
  };
  {
    py::gil_scoped_release release;
    RunChunks(inputs.Loop().Count(), threadCount, [&](std::size_t begin, std::size_t end) {
      if (failure.Skips(begin)) return;
      if constexpr (std::is_same_v<ConvertBlock, std::nullptr_t>) {
        inputs.Loop().ForEach(begin, end, one);
      } else {
        std::array<std::array<long double, K>, kBlockPoints> block;
        std::array<std::array<double, N>, kBlockPoints> results;
        std::size_t first = begin, filled = 0;
        bool masked = false, stopped = false;
        // The block converted, or point by point; false where the chunk stops.
        const auto flush = [&] {
          bool converted = false;
          if (!masked) {
            try {
              convertBlock(block.data(), results.data(), filled);
              converted = true;
            } catch (const Exception&) {
            }
          }
          if (converted) {
            for (std::size_t j = 0; j < filled; ++j)
              for (std::size_t k = 0; k < N; ++k)
                out[k][first + j] = results[j][k];
          } else {
            for (std::size_t j = 0; j < filled && !stopped; ++j)
              stopped = !one(first + j, block[j]);
          }
          filled = 0, masked = false;
          return !stopped;
        };
        inputs.Loop().ForEach(begin, end, [&](std::size_t i, const std::array<long double, K>& v) {
          if (filled == 0) first = i;
          block[filled++] = v;
          masked = masked || inputs.Masked(i);
          return filled < kBlockPoints || flush();
        });
        if (filled > 0 && !stopped) flush();
      }
    });
  }
  if (failure.Any() && mode == TErrorMode::Raise) inputs.Raise(failure);
  if constexpr (N == 1) {
    return inputs.Result(outputs[0]);
  } else {
    py::tuple results(N);
    for (std::size_t k = 0; k < N; ++k) results[k] = inputs.Result(outputs[k]);
    return results;
  }
}

// ConvertEach of two inputs and four results, convert(x, y).
template <class Convert>
py::tuple ConvertPoints(py::handle x, py::handle y, std::array<const char*, 2> names,
                        py::handle threads, const std::string& errors, const Convert& convert) {
  return ConvertEach<2, 4>({x, y}, names, threads, errors,
                           [&convert](const std::array<long double, 2>& v) { return convert(v[0], v[1]); })
      .template cast<py::tuple>();
}

// Converts every point of two broadcast inputs, read as float64, a run at a
// time where they lie (TTransverseMercatorArrays, whose runs take numpy's byte
// strides as they are): call(count, in1, in2, out, status) converts a run of
// points into four outputs, refusing some; message(status, values) is the
// message of a point refused so. Masks, errors, threads and the outputs as
// ConvertEach's.
template <class Call, class Message>
py::tuple ConvertRuns(py::handle x, py::handle y, std::array<const char*, 2> names,
                      py::handle threads, const std::string& errors, const Call& call,
                      const Message& message) {
  const TErrorMode mode = ErrorMode(errors);
  const unsigned threadCount = ThreadCount(threads);
  const TCallInputs<2> inputs({Float64Array(x, names[0]), Float64Array(y, names[1])}, names);
  std::array<py::array_t<double>, 4> outputs;
  std::array<double*, 4> out;
  for (std::size_t k = 0; k < 4; ++k) {
    outputs[k] = NewOutput<double>(inputs.Shape());
    out[k] = outputs[k].mutable_data();
  }
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  const TBroadcastLoop<2>& loop = inputs.Loop();
  TFirstFailure<2> failure(mode);
  {
    py::gil_scoped_release release;
    RunChunks(loop.Count(), threadCount, [&](std::size_t begin, std::size_t end) {
      if (failure.Skips(begin)) return;
      std::vector<TPointStatus> status(end - begin);
      loop.ForEachRun(begin, end, [&](std::size_t i, const std::array<std::ptrdiff_t, 2>& at,
                                      std::size_t run) {
        const auto in = [&](std::size_t k) {
          return TDoublesIn{reinterpret_cast<const double*>(loop.Input(k).Data + at[k]),
                            loop.InnerStride(k)};
        };
        call(run, in(0), in(1),
             std::array<TDoublesOut, 4>{{{out[0] + i}, {out[1] + i}, {out[2] + i}, {out[3] + i}}},
             TStatusesOut{status.data() + (i - begin)});
        return true;
      });
      for (std::size_t i = begin; i < end; ++i) {
        if (inputs.Masked(i)) {
          for (std::size_t k = 0; k < 4; ++k) out[k][i] = kNan;
          continue;
        }
        const TPointStatus s = status[i - begin];
        if (s == psConverted) continue;
        std::array<long double, 2> values;
        loop.ForEach(i, i + 1, [&](std::size_t, const std::array<long double, 2>& v) {
          values = v;
          return true;
        });
        // Only the first refusal's message is shown, and only where it raises.
        const std::string reason = mode == TErrorMode::Raise ? message(s, values) : std::string();
        if (!failure.Record(i, values, reason.c_str())) return;
      }
    });
  }
  if (failure.Any() && mode == TErrorMode::Raise) inputs.Raise(failure);
  py::tuple results(4);
  for (std::size_t k = 0; k < 4; ++k) results[k] = inputs.Result(outputs[k]);
  return results;
}

// The UTM zone of each longitude (int64; 0 where masked).
py::object UtmZones(py::handle lon);

// The angle texts of `values` (nested lists of str of their shape, a str for
// a scalar; None where masked).
py::object AngleTexts(py::handle values, TAngleMask mask, int decimals);

// The angles read from `texts` (float64 of their shape, masked where they
// are).
py::object ReadAngles(py::handle texts, TAngleMask mask, int decimals, TErrorMode mode);

// The MGRS references of the points (a numpy array of str of their broadcast
// shape, masked where an input is; with TErrorMode::Nan a point without one
// is "").
py::object MgrsReferences(py::handle lat, py::handle lon, const TMgrs& mgrs, int resolution,
                          TMgrsLayout layout, py::handle threads, TErrorMode mode);

// The references read back: latitude and longitude (float64 of their shape,
// masked where they are; NaN for one that cannot be read with
// TErrorMode::Nan).
py::tuple ReadMgrsReferences(py::handle texts, const TMgrs& mgrs, TMgrsPoint point,
                             py::handle threads, TErrorMode mode);

}  // namespace kestrane::python
