// MGRS references: the worked points, the refusals of bad references, each
// grid zone's edges read back into squares that hold them, and everything
// against GeographicLib's GeoConvert -m (Debian geographiclib-tools, in
// scripts/install-deps) on the same points: the edges of every grid zone and
// of the polar caps, and random points across Australia.

#include "kestrane/Mgrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "geodesy/MgrsPeer.h"
#include "kestrane/Errors.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/Zones.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

using test::TPoint;

const TEllipsoid kWgs84 = TEllipsoid::FromInverseFlattening(6378137, 298.257223563L);
const TEllipsoid kGrs80 = TEllipsoid::FromInverseFlattening(6378137, 298.257222101L);

// The grid zone a reference read back names: "55H", or "Z" for UPS.
std::string GridZoneText(const TMgrsLocation& at) {
  char text[8];
  if (at.Zone == 0)
    std::snprintf(text, sizeof text, "%c", at.Band);
  else
    std::snprintf(text, sizeof text, "%02d%c", at.Zone, at.Band);
  return text;
}

TEST(Mgrs, WritesTheWorkedPoints) {
  InitFloatEnvironment();
  struct TCase {
    long double Latitude, Longitude;
    int Resolution;
    TMgrsLayout Layout;
    const char* Expected;
  } cases[] = {
      // Flinders Peak, and a point north of Sydney.
      {-37.951033417L, 144.424867889L, 1, mlCompact, "55HBT7374196489"},
      {-37.951033417L, 144.424867889L, 10, mlCompact, "55HBT73749648"},
      {-37.951033417L, 144.424867889L, 100, mlSpaced, "55H BT 737 964"},
      {-37.951033417L, 144.424867889L, 100000, mlSpaced, "55H BT"},
      {-33.6618513917L, 151.319080033L, 1, mlCompact, "56HLH4414974068"},
      {-33.6618513917L, 151.319080033L, 1, mlSpaced, "56H LH 44149 74068"},
      // The equator is band N's, a latitude of -0 too (GeoConvert takes its
      // sign for the southern hemisphere's: 31MAV6602199999).
      {0.0L, 0.0L, 1, mlCompact, "31NAA6602100000"},
      {-0.0L, 0.0L, 1, mlCompact, "31NAA6602100000"},
      {-1e-25L, 0.0L, 1, mlCompact, "31MAV6602199999"},
      {84, 0, 1, mlSpaced, "Z AA 00000 33272"},
  };
  for (const TEllipsoid& ellipsoid : {kWgs84, kGrs80}) {
    const TMgrs mgrs(ellipsoid);
    for (const TCase& c : cases)
      EXPECT_EQ(mgrs.Reference(c.Latitude, c.Longitude, c.Resolution, c.Layout), c.Expected);
  }
}

TEST(Mgrs, ReadsEitherLayoutAsTheSquaresCornerOrCentre) {
  InitFloatEnvironment();
  const TMgrs mgrs;
  struct TCase {
    const char* Text;
    TMgrsPoint Point;
    int Resolution;
    long double Easting, Northing;
    const char* Compact;  // the square's reference as written
  } cases[] = {
      {"55HBT7374196489", mpSouthWest, 1, 273741, 5796489, "55HBT7374196489"},
      {"55HBT7374196489", mpCentre, 1, 273741.5L, 5796489.5L, "55HBT7374196489"},
      {" 55h bt 737 964 ", mpSouthWest, 100, 273700, 5796400, "55HBT737964"},
      {"55H BT 737964", mpCentre, 100, 273750, 5796450, "55HBT737964"},
      {"55HBT", mpCentre, 100000, 250000, 5750000, "55HBT"},
      {"56HLH4414974068", mpSouthWest, 1, 344149, 6274068, "56HLH4414974068"},
      {"1nAA6602100000", mpCentre, 1, 166021.5L, 0.5L, "01NAA6602100000"},
      {"ZAA0000033272", mpSouthWest, 1, 2000000, 1333272, "ZAA0000033272"},
      {"B AN 00000 00000", mpCentre, 1, 2000000.5L, 2000000.5L, "BAN0000000000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TMgrsLocation at = mgrs.Read(c.Text, c.Point);
    EXPECT_EQ(at.Resolution, c.Resolution);
    EXPECT_EQ(at.Easting, c.Easting);
    EXPECT_EQ(at.Northing, c.Northing);
    EXPECT_EQ(std::string(c.Compact).substr(0, at.Zone == 0 ? 1 : 3), GridZoneText(at));
    // The square's centre is written as the square.
    const TMgrsLocation centre = mgrs.Read(c.Text, mpCentre);
    EXPECT_EQ(mgrs.Reference(centre.Latitude, centre.Longitude, c.Resolution), c.Compact);
  }
}

TEST(Mgrs, RefusesBadReferencesQuotingThem) {
  InitFloatEnvironment();
  const TMgrs mgrs;
  struct TCase {
    std::string Text;
    const char* Reason;
  } cases[] = {
      {"  ", "it is empty"},
      {"55HBT73741\x1b[2J96489", "a character other than letters, figures and spaces"},
      {"55H\tBT", "a character other than"},
      {"61HBT", "zone 61 is not a UTM zone (1 to 60)"},
      {"0HBT", "zone 0 is not a UTM zone"},
      {"155HBT", "a zone has one or two figures"},
      {"55 HBT", "no latitude band follows the zone"},
      {"55IBT", "band I is not a latitude band"},
      {"55ZAA", "band Z is a polar (UPS) band, which has no zone"},
      {"HBT737964", "band H needs its zone (1 to 60) before it"},
      {"QAA", "band Q needs its zone"},
      {"32XMK", "grid zone 32X does not exist"},
      {"55HJT", "column letter J is not in zone 55's set (ABCDEFGH)"},
      {"55HBW", "row letter W is not a row letter"},
      {"55HBK", "square BK does not lie in grid zone 55H"},
      {"31VEE", "square EE does not lie in grid zone 31V"},  // east of 3°E: 32V's
      {"55HB", "the 100 km square's two letters do not follow the band"},
      {"55H 737964", "two letters do not follow"},
      {"55HBTX737964", "more than two letters follow the band"},
      {"55HBT73749", "an odd number of figures (5)"},
      {"55HBT737419648912", "more than ten figures (12)"},
      {"55H BT 7374 964", "the easting has 4 figures and the northing 3"},
      {"55H BT 737 964 1", "more than two groups of figures"},
      {"55HBT737964X", "letters follow the square's figures"},
      {"ZKA0000033272", "column letter K is not in band Z's set (ABCFGHJ)"},
      {"ZAQ", "row letter Q is not in the north polar set"},
      {"YRA", "square RA does not lie in band Y"},
      {"BRA", "square RA does not lie in band B"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      mgrs.Read(c.Text);
      ADD_FAILURE() << "read";
    } catch (const EConvertError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
      EXPECT_EQ(message.find_first_of("\x1b\t"), std::string::npos) << message;
    }
  }
  try {
    mgrs.Read("55HBT73741\x1b[2J96489");
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()).substr(0, 30), "\"55HBT73741\\x1B[2J96489\" is no");
  }
  try {
    mgrs.Read(std::string(300, '7'));
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("7777\"... (300 bytes) is not an MGRS reference"),
              std::string::npos)
        << e.what();
  }
}

TEST(Mgrs, RefusesPointsResolutionsAndEllipsoidsItHasNoAnswerFor) {
  InitFloatEnvironment();
  const TMgrs mgrs;
  EXPECT_THROW(mgrs.Reference(NAN, 144), EOutsideProjection);
  EXPECT_THROW(mgrs.Reference(-90.5L, 144), EOutsideProjection);
  EXPECT_THROW(mgrs.Reference(-37, INFINITY), EOutsideProjection);
  try {
    mgrs.Reference(-37, 180.5L);
    ADD_FAILURE();
  } catch (const EOutsideProjection& e) {
    EXPECT_STREQ(e.what(), "longitude 180.500000000 lies outside -180 to 180 degrees");
  }
  for (int resolution : {0, 5, 1000000, -1}) {
    try {
      mgrs.Reference(-37, 144, resolution);
      ADD_FAILURE() << resolution;
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("is not an MGRS resolution"), std::string::npos);
    }
  }
  struct TCase {
    long double A, InverseFlattening;
    EParameterError::TParameter Parameter;
  } ellipsoids[] = {
      {6378160, 298.25L, EParameterError::ppSemiMajorAxis},  // ANS
      {6378137, 298.25L, EParameterError::ppFlattening},
      {6378137, 298.257223562L, EParameterError::ppFlattening},
  };
  for (const TCase& c : ellipsoids) {
    try {
      TMgrs refused(TEllipsoid::FromInverseFlattening(c.A, c.InverseFlattening));
      ADD_FAILURE() << static_cast<double>(c.InverseFlattening);
    } catch (const EParameterError& e) {
      EXPECT_EQ(e.Parameter(), c.Parameter) << e.what();
    }
  }
}

// Each grid zone's edges, written at every resolution and read back: the same
// zone and band, and a square that holds the point (its own grid coordinates
// in that zone, by the transverse Mercator alone).
TEST(Mgrs, EveryGridZoneReadsBackSquaresThatHoldItsEdges) {
  InitFloatEnvironment();
  const TMgrs mgrs;
  int checked = 0;
  for (const TPoint& p : test::GridZoneEdges()) {
    for (int resolution : kMgrsResolutions) {
      const std::string text = mgrs.Reference(p[0], p[1], resolution);
      SCOPED_TRACE(text);
      const TMgrsLocation at = mgrs.Read(text);
      ASSERT_GE(at.Zone, 1);
      EXPECT_EQ(text.substr(0, 3), GridZoneText(at));
      const TTransverseMercator utm(kWgs84, 0.9996L, UtmCentralMeridian(at.Zone), 500000,
                                    at.Band < 'N' ? 10000000 : 0, pmKrueger);
      const TGridCoordinates grid = utm.Forward(p[0], p[1] == 180 ? -180 : p[1]);
      EXPECT_LE(at.Easting, grid.Easting);
      EXPECT_LT(grid.Easting, at.Easting + resolution);
      EXPECT_LE(at.Northing, grid.Northing);
      EXPECT_LT(grid.Northing, at.Northing + resolution);
      std::string spaced = mgrs.Reference(p[0], p[1], resolution, mlSpaced);
      EXPECT_EQ(spaced.substr(0, 4), text.substr(0, 3) + " ");
      std::erase(spaced, ' ');
      EXPECT_EQ(spaced, text);
      ++checked;
    }
  }
  EXPECT_GT(checked, 6 * 7 * 1190);
}

struct TAgreement {
  int Points = 0, Texts = 0, TextMismatches = 0, Readings = 0, ReadingMismatches = 0;
  double Largest = 0;  // metres, between the readings
};

// The points' references at each resolution against GeoConvert -m -p, and
// each reference read back as its south-west corner (-n) and its centre
// against GeoConvert's to 1e-7 m.
TAgreement CompareWithGeoConvert(const std::vector<TPoint>& points) {
  const TMgrs mgrs;
  TAgreement agreement;
  agreement.Points = static_cast<int>(points.size());
  std::vector<std::string> input;
  for (const TPoint& p : points) input.push_back(test::PointLine(p));
  for (int k = 0; k < static_cast<int>(std::size(kMgrsResolutions)); ++k) {
    const int resolution = kMgrsResolutions[k];
    const std::vector<std::string> theirs =
        test::RunGeoConvert("-m -p " + std::to_string(-k), input);
    if (theirs.size() != points.size()) return agreement;
    std::vector<std::string> ours;
    for (std::size_t i = 0; i < points.size(); ++i) {
      ours.push_back(mgrs.Reference(points[i][0], points[i][1], resolution));
      ++agreement.Texts;
      if (ours[i] != theirs[i] && ++agreement.TextMismatches <= 10)
        ADD_FAILURE() << input[i] << " at " << resolution << " m: " << ours[i] << ", GeoConvert "
                      << theirs[i];
    }
    for (TMgrsPoint point : {mpSouthWest, mpCentre}) {
      const std::vector<std::string> read =
          test::RunGeoConvert(point == mpSouthWest ? "-n -p 9" : "-p 9", ours);
      if (read.size() != ours.size()) return agreement;
      for (std::size_t i = 0; i < ours.size(); ++i) {
        const TMgrsLocation at = mgrs.Read(ours[i], point);
        double lat = 0, lon = 0;
        ++agreement.Readings;
        if (std::sscanf(read[i].c_str(), "%lf %lf", &lat, &lon) != 2) {
          ++agreement.ReadingMismatches;
          ADD_FAILURE() << ours[i] << ": GeoConvert " << read[i];
          continue;
        }
        const double apart = test::MetresApart(static_cast<double>(at.Latitude),
                                               static_cast<double>(at.Longitude), lat, lon);
        agreement.Largest = std::fmax(agreement.Largest, apart);
        if (!(apart <= 1e-7) && ++agreement.ReadingMismatches <= 10)
          ADD_FAILURE() << ours[i] << (point == mpCentre ? " centre" : " corner") << ": "
                        << static_cast<double>(at.Latitude) << " "
                        << static_cast<double>(at.Longitude) << ", GeoConvert " << read[i] << " ("
                        << apart << " m apart)";
      }
    }
  }
  return agreement;
}

void Report(const char* what, const TAgreement& a) {
  std::cout << what << ": " << a.Points << " points, " << a.Texts << " references ("
            << a.TextMismatches << " differ), " << a.Readings << " read back ("
            << a.ReadingMismatches << " differ; largest distance " << a.Largest << " m)\n";
}

TEST(MgrsAgainstGeoConvert, AgreesAtEveryEdge) {
  if (!test::HaveGeoConvert())
    GTEST_SKIP() << "GeographicLib's GeoConvert is not installed (Debian geographiclib-tools)";
  InitFloatEnvironment();
  const TAgreement agreement = CompareWithGeoConvert(test::EdgePoints());
  Report("Edges", agreement);
  EXPECT_EQ(agreement.TextMismatches, 0);
  EXPECT_EQ(agreement.ReadingMismatches, 0);
}

TEST(MgrsAgainstGeoConvert, AgreesAcrossAustralia) {
  if (!test::HaveGeoConvert())
    GTEST_SKIP() << "GeographicLib's GeoConvert is not installed (Debian geographiclib-tools)";
  InitFloatEnvironment();
  const TAgreement agreement = CompareWithGeoConvert(test::AustraliaPoints(5000, 20240611));
  Report("Australia", agreement);
  EXPECT_EQ(agreement.TextMismatches, 0);
  EXPECT_EQ(agreement.ReadingMismatches, 0);
}

}  // namespace
}  // namespace kestrane
