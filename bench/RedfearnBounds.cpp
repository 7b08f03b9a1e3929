// The distances from the central meridian at which Redfearn's series leave
// Krüger's by a millimetre and by a metre, both ways, behind the bounds of
// kestrane/TransverseMercator.h (kRedfearnForwardReach, kRedfearnReverseReach)
// and doc/accuracy.md's table. Krüger's series to n⁸ stand for the exact
// projection (picometres within 35° of the central meridian, test_accuracy).
//
// For each ellipsoid, latitude from 0° to 89.95° in steps of 0.05° (the
// series are symmetric about the equator and the central meridian) and
// central scale factor 1 (the errors in metres scale with k0): the smallest
// longitude difference at which the error passes each threshold, found in
// steps of 0.01° and then halved to 1e-6°. Forward: the distance between
// Redfearn's easting and northing and Krüger's. Reverse: from Krüger's
// easting and northing of the point, the ground distance between the
// latitude and longitude Redfearn's series give and the point's (arcs of the
// meridian's and the parallel's radii of curvature); a point they refuse or
// cannot take counts as beyond every threshold.
//
//   kestrane_redfearn_bounds

#include <cmath>
#include <cstdio>
#include <limits>

#include "geodesy/projection/Krueger.h"
#include "geodesy/projection/UGeodesy.h"
#include "geodesy/SineCosine.h"
#include "kestrane/Ellipsoid.h"
#include "kestrane/Errors.h"
#include "platform/FloatEnvironment.h"

namespace {

using namespace kestrane;

struct TEllipsoidCase {
  const char* Name;
  long double A, InverseFlattening;
};

constexpr TEllipsoidCase kEllipsoids[] = {
    {"GRS80", 6378137, 298.257222101L},          {"WGS84", 6378137, 298.257223563L},
    {"ANS", 6378160, 298.25L},                   {"International 1924", 6378388, 297},
    {"Clarke 1866", 6378206.4L, 294.978698214L}, {"Airy 1830", 6377563.396L, 299.3249646L},
};

class TErrors {
public:
  explicit TErrors(const TEllipsoid& e)
      : e_(e), p_{0, e.A(), e.F(), 1, 0, 0}, series_(MakeKruegerSeries<kKruegerOrder>(e)) {}

  long double Forward(long double latitude, long double difference) const {
    const TGridCoordinates k = KruegerForward<kKruegerOrder>(latitude, difference, p_, series_);
    try {
      const TGridCoordinates r = RedfearnForward(latitude, difference, p_);
      const long double d = hypotl(r.Easting - k.Easting, r.Northing - k.Northing);
      return std::isnan(d) ? kBeyond : d;
    } catch (const Exception&) {
      return kBeyond;
    }
  }

  long double Reverse(long double latitude, long double difference) const {
    const TGridCoordinates k = KruegerForward<kKruegerOrder>(latitude, difference, p_, series_);
    try {
      const TGeographicCoordinates r = RedfearnReverse(k.Easting, k.Northing, p_);
      const TSinCos phi = SinCosDegrees(latitude);
      const long double w = sqrtl(1 - e_.E2() * phi.Sin * phi.Sin);
      const long double nu = e_.A() / w, rho = e_.A() * e_.OneMinusE2() / (w * w * w);
      const long double d = hypotl((r.Latitude - latitude) * kRadiansPerDegree * rho,
                                   (r.Longitude - difference) * kRadiansPerDegree * nu * phi.Cos);
      return std::isnan(d) ? kBeyond : d;
    } catch (const Exception&) {
      return kBeyond;
    }
  }

private:
  static constexpr long double kBeyond = std::numeric_limits<long double>::infinity();
  TEllipsoid e_;
  TProjectionParameters p_;
  TKruegerSeries series_;
};

// The smallest longitude difference (to 1e-6°) at which error(latitude, ·)
// passes the threshold, or 90 where it never does.
template <class Error>
long double FirstBeyond(Error error, long double latitude, long double threshold) {
  long double inside = 0;
  for (long double d = 0.01L; d < 90; d += 0.01L) {
    if (!(error(latitude, d) <= threshold)) {
      long double beyond = d;
      while (beyond - inside > 1e-6L) {
        const long double middle = (inside + beyond) / 2;
        (error(latitude, middle) <= threshold ? inside : beyond) = middle;
      }
      return beyond;
    }
    inside = d;
  }
  return 90;
}

}  // namespace

int main() {
  InitFloatEnvironment();
  constexpr long double kThresholds[] = {1e-3L, 1};
  std::printf("%-20s %-9s %22s %22s\n", "ellipsoid", "way", "1 mm from (latitude)", "1 m from (latitude)");
  long double least[2][2] = {{90, 90}, {90, 90}};
  for (const TEllipsoidCase& c : kEllipsoids) {
    const TErrors errors(TEllipsoid::FromInverseFlattening(c.A, c.InverseFlattening));
    for (int way = 0; way < 2; ++way) {
      const auto error = [&](long double latitude, long double d) {
        return way == 0 ? errors.Forward(latitude, d) : errors.Reverse(latitude, d);
      };
      long double bound[2] = {90, 90}, at[2] = {0, 0};
      for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 1800; ++i) {
          const long double latitude = i * 0.05L;
          const long double d = FirstBeyond(error, latitude, kThresholds[t]);
          if (d < bound[t]) bound[t] = d, at[t] = latitude;
        }
        least[way][t] = fminl(least[way][t], bound[t]);
      }
      std::printf("%-20s %-9s %11.4Lf° (%5.2Lf°) %11.4Lf° (%5.2Lf°)\n", c.Name,
                  way == 0 ? "forward" : "reverse", bound[0], at[0], bound[1], at[1]);
    }
  }
  std::printf("%-20s %-9s %11.4Lf°          %11.4Lf°\n", "least", "forward", least[0][0], least[0][1]);
  std::printf("%-20s %-9s %11.4Lf°          %11.4Lf°\n", "least", "reverse", least[1][0], least[1][1]);
  return 0;
}
