#include "kestrane/DatumChain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>

#include "geodesy/Ntv2TestFile.h"
#include "kestrane/Longitude.h"
#include "platform/DoubleLanes.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

long double Dms(int degrees, int minutes, long double seconds) {
  const long double magnitude = std::abs(degrees) + minutes / 60.0L + seconds / 3600;
  return degrees < 0 ? -magnitude : magnitude;
}

TDatumChainOptions Options(TDatum from, TDatum to, TCoordinateType in, TCoordinateType out) {
  TDatumChainOptions o;
  o.From = from, o.To = to, o.In = in, o.Out = out;
  return o;
}

// The datum command's grid, in one zone.
TGridDefinition DatumGridInZone(int zone) {
  TGridOptions grid = DatumGridOptions();
  grid.Zone = zone;
  return TGridDefinition(grid);
}

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.what();
  }
  return "(accepted)";
}

// The GDA2020 Technical Manual's Alice Springs (ALIC) through the chain, to the
// printed digits: 0.0001 m for X Y Z, heights and MGA coordinates, 0.00001" for
// the GDA2020 angles (sections 3.1.1 and 3.3.1).
TEST(DatumChain, ReproducesAliceSpringsToThePrintedDigits) {
  InitFloatEnvironment();
  constexpr double kMetres = 0.5e-4, kDegrees = 0.5e-5 / 3600;
  const TChainPoint gda94Xyz{-4052051.7643L, 4212836.2017L, -2545106.0245L};
  const TChainPoint gda94Geo{Dms(-23, 40, 12.446019L), Dms(133, 53, 7.847844L), 603.3466L};
  const TChainPoint gda94Mga{386352.3979L, 7381850.7689L, 603.3466L, 53};
  const TChainPoint gda2020Xyz{-4052052.7379L, 4212835.9897L, -2545104.5898L};
  const TChainPoint gda2020Geo{Dms(-23, 40, 12.39650L), Dms(133, 53, 7.87779L), 603.2489L};
  const TChainPoint gda2020Mga{386353.2343L, 7381852.2986L, 603.2489L, 53};
  const struct {
    const char* Name;
    TCoordinateType In, Out;
    TChainPoint From, To;
    double Tolerance;  // of the first two coordinates
  } cases[] = {
      {"X Y Z", ctGeocentric, ctGeocentric, gda94Xyz, gda2020Xyz, kMetres},
      {"geographic", ctGeographic, ctGeographic, gda94Geo, gda2020Geo, kDegrees},
      {"MGA zone 53", ctGrid, ctGrid, gda94Mga, gda2020Mga, kMetres},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (bool reverse : {false, true}) {
      TDatumChainOptions o =
          reverse ? Options(dmGDA2020, dmGDA94, c.Out, c.In) : Options(dmGDA94, dmGDA2020, c.In, c.Out);
      const TChainPoint& from = reverse ? c.To : c.From;
      const TChainPoint& to = reverse ? c.From : c.To;
      const TChainPoint p = TDatumChain(o).Convert(from);
      EXPECT_NEAR(static_cast<double>(p.Coordinates[0]), static_cast<double>(to.Coordinates[0]), c.Tolerance);
      EXPECT_NEAR(static_cast<double>(p.Coordinates[1]), static_cast<double>(to.Coordinates[1]), c.Tolerance);
      EXPECT_NEAR(static_cast<double>(p.Coordinates[2]), static_cast<double>(to.Coordinates[2]), kMetres);
      EXPECT_EQ(p.Zone, to.Zone);
    }
  }
  // ITRF2014 at epoch 2018.0 to GDA2020, and back.
  TDatumChainOptions o = Options(dmITRF2014, dmGDA2020, ctGeocentric, ctGeocentric);
  o.Epoch = 2018.0L;
  const TChainPoint gda2020 = TDatumChain(o).Convert({-4052052.6588L, 4212835.9938L, -2545104.6946L});
  EXPECT_NEAR(static_cast<double>(gda2020.Coordinates[0]), -4052052.7373, kMetres);
  EXPECT_NEAR(static_cast<double>(gda2020.Coordinates[1]), 4212835.9835, kMetres);
  EXPECT_NEAR(static_cast<double>(gda2020.Coordinates[2]), -2545104.5867, kMetres);
  o.From = dmGDA2020, o.To = dmITRF2014;
  const TChainPoint itrf = TDatumChain(o).Convert({-4052052.7373L, 4212835.9835L, -2545104.5867L});
  EXPECT_NEAR(static_cast<double>(itrf.Coordinates[0]), -4052052.6588, kMetres);
  EXPECT_NEAR(static_cast<double>(itrf.Coordinates[1]), 4212835.9938, kMetres);
  EXPECT_NEAR(static_cast<double>(itrf.Coordinates[2]), -2545104.6946, kMetres);
}

// Every datum to every other and back, as X Y Z, as geographic coordinates and
// as grid coordinates, returns the point to 1e-9 m in X Y Z.
TEST(DatumChain, RoundTripsEveryPairOfDatums) {
  InitFloatEnvironment();
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> latitude(-43, -11), longitude(114, 153), height(-50, 2200);
  long double largest = 0;
  for (const TDatumDefinition& a : Datums())
    for (const TDatumDefinition& b : Datums())
      for (TCoordinateType kind : {ctGeocentric, ctGeographic, ctGrid}) {
        // An ensemble goes to itself alone (its refusal: RefusesTheEnsembleButProjectsIt).
        if ((a.Ensemble || b.Ensemble) && a.Datum != b.Datum) continue;
        TDatumChainOptions there = Options(a.Datum, b.Datum, kind, kind),
                           back = Options(b.Datum, a.Datum, kind, kind);
        if (a.AtEpoch || b.AtEpoch) there.Epoch = back.Epoch = 2031.5L;
        const TDatumChain forward(there), reverse(back);
        const TDatumChain toXyz(Options(a.Datum, a.Datum, kind, ctGeocentric));
        TDatumChainOptions fromGeo = Options(a.Datum, a.Datum, ctGeographic, kind);
        const TDatumChain start(fromGeo);
        for (int i = 0; i < 20; ++i) {
          const TChainPoint p = start.Convert({latitude(random), longitude(random), height(random)});
          const TChainPoint q = reverse.Convert(forward.Convert(p));
          const TChainPoint x = toXyz.Convert(p), y = toXyz.Convert(q);
          largest = std::fmax(largest, std::hypot(x.Coordinates[0] - y.Coordinates[0], x.Coordinates[1] - y.Coordinates[1], x.Coordinates[2] - y.Coordinates[2]));
          ASSERT_EQ(q.Zone, p.Zone);
        }
      }
  EXPECT_LE(static_cast<double>(largest), 1e-9);
}

TEST(DatumChain, GoesThroughGda94AndGda2020) {
  const struct {
    TDatum From, To;
    std::vector<std::pair<TDatum, TDatum>> Steps;
  } paths[] = {
      {dmAGD66, dmGDA2020, {{dmAGD66, dmGDA94}, {dmGDA94, dmGDA2020}}},
      {dmITRF2014, dmAGD84, {{dmITRF2014, dmGDA2020}, {dmGDA2020, dmGDA94}, {dmGDA94, dmAGD84}}},
      {dmAGD66, dmAGD84, {{dmAGD66, dmGDA94}, {dmGDA94, dmAGD84}}},
      {dmGDA94, dmGDA94, {}},
  };
  for (const auto& path : paths) {
    const std::vector<TDatumStep> steps = DatumPath(path.From, path.To);
    ASSERT_EQ(steps.size(), path.Steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].From(), path.Steps[i].first);
      EXPECT_EQ(steps[i].To(), path.Steps[i].second);
    }
  }
}

TEST(DatumChain, WantsAnEpochExactlyWhereITRF2014IsAnEnd) {
  InitFloatEnvironment();
  TDatumChainOptions o = Options(dmAGD66, dmITRF2014, ctGeographic, ctGeographic);
  EXPECT_EQ(Message([&] { TDatumChain c(o); }), "ITRF2014 to GDA2020 needs the epoch of the coordinates");
  o.Epoch = 2150;
  EXPECT_EQ(Message([&] { TDatumChain c(o); }), "epoch 2150.000 lies outside 1900 to 2100");
  o.To = dmGDA2020;
  o.Epoch = 2018;
  EXPECT_EQ(Message([&] { TDatumChain c(o); }),
            "an epoch applies only where a frame at an epoch (ITRF2014, ATRF2014) is an end, and "
            "AGD66 to GDA2020 has none");
  // ITRF2014 to itself takes an epoch, which moves nothing.
  TDatumChainOptions itself = Options(dmITRF2014, dmITRF2014, ctGeocentric, ctGeocentric);
  itself.Epoch = 2018.5L;
  EXPECT_EQ(TDatumChain(itself).Convert({1, 2, 3}).Coordinates[2], 3);
  // The plate motion model moves a point at 2030 about 0.7 m from where it is at 2020.
  TDatumChainOptions later = Options(dmITRF2014, dmGDA2020, ctGeocentric, ctGeocentric);
  later.Epoch = 2030;
  const TChainPoint p = TDatumChain(later).Convert({-4052052.7L, 4212836.0L, -2545104.6L});
  EXPECT_NEAR(
      static_cast<double>(std::hypot(p.Coordinates[0] + 4052052.7L, p.Coordinates[1] - 4212836.0L, p.Coordinates[2] + 2545104.6L)), 0.7,
      0.1);
}

TChainPoint Xyz(long double x, long double y, long double z) { return {{x, y, z}, 0}; }

long double Distance(const TChainPoint& a, const TChainPoint& b) {
  return std::hypot(a.X() - b.X(), a.Y() - b.Y(), a.Z() - b.Z());
}

// GeodePy's own test of the plate motion model: Alice Springs (ALIC) in
// ATRF2014 from 1 January 2018 to 1 January 2025 and back, to its printed
// digits (5e-5 m). GeodePy counts the years from the model's reference epoch
// (1 January 2020) as days / 365.25, so its epochs are those below; at the
// decimal years 2018.0 and 2025.0 the result differs from its figures by up
// to 0.06 mm (Z), which the second half shows is the two chains through GDA2020.
TEST(DatumChain, CarriesAFrameFromEpochToEpochByThePlateMotionModel) {
  InitFloatEnvironment();
  const TChainPoint at2018 = Xyz(-4052052.6588L, 4212835.9938L, -2545104.6946L);
  const TChainPoint at2025 = Xyz(-4052052.9336L, 4212835.9577L, -2545104.3168L);
  const long double epoch2018 = 2020 - 730 / 365.25L, epoch2025 = 2020 + 1827 / 365.25L;
  for (TDatum frame : {dmITRF2014, dmATRF2014}) {
    SCOPED_TRACE(DatumDefinition(frame).Name);
    TDatumChainOptions o = Options(frame, frame, ctGeocentric, ctGeocentric);
    o.Epoch = epoch2018, o.ToEpoch = epoch2025;
    const TChainPoint later = TDatumChain(o).Convert(at2018);
    o.Epoch = epoch2025, o.ToEpoch = epoch2018;
    const TChainPoint earlier = TDatumChain(o).Convert(at2025);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(static_cast<double>(later.Coordinates[i]), static_cast<double>(at2025.Coordinates[i]), 5e-5);
      EXPECT_NEAR(static_cast<double>(earlier.Coordinates[i]), static_cast<double>(at2018.Coordinates[i]), 5e-5);
    }
  }

  // 2018.0 to 2025.0: GDA2020 at the one and back at the other.
  TDatumChainOptions o = Options(dmITRF2014, dmITRF2014, ctGeocentric, ctGeocentric);
  o.Epoch = 2018, o.ToEpoch = 2025;
  TDatumChainOptions there = Options(dmITRF2014, dmGDA2020, ctGeocentric, ctGeocentric),
                     back = Options(dmGDA2020, dmITRF2014, ctGeocentric, ctGeocentric);
  there.Epoch = 2018, back.Epoch = 2025;
  const TChainPoint direct = TDatumChain(o).Convert(at2018);
  const TChainPoint twoChains = TDatumChain(back).Convert(TDatumChain(there).Convert(at2018));
  EXPECT_LE(static_cast<double>(Distance(direct, twoChains)), 1e-9);
  EXPECT_LE(static_cast<double>(Distance(direct, at2025)), 1e-4);
  // Geographic coordinates, ITRF2014 to ATRF2014 across the epochs: the same
  // point as ITRF2014 to itself.
  TDatumChainOptions geo = Options(dmITRF2014, dmATRF2014, ctGeographic, ctGeographic);
  geo.Epoch = 2018, geo.ToEpoch = 2025;
  const TChainPoint alice{{Dms(-23, 40, 12.4L), Dms(133, 53, 7.8L), 603.3L}, 0};
  TDatumChainOptions itself = geo;
  itself.To = dmITRF2014;
  const TChainPoint a = TDatumChain(geo).Convert(alice), b = TDatumChain(itself).Convert(alice);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.Coordinates[i], b.Coordinates[i]);
  EXPECT_GT(std::fabs(a.Latitude() - alice.Latitude()) * 111e3, 0.3);  // about 7 cm a year

  // One epoch: ITRF2014 and ATRF2014 are the same coordinates.
  TDatumChainOptions same = Options(dmITRF2014, dmATRF2014, ctGeocentric, ctGeocentric);
  same.Epoch = 2031.5L;
  EXPECT_LE(static_cast<double>(Distance(TDatumChain(same).Convert(at2018), at2018)), 1e-9);
  same.To = dmITRF2014, same.ToEpoch = 2031.5L;
  const TChainPoint unmoved = TDatumChain(same).Convert(at2018);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(unmoved.Coordinates[i], at2018.Coordinates[i]);
  // From a datum without an epoch, the output's epoch may be given either way.
  TDatumChainOptions toEpoch = Options(dmGDA2020, dmITRF2014, ctGeocentric, ctGeocentric),
                     epoch = toEpoch;
  toEpoch.ToEpoch = 2025, epoch.Epoch = 2025;
  const TChainPoint e1 = TDatumChain(toEpoch).Convert(at2018), e2 = TDatumChain(epoch).Convert(at2018);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e1.Coordinates[i], e2.Coordinates[i]);
}

TEST(DatumChain, TakesEachEpochWhereItHasAMeaning) {
  InitFloatEnvironment();
  const struct {
    TDatum From, To;
    std::optional<long double> Epoch, ToEpoch;
    const char* Message;
  } cases[] = {
      {dmGDA2020, dmGDA94, std::nullopt, 2025,
       "an output epoch applies only where the output is a frame at an epoch (ITRF2014, "
       "ATRF2014), and GDA94 is none"},
      {dmITRF2014, dmGDA2020, 2018, 2025,
       "an output epoch applies only where the output is a frame at an epoch (ITRF2014, "
       "ATRF2014), and GDA2020 is none"},
      {dmGDA2020, dmITRF2014, 2018, 2025,
       "GDA2020 is no frame at an epoch, so its coordinates have none: the epoch of the ITRF2014 "
       "coordinates is given once"},
      {dmITRF2014, dmITRF2014, std::nullopt, 2025, "ITRF2014 to GDA2020 needs the epoch of the coordinates"},
      {dmATRF2014, dmGDA94, std::nullopt, std::nullopt, "ATRF2014 to GDA2020 needs the epoch of the coordinates"},
      {dmITRF2014, dmITRF2014, 2018, 2150, "output epoch 2150.000 lies outside 1900 to 2100"},
      {dmITRF2014, dmATRF2014, 2018, 2025, "(accepted)"},
  };
  for (const auto& c : cases) {
    TDatumChainOptions o = Options(c.From, c.To, ctGeocentric, ctGeocentric);
    o.Epoch = c.Epoch, o.ToEpoch = c.ToEpoch;
    EXPECT_EQ(Message([&] { TDatumChain chain(o); }), c.Message);
  }
}

// WGS 84 is known to no better than 2 m: refused for a datum transformation
// with the reason, while its grid and geographic coordinates convert.
TEST(DatumChain, RefusesTheEnsembleButProjectsIt) {
  InitFloatEnvironment();
  for (TDatum other : {dmGDA2020, dmITRF2014, dmAGD66}) {
    const TDatumChainOptions to = Options(other, dmWGS84, ctGeographic, ctGeographic);
    EXPECT_EQ(Message([&] { TDatumChain c(to); }),
              "WGS84 is a datum ensemble whose realizations EPSG holds to agree to no better than "
              "2 m, so no transformation from " +
                  std::string(DatumDefinition(other).Name) +
                  " to WGS84 is known to better and none is given (WGS84 to WGS84 converts "
                  "between its grid and geographic coordinates)");
    TDatumChainOptions from = Options(dmWGS84, other, ctGeographic, ctGeographic);
    from.Epoch = 2020;
    EXPECT_NE(Message([&] { TDatumChain c(from); }).find("datum ensemble"), std::string::npos);
  }
  TDatumChainOptions project = Options(dmWGS84, dmWGS84, ctGrid, ctGeographic);
  TGridOptions grid = DatumGridOptions();
  grid.Zone = 30, grid.Hemisphere = hmNorth;
  project.Grid = TGridDefinition(grid);
  const TChainPoint p = TDatumChain(project).Convert({{500000, 5000000, 7}, 0});
  const TGeographicCoordinates expected =
      TTransverseMercator(DatumEllipsoid(dmWGS84), 0.9996L, -3, 500000, 0, pmKrueger).Reverse(500000, 5000000);
  EXPECT_EQ(p.Latitude(), expected.Latitude);
  EXPECT_EQ(p.Longitude(), -3);
  EXPECT_EQ(p.Height(), 7);
}

TEST(DatumChain, TakesEachPointsZoneOrTheZoneGiven) {
  InitFloatEnvironment();
  // MGA94 to MGA2020 with each point's zone: each stays in its zone.
  TDatumChainOptions o = Options(dmGDA94, dmGDA2020, ctGrid, ctGrid);
  const TDatumChain perPoint(o);
  const TChainPoint inZone53 = perPoint.Convert({386352.3979L, 7381850.7689L, 603.3466L, 53});
  EXPECT_EQ(inZone53.Zone, 53);
  EXPECT_NEAR(static_cast<double>(inZone53.Coordinates[0]), 386353.2343, 0.5e-4);
  EXPECT_EQ(perPoint.Convert({500000, 6000000, 0, 56}).Zone, 56);
  EXPECT_EQ(Message([&] {
              perPoint.Convert({500000, 6000000, 0, 61});
            }),
            "zone 61 is not a UTM zone (1 to 60)");
  // From geographic coordinates, the zone of the output longitude.
  const TDatumChain auto_(Options(dmGDA94, dmGDA2020, ctGeographic, ctGrid));
  EXPECT_EQ(auto_.Convert({-33.9L, 151.2L, 0}).Zone, 56);
  EXPECT_EQ(auto_.Convert({-31.95L, 115.86L, 0}).Zone, 50);
  // A zone given: the points' own are ignored, the output is in it.
  TGridOptions grid = DatumGridOptions();
  grid.Zone = 53;
  o.Grid = TGridDefinition(grid);
  const TChainPoint fixed = TDatumChain(o).Convert({386352.3979L, 7381850.7689L, 603.3466L, 12});
  EXPECT_EQ(fixed.Zone, 53);
  EXPECT_NEAR(static_cast<double>(fixed.Coordinates[1]), 7381852.2986, 0.5e-4);
  // A central meridian in place of zones.
  grid.CentralMeridian = 135;
  o.Grid = TGridDefinition(grid);
  const TChainPoint cm = TDatumChain(o).Convert({386352.3979L, 7381850.7689L, 603.3466L});
  EXPECT_EQ(cm.Zone, 0);
  EXPECT_NEAR(static_cast<double>(cm.Coordinates[1]), 7381852.2986, 0.5e-4);
  grid.CentralMeridian = 200;
  o.Grid = TGridDefinition(grid);
  EXPECT_EQ(Message([&] { TDatumChain c(o); }),
            "central meridian 200.000000000 lies outside -180 to 180 degrees");
  grid.CentralMeridian.reset();
  grid.Zone = 61;
  EXPECT_EQ(Message([&] {
              o.Grid = TGridDefinition(grid);
              TDatumChain c(o);
            }),
            "zone 61 is not a UTM zone (1 to 60, or 0 for each point's own)");
}

TEST(DatumChain, RefusesBadPointsAtTheStepThatCannotTakeThem) {
  InitFloatEnvironment();
  EXPECT_EQ(
      Message([] {
        TDatumChain(Options(dmGDA94, dmGDA2020, ctGeographic, ctGeographic)).Convert({91, 0, 0});
      }),
      "latitude 91.000000000 lies beyond 90 degrees");
  EXPECT_EQ(
      Message([] {
        TDatumChain(Options(dmGDA94, dmGDA94, ctGeographic, ctGeographic)).Convert({-91, 0, 0});
      }),
      "latitude -91.000000000 lies beyond 90 degrees");
  EXPECT_EQ(Message([] {
              TDatumChain(Options(dmGDA94, dmGDA2020, ctGeocentric, ctGrid)).Convert({NAN, 0, 0});
            }),
            "X NAN is not a finite number");
  EXPECT_EQ(Message([] {
              TDatumChain(Options(dmGDA2020, dmGDA2020, ctGeocentric, ctGeocentric))
                  .Convert({0, INFINITY, 0});
            }),
            "Y INF is not a finite number");
  EXPECT_EQ(Message([] {
              TDatumChain(Options(dmAGD66, dmGDA94, ctGrid, ctGrid)).Convert({5e5L, 3e7L, 0, 55});
            }),
            "northing 30000000.000 lies beyond the pole");
}

// Longitudes come out within (−180°, 180°], whichever way the chain takes
// (the change of coordinates near the ellipsoid, the long way through
// geocentric coordinates far from it): a shift across 180° and a longitude a
// turn away alike. Grid output in each point's zone takes the zone of the
// reduced longitude: 1 east of 180°, 60 west of it.
TEST(DatumChain, GivesLongitudesWithin180DegreesAndTheZonesOfThem) {
  InitFloatEnvironment();
  TDatumChainOptions itrf = Options(dmITRF2014, dmGDA2020, ctGeographic, ctGeographic);
  itrf.Epoch = 2030;
  const TDatumChain geographic(itrf);
  itrf.Out = ctGrid;
  const TDatumChain grid(itrf);
  const struct {
    long double Latitude, Longitude, Height;
    int Zone;  // of the grid output
  } cases[] = {
      // The shift there is westward, some 5e-7°.
      {-17, -179.9999999L, 0, 60}, {-17, 179.9999999L, 0, 60},
      {-35, 540, 0, 60},           {-35, -540, 100, 60},
      {-17, -179.99L, 0, 1},       {-35, 145 + 720, 0, 55},
      {-17, 180.5L, 0, 1},         {-17, -179.9999999L, 2e6L, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.Latitude)) + " " +
                 std::to_string(static_cast<double>(c.Longitude)) + " " +
                 std::to_string(static_cast<double>(c.Height)));
    const TChainPoint out = geographic.Convert({c.Latitude, c.Longitude, c.Height});
    EXPECT_GT(out.Longitude(), -180.0L);
    EXPECT_LE(out.Longitude(), 180.0L);
    // The shift is some metres, a few 1e-5 degrees.
    EXPECT_LT(std::fabs(ReducedLongitude(out.Longitude() - c.Longitude)), 1e-4L);
    EXPECT_EQ(grid.Convert({c.Latitude, c.Longitude, c.Height}).Zone, c.Zone);
    EXPECT_EQ(UtmZone(out.Longitude()), c.Zone);
  }
}

// Each point's own hemisphere: grid output's from the output latitude, or
// the grid input's, whose false northing it sets (north 0, south 10,000,000
// m); a point whose grid coordinates say none has the grid's own.
TEST(DatumChain, EachPointsHemisphereSetsItsFalseNorthing) {
  InitFloatEnvironment();
  TGridOptions grid = DatumGridOptions();
  grid.Hemisphere = hmEachPoint;
  TDatumChainOptions o = Options(dmITRF2014, dmGDA2020, ctGeographic, ctGrid);
  o.Epoch = 2020;
  o.Grid = TGridDefinition(grid);
  const TDatumChain toGrid(o);
  o.In = ctGrid, o.Out = ctGeographic;
  const TDatumChain fromGrid(o);
  o.In = ctGrid, o.Out = ctGrid;
  const TDatumChain gridToGrid(o);
  o.In = ctGeographic, o.Out = ctGeographic;
  const TDatumChain geographic(o);
  for (const auto& [latitude, longitude, hemisphere] :
       {std::tuple{51.5L, -0.12L, hmNorth}, std::tuple{-33.66L, 151.3L, hmSouth},
        std::tuple{0.5L, 3.0L, hmNorth}, std::tuple{-0.5L, 3.0L, hmSouth}}) {
    SCOPED_TRACE(std::to_string(static_cast<double>(latitude)));
    const TChainPoint g = toGrid.Convert({latitude, longitude, 0});
    EXPECT_EQ(g.Hemisphere, hemisphere);
    // Some 111 km a degree from the equator, northward from 0 in the north.
    EXPECT_NEAR(static_cast<double>(g.Northing()),
                static_cast<double>((hemisphere == hmNorth ? 0 : 10000000) + latitude * 110900), 2e4);
    // The same point back and through grid to grid, by its zone and hemisphere.
    const TChainPoint back = fromGrid.Convert(g);
    const TChainPoint direct = geographic.Convert({latitude, longitude, 0});
    EXPECT_NEAR(static_cast<double>(back.Latitude()), static_cast<double>(latitude), 1e-3);
    const TChainPoint again = gridToGrid.Convert(g);
    EXPECT_EQ(again.Zone, g.Zone);
    EXPECT_EQ(again.Hemisphere, g.Hemisphere);
    EXPECT_NEAR(static_cast<double>(direct.Latitude()), static_cast<double>(latitude), 1e-4);
  }
  // No hemisphere said: the grid's own false northing, "GRS80 South"'s.
  TChainPoint bare = toGrid.Convert({51.5L, -0.12L, 0});
  bare.Hemisphere = hmUnstated;
  EXPECT_NEAR(static_cast<double>(fromGrid.Convert(bare).Latitude()), -38.5, 1.0);
}

// A height deeper than the equatorial plane along the normal is refused
// naming it, not turned into a point of the other hemisphere.
TEST(DatumChain, RefusesAHeightBelowTheEquatorialPlane) {
  InitFloatEnvironment();
  for (TCoordinateType out : {ctGeographic, ctGrid, ctGeocentric}) {
    SCOPED_TRACE(static_cast<int>(out));
    EXPECT_EQ(Message([&] {
                TDatumChain(Options(dmGDA94, dmGDA2020, ctGeographic, out)).Convert({-35, 145, -1e9L});
              }),
              "height -1000000000.000 lies deeper than the equatorial plane along the ellipsoid's "
              "normal (6342427.406 metres down at this latitude): the point would be in the other "
              "hemisphere");
  }
}

// One chain shared by threads gives each the results it gives one thread. AMG66
// to MGA2020 with a grid file works on two ellipsoids per point, so any state
// kept between points (the projection's series, say) would show.
TEST(DatumChain, ConvertsOnSeveralThreadsAsOnOne) {
  InitFloatEnvironment();
  TDatumChainOptions o = Options(dmAGD66, dmGDA2020, ctGrid, ctGrid);
  o.Grid = DatumGridInZone(53);
  test::TTestOverview overview;
  overview.SourceSystem = "AGD66", overview.TargetSystem = "GDA94", overview.SourceMajor = 6378160;
  o.ShiftGrid = std::make_shared<const TNtv2Grid>(test::Ntv2Bytes(test::ParentAndChild(), overview));
  const TDatumChain chain(o);
  std::mt19937_64 random(29);
  std::uniform_real_distribution<double> easting(300000, 700000), northing(6800000, 7700000);
  std::vector<TChainPoint> points, expected;
  for (int i = 0; i < 2000; ++i) {
    points.push_back({easting(random), northing(random), 100});
    expected.push_back(chain.Convert(points.back()));
  }
  std::vector<std::vector<TChainPoint>> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results)
    threads.emplace_back([&] {
      InitFloatEnvironment();
      for (const TChainPoint& p : points) result.push_back(chain.Convert(p));
    });
  for (std::thread& t : threads) t.join();
  for (const auto& result : results)
    for (std::size_t i = 0; i < points.size(); ++i) {
      ASSERT_EQ(result[i].Coordinates[0], expected[i].Coordinates[0]);
      ASSERT_EQ(result[i].Coordinates[1], expected[i].Coordinates[1]);
    }
}

// Many points at once are converted as each alone, to the last bit, whether
// they go side by side by the shift of the grid (MGA94 to MGA2020, in a zone
// or each in its own; the lanes built for AVX and without), alone where that
// shift does not reach them (far outside the zone, near a pole, no height, a
// zone that is none), or every one alone (a chain of no such shift); and the
// first point without an answer throws as it does alone, after the points
// before it.
TEST(DatumChain, ConvertsManyPointsAsEachAlone) {
  InitFloatEnvironment();
  TDatumChainOptions inZone = Options(dmGDA94, dmGDA2020, ctGrid, ctGrid);
  inZone.Grid = DatumGridInZone(56);
  const TDatumChainOptions chains[] = {inZone, Options(dmGDA94, dmGDA2020, ctGrid, ctGrid),
                                       Options(dmAGD66, dmGDA2020, ctGrid, ctGrid),
                                       Options(dmGDA94, dmGDA2020, ctGeographic, ctGeographic)};
  std::mt19937_64 random(41);
  std::uniform_real_distribution<double> easting(150000, 850000), northing(1000000, 9900000),
      latitude(-80, 80), longitude(110, 160);
  const auto sameBits = [](long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; };
  const bool avx = UseAvx();
  for (const bool useAvx : {true, false}) {
    if (useAvx && !avx) continue;  // no AVX here
    UseAvx() = useAvx;
    for (const TDatumChainOptions& o : chains) {
      const TDatumChain chain(o);
      std::vector<TChainPoint> points;
      for (int i = 0; i < 1003; ++i) {  // not a whole number of lanes
        TChainPoint p = o.In == ctGrid ? TChainPoint{easting(random), northing(random), 50, 56}
                                       : TChainPoint{latitude(random), longitude(random), 50};
        if (o.In == ctGrid && i % 7 == 3) p.Coordinates[0] = 4.5e6L;  // some 20° east
        if (o.In == ctGrid && i % 11 == 5) p.Coordinates[1] = 1.95e7L;  // near the north pole
        if (i % 13 == 8) p.Coordinates[2] = 2e5L;  // beyond the shift's heights
        points.push_back(p);
      }
      std::vector<TChainPoint> many(points.size());
      chain.Convert(points.data(), points.size(), many.data());
      for (std::size_t i = 0; i < points.size(); ++i) {
        const TChainPoint alone = chain.Convert(points[i]);
        ASSERT_EQ(many[i].Zone, alone.Zone) << i;
        for (int k = 0; k < 3; ++k)
          ASSERT_TRUE(sameBits(many[i].Coordinates[k], alone.Coordinates[k]))
              << (useAvx ? "AVX" : "SSE2") << ", point " << i << " coordinate " << k << ": "
              << many[i].Coordinates[k] << " alone " << alone.Coordinates[k];
      }
    }
  }
  UseAvx() = avx;
  // The third of eight points has no answer: its own message, the two before
  // it converted.
  const TDatumChain perPoint(Options(dmGDA94, dmGDA2020, ctGrid, ctGrid));
  std::vector<TChainPoint> points(8, TChainPoint{500000, 6000000, 0, 56}), many(8);
  points[2].Zone = 61;
  points[1].Coordinates[0] = 500001;
  EXPECT_EQ(Message([&] { perPoint.Convert(points.data(), points.size(), many.data()); }),
            "zone 61 is not a UTM zone (1 to 60)");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(many[i].Coordinates[0], perPoint.Convert(points[i]).Coordinates[0]);
  points[2].Coordinates[2] = NAN;
  points[2].Zone = 56;
  EXPECT_EQ(Message([&] { perPoint.Convert(points.data(), points.size(), many.data()); }),
            "height NAN is not a finite number");
}

// The long way, from the public pieces one by one: the projection's inverse,
// geographic to geocentric, each Helmert transformation of the path,
// geocentric to geographic, the projection (MGA's, Krüger's series).
TChainPoint LongWay(const TDatumChainOptions& o, const TChainPoint& p) {
  const TDatumDefinition &from = DatumDefinition(o.From), &to = DatumDefinition(o.To);
  const TEllipsoid fromEllipsoid =
      TEllipsoid::FromInverseFlattening(from.A, from.InverseFlattening);
  const TEllipsoid toEllipsoid = TEllipsoid::FromInverseFlattening(to.A, to.InverseFlattening);
  const auto mga = [&](const TEllipsoid& e) {
    return TTransverseMercator(e, 0.9996L, UtmCentralMeridian(p.Zone), 500000, 10000000, pmKrueger);
  };
  TGeodeticPoint g{p.Coordinates[0], p.Coordinates[1], p.Coordinates[2]};
  if (o.In == ctGrid) {
    const TGeographicCoordinates r = mga(fromEllipsoid).Reverse(p.Coordinates[0], p.Coordinates[1]);
    g.Latitude = r.Latitude, g.Longitude = r.Longitude;
  }
  TGeocentricPoint x = TGeocentric(fromEllipsoid).Forward(g);
  for (const TDatumStep& step : DatumPath(o.From, o.To)) {
    const TDatumTransformation& t = *step.Transformation;
    const THelmert h =
        t.TimeDependent
            ? TTimeDependentHelmert({t.Values, t.Rates, t.ReferenceEpoch}).AtEpoch(*o.Epoch)
            : THelmert(t.Values);
    x = step.Reversed ? h.Reverse(x) : h.Forward(x);
  }
  g = TGeocentric(toEllipsoid).Reverse(x);
  if (o.Out == ctGeographic) return {g.Latitude, g.Longitude, g.Height, 0};
  const TGridCoordinates grid = mga(toEllipsoid).Forward(g.Latitude, g.Longitude);
  return {grid.Easting, grid.Northing, g.Height, p.Zone};
}

// The chain finds the change of a point's coordinates, in double precision,
// where the steps are Helmert transformations (kestrane/DatumChain.h): it must
// give what the long way gives in extended precision, to within that way's
// own rounding (the projection's inverse and forward, a few picometres), from
// the equator to the poles and with heights to 5 km, on one ellipsoid and
// across two.
TEST(DatumChain, ChangesOfCoordinatesAreTheLongWaysResults) {
  InitFloatEnvironment();
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> latitude(-89.9, 89.9), offset(-3.5, 3.5),
      height(-100, 5000);
  std::uniform_int_distribution<int> zone(49, 56);
  const std::pair<TDatum, TDatum> pairs[] = {{dmGDA94, dmGDA2020},    {dmGDA2020, dmGDA94},
                                             {dmITRF2014, dmGDA2020}, {dmGDA2020, dmITRF2014},
                                             {dmAGD66, dmGDA2020},    {dmAGD84, dmAGD66}};
  const std::pair<TCoordinateType, TCoordinateType> types[] = {{ctGrid, ctGrid},
                                                               {ctGeographic, ctGeographic},
                                                               {ctGrid, ctGeographic},
                                                               {ctGeographic, ctGrid}};
  long double worstGrid = 0, worstAngle = 0, worstHeight = 0;
  for (const auto& [from, to] : pairs)
    for (const auto& [in, out] : types) {
      TDatumChainOptions o = Options(from, to, in, out);
      if (from == dmITRF2014 || to == dmITRF2014) o.Epoch = 2031.5L;
      const TDatumChain chain(o);
      const TDatumDefinition& d = DatumDefinition(from);
      for (int i = 0; i < 500; ++i) {
        const int z = zone(random);
        // Beyond the zone's edges in grid coordinates, one in five far beyond
        // (where the change goes the long way); within them from geographic
        // ones, whose zone out is that of the longitude.
        const double spread = in != ctGrid ? 0.8 : i % 5 == 0 ? 6 : 1;
        const long double lambda = UtmCentralMeridian(z) + offset(random) * spread;
        TChainPoint p{latitude(random), lambda, height(random), z};
        if (in == ctGrid) {
          const TGridCoordinates g =
              TTransverseMercator(TEllipsoid::FromInverseFlattening(d.A, d.InverseFlattening),
                                  0.9996L, UtmCentralMeridian(z), 500000, 10000000, pmKrueger)
                  .Forward(p.Coordinates[0], p.Coordinates[1]);
          p.Coordinates[0] = g.Easting, p.Coordinates[1] = g.Northing;
        }
        const TChainPoint got = chain.Convert(p), expected = LongWay(o, p);
        if (out == ctGrid) {
          worstGrid = std::fmax(worstGrid, std::fmax(std::fabs(got.Coordinates[0] - expected.Coordinates[0]),
                                                     std::fabs(got.Coordinates[1] - expected.Coordinates[1])));
          ASSERT_EQ(got.Zone, z);
        } else {
          // On the ground: the longitude's difference shrinks with cos φ.
          constexpr long double kMetresPerDegree = 6378137 * 3.14159265358979323846L / 180;
          const long double across = std::fabs(got.Coordinates[1] - expected.Coordinates[1]) *
                                     std::cos(expected.Coordinates[0] * 3.14159265358979323846L / 180);
          worstAngle =
              std::fmax(worstAngle, kMetresPerDegree *
                                        std::fmax(std::fabs(got.Coordinates[0] - expected.Coordinates[0]), across));
        }
        worstHeight = std::fmax(worstHeight, std::fabs(got.Coordinates[2] - expected.Coordinates[2]));
      }
    }
  std::printf(
      "largest differences from the long way: grid %.3Le m, geographic %.3Le m, heights %.3Le m\n",
      worstGrid, worstAngle, worstHeight);
  EXPECT_LE(static_cast<double>(worstGrid), 1e-11);
  EXPECT_LE(static_cast<double>(worstAngle), 1e-11);
  EXPECT_LE(static_cast<double>(worstHeight), 1e-11);
}

class DatumChainWithGrid : public testing::Test {
protected:
  static std::shared_ptr<const TNtv2Grid> Grid(const std::string& from, const std::string& to,
                                               double majorFrom) {
    test::TTestOverview o;
    o.SourceSystem = from, o.TargetSystem = to, o.SourceMajor = majorFrom;
    return std::make_shared<const TNtv2Grid>(test::Ntv2Bytes(test::ParentAndChild(), o));
  }
  void SetUp() override { InitFloatEnvironment(); }
};

TEST_F(DatumChainWithGrid, ReplacesTheStepItsFileNames) {
  const auto grid = Grid("GDA94", "GDA2020", 6378137);
  TDatumChainOptions o = Options(dmGDA94, dmGDA2020, ctGeographic, ctGeographic);
  o.ShiftGrid = grid;
  const TChainPoint p{-25.1L, 134.2L, 603.35L};
  const TChainPoint shifted = TDatumChain(o).Convert(p);
  const TLatitudeLongitude expected = grid->Forward({p.Coordinates[0], p.Coordinates[1]});
  EXPECT_EQ(shifted.Coordinates[0], expected.Latitude);
  EXPECT_EQ(shifted.Coordinates[1], expected.Longitude);
  EXPECT_EQ(shifted.Coordinates[2], p.Coordinates[2]);  // a grid keeps the height
  // The other way is the grid's reverse.
  o.From = dmGDA2020, o.To = dmGDA94;
  const TChainPoint back = TDatumChain(o).Convert(shifted);
  EXPECT_NEAR(static_cast<double>(back.Coordinates[0]), static_cast<double>(p.Coordinates[0]), 1e-15);
  EXPECT_NEAR(static_cast<double>(back.Coordinates[1]), static_cast<double>(p.Coordinates[1]), 1e-15);
  // In a longer chain only its own step: AGD66 to GDA2020 by the AGD66 set and
  // the grid, from X Y Z.
  o = Options(dmAGD66, dmGDA2020, ctGeocentric, ctGeographic);
  o.ShiftGrid = grid;
  const TDatumChain chain(o);
  ASSERT_TRUE(chain.GridStep());
  EXPECT_EQ(*chain.GridStep(), 1u);
  const TChainPoint onGda94 = TDatumChain(Options(dmAGD66, dmGDA94, ctGeocentric, ctGeographic))
                                  .Convert({-4052170, 4212950, -2545000});
  const TChainPoint viaGrid = chain.Convert({-4052170, 4212950, -2545000});
  const TLatitudeLongitude g = grid->Forward({onGda94.Coordinates[0], onGda94.Coordinates[1]});
  EXPECT_NEAR(static_cast<double>(viaGrid.Coordinates[0]), static_cast<double>(g.Latitude), 1e-15);
  EXPECT_NEAR(static_cast<double>(viaGrid.Coordinates[1]), static_cast<double>(g.Longitude), 1e-15);
  // A grid file named the other way round is used backwards.
  o = Options(dmGDA94, dmGDA2020, ctGeographic, ctGeographic);
  o.ShiftGrid = Grid("GDA2020", "GDA94", 6378137);
  const TChainPoint opposite = TDatumChain(o).Convert(p);
  const TLatitudeLongitude reversed = o.ShiftGrid->Reverse({p.Coordinates[0], p.Coordinates[1]});
  EXPECT_EQ(opposite.Coordinates[0], reversed.Latitude);
}

TEST_F(DatumChainWithGrid, FindsTheStepByItsEllipsoidsWhereTheNamesSayNothing) {
  TDatumChainOptions o = Options(dmAGD66, dmGDA2020, ctGeographic, ctGeographic);
  o.ShiftGrid = Grid("ANS", "GRS80", 6378160);  // an AGD to GDA94 grid
  EXPECT_EQ(*TDatumChain(o).GridStep(), 0u);
  o.ShiftGrid = Grid("GRS80", "GRS80", 6378137);  // a GDA94 to GDA2020 grid
  EXPECT_EQ(*TDatumChain(o).GridStep(), 1u);
  // AGD66 to AGD84 has two steps from ANS to GRS80.
  o.To = dmAGD84;
  o.ShiftGrid = Grid("ANS", "GRS80", 6378160);
  EXPECT_EQ(Message([&] { TDatumChain c(o); }),
            "the grid file's ellipsoids match more than one step from AGD66 to AGD84, and its SYSTEM_F and "
            "SYSTEM_T name no datum");
  o.ShiftGrid = Grid("AGD84", "GDA94", 6378160);
  EXPECT_EQ(*TDatumChain(o).GridStep(), 1u);
  // No step that the grid could be: never another transformation instead, not
  // even where a named grid's ellipsoids would fit another step.
  o = Options(dmGDA94, dmGDA2020, ctGeographic, ctGeographic);
  o.ShiftGrid = Grid("AGD66", "GDA94", 6378137);
  EXPECT_EQ(Message([&] { TDatumChain c(o); }),
            "the grid file is for AGD66 to GDA94, which is no step from GDA94 to GDA2020 that a grid may "
            "stand in for");
  o.ShiftGrid = Grid("ANS", "GRS80", 6378160);
  EXPECT_EQ(
      Message([&] { TDatumChain c(o); }),
      "the grid file's ellipsoids match no step from GDA94 to GDA2020 that a grid may stand in for, and its "
      "SYSTEM_F and SYSTEM_T name no datum");
  o = Options(dmITRF2014, dmGDA2020, ctGeographic, ctGeographic);
  o.Epoch = 2020;
  o.ShiftGrid = Grid("ITRF2014", "GDA2020", 6378137);
  EXPECT_THROW(TDatumChain c(o), EConvertError);
}

TEST_F(DatumChainWithGrid, RefusesAPointOffTheGridRatherThanFallingBack) {
  TDatumChainOptions o = Options(dmGDA94, dmGDA2020, ctGrid, ctGrid);
  o.ShiftGrid = Grid("GDA94", "GDA2020", 6378137);
  o.Grid = DatumGridInZone(56);  // Sydney lies east of the test grid
  EXPECT_THAT(Message([&] {
                TDatumChain(o).Convert({334000, 6250000, 0});
              }),
              testing::HasSubstr("lies outside every sub-grid of the grid file"));
}

}  // namespace
}  // namespace kestrane
