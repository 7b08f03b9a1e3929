// The datums' ellipsoids and the published parameter sets.

#include "kestrane/Datums.h"

#include <array>
#include <utility>

namespace kestrane {

namespace {
// The Australian National Spheroid and GRS80, as the datum presets "ANS" and
// "GRS80 South" give them (geodesy/grid/GridPresets.cpp).
constexpr long double kAnsA = 6378160, kAnsInverseF = 298.25L;
constexpr long double kGrs80A = 6378137, kGrs80InverseF = 298.257222101L;

// WGS 84's ellipsoid, as the preset "WGS84 South" gives it.
constexpr long double kWgs84A = 6378137, kWgs84InverseF = 298.257223563L;

// Each title is EPSG's name of the datum (of the ensemble, for WGS 84).
constexpr std::array<TDatumDefinition, 7> kDatums{{
    {dmAGD66, "AGD66", "Australian Geodetic Datum 1966", "ANS", kAnsA, kAnsInverseF, false, false},
    {dmAGD84, "AGD84", "Australian Geodetic Datum 1984", "ANS", kAnsA, kAnsInverseF, false, false},
    {dmGDA94, "GDA94", "Geocentric Datum of Australia 1994", "GRS80", kGrs80A, kGrs80InverseF,
     false, false},
    {dmGDA2020, "GDA2020", "Geocentric Datum of Australia 2020", "GRS80", kGrs80A,
     kGrs80InverseF, false, false},
    {dmITRF2014, "ITRF2014", "International Terrestrial Reference Frame 2014", "GRS80", kGrs80A,
     kGrs80InverseF, true, false},
    {dmATRF2014, "ATRF2014", "Australian Terrestrial Reference Frame 2014", "GRS80", kGrs80A,
     kGrs80InverseF, true, false},
    {dmWGS84, "WGS84", "World Geodetic System 1984 ensemble", "WGS84", kWgs84A, kWgs84InverseF,
     false, true},
}};
static_assert(kDatums.back().Datum == kDatums.size() - 1);

constexpr THelmertParameters kNone{0, 0, 0, 0, 0, 0, 0};

// Translations in metres, rotations in arc seconds (coordinate frame), scale in
// ppm; rates per year. Each set is checked against PROJ's copy of the EPSG
// dataset (projinfo -k operation EPSG:n), which holds the same values in mm,
// mas and ppb.
constexpr std::array<TDatumTransformation, 5> kTransformations{{
    // GDA2020 Technical Manual v1.2 (ICSM, 2018), section 3.1: the conformal
    // GDA94 to GDA2020 transformation. EPSG:8048, "GDA94 to GDA2020 (1)".
    {dmGDA94, dmGDA2020, "GDA94 to GDA2020",
     "GDA2020 Technical Manual v1.2, section 3.1 (EPSG:8048)", false, true,
     {0.06155L, -0.01087L, -0.04019L, -0.0394924L, -0.0327221L, -0.0328979L, -0.009994L}, kNone,
     0},
    // GDA94 Technical Manual v2.4 (ICSM, 2014), chapter 7: the national AGD66
    // to GDA94 similarity parameters. EPSG:15979, "AGD66 to GDA94 (12)".
    {dmAGD66, dmGDA94, "AGD66 to GDA94", "GDA94 Technical Manual v2.4, chapter 7 (EPSG:15979)",
     false, true, {-117.808L, -51.536L, 137.784L, -0.303L, -0.446L, -0.234L, -0.290L}, kNone, 0},
    // GDA94 Technical Manual v2.4, chapter 7: AGD84 to GDA94. EPSG:1280,
    // "AGD84 to GDA94 (2)".
    {dmAGD84, dmGDA94, "AGD84 to GDA94", "GDA94 Technical Manual v2.4, chapter 7 (EPSG:1280)",
     false, true, {-117.763L, -51.510L, 139.061L, -0.292L, -0.443L, -0.277L, -0.191L}, kNone, 0},
    // GDA2020 Technical Manual v1.2, section 3.3: the Australian plate motion
    // model, ITRF2014 to GDA2020, rotation rates only, reference epoch 2020.0.
    // EPSG:8049, "ITRF2014 to GDA2020 (1)".
    {dmITRF2014, dmGDA2020, "ITRF2014 to GDA2020",
     "GDA2020 Technical Manual v1.2, section 3.3 (EPSG:8049)", true, false, kNone,
     {0, 0, 0, 0.00150379L, 0.00118346L, 0.00120716L, 0}, 2020},
    // The same plate motion model carries ATRF2014 to GDA2020: ATRF2014 is
    // aligned with ITRF2014 (EPSG:9460, "ITRF2014 to ATRF2014 (1)", has every
    // parameter 0), so ITRF2014 to ATRF2014 through GDA2020 at one epoch
    // moves nothing. EPSG:9459, "ATRF2014 to GDA2020 (1)".
    {dmATRF2014, dmGDA2020, "ATRF2014 to GDA2020",
     "the plate motion model of the GDA2020 Technical Manual v1.2, section 3.3 (EPSG:9459)", true, false, kNone,
     {0, 0, 0, 0.00150379L, 0.00118346L, 0.00120716L, 0}, 2020},
}};

// Depth-first through the tree from `at` to `to`, never back along `came`; the
// steps point into DatumTransformations().
bool Search(TDatum at, TDatum to, const TDatumTransformation* came, std::vector<TDatumStep>& path) {
  if (at == to) return true;
  for (const TDatumTransformation& t : DatumTransformations()) {
    if (&t == came || (t.From != at && t.To != at)) continue;
    const TDatumStep step{&t, t.To == at};
    path.push_back(step);
    if (Search(step.To(), to, &t, path)) return true;
    path.pop_back();
  }
  return false;
}
}  // namespace

const std::vector<TDatumDefinition>& Datums() {
  static const std::vector<TDatumDefinition> datums(kDatums.begin(), kDatums.end());
  return datums;
}

const TDatumDefinition& DatumDefinition(TDatum datum) {
  return Datums()[datum];
}

const TEllipsoid& DatumEllipsoid(TDatum datum) {
  static const std::array<TEllipsoid, kDatums.size()> ellipsoids = [] {
    const auto of = [](const TDatumDefinition& d) {
      return TEllipsoid::FromInverseFlattening(d.A, d.InverseFlattening);
    };
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
      return std::array<TEllipsoid, kDatums.size()>{of(kDatums[i])...};
    }(std::make_index_sequence<kDatums.size()>());
  }();
  return ellipsoids[datum];
}

const std::vector<TDatumTransformation>& DatumTransformations() {
  static const std::vector<TDatumTransformation> transformations(kTransformations.begin(),
                                                                 kTransformations.end());
  return transformations;
}

std::vector<TDatumStep> DatumPath(TDatum from, TDatum to) {
  std::vector<TDatumStep> path;
  Search(from, to, nullptr, path);
  return path;
}

}  // namespace kestrane
