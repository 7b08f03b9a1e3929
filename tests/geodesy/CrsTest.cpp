// The EPSG codes against the registry itself (PROJ's projinfo, Debian
// proj-bin, in scripts/install-deps; skipped where it is absent), the
// resolution of codes and names, and the chain a pair of systems makes.

#include "kestrane/Crs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

bool HaveProjinfo() { return std::system("command -v projinfo > /dev/null 2>&1") == 0; }

// Each code's WKT as projinfo writes it on one line, run once for them all.
std::map<int, std::string> RegistryWkt(const std::vector<TCrsCode>& codes) {
  std::string command = "for c in";
  for (const TCrsCode& c : codes) command.append(" ").append(std::to_string(c.Code));
  command += "; do printf '%s ' $c; projinfo EPSG:$c -o WKT2:2019 --single-line -q 2>&1; echo; done";
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[65536];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  if (pipe) pclose(pipe);
  std::map<int, std::string> wkt;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    const std::size_t space = line.find(' ');
    if (space != std::string::npos && space > 0) wkt[std::stoi(line.substr(0, space))] = line.substr(space + 1);
  }
  return wkt;
}

std::string Match(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "";
}

double Number(const std::string& text, const std::string& pattern) {
  const std::string n = Match(text, pattern);
  return n.empty() ? NAN : std::stod(n);
}

std::vector<std::string> AxisDirections(const std::string& wkt) {
  std::vector<std::string> directions;
  const std::regex axis(R"(AXIS\["[^"]*",(\w+))");
  for (auto i = std::sregex_iterator(wkt.begin(), wkt.end(), axis); i != std::sregex_iterator(); ++i)
    directions.push_back((*i)[1].str());
  return directions;
}

// The table holds exactly the codes of Crs.h's table, every one once.
TEST(CrsCodes, AreTheTableOfDatumsKindsAndZones) {
  std::multiset<int> expected{4283, 4939, 4938, 7844, 7843, 7842, 4202, 4203,
                              7912, 7789, 9309, 9308, 9307, 4326};
  const auto range = [&](int first, int last) {
    for (int code = first; code <= last; ++code) expected.insert(code);
  };
  range(28348, 28358), range(7846, 7859), range(20248, 20258), range(20348, 20358);
  range(32601, 32660), range(32701, 32760);
  std::multiset<int> codes;
  for (const TCrsCode& c : CrsCodes()) codes.insert(c.Code);
  EXPECT_EQ(codes, expected);
}

// Every code's datum, kind, name, ellipsoid, axis order and grid as the EPSG
// registry defines the code.
TEST(CrsCodes, AgreeWithTheEpsgRegistry) {
  if (!HaveProjinfo()) GTEST_SKIP() << "PROJ's projinfo is not installed (Debian proj-bin)";
  InitFloatEnvironment();
  const std::map<int, std::string> registry = RegistryWkt(CrsCodes());
  for (const TCrsCode& row : CrsCodes()) {
    SCOPED_TRACE("EPSG:" + std::to_string(row.Code));
    const TCrs crs = ResolveCrs(row.Code);
    ASSERT_TRUE(registry.count(row.Code));
    const std::string& wkt = registry.at(row.Code);
    EXPECT_EQ(Match(wkt, R"(ID\["EPSG",(\d+)\]\]$)"), std::to_string(row.Code)) << wkt;
    EXPECT_EQ(Match(wkt, R"(^\w+\["([^"]*)\")"), crs.Name);
    const TDatumDefinition& datum = DatumDefinition(crs.Datum);
    EXPECT_EQ(Match(wkt, R"((?:DATUM|ENSEMBLE)\["([^"]*)\")"), datum.Title);
    EXPECT_NEAR(Number(wkt, R"(ELLIPSOID\["[^"]*",([0-9.]+))"), static_cast<double>(datum.A), 1e-6);
    EXPECT_NEAR(Number(wkt, R"(ELLIPSOID\["[^"]*",[0-9.]+,([0-9.]+))"),
                static_cast<double>(datum.InverseFlattening), 1e-9);

    const std::string type = Match(wkt, R"(^(\w+)\[)");
    const std::string cs = Match(wkt, R"((CS\[\w+,\d\]))");
    const std::vector<std::string> axes = AxisDirections(wkt);
    switch (crs.Kind) {
      case ckGeographic2D:
        EXPECT_EQ(type + cs, "GEOGCRSCS[ellipsoidal,2]");
        break;
      case ckGeographic3D:
        EXPECT_EQ(type + cs, "GEOGCRSCS[ellipsoidal,3]");
        break;
      case ckGeocentric:
        EXPECT_EQ(type + cs, "GEODCRSCS[Cartesian,3]");
        break;
      case ckProjected:
        EXPECT_EQ(type + cs, "PROJCRSCS[Cartesian,2]");
        break;
    }
    EXPECT_EQ(crs.Dimensions(), cs.empty() ? 0 : cs[cs.size() - 2] - '0');
    std::vector<std::string> expected;
    switch (crs.Axes) {
      case aoLatitudeLongitude:
        expected = {"north", "east"};
        if (crs.Kind == ckGeographic3D) expected.push_back("up");
        break;
      case aoEastingNorthing:
        expected = {"east", "north"};
        break;
      case aoXYZ:
        expected = {"geocentricX", "geocentricY", "geocentricZ"};
        break;
    }
    EXPECT_EQ(axes, expected);

    ASSERT_EQ(crs.Grid.has_value(), crs.Kind == ckProjected);
    if (!crs.Grid) continue;
    const TGridDefinition& grid = *crs.Grid;
    EXPECT_EQ(Match(wkt, R"(METHOD\["([^"]*)\")"), "Transverse Mercator");
    EXPECT_EQ(grid.Method(), pmKrueger);
    EXPECT_EQ(Number(wkt, R"(PARAMETER\["Latitude of natural origin",(-?[0-9.]+))"), 0);
    EXPECT_EQ(Number(wkt, R"(PARAMETER\["Longitude of natural origin",(-?[0-9.]+))"),
              static_cast<double>(grid.Projection().CentralMeridian()));
    EXPECT_EQ(Number(wkt, R"(PARAMETER\["Scale factor at natural origin",([0-9.]+))"),
              static_cast<double>(grid.K0()));
    EXPECT_EQ(Number(wkt, R"(PARAMETER\["False easting",([0-9.]+))"),
              static_cast<double>(grid.FalseEasting()));
    EXPECT_EQ(Number(wkt, R"(PARAMETER\["False northing",([0-9.]+))"),
              static_cast<double>(grid.FalseNorthing()));
    EXPECT_EQ(grid.Zone(), row.Zone);
    EXPECT_EQ(grid.Ellipsoid().A(), DatumEllipsoid(crs.Datum).A());
    EXPECT_EQ(grid.Ellipsoid().F(), DatumEllipsoid(crs.Datum).F());
  }
}

std::string Refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(ResolveCrs, TakesCodesAndNames) {
  const struct {
    const char* Text;
    int Code;
  } cases[] = {
      {"EPSG:28356", 28356},
      {"epsg:28356", 28356},
      {"28356", 28356},
      {"GDA2020", 7844},
      {"gda2020", 7844},
      {"GDA94", 4283},
      {"ITRF2014", 7912},  // no 2D system: the 3D one
      {"ATRF2014", 9309},
      {"WGS84", 4326},
      {"WGS 84", 4326},
      {"AGD66 / AMG zone 55", 20255},
      {"gda2020 / mga zone 59", 7859},
      {"WGS 84 / UTM zone 56S", 32756},
      {"WGS 84 / UTM zone 1N", 32601},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ResolveCrs(c.Text).Code, c.Code);
  }
  EXPECT_EQ(ResolveCrs(32756).Name, "WGS 84 / UTM zone 56S");
  EXPECT_EQ(ResolveCrs(32656).Grid->FalseNorthing(), 0);
  EXPECT_EQ(ResolveCrs(32756).Grid->FalseNorthing(), 10000000);
}

TEST(ResolveCrs, RefusesWhatItDoesNotKnowQuotingTheTextSafely) {
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"EPSG:2193", "EPSG:2193 is no system Kestrane computes"},
      {"3857", "EPSG:3857 is no system Kestrane computes"},
      {"EPSG:", "\"EPSG:\" is no EPSG code (\"EPSG:28356\") nor the name of a datum or a system "
                "Kestrane knows"},
      {"", "\"\" is no EPSG code"},
      {"EPSG:-28356", "\"EPSG:-28356\" is no EPSG code"},
      {"EPSG:28356 ", "\"EPSG:28356 \" is no EPSG code"},
      {"EPSG:99999999999", "\"EPSG:99999999999\" is no EPSG code"},
      {"GDA2020 / MGA zone 60", "\"GDA2020 / MGA zone 60\" is no EPSG code"},
      {std::string("GDA\x1b[2J", 7), "\"GDA\\x1B[2J\" is no EPSG code"},
      {std::string(65, 'x'), "\"" + std::string(64, 'x') + "\"... (65 bytes) is no EPSG code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Refusal([&] { ResolveCrs(c.Text); }).rfind(c.Message, 0), 0u)
        << Refusal([&] { ResolveCrs(c.Text); });
    try {
      ResolveCrs(c.Text);
    } catch (const EUnknownCrs& e) {
      EXPECT_EQ(e.Text(), c.Text);
    }
  }
  EXPECT_EQ(Refusal([] { ResolveCrs(0); }), "EPSG:0 is no system Kestrane computes");
}

// A pair of systems makes the chain the long form makes: the same numbers,
// the GDA2020 Technical Manual's Alice Springs among them.
TEST(CrsChainOptions, MakeTheLongFormsChain) {
  InitFloatEnvironment();
  // MGA94 zone 53 to MGA2020 zone 53 (sections 3.1.1): to the printed digits.
  const TDatumChain alice(CrsChainOptions(ResolveCrs("EPSG:28353"), ResolveCrs("EPSG:7853")));
  const TChainPoint p = alice.Convert({386352.3979L, 7381850.7689L, 603.3466L});
  EXPECT_NEAR(static_cast<double>(p.Easting()), 386353.2343, 0.5e-4);
  EXPECT_NEAR(static_cast<double>(p.Northing()), 7381852.2986, 0.5e-4);
  EXPECT_NEAR(static_cast<double>(p.Height()), 603.2489, 0.5e-4);
  EXPECT_EQ(p.Zone, 53);

  TDatumChainOptions longForm;
  longForm.From = dmGDA94, longForm.To = dmGDA2020, longForm.In = longForm.Out = ctGrid;
  TGridOptions grid = DatumGridOptions();
  grid.Zone = 53;
  longForm.Grid = TGridDefinition(grid);
  const TChainPoint q = TDatumChain(longForm).Convert({386352.3979L, 7381850.7689L, 603.3466L});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.Coordinates[i], q.Coordinates[i]);

  // Each kind to each: the options are the long form's.
  const TDatumChainOptions o = CrsChainOptions(ResolveCrs(4283), ResolveCrs(7856));
  EXPECT_EQ(o.From, dmGDA94);
  EXPECT_EQ(o.To, dmGDA2020);
  EXPECT_EQ(o.In, ctGeographic);
  EXPECT_EQ(o.Out, ctGrid);
  EXPECT_EQ(o.Grid.Zone(), 56);
  const TDatumChainOptions x = CrsChainOptions(ResolveCrs(20256), ResolveCrs(7789));
  EXPECT_EQ(x.From, dmAGD66);
  EXPECT_EQ(x.In, ctGrid);
  EXPECT_EQ(x.Out, ctGeocentric);
  EXPECT_EQ(x.Grid.Zone(), 56);
  EXPECT_FALSE(x.OutGrid);
}

// From one zone to another: the output's zone, the same point as by way of
// geographic coordinates.
TEST(CrsChainOptions, TakeEachSystemsOwnZone) {
  InitFloatEnvironment();
  const TDatumChain across(CrsChainOptions(ResolveCrs(28356), ResolveCrs(7855)));
  const TDatumChain toGeographic(CrsChainOptions(ResolveCrs(28356), ResolveCrs(7844)));
  const TDatumChain toZone55(CrsChainOptions(ResolveCrs(7844), ResolveCrs(7855)));
  for (const TChainPoint in : {TChainPoint{300000, 6250000, 40}, TChainPoint{250000, 7000000, 0}}) {
    const TChainPoint a = across.Convert(in), b = toZone55.Convert(toGeographic.Convert(in));
    EXPECT_EQ(a.Zone, 55);
    EXPECT_NEAR(static_cast<double>(a.Easting()), static_cast<double>(b.Easting()), 1e-6);
    EXPECT_NEAR(static_cast<double>(a.Northing()), static_cast<double>(b.Northing()), 1e-6);
    EXPECT_NEAR(static_cast<double>(a.Height()), static_cast<double>(b.Height()), 1e-6);
    EXPECT_GT(a.Easting(), 800000);  // east of zone 55's central meridian by 3° and more
  }
  // MGA2020 zone 56 to zone 55 on one datum.
  const TChainPoint same = TDatumChain(CrsChainOptions(ResolveCrs(7856), ResolveCrs(7855)))
                               .Convert({500000, 6250000, 0});
  const TChainPoint geo = TDatumChain(CrsChainOptions(ResolveCrs(7856), ResolveCrs(7844)))
                              .Convert({500000, 6250000, 0});
  EXPECT_NEAR(static_cast<double>(geo.Longitude()), 153, 1e-12);
  EXPECT_GT(same.Easting(), 500000 + 500000 * 0.5);
}

// WGS 84's UTM zones project on its ellipsoid; its ensemble transforms to no
// other datum.
TEST(CrsChainOptions, ProjectWgs84ButRefuseItsEnsembleElsewhere) {
  InitFloatEnvironment();
  const TDatumChain toGrid(CrsChainOptions(ResolveCrs(4326), ResolveCrs(32756)));
  const TChainPoint g = toGrid.Convert({-33.85L, 151.21L, 12});
  const TTransverseMercator utm56(DatumEllipsoid(dmWGS84), 0.9996L, 153, 500000, 10000000, pmKrueger);
  const TGridCoordinates expected = utm56.Forward(-33.85L, 151.21L);
  EXPECT_EQ(g.Easting(), expected.Easting);
  EXPECT_EQ(g.Northing(), expected.Northing);
  EXPECT_EQ(g.Height(), 12);
  const TChainPoint back =
      TDatumChain(CrsChainOptions(ResolveCrs(32756), ResolveCrs(4326))).Convert(g);
  EXPECT_NEAR(static_cast<double>(back.Latitude()), -33.85, 1e-12);
  EXPECT_NEAR(static_cast<double>(back.Longitude()), 151.21, 1e-12);
  // North of the equator, the northern false northing.
  const TChainPoint north =
      TDatumChain(CrsChainOptions(ResolveCrs(4326), ResolveCrs(32654))).Convert({35.68L, 139.77L, 0});
  EXPECT_NEAR(static_cast<double>(north.Northing()), 3950000, 50000);

  for (int other : {7844, 4283, 7912, 32756}) {
    SCOPED_TRACE(other);
    const int from = other == 32756 ? 28356 : 4326;
    EXPECT_EQ(Refusal([&] { TDatumChain c(CrsChainOptions(ResolveCrs(from), ResolveCrs(other))); })
                  .find("WGS84 is a datum ensemble whose realizations EPSG holds to agree to no "
                        "better than 2 m, so no transformation"),
              0u);
  }
}

}  // namespace
}  // namespace kestrane
