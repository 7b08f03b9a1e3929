// The datums' ellipsoids and the published parameter sets.

#include "kestrane/Datums.h"

#include <array>

namespace kestrane {

namespace {
// The Australian National Spheroid and GRS80, as the datum presets "ANS" and
// "GRS80 South" give them (geodesy/grid/GridPresets.cpp).
constexpr long double kAnsA = 6378160, kAnsInverseF = 298.25L;
constexpr long double kGrs80A = 6378137, kGrs80InverseF = 298.257222101L;

constexpr std::array<TDatumDefinition, 5> kDatums{{
    {dmAGD66, "AGD66", "Australian Geodetic Datum 1966", "ANS", kAnsA, kAnsInverseF},
    {dmAGD84, "AGD84", "Australian Geodetic Datum 1984", "ANS", kAnsA, kAnsInverseF},
    {dmGDA94, "GDA94", "Geocentric Datum of Australia 1994", "GRS80", kGrs80A, kGrs80InverseF},
    {dmGDA2020, "GDA2020", "Geocentric Datum of Australia 2020", "GRS80", kGrs80A, kGrs80InverseF},
    {dmITRF2014, "ITRF2014", "International Terrestrial Reference Frame 2014", "GRS80", kGrs80A,
     kGrs80InverseF},
}};

constexpr THelmertParameters kNone{0, 0, 0, 0, 0, 0, 0};

// Translations in metres, rotations in arc seconds (coordinate frame), scale in
// ppm; rates per year. Each set is checked against PROJ's copy of the EPSG
// dataset (projinfo -k operation EPSG:n), which holds the same values in mm,
// mas and ppb.
constexpr std::array<TDatumTransformation, 4> kTransformations{{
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
    return std::array<TEllipsoid, kDatums.size()>{of(kDatums[0]), of(kDatums[1]), of(kDatums[2]),
                                                  of(kDatums[3]), of(kDatums[4])};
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
