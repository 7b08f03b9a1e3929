// The chain against PROJ's cct (Debian proj-bin, scripts/install-deps) run on
// the same points with the same published parameters written out as explicit
// pipelines: cart, helmert in the coordinate frame convention, utm, and
// hgridshift on a grid file the test writes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kestrane/DatumChain.h"
#include "geodesy/CctRun.h"
#include "geodesy/Ntv2TestFile.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

using test::HaveCct;
using test::RunCct;
using test::TempPath;
using test::TRow;

std::string Number(long double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12Lg", v);
  return text;
}

std::string Ellipsoid(TDatum datum) {
  return DatumDefinition(datum).Ellipsoid == "ANS" ? "aust_SA" : "GRS80";
}

// The published parameters as PROJ's helmert: metres, arc seconds, ppm.
std::string HelmertStep(const TDatumStep& step) {
  const TDatumTransformation& t = *step.Transformation;
  const THelmertParameters& v = t.Values;
  std::string s = std::string(" +step") + (step.Reversed ? " +inv" : "") +
                  " +proj=helmert +x=" + Number(v.Tx) + " +y=" + Number(v.Ty) + " +z=" + Number(v.Tz) +
                  " +rx=" + Number(v.Rx) + " +ry=" + Number(v.Ry) + " +rz=" + Number(v.Rz) +
                  " +s=" + Number(v.Scale);
  if (t.TimeDependent) {
    const THelmertParameters& r = t.Rates;
    s += " +dx=" + Number(r.Tx) + " +dy=" + Number(r.Ty) + " +dz=" + Number(r.Tz) + " +drx=" + Number(r.Rx) +
         " +dry=" + Number(r.Ry) + " +drz=" + Number(r.Rz) + " +ds=" + Number(r.Scale) +
         " +t_epoch=" + Number(t.ReferenceEpoch);
  }
  return s + " +convention=coordinate_frame";
}

struct TPeerCase {
  const char* Name;
  TDatum From, To;
  TCoordinateType Kind;
  int Zone;      // grid cases
  double Epoch;  // 0: none
  double WestLongitude, EastLongitude;
  double ToEpoch = 0;  // the output's, where it is another (0: none)
};

std::string Pipeline(const TPeerCase& c) {
  std::string p = "+proj=pipeline";
  const std::string zone = " +zone=" + std::to_string(c.Zone) + " +south";
  if (c.Kind == ctGrid) p += " +step +inv +proj=utm" + zone + " +ellps=" + Ellipsoid(c.From);
  if (c.Kind != ctGeocentric) p += " +step +proj=cart +ellps=" + Ellipsoid(c.From);
  if (c.ToEpoch != 0) {
    // To GDA2020 at the epoch of the coordinates, then from it at the other:
    // set changes the time the later steps read.
    for (const TDatumStep& step : DatumPath(c.From, dmGDA2020)) p += HelmertStep(step);
    p += " +step +proj=set +v_4=" + Number(c.ToEpoch);
    for (const TDatumStep& step : DatumPath(dmGDA2020, c.To)) p += HelmertStep(step);
  } else {
    for (const TDatumStep& step : DatumPath(c.From, c.To)) p += HelmertStep(step);
  }
  if (c.Kind != ctGeocentric) p += " +step +inv +proj=cart +ellps=" + Ellipsoid(c.To);
  if (c.Kind == ctGrid) p += " +step +proj=utm" + zone + " +ellps=" + Ellipsoid(c.To);
  return p;
}

// cct's columns: longitude first for geographic coordinates.
TRow ToCct(const TChainPoint& p, TCoordinateType kind, double epoch) {
  if (kind == ctGeographic)
    return {static_cast<double>(p.Coordinates[1]), static_cast<double>(p.Coordinates[0]), static_cast<double>(p.Coordinates[2]), epoch};
  return {static_cast<double>(p.Coordinates[0]), static_cast<double>(p.Coordinates[1]), static_cast<double>(p.Coordinates[2]), epoch};
}
TChainPoint FromCct(const TRow& r, TCoordinateType kind, int zone) {
  if (kind == ctGeographic) return {r[1], r[0], r[2], zone};
  return {r[0], r[1], r[2], zone};
}

struct TLargest {
  long double Horizontal = 0, Vertical = 0;
};

// Each transformation both ways on 200 random points: within 1e-4 m in X Y Z
// and grid coordinates, 1e-9° and 1e-4 m in geographic coordinates.
TEST(DatumChainAgainstCct, AgreesOnEveryTransformationBothWays) {
  if (!HaveCct()) GTEST_SKIP() << "PROJ's cct is not installed (Debian proj-bin)";
  InitFloatEnvironment();
  const TPeerCase cases[] = {
      {"GDA94 to GDA2020, geographic", dmGDA94, dmGDA2020, ctGeographic, 0, 0, 113, 154},
      {"GDA94 to GDA2020, X Y Z", dmGDA94, dmGDA2020, ctGeocentric, 0, 0, 113, 154},
      {"MGA94 to MGA2020, zone 55", dmGDA94, dmGDA2020, ctGrid, 55, 0, 144, 150},
      {"AGD66 to GDA94, geographic", dmAGD66, dmGDA94, ctGeographic, 0, 0, 113, 154},
      {"AMG66 to MGA94, zone 56", dmAGD66, dmGDA94, ctGrid, 56, 0, 150, 156},
      {"AGD84 to GDA94, geographic", dmAGD84, dmGDA94, ctGeographic, 0, 0, 113, 154},
      {"AMG84 to MGA94, zone 50", dmAGD84, dmGDA94, ctGrid, 50, 0, 114, 120},
      {"ITRF2014 at 2018.0 to GDA2020, X Y Z", dmITRF2014, dmGDA2020, ctGeocentric, 0, 2018.0, 113, 154},
      {"ITRF2014 at 2031.5 to GDA2020, geographic", dmITRF2014, dmGDA2020, ctGeographic, 0, 2031.5, 113, 154},
      {"AGD66 to GDA2020, geographic", dmAGD66, dmGDA2020, ctGeographic, 0, 0, 113, 154},
      {"AGD84 to ITRF2014 at 2010.25, X Y Z", dmAGD84, dmITRF2014, ctGeocentric, 0, 2010.25, 113, 154},
      {"ATRF2014 at 2022.75 to GDA2020, geographic", dmATRF2014, dmGDA2020, ctGeographic, 0, 2022.75, 113, 154},
      {"ITRF2014 at 2018.0 to ITRF2014 at 2025.0, X Y Z", dmITRF2014, dmITRF2014, ctGeocentric, 0, 2018.0,
       113, 154, 2025.0},
      {"ITRF2014 at 2010.5 to ATRF2014 at 2026.25, geographic", dmITRF2014, dmATRF2014, ctGeographic, 0,
       2010.5, 113, 154, 2026.25},
  };
  std::mt19937_64 random(17);
  for (const TPeerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::uniform_real_distribution<double> latitude(-43.5, -10.5),
        longitude(c.WestLongitude, c.EastLongitude), height(-60, 2200);
    TDatumChainOptions there;
    there.From = c.From, there.To = c.To, there.In = there.Out = c.Kind;
    TGridOptions grid = DatumGridOptions();
    grid.Zone = c.Zone;
    there.Grid = TGridDefinition(grid);
    if (c.Epoch != 0) there.Epoch = c.Epoch;
    if (c.ToEpoch != 0) there.ToEpoch = c.ToEpoch;
    TDatumChainOptions back = there;
    std::swap(back.From, back.To);
    // Across epochs the way back is the case with its epochs swapped, run
    // forward (cct's inverse of set would not restore the time).
    TPeerCase reversed = c;
    std::swap(reversed.From, reversed.To);
    std::swap(reversed.Epoch, reversed.ToEpoch);
    if (c.ToEpoch != 0) back.Epoch = reversed.Epoch, back.ToEpoch = reversed.ToEpoch;
    // The points, made on each end's datum in its own kind of coordinates and
    // rounded to doubles, as cct reads them.
    for (bool inverse : {false, true}) {
      TDatumChainOptions make;
      make.From = make.To = inverse ? c.To : c.From;
      make.In = ctGeographic, make.Out = c.Kind;
      make.Grid = there.Grid;
      const TDatumChain maker(make), chain(inverse ? back : there);
      std::vector<TChainPoint> points;
      std::vector<TRow> rows;
      for (int i = 0; i < 200; ++i) {
        const TRow r = ToCct(maker.Convert({latitude(random), longitude(random), height(random)}), c.Kind,
                             inverse && c.ToEpoch != 0 ? c.ToEpoch : c.Epoch);
        rows.push_back(r);
        points.push_back(FromCct(r, c.Kind, c.Zone));
      }
      const std::vector<TRow> peer = c.ToEpoch != 0 ? RunCct(Pipeline(inverse ? reversed : c), false, rows)
                                                    : RunCct(Pipeline(c), inverse, rows);
      ASSERT_EQ(peer.size(), points.size());
      TLargest largest;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const TChainPoint ours = chain.Convert(points[i]), theirs = FromCct(peer[i], c.Kind, c.Zone);
        const long double d1 = std::fabs(ours.Coordinates[0] - theirs.Coordinates[0]),
                          d2 = std::fabs(ours.Coordinates[1] - theirs.Coordinates[1]),
                          d3 = std::fabs(ours.Coordinates[2] - theirs.Coordinates[2]);
        largest.Horizontal = std::fmax(largest.Horizontal, std::fmax(d1, d2));
        largest.Vertical = std::fmax(largest.Vertical, d3);
      }
      const double horizontal = c.Kind == ctGeographic ? 1e-9 : 1e-4;
      EXPECT_LE(static_cast<double>(largest.Horizontal), horizontal) << (inverse ? "reverse" : "forward");
      EXPECT_LE(static_cast<double>(largest.Vertical), 1e-4) << (inverse ? "reverse" : "forward");
      std::cout << c.Name << (inverse ? ", reverse" : ", forward") << ": largest difference "
                << static_cast<double>(largest.Horizontal) << (c.Kind == ctGeographic ? " degrees" : " m")
                << " across, " << static_cast<double>(largest.Vertical) << " m in the third coordinate\n";
    }
  }
}

// The grid shift of a file the test writes (a parent and a child) against
// hgridshift on the same file, both ways, within 1e-9°.
TEST(Ntv2GridAgainstCct, AgreesWithHgridshiftBothWays) {
  if (!HaveCct()) GTEST_SKIP() << "PROJ's cct is not installed (Debian proj-bin)";
  InitFloatEnvironment();
  const std::string bytes = test::Ntv2Bytes(test::ParentAndChild());
  const std::string path = TempPath("parent-and-child.gsb");
  test::WriteFile(path, bytes);
  const TNtv2Grid grid(bytes);
  std::mt19937_64 random(23);
  // Half the points over the parent, half over the child and its edges.
  std::uniform_real_distribution<double> latitude(-29.99, -20.01), longitude(130.01, 139.99);
  std::uniform_real_distribution<double> childLatitude(-26.2, -23.8), childLongitude(132.8, 135.2);
  std::vector<TRow> rows;
  for (int i = 0; i < 400; ++i)
    rows.push_back(i % 2 ? TRow{longitude(random), latitude(random), 0, 0}
                         : TRow{childLongitude(random), childLatitude(random), 0, 0});
  for (bool inverse : {false, true}) {
    const std::vector<TRow> peer = RunCct("+proj=hgridshift +grids=" + path, inverse, rows);
    ASSERT_EQ(peer.size(), rows.size());
    long double largest = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TLatitudeLongitude in{rows[i][1], rows[i][0]};
      const TLatitudeLongitude ours = inverse ? grid.Reverse(in) : grid.Forward(in);
      largest = std::fmax(
          largest, std::fmax(std::fabs(ours.Latitude - peer[i][1]), std::fabs(ours.Longitude - peer[i][0])));
    }
    EXPECT_LE(static_cast<double>(largest), 1e-9) << (inverse ? "reverse" : "forward");
    std::cout << "NTv2 grid shift, " << (inverse ? "reverse" : "forward") << ": largest difference "
              << static_cast<double>(largest) << " degrees\n";
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace kestrane
