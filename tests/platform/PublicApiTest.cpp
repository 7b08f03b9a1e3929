// The public headers as another program sees them: C++17, and linked to
// libkestrane.so alone, so that everything their inline code calls must be
// exported (a call to a hidden part of the library would not link). The
// cases hold the public forms to what the library's own parts give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kestrane/AngleMask.h"
#include "kestrane/AngleReading.h"
#include "kestrane/AngleText.h"
#include "kestrane/DatumChain.h"
#include "kestrane/DatumPresets.h"
#include "kestrane/Datums.h"
#include "kestrane/Ellipsoid.h"
#include "kestrane/Errors.h"
#include "kestrane/Export.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/Geocentric.h"
#include "kestrane/Geodesic.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/GridPresets.h"
#include "kestrane/GridReductions.h"
#include "kestrane/Helmert.h"
#include "kestrane/LocaleNumber.h"
#include "kestrane/Longitude.h"
#include "kestrane/NTv2.h"
#include "kestrane/NumberText.h"
#include "kestrane/Processors.h"
#include "kestrane/Refusals.h"
#include "kestrane/Text.h"
#include "kestrane/TextBuffer.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/Version.h"
#include "kestrane/Zones.h"

namespace kestrane {
namespace {

static_assert(__cplusplus == 201703L, "the public headers are built here as C++17");

TEST(PublicApi, WritesFixedDecimalsInBothFormsAlike) {
  InitFloatEnvironment();
  const struct {
    long double Value;
    int Decimals;
    const char* Text;
  } cases[] = {
      {6274068.8365L, 3, "6274068.837"},  // just below the half in binary, rounded as shown
      {-0.00001L, 4, "0.0000"},           // zero at the precision shown has no sign
      {344149.6125L, 2, "344149.61"},
      {1e25L, 1, "10000000000000000000000000.0"},  // out of line: 18 digits, then zeros
      {INFINITY, 3, "inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TTextBuffer one, list;
    AppendFixed(one, c.Value, c.Decimals);
    AppendFixed(list, {{c.Value, c.Decimals}, {c.Value, c.Decimals}}, ' ');
    EXPECT_EQ(one.View(), c.Text);
    EXPECT_EQ(list.View(), std::string(c.Text) + " " + c.Text);
  }
  EXPECT_EQ(FixedPointText(6274068.8365L, 3), "6274068.837");
  EXPECT_EQ(FloatToStrF(1234567.891L, ffNumber, 15, 2, kGermanFormatSettings), "1.234.567,89");
  EXPECT_EQ(FormatDecimalDigits(RoundDecimalDigits(-2.5L, 0, 18), 0, 18, '.', 0), "-3");
}

// The one rule of longitudes, inline: what the projection gives back.
TEST(PublicApi, ReducesLongitudesAsTheProjectionDoes) {
  const struct {
    long double Longitude, Reduced;
  } cases[] = {{540, 180}, {-180, 180}, {-180.5L, 179.5L}, {359.25L, -0.75L}, {12.5L, 12.5L}};
  for (const auto& c : cases) EXPECT_EQ(ReducedLongitude(c.Longitude), c.Reduced);
  EXPECT_TRUE(std::isinf(ReducedLongitude(INFINITY)));
  const TTransverseMercator zone60(TEllipsoid(6378137, 1 / 298.257222101L), 0.9996L, 177, 500000,
                                   10000000, pmKrueger);
  const TGridCoordinates east = zone60.Forward(-17, 182);
  EXPECT_NEAR(static_cast<double>(zone60.Reverse(east.Easting, east.Northing).Longitude), -178, 1e-9);
}

TEST(PublicApi, ReadsDecimalsAndRefusesWhatIsNoNumber) {
  long double value = 7;
  EXPECT_TRUE(ReadDecimal("-33.6618513917", value));
  EXPECT_EQ(value, ReadNumber("-33.6618513917"));
  EXPECT_TRUE(ReadDecimal("1,5", value, ','));
  EXPECT_EQ(value, 1.5L);
  EXPECT_FALSE(ReadDecimal("1.5x", value));
  EXPECT_EQ(value, 1.5L);  // untouched
  EXPECT_THROW(ReadNumber("12x"), EConvertError);
  EXPECT_EQ(StrToFloat(" 2,25 ", kGermanFormatSettings), 2.25L);
}

TEST(PublicApi, QuotesRefusalsAsTheLibraryDoes) {
  EXPECT_EQ(RefusalText("latitude", 91, kDegreeDecimals, "lies beyond 90 degrees"),
            "latitude 91.000000000 lies beyond 90 degrees");
  EXPECT_EQ(QuotedValue(-INFINITY, kMetreDecimals), "-INF");
  try {
    RequireLatitude("latitude", 91);
    ADD_FAILURE() << "91 degrees passed";
  } catch (const EOutsideProjection& e) {
    // The projection's own refusal, word for word.
    const TTransverseMercator utm(TEllipsoid(6378137, 1 / 298.257223563L), 0.9996L, 153, 500000, 0);
    try {
      utm.Forward(91, 153);
      ADD_FAILURE() << "the projection took 91 degrees";
    } catch (const EOutsideProjection& projection) {
      EXPECT_STREQ(e.what(), projection.what());
    }
  }
}

TEST(PublicApi, CheckedArithmeticThrowsItsFault) {
  InitFloatEnvironment();
  volatile long double zero = 0;
  FloatFaultCheck faults;
  long double x = 1 / zero;
  Launder(x);
  EXPECT_THROW(faults.Check(), EZeroDivide);
}

TEST(PublicApi, ReadsAnglesAsPeopleWriteThem) {
  InitFloatEnvironment();
  TAngleReading reading;
  TAngleRefusal why;
  ASSERT_TRUE(ReadAngleText("33 39 42.6650 S", reading, why)) << why.View();
  EXPECT_EQ(reading.Mask, amLatDMS);
  EXPECT_EQ(reading.Value, TextToAngle("33\xB0" "39'42.6650\"S", amLatDMS, 4).value());
  EXPECT_FALSE(ReadAngleText("+33\xC2\xB0S", reading, why));
  EXPECT_EQ(why.View(), "the text has both a sign and a hemisphere letter: give one of them");
}

TEST(PublicApi, TextsAndProcessors) {
  EXPECT_EQ(Latin1ToUtf8(std::string(1, kDegreeSign)), "\xC2\xB0");
  EXPECT_EQ(Utf8ToLatin1("12\xC2\xB0"), std::string("12") + kDegreeSign);
  EXPECT_TRUE(EqualsIgnoringCase("GRS80 South", "grs80 SOUTH"));
  EXPECT_FALSE(EqualsIgnoringCase("GRS80", "GRS8O"));
  EXPECT_GE(AvailableProcessors(), 1u);
}

// The many-point calls, exported beside the one-point ones, give what those
// give.
TEST(PublicApi, ManyPointsAtOnceAsEachAlone) {
  InitFloatEnvironment();
  TDatumChainOptions options;
  options.From = dmGDA94, options.To = dmGDA2020;
  options.In = options.Out = ctGrid;
  const TDatumChain chain(options);
  TChainPoint points[5], converted[5];
  for (int i = 0; i < 5; ++i) points[i] = {{334368.6336L + 1000 * i, 6250948.3454L, 25.0L}, 56};
  chain.Convert(points, 5, converted);
  const TGeodesic geodesic(TEllipsoid(6378137, 1 / 298.257222101L));
  TGeodesicEnds lines[5];
  TGeodesicInverse answers[5];
  for (int i = 0; i < 5; ++i) lines[i] = {-33.9L, 151.2L, -31.95L - i, 115.86L + 10 * i};
  geodesic.Inverse(lines, 5, answers);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(converted[i].Coordinates[0], chain.Convert(points[i]).Coordinates[0]);
    EXPECT_EQ(converted[i].Coordinates[1], chain.Convert(points[i]).Coordinates[1]);
    const TGeodesicEnds& l = lines[i];
    EXPECT_EQ(answers[i].Distance,
              geodesic.Inverse(l.Latitude1, l.Longitude1, l.Latitude2, l.Longitude2).Distance);
  }
}

}  // namespace
}  // namespace kestrane
