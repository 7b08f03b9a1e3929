// kestrane._kestrane's datum chain between coordinate reference systems and
// its geodesics over numpy arrays: the native parts of kestrane.Transformer,
// kestrane.Geod and kestrane.TransverseMercator.line (kestrane/crs.py and
// kestrane/geod.py give them pyproj's shape).

#include "Crs.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Arrays.h"
#include "kestrane/Crs.h"
#include "kestrane/DatumChain.h"
#include "kestrane/DatumHeights.h"
#include "kestrane/Geodesic.h"
#include "kestrane/GridReductions.h"
#include "kestrane/Grids.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/Refusals.h"

namespace kestrane::python {

namespace {


// A grid file read once in a process, by its path as given: every Transformer
// of the process with that path shares it. `keyword` names it in a refusal.
TGridFile SharedGridFile(const std::string& path, const char* keyword) {
  // Held for the whole of a read, so a second thread asking for the same path waits and then finds
  // the slot filled instead of reading the file again. A thread asking for another path waits as
  // well.
  static std::mutex mutex;
  // The key is the text of the path, not the file it leads to: two spellings of one path are read
  // twice, and a file changed on disk after its first read is not read again.
  static std::map<std::string, std::shared_ptr<const TGridFile>> files;
  std::shared_ptr<const TGridFile> file;
  std::string failure;
  {
    // Without the GIL while the file is read, and while waiting for another
    // thread that reads it.
    py::gil_scoped_release release;
    // The lock comes after the release of the GIL and, being destroyed in reverse order, is given
    // up before the GIL is taken back. So no thread waits for the GIL while it holds the mutex,
    // which could deadlock with one that holds the GIL and wants the mutex.
    std::lock_guard lock(mutex);
    // A new path gets a null pointer here. The test below is on the pointer, not on the key being
    // present, so an entry left null by some other exception is simply read at the next call.
    std::shared_ptr<const TGridFile>& slot = files[path];
    try {
      if (!slot) slot = std::make_shared<const TGridFile>(TGridFile::ReadFile(path));
      file = slot;
    } catch (const EGridFileError& e) {
      // A failed path leaves the map, so a later call tries the file anew. The erase also ends the
      // life of slot, which must not be touched after it. Only the message leaves the block, as
      // the refusal is raised once the GIL is held again.
      files.erase(path);
      failure = e.what();
    }
  }
  if (!file) RaiseParameterError(std::string(keyword) + " " + ShownName(path) + ": " + failure);
  return *file;
}

// The path of a file argument: a str or an os.PathLike.
std::string PathOf(py::handle path, const char* keyword, const char* what) {
  // Tested before os.fspath is called, so that the refusal names the keyword. It is also narrower:
  // os.fspath would let bytes through, which are neither str nor have __fspath__.
  if (!py::isinstance<py::str>(path) && !py::hasattr(path, "__fspath__"))
    throw py::type_error(std::string(keyword) + ": the path of " + what + " (str or os.PathLike)");
  return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// The match is exact, so "AHD" is refused like any other unknown word.
THeightKind HeightOf(const std::string& text, const char* keyword) {
  if (text == "ellipsoidal") return hkEllipsoidal;
  if (text == "ahd") return hkAhd;
  RaiseParameterError(std::string(keyword) + ": unknown height " + QuotedInput(text) + " (\"ellipsoidal\" or \"ahd\")");
}

// Turns a system argument into a TCrs, with the keyword in front of each refusal, since one call
// may take up to four systems: crs_from, crs_to, grid_from and grid_to.
TCrs CrsOf(py::handle crs, const char* keyword) {
  try {
    // This has to come before the test for a whole number: a Python bool is an int, and True could
    // pass for code 1.
    if (py::isinstance<py::bool_>(crs))
      throw py::type_error(std::string(keyword) + ": an EPSG code or a name, not a bool");
    if (const std::optional<long long> code = WholeNumber(crs)) {
      // The range is tested on the long long, before the narrowing to int. Otherwise 4294995652,
      // which is 2^32 + 28356, would wrap round to 28356 and give a valid system for a wrong
      // number.
      if (*code < 0 || *code > std::numeric_limits<int>::max())
        RaiseParameterError(std::string(keyword) + ": EPSG:" + std::to_string(*code) +
                            " is no system Kestrane computes");
      return ResolveCrs(static_cast<int>(*code));
    }
    if (py::isinstance<py::str>(crs)) return ResolveCrs(crs.cast<std::string>());
  } catch (const EConvertError& e) {
    RaiseParameterError(std::string(keyword) + ": " + e.what());
  }
  // Reached by what is neither a whole number nor a str, such as None or a list; the message shows
  // the name of its type.
  throw py::type_error(std::string(keyword) + ": an EPSG code (\"EPSG:28356\" or 28356) or a name "
                       "(\"GDA2020\"), not " + std::string(py::str(py::type::handle_of(crs).attr("__name__"))));
}

std::optional<long double> EpochOf(py::handle epoch, const char* keyword) {
  if (epoch.is_none()) return std::nullopt;
  // A numpy.float64 passes too, being a subclass of Python's float; a str such as "2018.5" does
  // not.
  if (!py::isinstance<py::float_>(epoch) && !py::isinstance<py::int_>(epoch))
    throw py::type_error(std::string(keyword) + ": a decimal year (2018.5)");
  return epoch.cast<double>();
}

}  // namespace

// The arguments are checked group by group: systems and epochs, the grid file, then heights and
// geoid. The chain is built last, so a finished object has chain_ set, while heights_ is set only
// if an end has AHD heights. Transform relies on both.
TPyChain::TPyChain(py::handle from, py::handle to, py::handle epoch, py::handle toEpoch, const TPyChainFiles& files)
    : from_(CrsOf(from, "crs_from")), to_(CrsOf(to, "crs_to")) {
  TDatumChainOptions options = CrsChainOptions(from_, to_);
  options.Epoch = EpochOf(epoch, "epoch");
  options.ToEpoch = EpochOf(toEpoch, "to_epoch");
  // One end without the other is refused here, so the code below need only look at GridFrom to
  // know that both are given.
  if (files.GridFrom.is_none() != files.GridTo.is_none())
    RaiseParameterError(std::string(files.GridFrom.is_none() ? "grid_to" : "grid_from") +
                        " needs the other end: grid_from= and grid_to= name the datums a grid file shifts between");
  if (!files.GridFrom.is_none()) {
    if (files.Grid.is_none()) RaiseParameterError("grid_from= and grid_to= are for grid=");
    // Only the datum of the named system is used, so a projected system serves as well as a
    // geographic one: EPSG:28356 stands for GDA94 here.
    options.ShiftGridFrom = CrsOf(files.GridFrom, "grid_from").Datum;
    options.ShiftGridTo = CrsOf(files.GridTo, "grid_to").Datum;
  }
  if (!files.Grid.is_none()) {
    gridPath_ = PathOf(files.Grid, "grid", "an NTv2 or GeoTIFF file");
    const TGridFile file = SharedGridFile(gridPath_, "grid");
    try {
      // The file is shared in the process, but this grid is made anew for each chain. A file that
      // could be read may still be refused at this step, with a message of the same form as for a
      // failed read.
      options.ShiftGrid = std::make_shared<const THorizontalGrid>(file);
    } catch (const EGridFileError& e) {
      RaiseParameterError("grid " + ShownName(gridPath_) + ": " + e.what());
    }
  }

  // The heights: ellipsoidal, or AHD above the geoid of geoid= at that end.
  TDatumHeightOptions heights;
  heights.In = HeightOf(files.HeightIn, "height_in");
  heights.Out = HeightOf(files.HeightOut, "height_out");
  // One AHD end is enough. From here a geoid and an AHD height need each other: either one alone
  // is refused, so that a geoid= without effect is not passed over in silence.
  const bool ahd = heights.In == hkAhd || heights.Out == hkAhd;
  if (ahd && files.Geoid.is_none())
    RaiseParameterError("height_in=\"ahd\" and height_out=\"ahd\" need geoid= (a geoid file: AUSGeoid2020, GTX, GeoTIFF)");
  if (!files.Geoid.is_none() && !ahd) RaiseParameterError("geoid= is for height_in=\"ahd\" or height_out=\"ahd\"");
  // Together with the test before it, this means that a geoid_error= which gets past here comes
  // with an AHD height, so loading it only under ahd below ignores nothing.
  if (!files.GeoidError.is_none() && files.Geoid.is_none()) RaiseParameterError("geoid_error= is for geoid=");
  if (files.GeoidInterpolation != "bilinear" && files.GeoidInterpolation != "bicubic")
    RaiseParameterError("geoid_interpolation: unknown interpolation " + QuotedInput(files.GeoidInterpolation) +
                        " (\"bilinear\" or \"bicubic\")");
  // One interpolation serves both files, the geoid and its uncertainty grid.
  const TGridInterpolation how = files.GeoidInterpolation == "bicubic" ? giBicubic : giBilinear;
  const auto geoid = [&](py::handle path, const char* keyword) {
    // The path is stored before the file is read, and the messages take it from back(). The calls
    // below go geoid first, geoid_error second, and GeoidPaths() gives them in that order.
    geoidPaths_.push_back(PathOf(path, keyword, "a geoid file"));
    const TGridFile file = SharedGridFile(geoidPaths_.back(), keyword);
    try {
      return std::make_shared<const TGeoidGrid>(file, how);
    } catch (const EGridFileError& e) {
      RaiseParameterError(std::string(keyword) + " " + ShownName(geoidPaths_.back()) + ": " + e.what());
    }
  };
  if (ahd) {
    // Only the end with the AHD height matters: AHD in from a projected system with geocentric X,
    // Y, Z out is accepted. The test stands before the geoid is loaded, so a refused pair reads no
    // geoid file.
    if ((heights.In == hkAhd && from_.Kind == ckGeocentric) || (heights.Out == hkAhd && to_.Kind == ckGeocentric))
      RaiseParameterError("AHD heights are for geographic and projected systems, not geocentric X, Y, Z (EPSG:" +
                          std::to_string(from_.Kind == ckGeocentric ? from_.Code : to_.Code) + ")");
    heights.Geoid = geoid(files.Geoid, "geoid");
    if (!files.GeoidError.is_none()) heights.GeoidError = geoid(files.GeoidError, "geoid_error");
  }
  try {
    // The chain comes first because the heights are built on it; both then share the one chain.
    chain_ = std::make_shared<const TDatumChain>(options);
    if (ahd) heights_ = std::make_shared<const TDatumHeights>(chain_, heights);
  } catch (const EUnknownGridStep& e) {
    RaiseParameterError(std::string(e.what()) + ": name the datums it shifts between with grid_from= and grid_to=");
  } catch (const EConvertError& e) {
    RaiseParameterError(e.what());
  }
}

// Picks one of three ways by what was built and what was passed: the chain with AHD heights, the
// chain on two coordinates, or the chain on three.
py::tuple TPyChain::Transform(py::handle a, py::handle b, py::handle c, py::handle threads,
                              const std::string& errors) const {
  const TDatumChain& chain = *chain_;
  const TCoordinateType in = chain.Options().In;
  static constexpr std::array<const char*, 3> kGeographic{"latitude", "longitude", "height"},
      kGrid{"easting", "northing", "height"}, kGeocentric{"x", "y", "z"};
  // The names follow the input system alone: from a projected system to a geographic one they are
  // easting, northing and height.
  const std::array<const char*, 3> names = in == ctGeographic ? kGeographic
                                           : in == ctGrid     ? kGrid
                                                              : kGeocentric;
  // Tested before c, so the two-coordinate shortcut below is never taken with AHD heights; a c of
  // None goes on as it is.
  if (heights_) return TransformHeights(a, b, c, threads, errors, names);
  // Without heights (c None), on height 0 and with two outputs: the third
  // would be a new array's memory written and thrown away.
  if (c.is_none()) return TransformPoints<2>({a, b}, {names[0], names[1]}, threads, errors);
  return TransformPoints<3>({a, b, c}, names, threads, errors);
}

// K is the number of columns both in and out, 2 or 3. It is a template parameter because it sizes
// the arrays and is a template argument of ConvertEach.
template <std::size_t K>
py::tuple TPyChain::TransformPoints(const std::array<py::handle, K>& values, const std::array<const char*, K>& names,
                                    py::handle threads, const std::string& errors) const {
  const TDatumChain& chain = *chain_;
  using TValues = std::array<long double, K>;
  // Both ways of converting below build their points with this, so a missing height is 0 in
  // either. The index K - 1 is 2 for three columns and stays inside the array for two, where that
  // branch is not taken.
  const auto point = [](const TValues& v) {
    return TChainPoint{{v[0], v[1], K == 3 ? v[K - 1] : 0.0L}, 0};
  };
  return ConvertEach<K, K>(
             values, names, threads, errors,
             [&chain, &point](const TValues& v) {
               const TChainPoint p = chain.Convert(point(v));
               TValues r;
               for (std::size_t k = 0; k < K; ++k) r[k] = p.Coordinates[k];
               return r;
             },
             // The chain takes grid to grid several points at a time.
             [&chain, &point](const TValues* v, std::array<double, K>* r, std::size_t count) {
               // These arrays have a fixed size, so a block must not hold more than kBlockPoints
               // points. Only the first count entries are filled and read.
               std::array<TChainPoint, kBlockPoints> points, converted;
               for (std::size_t i = 0; i < count; ++i) points[i] = point(v[i]);
               chain.Convert(points.data(), count, converted.data());
               for (std::size_t i = 0; i < count; ++i)
                 for (std::size_t k = 0; k < K; ++k)
                   r[i][k] = static_cast<double>(converted[i].Coordinates[k]);
             })
      .template cast<py::tuple>();
}

// With AHD heights: the chain and the geoid, and N's uncertainty as a fourth
// result where the geoid_error file is given.
py::tuple TPyChain::TransformHeights(py::handle a, py::handle b, py::handle c, py::handle threads,
                                     const std::string& errors, const std::array<const char*, 3>& names) const {
  const TDatumHeights& heights = *heights_;
  const auto convert = [&heights](const std::array<long double, 3>& v, long double* uncertainty) {
    return heights.Convert({{v[0], v[1], v[2]}, 0}, uncertainty);
  };
  // The number of results is a template argument, so the choice made at run time needs two calls:
  // three columns without an uncertainty grid, four with one. The null pointer in the first says
  // that no uncertainty is wanted.
  if (!heights.Options().GeoidError)
    return ConvertEach<3, 3>({a, b, c}, names, threads, errors, [&convert](const std::array<long double, 3>& v) {
             const TChainPoint p = convert(v, nullptr);
             return std::array<long double, 3>{p.Coordinates[0], p.Coordinates[1], p.Coordinates[2]};
           }).cast<py::tuple>();
  return ConvertEach<3, 4>({a, b, c}, names, threads, errors, [&convert](const std::array<long double, 3>& v) {
           long double uncertainty = 0;
           const TChainPoint p = convert(v, &uncertainty);
           return std::array<long double, 4>{p.Coordinates[0], p.Coordinates[1], p.Coordinates[2], uncertainty};
         }).cast<py::tuple>();
}

// Depends on nothing but the system passed in, so it describes either end, From() or To(), without
// using the chain.
py::dict TPyChain::Describe(const TCrs& crs) {
  py::dict d;
  d["code"] = crs.Code;
  d["name"] = crs.Name;
  d["datum"] = std::string(DatumDefinition(crs.Datum).Name);
  d["kind"] = crs.Kind == ckGeographic2D   ? "geographic 2D"
              : crs.Kind == ckGeographic3D ? "geographic 3D"
              : crs.Kind == ckGeocentric   ? "geocentric"
                                           : "projected";
  d["axes"] = crs.Axes == aoLatitudeLongitude ? "latitude, longitude"
              : crs.Axes == aoEastingNorthing ? "easting, northing"
                                              : "x, y, z";
  d["dimensions"] = crs.Dimensions();
  const TEllipsoid& ellipsoid = DatumEllipsoid(crs.Datum);
  d["a"] = static_cast<double>(ellipsoid.A());
  d["f"] = static_cast<double>(ellipsoid.F());
  // These three keys exist only for a system with a grid; a reader of the dict must expect them to
  // be absent otherwise.
  if (crs.Grid) {
    d["zone"] = crs.Grid->Zone();
    d["central_meridian"] = static_cast<double>(crs.Grid->Projection().CentralMeridian());
    d["false_northing"] = static_cast<double>(crs.Grid->FalseNorthing());
  }
  return d;
}

// The geodesic is built once and is const from then on, so the calls of Inverse and Direct share
// it.
TPyGeodesic::TPyGeodesic(double a, double f)
    : geodesic_(std::make_shared<const TGeodesic>(TEllipsoid(a, f))) {}

namespace {
// An azimuth as a call gives it: in [0°, 360°), or in (−180°, 180°] as
// pyproj gives them, the double less 360 (as numpy would take it off).
long double ShownAzimuth(long double azimuth, bool signedAzimuths) {
  // Rounding comes first, so that the test sees the double that is returned. Where long double is
  // wider, a value a hair above 180 becomes 180 and stays so; subtracted before rounding it would
  // end as −180, outside the range. With signed azimuths 270 gives −90, and 180 remains 180.
  const double degrees = static_cast<double>(azimuth);
  return signedAzimuths && degrees > 180 ? degrees - 360 : degrees;
}
}  // namespace

py::tuple TPyGeodesic::Inverse(py::handle lat1, py::handle lon1, py::handle lat2, py::handle lon2,
                               bool signedAzimuths, py::handle threads,
                               const std::string& errors) const {
  const TGeodesic& g = *geodesic_;
  using TValues = std::array<long double, 4>;
  using TResults = std::array<long double, 3>;
  // Shared by the single and the block way, so that both give the same order of results and the
  // same form of azimuth.
  const auto shown = [signedAzimuths](const TGeodesicInverse& i) {
    return TResults{i.Distance, ShownAzimuth(i.Azimuth12, signedAzimuths),
                    ShownAzimuth(i.Azimuth21, signedAzimuths)};
  };
  return ConvertEach<4, 3>(
             {lat1, lon1, lat2, lon2}, {"lat1", "lon1", "lat2", "lon2"}, threads, errors,
             [&g, &shown](const TValues& v) {
               // Latitudes are held to their range, while longitudes need only be finite here:
               // this check lets 370 through.
               RequireLatitude("latitude", v[0]);
               RequireLatitude("latitude", v[2]);
               RequireFinite("longitude", v[1], kDegreeDecimals);
               RequireFinite("longitude", v[3], kDegreeDecimals);
               return shown(g.Inverse(v[0], v[1], v[2], v[3]));
             },
             // Many lines at once: their double-precision starts side by side.
             [&g, &shown](const TValues* v, std::array<double, 3>* r, std::size_t count) {
               // The values are copied as raw memory, so TGeodesicEnds must hold four long doubles
               // in the order lat1, lon1, lat2, lon2. This compares sizes only: swapped members
               // would still compile and give wrong lines.
               static_assert(sizeof(TGeodesicEnds) == sizeof(TValues));
               std::array<TGeodesicEnds, kBlockPoints> lines;
               std::array<TGeodesicInverse, kBlockPoints> answers;
               std::memcpy(lines.data(), v, count * sizeof(TValues));  // the same four values
               g.Inverse(lines.data(), count, answers.data());
               for (std::size_t i = 0; i < count; ++i) {
                 const TResults shownAnswer = shown(answers[i]);
                 // The azimuths have already been rounded by ShownAzimuth, so this cast changes
                 // only the distance.
                 for (std::size_t k = 0; k < 3; ++k) r[i][k] = static_cast<double>(shownAnswer[k]);
               }
             })
      .cast<py::tuple>();
}

py::tuple TPyGeodesic::Direct(py::handle lat1, py::handle lon1, py::handle azimuth,
                              py::handle distance, bool signedAzimuths, py::handle threads,
                              const std::string& errors) const {
  const TGeodesic& g = *geodesic_;
  // Only a function for single lines is given here, unlike in Inverse. The distance need only be
  // finite, so a negative one passes this check.
  return ConvertEach<4, 3>({lat1, lon1, azimuth, distance}, {"lat1", "lon1", "azimuth", "distance"},
                           threads, errors,
                           [&g, signedAzimuths](const std::array<long double, 4>& v) {
                             RequireLatitude("latitude", v[0]);
                             RequireFinite("longitude", v[1], kDegreeDecimals);
                             RequireFinite("azimuth", v[2], kDegreeDecimals);
                             RequireFinite("distance", v[3], kMetreDecimals);
                             const TGeodesicDirect d = g.Direct(v[0], v[1], v[2], v[3]);
                             // signedAzimuths acts on the azimuth alone; the longitude is returned
                             // as the geodesic gives it.
                             return std::array<long double, 3>{
                                 d.Latitude, d.Longitude, ShownAzimuth(d.Azimuth21, signedAzimuths)};
                           }).cast<py::tuple>();
}

py::tuple LineQuantities(const TGridDefinition& grid, bool fromGrid, py::handle a1, py::handle b1,
                         py::handle a2, py::handle b2, py::handle threads,
                         const std::string& errors) {
  // Made once for the call and used by reference for each pair, so it has to outlive the
  // conversion, which ends within the return statement.
  const TGridReductions reductions(grid.Projection());
  const std::array<const char*, 4> names =
      fromGrid ? std::array<const char*, 4>{"e1", "n1", "e2", "n2"}
               : std::array<const char*, 4>{"lat1", "lon1", "lat2", "lon2"};
  // Four values in and ten out for each pair of points. fromGrid is fixed for the whole call, so
  // one call cannot mix grid and geographic pairs.
  return ConvertEach<4, 10>(
      {a1, b1, a2, b2}, names, threads, errors,
      [&](const std::array<long double, 4>& v) {
        const TLineReduction l = fromGrid ? reductions.FromGrid(v[0], v[1], v[2], v[3])
                                          : reductions.FromGeographic(v[0], v[1], v[2], v[3]);
        // Results are known by position only: this order has to match the list given with the
        // declaration, and a new quantity means changing the 10 in both places here.
        return std::array<long double, 10>{l.Distance,      l.Azimuth12,     l.Azimuth21, l.PlaneDistance, l.PlaneBearing,
             l.GridBearing12, l.GridBearing21, l.LineScale, l.ArcToChord1,   l.ArcToChord2};
      }).cast<py::tuple>();
}

}  // namespace kestrane::python
