// kestrane.HorizontalGrid, kestrane.GeoidGrid and kestrane.shift: the
// library's grid files (NTv2, GeoTIFF, GTX) over numpy arrays.

#include "GridBindings.h"

#include <array>
#include <memory>
#include <string>

#include "Arrays.h"
#include "TypeNames.h"
#include "kestrane/Grids.h"
#include "kestrane/QuotedInput.h"

namespace kestrane::python {
namespace {

using py::arg;

constexpr const char* kHorizontalGridDoc = R"(A grid file of latitude and longitude shifts, read once.

HorizontalGrid(path) reads an NTv2 (.gsb) or GeoTIFF file, its format told by
its content. It shifts points as PROJ's hgridshift does: bilinear in the finest
sub-grid that holds the point; reverse() iterates the way back (EPSG's method
9615). A point outside every sub-grid raises ConvertError (or is NaN with
errors="nan"); a file that cannot be used raises GridFileError.)";

constexpr const char* kGeoidGridDoc = R"(A geoid model read once: N, the geoid's height above the ellipsoid.

GeoidGrid(path, interpolation="bilinear") reads a GTX file, a GeoTIFF of geoid
undulations, or Geoscience Australia's NTv2 form of AUSGeoid2020 and AUSGeoid09
(or AUSGeoid2020's uncertainty grid, whose values are N's uncertainty). N is
bilinear between the nodes (as PROJ's vgridshift), or bicubic with
interpolation="bicubic" (as Geoscience Australia's and DynAdjust's tools offer).
geoid_height(lat, lon, h) is H = h - N, vgridshift's direction, and
ellipsoidal_height(lat, lon, H) is h = H + N.)";

constexpr const char* kShiftDoc = R"(shift(lat, lon, grid, *, inverse=False, threads=None, errors="raise")

The points shifted by a horizontal grid file (a HorizontalGrid, or the path of
one, read for the call): (lat, lon) as float64 arrays of the broadcast shape.)";

TGridInterpolation InterpolationOf(const std::string& name) {
  if (name == "bilinear") return giBilinear;
  if (name == "bicubic") return giBicubic;
  throw py::value_error("interpolation: unknown interpolation '" + name + "' (bilinear or bicubic)");
}

std::string FormatName(TGridFormat format) {
  switch (format) {
    case gfNtv2:
      return "NTv2";
    case gfGeoTiff:
      return "GeoTIFF";
    case gfGtx:
      return "GTX";
  }
  return "";
}

py::tuple Shift(const THorizontalGrid& grid, py::handle lat, py::handle lon, bool inverse, py::handle threads,
                const std::string& errors) {
  return ConvertEach<2, 2>({lat, lon}, {"latitude", "longitude"}, threads, errors,
                           [&grid, inverse](const std::array<long double, 2>& v) {
                             const TLatitudeLongitude p =
                                 inverse ? grid.Reverse({v[0], v[1]}) : grid.Forward({v[0], v[1]});
                             return std::array<long double, 2>{p.Latitude, p.Longitude};
                           })
      .cast<py::tuple>();
}

// A grid file read, its failure naming the file as the other calls that take
// one do ("grid PATH: ...").
template <class Read>
auto ReadNamed(const std::string& path, const Read& read) {
  try {
    py::gil_scoped_release release;
    return read();
  } catch (const EGridFileError& e) {
    throw EGridFileError("grid " + ShownName(path) + ": " + e.what());
  }
}

std::shared_ptr<THorizontalGrid> ReadHorizontal(const std::string& path) {
  return ReadNamed(path, [&] { return std::make_shared<THorizontalGrid>(THorizontalGrid::ReadFile(path)); });
}

}  // namespace

void AddGrids(py::module_& m) {
  py::register_exception<EGridFileError>(m, "GridFileError", PyExc_ValueError)
      .attr("__module__") = "kestrane";  // as kestrane.ConvertError

  py::class_<THorizontalGrid, std::shared_ptr<THorizontalGrid>> horizontal(m, "HorizontalGrid", kHorizontalGridDoc);
  horizontal.attr("__module__") = "kestrane";
  horizontal.def(py::init(&ReadHorizontal), arg("path"))
      .def(
          "forward",
          [](const THorizontalGrid& g, TArrayLike lat, TArrayLike lon, TOptionalInt threads, const std::string& errors) {
            return Shift(g, lat, lon, false, threads, errors);
          },
          arg("lat"), arg("lon"), py::kw_only(), arg("threads") = py::none(), arg("errors") = "raise",
          "The points shifted from the grid's source datum to its target: (lat, lon).")
      .def(
          "reverse",
          [](const THorizontalGrid& g, TArrayLike lat, TArrayLike lon, TOptionalInt threads, const std::string& errors) {
            return Shift(g, lat, lon, true, threads, errors);
          },
          arg("lat"), arg("lon"), py::kw_only(), arg("threads") = py::none(), arg("errors") = "raise",
          "The points that forward() takes to (lat, lon), by iteration: (lat, lon).")
      .def_property_readonly("format", [](const THorizontalGrid& g) { return FormatName(g.File().Format()); },
                             "'NTv2' or 'GeoTIFF'.")
      .def_property_readonly("sub_grids", &THorizontalGrid::SubGridCount, "The number of sub-grids.");

  py::class_<TGeoidGrid, std::shared_ptr<TGeoidGrid>> geoid(m, "GeoidGrid", kGeoidGridDoc);
  geoid.attr("__module__") = "kestrane";
  geoid
      .def(py::init([](const std::string& path, const std::string& interpolation) {
             const TGridInterpolation how = InterpolationOf(interpolation);
             return ReadNamed(path, [&] { return std::make_shared<TGeoidGrid>(TGeoidGrid::ReadFile(path, how)); });
           }),
           arg("path"), arg("interpolation") = "bilinear")
      .def(
          "separation",
          [](const TGeoidGrid& g, TArrayLike lat, TArrayLike lon, TOptionalInt threads, const std::string& errors) {
            return TArrayResult(ConvertEach<2, 1>({lat, lon}, {"latitude", "longitude"}, threads, errors,
                                     [&g](const std::array<long double, 2>& v) {
                                       return std::array<long double, 1>{g.Separation({v[0], v[1]})};
                                     }));
          },
          arg("lat"), arg("lon"), py::kw_only(), arg("threads") = py::none(), arg("errors") = "raise",
          "N at the points, metres (float64 of the broadcast shape).")
      .def(
          "geoid_height",
          [](const TGeoidGrid& g, TArrayLike lat, TArrayLike lon, TArrayLike h, TOptionalInt threads,
             const std::string& errors) {
            return TArrayResult(ConvertEach<3, 1>({lat, lon, h}, {"latitude", "longitude", "height"}, threads, errors,
                                     [&g](const std::array<long double, 3>& v) {
                                       return std::array<long double, 1>{g.GeoidHeight({v[0], v[1]}, v[2])};
                                     }));
          },
          arg("lat"), arg("lon"), arg("h"), py::kw_only(), arg("threads") = py::none(), arg("errors") = "raise",
          "Heights above the geoid of ellipsoidal heights h: H = h - N.")
      .def(
          "ellipsoidal_height",
          [](const TGeoidGrid& g, TArrayLike lat, TArrayLike lon, TArrayLike height, TOptionalInt threads,
             const std::string& errors) {
            return TArrayResult(ConvertEach<3, 1>({lat, lon, height}, {"latitude", "longitude", "height"}, threads, errors,
                                     [&g](const std::array<long double, 3>& v) {
                                       return std::array<long double, 1>{g.EllipsoidalHeight({v[0], v[1]}, v[2])};
                                     }));
          },
          arg("lat"), arg("lon"), arg("height"), py::kw_only(), arg("threads") = py::none(),
          arg("errors") = "raise", "Ellipsoidal heights of heights above the geoid: h = H + N.")
      .def_property_readonly("format", [](const TGeoidGrid& g) { return FormatName(g.File().Format()); },
                             "'NTv2', 'GeoTIFF' or 'GTX'.")
      .def_property_readonly("interpolation",
                             [](const TGeoidGrid& g) { return g.Interpolation() == giBicubic ? "bicubic" : "bilinear"; },
                             "'bilinear' or 'bicubic'.");

  m.def(
      "shift",
      [](TArrayLike lat, TArrayLike lon, TGridArgument grid, bool inverse, TOptionalInt threads,
         const std::string& errors) {
        const std::shared_ptr<THorizontalGrid> g = py::isinstance<THorizontalGrid>(grid)
                                                       ? grid.cast<std::shared_ptr<THorizontalGrid>>()
                                                       : ReadHorizontal(py::str(grid).cast<std::string>());
        return Shift(*g, lat, lon, inverse, threads, errors);
      },
      arg("lat"), arg("lon"), arg("grid"), py::kw_only(), arg("inverse") = false, arg("threads") = py::none(),
      arg("errors") = "raise", kShiftDoc);
}

}  // namespace kestrane::python
