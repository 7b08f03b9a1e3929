// The datum chain with the grid files the tests write: the step each NTv2 or
// GeoTIFF file stands in for, told by what the file says of its datums or by
// the datums given, and refused where that is not known; the round trip
// through the grid's iterated reverse; and AHD heights at the chain's ends
// (kestrane/DatumHeights.h).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "geodesy/GridTestFiles.h"
#include "geodesy/GtxTestFile.h"
#include "geodesy/Ntv2TestFile.h"
#include "kestrane/Crs.h"
#include "kestrane/DatumChain.h"
#include "kestrane/DatumHeights.h"
#include "kestrane/Grids.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

using test::ImageOf;
using test::TTiffLayout;

TDatumChainOptions Options(TDatum from, TDatum to, TCoordinateType in = ctGeographic,
                           TCoordinateType out = ctGeographic) {
  TDatumChainOptions o;
  o.From = from, o.To = to, o.In = in, o.Out = out;
  return o;
}

// The parent-and-child test grid as a GeoTIFF, its systems as the layout says.
std::shared_ptr<const THorizontalGrid> Tiff(int sourceCode, int targetCode, const std::string& description = "") {
  const std::vector<test::TTestSubGrid> grids = test::ParentAndChild();
  TTiffLayout l;
  l.SourceCode = sourceCode, l.TargetCode = targetCode, l.Description = description;
  l.Separate = true, l.TileSize = 16, l.Compression = COMPRESSION_ADOBE_DEFLATE;  // as PROJ's files are
  return std::make_shared<const THorizontalGrid>(TGridFile(test::TiffBytes({ImageOf(grids[0]), ImageOf(grids[1])}, l)));
}

std::shared_ptr<const THorizontalGrid> Ntv2(const std::string& from, const std::string& to, double majorFrom) {
  test::TTestOverview o;
  o.SourceSystem = from, o.TargetSystem = to, o.SourceMajor = majorFrom;
  return std::make_shared<const THorizontalGrid>(TGridFile(test::Ntv2Bytes(test::ParentAndChild(), o)));
}

struct TOutcome {
  std::string Message;      // "" where the chain is built
  bool UnknownStep = false;  // refused as EUnknownGridStep
};

TOutcome Build(const TDatumChainOptions& o, std::optional<TDatumChain>& chain) {
  try {
    chain.emplace(o);
  } catch (const EUnknownGridStep& e) {
    return {e.what(), true};
  } catch (const EConvertError& e) {
    return {e.what(), false};
  }
  return {};
}

// Which step each file stands in for, and which way: from the datums its
// GeoTIFF codes, its ImageDescription or its NTv2 names give, or those given
// where it says nothing; refused where none or two steps fit, where its
// systems are none of the library's datums, or where the datums given are
// not the file's.
TEST(DatumChainWithGridFiles, TakesTheStepEachFileNames) {
  InitFloatEnvironment();
  const std::string conformal =
      "GDA94 (EPSG:4283) to GDA2020 (EPSG:7844). Converted from GDA94_GDA2020_conformal.gsb (last updated on "
      "2017-11-23)";
  const auto gda = Tiff(4283, 7844);
  const std::optional<TDatum> none;
  const struct {
    const char* Name;
    std::shared_ptr<const THorizontalGrid> Grid;
    TDatum From, To;
    std::optional<TDatum> GridFrom, GridTo;
    std::size_t Step;  // where it is built
    bool Forward;      // the step by the file's forward shift
    TOutcome Refusal;
  } cases[] = {
      {"GeoTIFF by its codes", gda, dmGDA94, dmGDA2020, none, none, 0, true, {}},
      {"GeoTIFF by its codes, the other way", gda, dmGDA2020, dmGDA94, none, none, 0, false, {}},
      {"GeoTIFF by its codes, in a longer chain", gda, dmAGD66, dmGDA2020, none, none, 1, true, {}},
      {"GeoTIFF named the other way round", Tiff(7844, 4283), dmGDA94, dmGDA2020, none, none, 0, false, {}},
      {"GeoTIFF by its ImageDescription", Tiff(0, 0, conformal), dmGDA94, dmGDA2020, none, none, 0, true, {}},
      {"GeoTIFF by its ImageDescription beside its source code", Tiff(4283, 0, conformal), dmGDA2020, dmGDA94,
       none, none, 0, false, {}},
      {"AGD66 GeoTIFF", Tiff(4202, 4283), dmAGD66, dmGDA94, none, none, 0, true, {}},
      {"AGD66 GeoTIFF, AGD66 to GDA2020", Tiff(4202, 4283), dmAGD66, dmGDA2020, none, none, 0, true, {}},
      {"GeoTIFF without codes, its datums given", Tiff(0, 0), dmGDA94, dmGDA2020, dmGDA94, dmGDA2020, 0, true, {}},
      {"GeoTIFF without codes, given the other way", Tiff(0, 0), dmGDA94, dmGDA2020, dmGDA2020, dmGDA94, 0, false,
       {}},
      {"GeoTIFF with its codes, the same datums given", gda, dmGDA94, dmGDA2020, dmGDA94, dmGDA2020, 0, true, {}},
      {"NTv2 by its names", Ntv2("GDA94", "GDA2020", 6378137), dmGDA94, dmGDA2020, none, none, 0, true, {}},
      {"NTv2 whose ellipsoids fit two steps, its datums given", Ntv2("ANS", "GRS80", 6378160), dmAGD66, dmAGD84,
       dmAGD84, dmGDA94, 1, true, {}},

      {"AGD66 GeoTIFF for another step", Tiff(4202, 4283), dmGDA94, dmGDA2020, none, none, 0, true,
       {"the grid file is for AGD66 to GDA94 (EPSG:4202 to EPSG:4283), which is no step from GDA94 to GDA2020 "
        "that a grid may stand in for"}},
      {"GeoTIFF of its source code alone", Tiff(4283, 0), dmGDA94, dmGDA2020, none, none, 0, true,
       {"the grid file does not say which datums it shifts between: its GeoTIFF metadata gives no EPSG codes of "
        "its source and target systems (GeodeticCRSGeoKey or source_crs_epsg_code, and target_crs_epsg_code)",
        true}},
      {"GeoTIFF of no codes", Tiff(0, 0), dmGDA94, dmGDA2020, none, none, 0, true,
       {"the grid file does not say which datums it shifts between", true}},
      {"GeoTIFF of systems none of the datums'", Tiff(4267, 4269), dmGDA94, dmGDA2020, none, none, 0, true,
       {"the grid file is for EPSG:4267 to EPSG:4269, a system that is none of Kestrane's datums'"}},
      {"GeoTIFF of systems none of the datums', datums given", Tiff(4267, 4269), dmGDA94, dmGDA2020, dmGDA94,
       dmGDA2020, 0, true, {"the grid file is for EPSG:4267 to EPSG:4269, not GDA94 to GDA2020 as given"}},
      {"GeoTIFF given other datums than its own", gda, dmAGD66, dmGDA2020, dmAGD66, dmGDA94, 0, true,
       {"the grid file is for GDA94 to GDA2020 (EPSG:4283 to EPSG:7844), not AGD66 to GDA94 as given"}},
      {"NTv2 given other datums than its names", Ntv2("GDA94", "GDA2020", 6378137), dmGDA94, dmGDA2020,
       dmGDA2020, dmGDA94, 0, true, {"the grid file is for GDA94 to GDA2020, not GDA2020 to GDA94 as given"}},
      {"NTv2 whose ellipsoids fit two steps", Ntv2("ANS", "GRS80", 6378160), dmAGD66, dmAGD84, none, none, 0,
       true,
       {"the grid file's ellipsoids match more than one step from AGD66 to AGD84, and its SYSTEM_F and SYSTEM_T "
        "name no datum",
        true}},
      {"one datum given", gda, dmGDA94, dmGDA2020, dmGDA94, none, 0, true,
       {"the datums a grid file shifts between are given both or neither, not one of them"}},
  };
  const TLatitudeLongitude at{-25.1L, 134.2L};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDatumChainOptions o = Options(c.From, c.To);
    o.ShiftGrid = c.Grid;
    o.ShiftGridFrom = c.GridFrom, o.ShiftGridTo = c.GridTo;
    std::optional<TDatumChain> chain;
    const TOutcome outcome = Build(o, chain);
    if (!c.Refusal.Message.empty()) {
      EXPECT_THAT(outcome.Message, testing::StartsWith(c.Refusal.Message));
      EXPECT_EQ(outcome.UnknownStep, c.Refusal.UnknownStep) << outcome.Message;
      continue;
    }
    ASSERT_EQ(outcome.Message, "");
    ASSERT_TRUE(chain->GridStep());
    EXPECT_EQ(*chain->GridStep(), c.Step);
    if (c.Step != 0 || chain->Path().size() != 1) continue;  // the grid alone: its shift is the chain's
    const TChainPoint got = chain->Convert({{at.Latitude, at.Longitude, 100}, 0});
    const TLatitudeLongitude expected = c.Forward ? c.Grid->Forward(at) : c.Grid->Reverse(at);
    EXPECT_EQ(got.Latitude(), expected.Latitude);
    EXPECT_EQ(got.Longitude(), expected.Longitude);
    EXPECT_EQ(got.Height(), 100);  // a grid shift keeps the height
  }
  // Without a grid, its datums mean nothing.
  TDatumChainOptions o = Options(dmGDA94, dmGDA2020);
  o.ShiftGridFrom = dmGDA94, o.ShiftGridTo = dmGDA2020;
  std::optional<TDatumChain> chain;
  EXPECT_EQ(Build(o, chain).Message, "the datums of a grid file are given without a grid file");
}

// The same nodes as NTv2 or GeoTIFF give the same chain; GDA94 to GDA2020 and
// back (the reverse iterated, as EPSG's method 9615 has it) returns the start
// within 1e-9 degrees, geographic and MGA alike.
TEST(DatumChainWithGridFiles, RoundTripsThroughTheIteratedReverse) {
  InitFloatEnvironment();
  const auto tiff = Tiff(4283, 7844), ntv2 = Ntv2("GDA94", "GDA2020", 6378137);
  std::mt19937_64 random(41);
  std::uniform_real_distribution<double> latitude(-29.9, -20.1), longitude(132.1, 137.9);
  long double formats = 0, angles = 0, metres = 0;
  for (const bool grid : {false, true}) {
    TDatumChainOptions there = Options(dmGDA94, dmGDA2020, grid ? ctGrid : ctGeographic, grid ? ctGrid : ctGeographic);
    TGridOptions zone53 = DatumGridOptions();
    zone53.Zone = 53;
    there.Grid = TGridDefinition(zone53);
    TDatumChainOptions back = there;
    back.From = dmGDA2020, back.To = dmGDA94;
    there.ShiftGrid = back.ShiftGrid = tiff;
    TDatumChainOptions byNtv2 = there;
    byNtv2.ShiftGrid = ntv2;
    const TDatumChain forward(there), reverse(back), viaNtv2(byNtv2);
    TDatumChainOptions project = Options(dmGDA94, dmGDA94, ctGeographic, ctGrid);
    project.Grid = there.Grid;
    const TDatumChain toGrid(project);
    for (int i = 0; i < 2000; ++i) {
      TChainPoint p{{latitude(random), longitude(random), 250}, 0};
      if (grid) p = toGrid.Convert(p);
      const TChainPoint shifted = forward.Convert(p), other = viaNtv2.Convert(p);
      const TChainPoint start = reverse.Convert(shifted);
      const long double moved = std::fmax(std::fabs(start.Coordinates[0] - p.Coordinates[0]),
                                          std::fabs(start.Coordinates[1] - p.Coordinates[1]));
      (grid ? metres : angles) = std::fmax(grid ? metres : angles, moved);
      if (!grid)
        formats = std::fmax(formats, std::fmax(std::fabs(shifted.Latitude() - other.Latitude()),
                                               std::fabs(shifted.Longitude() - other.Longitude())));
      EXPECT_EQ(start.Height(), p.Height());
    }
  }
  std::printf("GeoTIFF against NTv2: %.3Le degrees; round trip within %.3Le degrees, %.3Le m\n", formats, angles,
              metres);
  EXPECT_LE(static_cast<double>(formats), 1e-12);
  EXPECT_LE(static_cast<double>(angles), 1e-9);
  EXPECT_LE(static_cast<double>(metres), 1e-5);  // 1e-9 degrees is 0.1 mm
}

// A geoid of some tens of metres over 36°S to 34°S, 148°E to 151°E, and an
// uncertainty grid over the same nodes.
double TestN(double latitude, double longitude) {
  return 20 + 0.8 * (longitude - 148) - 0.5 * (latitude + 36) + 0.05 * std::sin(9 * latitude + 7 * longitude);
}
std::shared_ptr<const TGeoidGrid> Geoid() {
  return std::make_shared<const TGeoidGrid>(TGridFile(test::GtxBytes(-36, 148, 0.1, 0.1, 21, 31, TestN)));
}
std::shared_ptr<const TGeoidGrid> GeoidError() {
  return std::make_shared<const TGeoidGrid>(TGridFile(test::GtxBytes(
      -36, 148, 0.1, 0.1, 21, 31, [](double latitude, double longitude) { return 0.03 + 0.001 * (latitude - longitude); })));
}

// AHD heights: in, taken to ellipsoidal heights at the point given on its
// datum; out, from the ellipsoidal height found at the point found on its
// datum, on the output's own grid where that is another zone; N's
// uncertainty at the AHD end. A point off the geoid is refused.
TEST(DatumHeights, TakesNAtThePointOfEachEnd) {
  InitFloatEnvironment();
  const auto geoid = Geoid(), error = GeoidError();
  const TLatitudeLongitude at{-34.9L, 150.3L};
  const long double ahd = 120.5L;
  const auto chainOf = [](const TDatumChainOptions& o) { return std::make_shared<const TDatumChain>(o); };
  const auto geographic = chainOf(Options(dmGDA94, dmGDA2020));
  const TChainPoint ellipsoidal = geographic->Convert({{at.Latitude, at.Longitude, ahd + geoid->Separation(at)}, 0});
  const TLatitudeLongitude found{ellipsoidal.Latitude(), ellipsoidal.Longitude()};

  TDatumHeightOptions both{hkAhd, hkAhd, geoid, error};
  long double uncertainty = -1;
  const TChainPoint p = TDatumHeights(geographic, both).Convert({{at.Latitude, at.Longitude, ahd}, 0}, &uncertainty);
  EXPECT_EQ(p.Latitude(), ellipsoidal.Latitude());
  EXPECT_EQ(p.Height(), ellipsoidal.Height() - geoid->Separation(found));
  EXPECT_EQ(uncertainty, error->Separation(found));
  TDatumHeightOptions in{hkAhd, hkEllipsoidal, geoid, error};
  EXPECT_EQ(TDatumHeights(geographic, in).Convert({{at.Latitude, at.Longitude, ahd}, 0}, &uncertainty).Height(),
            ellipsoidal.Height());
  EXPECT_EQ(uncertainty, error->Separation(at));

  // MGA94 zone 56 to MGA2020 zone 55 (EPSG:28356 to EPSG:7855), the AHD height
  // out as geographic output has it.
  const TDatumChainOptions zones = CrsChainOptions(ResolveCrs(28356), ResolveCrs(7855));
  TDatumChainOptions toZone56 = Options(dmGDA94, dmGDA94, ctGeographic, ctGrid);
  toZone56.Grid = zones.Grid;
  const TChainPoint mga94 = TDatumChain(toZone56).Convert({{at.Latitude, at.Longitude, 80}, 0});
  TDatumHeightOptions out{hkEllipsoidal, hkAhd, geoid, nullptr};
  const TChainPoint mga2020 = TDatumHeights(chainOf(zones), out).Convert(mga94);
  const TChainPoint geo2020 = TDatumHeights(geographic, out).Convert({{at.Latitude, at.Longitude, 80}, 0});
  EXPECT_EQ(mga2020.Zone, 55);
  EXPECT_NEAR(static_cast<double>(mga2020.Height()), static_cast<double>(geo2020.Height()), 1e-9);
  // And AHD in on zone 56: the height N at the point's own latitude and longitude.
  TDatumHeightOptions fromZone{hkAhd, hkEllipsoidal, geoid, nullptr};
  TChainPoint mga94Ahd = mga94;
  mga94Ahd.Height() = ahd;
  EXPECT_NEAR(static_cast<double>(TDatumHeights(chainOf(zones), fromZone).Convert(mga94Ahd).Height()),
              static_cast<double>(ellipsoidal.Height()), 1e-9);

  // Off the geoid: refused, the point quoted, never a height of some other kind.
  try {
    TDatumHeights(geographic, both).Convert({{-33.0L, 150.3L, ahd}, 0});
    ADD_FAILURE() << "a point off the geoid was given a height";
  } catch (const EOutsideGrid& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("latitude -33.000000000 longitude 150.300000000"));
  }
}

TEST(DatumHeights, RefusesWhatHasNoMeaning) {
  InitFloatEnvironment();
  const auto geoid = Geoid();
  const auto geographic = std::make_shared<const TDatumChain>(Options(dmGDA94, dmGDA2020));
  const auto geocentric = std::make_shared<const TDatumChain>(Options(dmGDA94, dmGDA2020, ctGeographic, ctGeocentric));
  const struct {
    std::shared_ptr<const TDatumChain> Chain;
    TDatumHeightOptions Options;
    const char* Message;
  } cases[] = {
      {geocentric, {hkEllipsoidal, hkAhd, geoid, nullptr},
       "AHD heights are for geographic and grid coordinates, not geocentric X, Y, Z"},
      {geographic, {hkAhd, hkEllipsoidal, nullptr, nullptr}, "AHD heights need a geoid model"},
      {geographic, {hkEllipsoidal, hkEllipsoidal, geoid, nullptr},
       "a geoid model serves AHD heights in or out, and neither end's heights are AHD"},
      {geographic, {hkAhd, hkAhd, nullptr, geoid}, "AHD heights need a geoid model"},
      {geographic, {hkEllipsoidal, hkEllipsoidal, nullptr, geoid}, "an uncertainty grid of the geoid needs the geoid"},
      {nullptr, {}, "heights above the geoid need a datum chain"},
  };
  for (const auto& c : cases) {
    try {
      TDatumHeights heights(c.Chain, c.Options);
      ADD_FAILURE() << "accepted: " << c.Message;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}

}  // namespace
}  // namespace kestrane
