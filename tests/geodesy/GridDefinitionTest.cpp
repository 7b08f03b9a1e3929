// The grid definition: one builder from a preset and what is given in its
// place, and one name for each parameter it refuses.

#include "kestrane/GridDefinition.h"

#include <gtest/gtest.h>

#include <string>

#include "kestrane/DatumPresets.h"
#include "kestrane/Zones.h"

namespace kestrane {
namespace {

TEST(GridDefinition, StartsFromThePresetAndTakesWhatIsGivenInItsPlace) {
  TGridOptions options;
  options.Preset = "ans";  // any case
  options.Zone = 55;
  TGridDefinition grid(options);
  EXPECT_EQ(grid.Preset().Name, "ANS");
  EXPECT_EQ(grid.Ellipsoid().A(), 6378160);
  EXPECT_EQ(grid.Ellipsoid().F(), 1 / 298.25L);
  EXPECT_EQ(grid.Projection().CentralMeridian(), 147);
  EXPECT_EQ(grid.FalseNorthing(), 10000000);
  EXPECT_EQ(grid.Zone(), 55);
  EXPECT_FALSE(grid.EachPointHasItsZone());

  options.K0 = 1;
  options.FalseEasting = 300000;
  options.A = 6378137;
  options.CentralMeridian = 151.25L;
  options.Method = pmKrueger;
  grid = TGridDefinition(options);
  EXPECT_EQ(grid.K0(), 1);
  EXPECT_EQ(grid.FalseEasting(), 300000);
  EXPECT_EQ(grid.Ellipsoid().A(), 6378137);
  EXPECT_EQ(grid.Ellipsoid().F(), 1 / 298.25L);
  EXPECT_EQ(grid.Projection().CentralMeridian(), 151.25L);
  EXPECT_EQ(grid.Zone(), 0);
  EXPECT_EQ(grid.Method(), pmKrueger);
}

TEST(GridDefinition, AHemisphereSetsTheFalseNorthing) {
  TGridOptions options;
  options.Preset = "WGS84 North";
  options.Zone = 56;
  options.Hemisphere = hmSouth;
  EXPECT_EQ(TGridDefinition(options).FalseNorthing(), 10000000);
  options.Preset = "WGS84 South";
  options.Hemisphere = hmNorth;
  EXPECT_EQ(TGridDefinition(options).FalseNorthing(), 0);
}

TEST(GridDefinition, EachPointsZoneHasTheZonesProjections) {
  const TGridDefinition grid{TGridOptions{}};
  ASSERT_TRUE(grid.EachPointHasItsZone());
  for (int zone : {1, 30, 56, 60}) {
    EXPECT_EQ(grid.ZoneProjection(zone).CentralMeridian(), UtmCentralMeridian(zone));
    EXPECT_EQ(grid.ZoneProjection(zone).FalseNorthing(), grid.FalseNorthing());
  }
  EXPECT_THROW(grid.ZoneProjection(0), EConvertError);
  EXPECT_THROW(grid.ZoneProjection(61), EConvertError);
  TGridOptions one;
  one.Zone = 56;
  EXPECT_THROW(TGridDefinition(one).ZoneProjection(56), EConvertError);
}

// Each point's own hemisphere: the zones' projections in UTM's north (false
// northing 0) and south (10,000,000 m), the grid's own for a point that says
// none; a latitude's hemisphere north from 0° on, south below and at −0°.
TEST(GridDefinition, EachPointsHemisphereHasItsFalseNorthing) {
  TGridOptions options;  // WGS84 South: 10,000,000 m of its own
  options.Hemisphere = hmEachPoint;
  const TGridDefinition grid(options);
  ASSERT_TRUE(grid.EachPointHasItsHemisphere());
  const struct {
    THemisphere Hemisphere;
    long double FalseNorthing;
  } cases[] = {{hmNorth, 0}, {hmSouth, 10000000}, {hmUnstated, 10000000}};
  for (const auto& c : cases)
    for (int zone : {1, 30, 56, 60}) {
      const TTransverseMercator& p = grid.ZoneProjection(zone, c.Hemisphere);
      EXPECT_EQ(p.FalseNorthing(), c.FalseNorthing) << zone;
      EXPECT_EQ(p.CentralMeridian(), UtmCentralMeridian(zone));
      EXPECT_EQ(p.FalseEasting(), grid.FalseEasting());
    }
  options.Preset = "WGS84 North";
  EXPECT_EQ(TGridDefinition(options).ZoneProjection(30, hmUnstated).FalseNorthing(), 0);
  EXPECT_FALSE(TGridDefinition(TGridOptions{}).EachPointHasItsHemisphere());
  EXPECT_EQ(HemisphereOf(-33.6L), hmSouth);
  EXPECT_EQ(HemisphereOf(-0.0L), hmSouth);
  EXPECT_EQ(HemisphereOf(0), hmNorth);
  EXPECT_EQ(HemisphereOf(51.5L), hmNorth);
  // Not with one zone, a central meridian, or a false northing of its own.
  const auto refused = [](auto change) {
    TGridOptions o;
    o.Hemisphere = hmEachPoint;
    change(o);
    try {
      TGridDefinition{o};
    } catch (const EParameterError& e) {
      return e.Parameter();
    }
    return EParameterError::ppPreset;  // not refused: no parameter of that kind here
  };
  EXPECT_EQ(refused([](TGridOptions& o) { o.Zone = 56; }), EParameterError::ppZone);
  EXPECT_EQ(refused([](TGridOptions& o) { o.CentralMeridian = 150; }), EParameterError::ppZone);
  EXPECT_EQ(refused([](TGridOptions& o) { o.FalseNorthing = 0; }), EParameterError::ppFalseNorthing);
}

TEST(GridDefinition, OnAnotherEllipsoidKeepsTheGrid) {
  TGridOptions options;
  options.Zone = 55;
  options.K0 = 0.9999L;
  options.A = 1;  // the ellipsoid's own replaces it
  const TGridDefinition moved =
      TGridDefinition(options).OnEllipsoid(TEllipsoid::FromInverseFlattening(6378160, 298.25L));
  EXPECT_EQ(moved.K0(), 0.9999L);
  EXPECT_EQ(moved.Projection().CentralMeridian(), 147);
  EXPECT_EQ(moved.Ellipsoid().A(), 6378160);
  EXPECT_EQ(moved.Ellipsoid().F(), 1 / 298.25L);
}

// Each parameter that has no meaning is refused, naming that parameter.
TEST(GridDefinition, RefusesEachBadParameterByItsName) {
  struct TCase {
    const char* What;
    TGridOptions Options;
    EParameterError::TParameter Parameter;
  };
  const auto with = [](auto change) {
    TGridOptions options;
    options.Zone = 56;
    change(options);
    return options;
  };
  const TCase cases[] = {
      {"unknown preset", with([](TGridOptions& o) { o.Preset = "GDA2020"; }), EParameterError::ppPreset},
      {"a of 0", with([](TGridOptions& o) { o.A = 0; }), EParameterError::ppSemiMajorAxis},
      {"a of 1e4000", with([](TGridOptions& o) { o.A = 1e4000L; }), EParameterError::ppSemiMajorAxis},
      {"a beyond 1e9 by Krüger's series",
       with([](TGridOptions& o) { o.A = 2e9L; o.Method = pmKrueger; }),
       EParameterError::ppSemiMajorAxis},
      {"1/f of 1", with([](TGridOptions& o) { o.InverseFlattening = 1; }), EParameterError::ppFlattening},
      {"k0 of 0", with([](TGridOptions& o) { o.K0 = 0; }), EParameterError::ppScaleFactor},
      {"E' beyond", with([](TGridOptions& o) { o.FalseEasting = 2e9L; }), EParameterError::ppFalseEasting},
      {"N' beyond", with([](TGridOptions& o) { o.FalseNorthing = -2e9L; }), EParameterError::ppFalseNorthing},
      {"N' and hemisphere",
       with([](TGridOptions& o) { o.FalseNorthing = 0; o.Hemisphere = hmNorth; }),
       EParameterError::ppFalseNorthing},
      {"zone 61", with([](TGridOptions& o) { o.Zone = 61; }), EParameterError::ppZone},
      {"zone -1", with([](TGridOptions& o) { o.Zone = -1; }), EParameterError::ppZone},
      {"hemisphere of a meridian",
       with([](TGridOptions& o) { o.CentralMeridian = 150; o.Hemisphere = hmSouth; }),
       EParameterError::ppZone},
      {"meridian not finite",
       with([](TGridOptions& o) { o.CentralMeridian = std::numeric_limits<long double>::infinity(); }),
       EParameterError::ppCentralMeridian},
  };
  for (const TCase& c : cases) {
    try {
      TGridDefinition{c.Options};
      ADD_FAILURE() << c.What << ": accepted";
    } catch (const EParameterError& e) {
      EXPECT_EQ(e.Parameter(), c.Parameter) << c.What << ": " << e.what();
    }
  }
}

TEST(GridDefinition, NamesEveryParameterInEachFrontEnd) {
  for (int p = EParameterError::ppSemiMajorAxis; p <= EParameterError::ppPreset; ++p) {
    const auto parameter = static_cast<EParameterError::TParameter>(p);
    const TGridParameterName& name = GridParameterName(parameter);
    EXPECT_EQ(name.Parameter, parameter);
    EXPECT_EQ(name.Option.substr(0, 2), "--");
    EXPECT_FALSE(name.Keyword.empty());
    EXPECT_FALSE(name.Field.empty());
  }
  EXPECT_EQ(GridParameterName(EParameterError::ppFlattening).Option, "--invf");
  EXPECT_EQ(GridParameterName(EParameterError::ppFalseEasting).Keyword, "false_easting");
}

TEST(GridDefinition, FindsMethodsAndPresetsIgnoringCase) {
  EXPECT_EQ(FindProjectionMethod("Kruger"), pmKrueger);
  EXPECT_EQ(FindProjectionMethod("KRUEGER"), pmKrueger);
  EXPECT_EQ(FindProjectionMethod("redfearn"), pmRedfearn);
  EXPECT_FALSE(FindProjectionMethod("krug"));
  EXPECT_EQ(ProjectionMethodName(pmKrueger), "kruger");
  ASSERT_NE(FindGridPreset("wgs84 NORTH"), nullptr);
  EXPECT_EQ(FindGridPreset("wgs84 NORTH")->FalseNorthing, 0);
  EXPECT_EQ(FindGridPreset("WGS84"), nullptr);
  EXPECT_NE(GridPresetNames().find("\"GRS80 South\""), std::string_view::npos);
}

// The first version's names find the same presets, by their exact names.
TEST(GridDefinition, TheFirstVersionsPresetNamesStillFindThem) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ASSERT_EQ(DatumPresets().size(), GridPresets().size());
  for (std::size_t i = 0; i < GridPresets().size(); ++i) {
    EXPECT_EQ(DatumPresets()[i].Item, GridPresets()[i].Name);
    EXPECT_EQ(DatumPresets()[i].InverseFlattening, GridPresets()[i].InverseFlattening);
    EXPECT_EQ(FindDatumPreset(GridPresets()[i].Name), &DatumPresets()[i]);
  }
  EXPECT_EQ(FindDatumPreset("wgs84 south"), nullptr);
#pragma GCC diagnostic pop
}

}  // namespace
}  // namespace kestrane
