#include "kestrane/Helmert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kestrane/Datums.h"
#include "kestrane/Errors.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

const TDatumTransformation& Published(TDatum from, TDatum to) {
  for (const TDatumTransformation& t : DatumTransformations())
    if (t.From == from && t.To == to) return t;
  throw std::logic_error("no such transformation");
}

void ExpectPrinted(const TGeocentricPoint& p, long double x, long double y, long double z) {
  // The manual prints 0.0001 m.
  EXPECT_NEAR(static_cast<double>(p.X), static_cast<double>(x), 0.5e-4);
  EXPECT_NEAR(static_cast<double>(p.Y), static_cast<double>(y), 0.5e-4);
  EXPECT_NEAR(static_cast<double>(p.Z), static_cast<double>(z), 0.5e-4);
}

// The GDA2020 Technical Manual's Alice Springs (ALIC): GDA94 to GDA2020 by the
// 7 parameters (section 3.1.1), and ITRF2014 at epoch 2018.0 to GDA2020 by the
// plate motion model (section 3.3.1), both ways.
TEST(Helmert, ReproducesAliceSpringsToThePrintedDigits) {
  InitFloatEnvironment();
  const THelmert gda94ToGda2020(Published(dmGDA94, dmGDA2020).Values);
  ExpectPrinted(gda94ToGda2020.Forward({-4052051.7643L, 4212836.2017L, -2545106.0245L}), -4052052.7379L,
                4212835.9897L, -2545104.5898L);
  ExpectPrinted(gda94ToGda2020.Reverse({-4052052.7379L, 4212835.9897L, -2545104.5898L}), -4052051.7643L,
                4212836.2017L, -2545106.0245L);

  const TDatumTransformation& pmm = Published(dmITRF2014, dmGDA2020);
  const THelmert at2018 = TTimeDependentHelmert({pmm.Values, pmm.Rates, pmm.ReferenceEpoch}).AtEpoch(2018);
  ExpectPrinted(at2018.Forward({-4052052.6588L, 4212835.9938L, -2545104.6946L}), -4052052.7373L,
                4212835.9835L, -2545104.5867L);
  ExpectPrinted(at2018.Reverse({-4052052.7373L, 4212835.9835L, -2545104.5867L}), -4052052.6588L,
                4212835.9938L, -2545104.6946L);
}

// The coordinate frame convention: a positive rotation about Z turns the frame
// anticlockwise seen from the north, so a point on the X axis gets a negative Y.
TEST(Helmert, RotatesTheFrameNotThePoint) {
  InitFloatEnvironment();
  const THelmert rotation({0, 0, 0, 0, 0, 1, 0});
  const TGeocentricPoint p = rotation.Forward({6378137, 0, 0});
  EXPECT_NEAR(static_cast<double>(p.Y), -6378137 * 4.84813681109536e-6, 1e-12);
  const THelmert scale({1, 2, 3, 0, 0, 0, 1});
  const TGeocentricPoint q = scale.Forward({1e6L, 0, 0});
  EXPECT_NEAR(static_cast<double>(q.X), 1e6 + 1 + 1, 1e-9);  // 1 ppm of 1000 km is 1 m
  EXPECT_NEAR(static_cast<double>(q.Z), 3, 1e-12);
}

// There and back to 1e-9 m (in fact to about 1e-12 m) for every published
// set, the time-dependent one at epochs either side of its reference, and an
// unpublished set with rotations and scale a thousand times larger.
TEST(Helmert, RoundTripsTheExactInverse) {
  InitFloatEnvironment();
  std::vector<THelmert> transformations;
  for (const TDatumTransformation& t : DatumTransformations()) {
    if (t.TimeDependent) {
      const TTimeDependentHelmert timed({t.Values, t.Rates, t.ReferenceEpoch});
      for (long double epoch : {1994.0L, 2018.0L, 2020.0L, 2031.25L})
        transformations.push_back(timed.AtEpoch(epoch));
    } else {
      transformations.emplace_back(t.Values);
    }
  }
  transformations.emplace_back(THelmertParameters{-117.8L, -51.5L, 137.8L, -300, 446, -234, -290});
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> coordinate(-6.4e6, 6.4e6);
  long double largest = 0;
  for (const THelmert& h : transformations)
    for (int i = 0; i < 200; ++i) {
      const TGeocentricPoint p{coordinate(random), coordinate(random), coordinate(random)};
      const TGeocentricPoint there = h.Forward(p), back = h.Reverse(there), again = h.Forward(back);
      largest = std::fmax(largest, std::hypot(back.X - p.X, back.Y - p.Y, back.Z - p.Z));
      largest = std::fmax(largest, std::hypot(again.X - there.X, again.Y - there.Y, again.Z - there.Z));
    }
  EXPECT_LE(static_cast<double>(largest), 1e-11);
}

TEST(TimeDependentHelmert, TakesEachParameterToTheEpoch) {
  InitFloatEnvironment();
  const TTimeDependentHelmert timed(
      {{1, 2, 3, 0.1L, 0.2L, 0.3L, 0.01L}, {0.5L, -1, 0, 0.01L, 0, -0.02L, 0.001L}, 2010});
  const THelmertParameters p = timed.ParametersAt(2014.5L);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.Tx), 3.25);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.Ty), -2.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.Tz), 3);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.Rx), 0.145);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.Ry), 0.2);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.Rz), 0.21);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.Scale), 0.0145);
}

TEST(Helmert, RefusesParametersAndEpochsThatMakeNoTransformation) {
  InitFloatEnvironment();
  const struct {
    THelmertParameters Parameters;
    const char* Message;
  } cases[] = {
      {{NAN, 0, 0, 0, 0, 0, 0}, "Tx NAN is not a finite number"},
      {{0, 0, 0, 0, INFINITY, 0, 0}, "Ry INF is not a finite number"},
      {{0, 0, 0, 0, 0, 0, -1e6L}, "scale difference -1000000.000000000 leaves no scale (ppm)"},
  };
  for (const auto& c : cases) {
    try {
      THelmert h(c.Parameters);
      ADD_FAILURE() << "accepted: " << c.Message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  const TTimeDependentHelmert timed({{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0.0015L, 0, 0, 0}, 2020});
  // The epoch quoted with the decimals that show why it is refused: 1899.9999
  // is not "1900.000".
  const struct {
    long double Epoch;
    const char* Message;
  } epochs[] = {{20185, "epoch 20185.000 lies outside 1900 to 2100"},
                {1899.9999L, "epoch 1899.9999 lies outside 1900 to 2100"},
                {2100.0000001L, "epoch 2100.0000001 lies outside 1900 to 2100"},
                {1899.9996L, "epoch 1899.9996 lies outside 1900 to 2100"},
                {1899.5L, "epoch 1899.500 lies outside 1900 to 2100"}};
  for (const auto& c : epochs) {
    try {
      timed.ParametersAt(c.Epoch);
      ADD_FAILURE() << "accepted the epoch " << c.Message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  EXPECT_NO_THROW(timed.ParametersAt(1900));
  EXPECT_NO_THROW(timed.ParametersAt(2100));
  EXPECT_THROW(timed.ParametersAt(NAN), EConvertError);
  EXPECT_THROW(TTimeDependentHelmert({{0, 0, 0, 0, 0, 0, 0}, {0, 0, NAN, 0, 0, 0, 0}, 2020}), EConvertError);
  EXPECT_THROW(TTimeDependentHelmert({{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, 0}), EConvertError);
  EXPECT_THROW(THelmert({0, 0, 0, 0, 0, 0, 0}).Forward({NAN, 0, 0}), EConvertError);
}

}  // namespace
}  // namespace kestrane
