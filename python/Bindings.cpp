// The Python module kestrane (its extension kestrane._kestrane): the
// library's transverse Mercator projection, UTM zones and angle texts over
// numpy arrays.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "Arguments.h"
#include "Arrays.h"
#include "Crs.h"
#include "Docstrings.h"
#include "GridBindings.h"
#include "TypeNames.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/GridPresets.h"
#include "kestrane/Mgrs.h"
#include "kestrane/NumberText.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/TransverseMercatorArrays.h"
#include "kestrane/Version.h"
#include "kestrane/Zones.h"

namespace kestrane::python {
namespace {

std::array<long double, 4> Grid(const TGridCoordinates& g) {
  return {g.Easting, g.Northing, g.Convergence, g.Scale};
}
std::array<long double, 4> Geographic(const TGeographicCoordinates& g) {
  return {g.Latitude, g.Longitude, g.Convergence, g.Scale};
}

// Counts a call's points where Redfearn's series are off by more than a
// millimetre (TTransverseMercator::RedfearnErrorBeyondMillimetre), from any
// number of threads, and warns of them once when the call is done.
class TRedfearnCount {
public:
  void Take(const TTransverseMercator& projection, long double longitude, TConversionWay way) {
    if (projection.Method() == pmRedfearn && projection.RedfearnErrorBeyondMillimetre(longitude, way))
      counts_[way].fetch_add(1, std::memory_order_relaxed);
  }
  // warnings.warn (UserWarning) with the count and the bound of each way met;
  // where the warnings filter makes it an error, that error is raised.
  void Warn() const {
    const std::uint64_t forward = counts_[cwForward].load(), reverse = counts_[cwReverse].load();
    if (!forward && !reverse) return;
    const std::uint64_t count = std::max(forward, reverse);
    std::string where;
    if (forward) where = FixedPointText(kRedfearnForwardReach.Millimetre, 2) + " degrees or more from the central meridian";
    if (reverse)
      where += (forward ? " (forward), or " : "") + FixedPointText(kRedfearnReverseReach.Millimetre, 2) +
               " degrees or more (grid to latitude and longitude)";
    const std::string message = std::to_string(count) + (count == 1 ? " point lies " : " points lie ") + where +
                                ", where Redfearn's series are off by more than a millimetre (less than a "
                                "metre): method=\"kruger\" is exact there";
    if (PyErr_WarnEx(PyExc_UserWarning, message.c_str(), 1) < 0) throw py::error_already_set();
  }

private:
  std::atomic<std::uint64_t> counts_[2] = {};
};

// The preset keyword of a call: preset= or its alias datum=.
TKeyword PresetKeyword(py::object preset, py::object datum) {
  const bool presetGiven = !preset.is(PresetDefault()), datumGiven = !datum.is(DatumDefault());
  return OneOf({std::move(preset), "preset", presetGiven}, {std::move(datum), "datum", datumGiven});
}

TKeyword DecimalsKeyword(py::object decimals, py::object pods) {
  const bool decimalsGiven = !decimals.is_none(), podsGiven = !pods.is_none();
  return OneOf({std::move(decimals), "decimals", decimalsGiven},
               {std::move(pods), "pods", podsGiven});
}

// The keywords TransverseMercator keeps, in the order its repr shows them.
constexpr const char* kKeptKeywords[] = {
    "a", "invf", "k0", "false_easting", "false_northing", "central_meridian", "zone"};

// kestrane.TransverseMercator: the grid definition, and the arguments it was
// built from for its repr and its pickle.
class TPyTransverseMercator {
public:
  TPyTransverseMercator(TKeyword preset, py::object a, py::object invf, py::object k0,
                        py::object falseEasting, py::object falseNorthing,
                        py::object centralMeridian, py::object zone, py::object method,
                        TArrayPrecision precision)
      : grid_(GridDefinition({preset, a, invf, k0, falseEasting, falseNorthing, method},
                             {centralMeridian, "central_meridian", zone, "zone"})),
        precision_(precision) {
    const py::object values[] = {a, invf, k0, falseEasting, falseNorthing, centralMeridian, zone};
    for (std::size_t k = 0; k < std::size(values); ++k)
      if (!values[k].is_none()) given_[kKeptKeywords[k]] = values[k];
    if (precision == apDouble)
      arrays_ = std::make_shared<const TTransverseMercatorArrays>(grid_.Projection(), apDouble);
  }

  const TTransverseMercator& Projection() const { return grid_.Projection(); }
  // The double-precision path's projection over arrays (precision="double").
  const TTransverseMercatorArrays* Arrays() const { return arrays_.get(); }
  std::string Precision() const { return PrecisionName(precision_); }
  const TGridDefinition& Grid() const { return grid_; }
  // The preset's own name ("GRS80 South" for "grs80 south").
  std::string Preset() const { return std::string(grid_.Preset().Name); }
  std::string Method() const { return std::string(ProjectionMethodName(grid_.Method())); }

  // The arguments it was built from, by keyword (those given, and the method).
  py::dict Arguments() const {
    py::dict kwargs;
    for (auto [keyword, value] : given_) kwargs[keyword] = value;
    kwargs["method"] = Method();
    // Only where it is not the default, so that the first versions load what
    // the default pickles as.
    if (precision_ != apExtended) kwargs["precision"] = Precision();
    return kwargs;
  }

  std::string Repr() const {
    std::string text = "kestrane.TransverseMercator(" + std::string(py::repr(py::str(Preset())));
    for (auto [keyword, value] : Arguments())
      text += ", " + keyword.cast<std::string>() + "=" + std::string(py::repr(value));
    return text + ")";
  }

  // The state it pickles as, (preset, keywords), and back.
  py::tuple State() const { return py::make_tuple(Preset(), Arguments()); }
  static TPyTransverseMercator FromState(const py::tuple& state) {
    if (state.size() != 2 || !py::isinstance<py::dict>(state[1]))
      throw py::value_error("kestrane.TransverseMercator: bad pickled state");
    const py::dict kwargs = state[1];
    for (auto [keyword, value] : kwargs) {
      const std::string name = py::str(keyword);
      if (name != "method" && name != "precision" &&
          std::find(std::begin(kKeptKeywords), std::end(kKeptKeywords), name) ==
              std::end(kKeptKeywords))
        throw py::value_error("kestrane.TransverseMercator: bad pickled state (" + name + ")");
    }
    const auto get = [&](const char* keyword) -> py::object {
      return kwargs.contains(keyword) ? py::object(kwargs[keyword]) : py::object(py::none());
    };
    return TPyTransverseMercator({state[0], "preset", true}, get("a"), get("invf"), get("k0"),
                                 get("false_easting"), get("false_northing"),
                                 get("central_meridian"), get("zone"),
                                 kwargs.contains("method") ? get("method") : py::str("redfearn"),
                                 kwargs.contains("precision") ? python::Precision(get("precision"))
                                                              : apExtended);
  }

private:
  TGridDefinition grid_;
  TArrayPrecision precision_;
  std::shared_ptr<const TTransverseMercatorArrays> arrays_;
  py::dict given_;
};

// The message of an error a call throws (the arrays' ThrowForward and
// ThrowReverse for a refused point's status).
template <class Call>
std::string MessageOf(Call call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

py::tuple ForwardArrays(const TTransverseMercatorArrays& arrays, py::handle lat, py::handle lon,
                        py::handle threads, const std::string& errors) {
  return ConvertRuns(
      lat, lon, {"latitude", "longitude"}, threads, errors,
      [&arrays](std::size_t n, TDoublesIn a, TDoublesIn b, const std::array<TDoublesOut, 4>& o,
                TStatusesOut status) { arrays.Forward(n, a, b, o[0], o[1], o[2], o[3], status); },
      [&arrays](TPointStatus status, const std::array<long double, 2>& v) {
        return MessageOf([&] {
          arrays.ThrowForward(status, static_cast<double>(v[0]), static_cast<double>(v[1]));
        });
      });
}

py::tuple ReverseArrays(const TTransverseMercatorArrays& arrays, py::handle easting,
                        py::handle northing, py::handle threads, const std::string& errors) {
  return ConvertRuns(
      easting, northing, {"easting", "northing"}, threads, errors,
      [&arrays](std::size_t n, TDoublesIn a, TDoublesIn b, const std::array<TDoublesOut, 4>& o,
                TStatusesOut status) { arrays.Reverse(n, a, b, o[0], o[1], o[2], o[3], status); },
      [&arrays](TPointStatus status, const std::array<long double, 2>& v) {
        return MessageOf([&] {
          arrays.ThrowReverse(status, static_cast<double>(v[0]), static_cast<double>(v[1]));
        });
      });
}

py::dict GridPresetsDict() {
  py::dict presets;
  for (const TGridPreset& preset : GridPresets()) {
    py::dict values;
    values["a"] = static_cast<double>(preset.A);
    values["invf"] = static_cast<double>(preset.InverseFlattening);
    values["k0"] = static_cast<double>(preset.K0);
    values["false_easting"] = static_cast<double>(preset.FalseEasting);
    values["false_northing"] = static_cast<double>(preset.FalseNorthing);
    presets[py::str(std::string(preset.Name))] = values;
  }
  return presets;
}

// MGRS on WGS 84, built once.
const TMgrs& Mgrs() {
  static const TMgrs mgrs;
  return mgrs;
}

// resolution=: one of MGRS's, in metres.
int MgrsResolution(py::handle resolution) {
  const std::optional<long long> whole = WholeNumber(resolution);
  if (!whole) throw py::type_error("resolution: expected a whole number of metres");
  for (int metres : kMgrsResolutions)
    if (*whole == metres) return metres;
  RaiseParameterError("resolution: " + std::string(py::str(resolution)) +
                      " is not an MGRS resolution (1, 10, 100, 1000, 10000 or 100000 metres)");
}

py::object ObjectOf(py::handle handle) {
  return py::reinterpret_borrow<py::object>(handle);
}

}  // namespace
}  // namespace kestrane::python

PYBIND11_MODULE(_kestrane, m) {
  using namespace kestrane;
  using namespace kestrane::python;
  using py::arg;

  m.doc() = kModuleDoc;
  m.attr("__version__") = Version();
  Numpy();  // imported here, under the import lock, and not first in a call
  AddErrors(m);
  AddGrids(m);

  const py::dict presets = GridPresetsDict();
  m.attr("GRID_PRESETS") = presets;
  m.attr("DATUMS") = presets;  // the first versions' name, the same dict

  py::class_<TPyTransverseMercator> projection(m, "TransverseMercator", kTransverseMercatorDoc);
  // Named, and pickled, as kestrane.TransverseMercator, where the package
  // offers it and where the first versions' pickles find it.
  projection.attr("__module__") = "kestrane";
  projection
      .def(py::init([](TText preset, TText datum, TOptionalNumber a, TOptionalNumber invf,
                       TOptionalNumber k0, TOptionalNumber falseEasting, TOptionalNumber falseNorthing,
                       TOptionalNumber centralMeridian, TOptionalInt zone, TText method,
                       TText precision) {
             return TPyTransverseMercator(PresetKeyword(std::move(preset), std::move(datum)), a,
                                          invf, k0, falseEasting, falseNorthing, centralMeridian,
                                          zone, method, Precision(precision));
           }),
           arg("preset") = ObjectOf(PresetDefault()), py::kw_only(),
           arg("datum") = ObjectOf(DatumDefault()), arg("a") = py::none(), arg("invf") = py::none(),
           arg("k0") = py::none(), arg("false_easting") = py::none(),
           arg("false_northing") = py::none(), arg("central_meridian") = py::none(),
           arg("zone") = py::none(), arg("method") = "redfearn", arg("precision") = "extended")
      .def(
          "forward",
          [](const TPyTransverseMercator& self, TArrayLike lat, TArrayLike lon, TOptionalInt threads,
             const std::string& errors) {
            if (const TTransverseMercatorArrays* arrays = self.Arrays())
              return ForwardArrays(*arrays, lat, lon, threads, errors);
            const TTransverseMercator& tm = self.Projection();
            TRedfearnCount redfearn;
            py::tuple result = ConvertPoints(lat, lon, {"latitude", "longitude"}, threads, errors,
                                             [&tm, &redfearn](long double x, long double y) {
                                               const TGridCoordinates g = tm.Forward(x, y);
                                               redfearn.Take(tm, y, cwForward);
                                               return Grid(g);
                                             });
            redfearn.Warn();
            return result;
          },
          arg("lat"), arg("lon"), py::kw_only(), arg("threads") = py::none(),
          arg("errors") = "raise", kForwardDoc)
      .def(
          "reverse",
          [](const TPyTransverseMercator& self, TArrayLike easting, TArrayLike northing,
             TOptionalInt threads, const std::string& errors) {
            if (const TTransverseMercatorArrays* arrays = self.Arrays())
              return ReverseArrays(*arrays, easting, northing, threads, errors);
            const TTransverseMercator& tm = self.Projection();
            TRedfearnCount redfearn;
            py::tuple result = ConvertPoints(easting, northing, {"easting", "northing"}, threads, errors,
                                             [&tm, &redfearn](long double x, long double y) {
                                               const TGeographicCoordinates g = tm.Reverse(x, y);
                                               redfearn.Take(tm, g.Longitude, cwReverse);
                                               return Geographic(g);
                                             });
            redfearn.Warn();
            return result;
          },
          arg("easting"), arg("northing"), py::kw_only(), arg("threads") = py::none(),
          arg("errors") = "raise", kReverseDoc)
      .def(
          "_line",
          [](const TPyTransverseMercator& self, bool fromGrid, py::handle a1, py::handle b1,
             py::handle a2, py::handle b2, py::handle threads, const std::string& errors) {
            return LineQuantities(self.Grid(), fromGrid, a1, b1, a2, b2, threads, errors);
          },
          arg("from_grid"), arg("a1"), arg("b1"), arg("a2"), arg("b2"), py::kw_only(),
          arg("threads") = py::none(), arg("errors") = "raise")
      .def_property_readonly("preset", &TPyTransverseMercator::Preset,
                             "The grid preset it starts from, by its own name.")
      .def_property_readonly("datum", &TPyTransverseMercator::Preset,
                             "Another name of ``preset`` (the first versions').")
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
      .def_property_readonly("method", &TPyTransverseMercator::Method, "'redfearn' or 'kruger'.")
      .def_property_readonly("precision", &TPyTransverseMercator::Precision,
                             "'extended' (the method in 80-bit arithmetic) or 'double' (Krüger's "
                             "series in double precision, several points at a time).")
      .def("__repr__", &TPyTransverseMercator::Repr)
      .def(py::pickle(
          [](const TPyTransverseMercator& t) { return t.State(); },
          [](const py::tuple& state) { return TPyTransverseMercator::FromState(state); }))
      // The same for every protocol: a new instance and its state, as protocol
      // 2 and above pickle it by default. (Protocols 0 and 1 would otherwise
      // build it through object.__new__, which a pybind11 class refuses.)
      .def("__reduce__", [](const py::object& self) {
        static const py::handle newObject =
            py::object(py::module_::import("copyreg").attr("__newobj__")).release();
        return py::make_tuple(newObject, py::make_tuple(py::type::handle_of(self)),
                              self.cast<const TPyTransverseMercator&>().State());
      });

  m.def("utm_zone", [](TArrayLike lon) { return TArrayResult(UtmZones(lon)); }, arg("lon"), kUtmZoneDoc);

  // The native halves of kestrane.Transformer and kestrane.Geod (crs.py).
  py::class_<TPyChain>(m, "_Chain")
      .def(py::init([](py::handle from, py::handle to, py::handle epoch, py::handle toEpoch, py::handle grid,
                       py::handle gridFrom, py::handle gridTo, py::handle geoid, const std::string& heightIn,
                       const std::string& heightOut, py::handle geoidError, const std::string& interpolation) {
             return TPyChain(from, to, epoch, toEpoch,
                             {grid, gridFrom, gridTo, geoid, geoidError, heightIn, heightOut, interpolation});
           }),
           arg("crs_from"), arg("crs_to"), arg("epoch"), arg("to_epoch"), arg("grid"), py::kw_only(),
           arg("grid_from") = py::none(), arg("grid_to") = py::none(), arg("geoid") = py::none(),
           arg("height_in") = "ellipsoidal", arg("height_out") = "ellipsoidal", arg("geoid_error") = py::none(),
           arg("geoid_interpolation") = "bilinear")
      .def("transform", &TPyChain::Transform, arg("a"), arg("b"), arg("c"), py::kw_only(),
           arg("threads") = py::none(), arg("errors") = "raise")
      .def_property_readonly("source", [](const TPyChain& c) { return TPyChain::Describe(c.From()); })
      .def_property_readonly("target", [](const TPyChain& c) { return TPyChain::Describe(c.To()); });
  {
    py::list codes;
    for (const TCrsCode& c : CrsCodes()) codes.append(c.Code);
    m.attr("CRS_CODES") = py::tuple(codes);
  }
  m.def("_describe_crs", [](py::handle crs) {
    const TPyChain chain(crs, crs, py::none(), py::none(), TPyChainFiles{});
    return TPyChain::Describe(chain.From());
  });
  py::class_<TPyGeodesic>(m, "_Geodesic")
      .def(py::init<double, double>(), arg("a"), arg("f"))
      .def("inverse", &TPyGeodesic::Inverse, arg("lat1"), arg("lon1"), arg("lat2"), arg("lon2"),
           py::kw_only(), arg("signed_azimuths") = false, arg("threads") = py::none(),
           arg("errors") = "raise")
      .def("direct", &TPyGeodesic::Direct, arg("lat1"), arg("lon1"), arg("azimuth"),
           arg("distance"), py::kw_only(), arg("signed_azimuths") = false,
           arg("threads") = py::none(), arg("errors") = "raise");

  m.def(
      "zone_to_zone",
      [](TArrayLike easting, TArrayLike northing, TOptionalInt fromZone, TOptionalInt toZone,
         TOptionalNumber fromCentralMeridian, TOptionalNumber toCentralMeridian, TText preset,
         TText datum, TOptionalNumber a, TOptionalNumber invf, TOptionalNumber k0, TOptionalNumber falseEasting,
         TOptionalNumber falseNorthing, TText method, TOptionalInt threads,
         const std::string& errors) {
        const TGridKeywords grid{PresetKeyword(std::move(preset), std::move(datum)),
                                 std::move(a),
                                 std::move(invf),
                                 std::move(k0),
                                 std::move(falseEasting),
                                 std::move(falseNorthing),
                                 std::move(method)};
        const TGridDefinition from = GridDefinition(
            grid, {fromCentralMeridian, "from_central_meridian", fromZone, "from_zone"});
        const TGridDefinition to =
            GridDefinition(grid, {toCentralMeridian, "to_central_meridian", toZone, "to_zone"});
        const TZoneToZone zones(from.Projection(), to.Projection());
        TRedfearnCount redfearn;
        py::tuple result = ConvertPoints(easting, northing, {"easting", "northing"}, threads, errors,
                                         [&zones, &redfearn](long double x, long double y) {
                                           // TZoneToZone's two steps, the point between them counted.
                                           const TGeographicCoordinates g = zones.From().Reverse(x, y);
                                           const TGridCoordinates moved = zones.To().Forward(g.Latitude, g.Longitude);
                                           redfearn.Take(zones.From(), g.Longitude, cwReverse);
                                           redfearn.Take(zones.To(), g.Longitude, cwForward);
                                           return Grid(moved);
                                         });
        redfearn.Warn();
        return result;
      },
      arg("easting"), arg("northing"), py::kw_only(), arg("from_zone") = py::none(),
      arg("to_zone") = py::none(), arg("from_central_meridian") = py::none(),
      arg("to_central_meridian") = py::none(), arg("preset") = ObjectOf(PresetDefault()),
      arg("datum") = ObjectOf(DatumDefault()), arg("a") = py::none(), arg("invf") = py::none(),
      arg("k0") = py::none(), arg("false_easting") = py::none(), arg("false_northing") = py::none(),
      arg("method") = "redfearn", arg("threads") = py::none(), arg("errors") = "raise",
      kZoneToZoneDoc);

  m.def(
      "mgrs",
      [](TArrayLike lat, TArrayLike lon, TInt resolution, bool spaced, TOptionalInt threads,
         const std::string& errors) {
        const TErrorMode mode = ErrorMode(errors);
        return TArrayResult(MgrsReferences(lat, lon, Mgrs(), MgrsResolution(resolution),
                                           spaced ? mlSpaced : mlCompact, threads, mode));
      },
      arg("lat"), arg("lon"), arg("resolution") = 1, py::kw_only(), arg("spaced") = false,
      arg("threads") = py::none(), arg("errors") = "raise", kMgrsDoc);
  m.def(
      "from_mgrs",
      [](TArrayLike texts, bool centre, TOptionalInt threads, const std::string& errors) {
        const TErrorMode mode = ErrorMode(errors);
        return ReadMgrsReferences(texts, Mgrs(), centre ? mpCentre : mpSouthWest, threads, mode);
      },
      arg("texts"), arg("centre") = false, py::kw_only(), arg("threads") = py::none(),
      arg("errors") = "raise", kFromMgrsDoc);

  m.def(
      "angle_text",
      [](TArrayLike values, const std::string& mask, TInt decimals, TOptionalInt pods) {
        const TAngleMask format = AngleMask(mask);
        return TArrayResult(AngleTexts(values, format,
                                       DecimalPlaces(DecimalsKeyword(std::move(decimals), std::move(pods)))));
      },
      arg("values"), arg("mask") = "LatDMS", py::arg_v("decimals", py::none(), "4"), py::kw_only(),
      arg("pods") = py::none(), kAngleTextDoc);
  m.def(
      "read_angle",
      [](TArrayLike texts, const std::string& mask, TInt decimals, TOptionalInt pods,
         const std::string& errors) {
        const TAngleMask format = AngleMask(mask);
        const int places = DecimalPlaces(DecimalsKeyword(std::move(decimals), std::move(pods)));
        return TArrayResult(ReadAngles(texts, format, places, ErrorMode(errors)));
      },
      arg("texts"), arg("mask") = "LatDMS", py::arg_v("decimals", py::none(), "4"), py::kw_only(),
      arg("pods") = py::none(), arg("errors") = "raise", kReadAngleDoc);
}
