// The tables of doc/accuracy.md: Kestrane's two methods and the peers
// against the exact transverse Mercator, the 2000 points of Lee's formulas in
// 40-digit arithmetic (tests/data/tm-exact-wgs84.txt, WGS84, k0 = 0.9996) in
// their four quadrants; the largest error by distance from the central
// meridian. Forward: easting and northing (the larger), convergence and scale
// from latitude and longitude. Inverse: the ground distance of latitude and
// longitude, convergence and scale from the exact easting and northing. Then
// Krüger's order: n⁶, n⁷ and n⁸ at 35°.
//
//   kestrane_accuracy_table [points file]
#include <proj.h>

#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/TransverseMercatorExact.hpp>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/ExactTransverseMercator.h"
#include "geodesy/projection/Krueger.h"
#include "geodesy/projection/UGeodesy.h"
#include "platform/FloatEnvironment.h"

namespace {

using kestrane::TExactPoint;

constexpr double kBands[] = {3, 6, 10, 20, 35};
constexpr int kBandCount = 5;

// One method's answer in one form: easting, northing (or latitude, longitude),
// convergence with the grid convergence's sign, and scale (unless the method
// gives none).
struct TAnswer {
  long double First, Second, Convergence, Scale;
  bool HasFactors = true;
};
using TForward = std::function<TAnswer(const TExactPoint&)>;
using TInverse = std::function<TAnswer(const TExactPoint&)>;

// The larger of two errors; a NaN, a method's failure, counts as infinite.
long double Worse(long double worst, long double error) {
  return std::isnan(error) ? std::numeric_limits<long double>::infinity() : fmaxl(worst, error);
}

// The largest errors within each band.
struct TErrors {
  long double Position[kBandCount] = {}, Easting[kBandCount] = {}, Northing[kBandCount] = {};
  long double Convergence[kBandCount] = {}, Scale[kBandCount] = {};
  bool HasFactors = true;  // convergence and scale, printed as "—" without them
  void Take(const TExactPoint& p, const TAnswer& answer, long double easting, long double northing,
            long double position) {
    HasFactors = HasFactors && answer.HasFactors;
    for (int b = 0; b < kBandCount; ++b) {
      if (!(fabsl(p.Longitude) <= kBands[b])) continue;
      Easting[b] = Worse(Easting[b], easting);
      Northing[b] = Worse(Northing[b], northing);
      Position[b] = Worse(Position[b], position);
      if (!answer.HasFactors) continue;
      Convergence[b] = Worse(Convergence[b], fabsl(answer.Convergence - p.Convergence));
      Scale[b] = Worse(Scale[b], fabsl(answer.Scale - p.Scale));
    }
  }
};

TErrors MeasureForward(const std::vector<TExactPoint>& points, const TForward& forward) {
  TErrors e;
  for (const TExactPoint& p : points) {
    const TAnswer g = forward(p);
    const long double dE = fabsl(g.First - p.Easting), dN = fabsl(g.Second - p.Northing);
    e.Take(p, g, dE, dN, Worse(dE, dN));
  }
  return e;
}

TErrors MeasureInverse(const std::vector<TExactPoint>& points, const TInverse& inverse) {
  TErrors e;
  for (const TExactPoint& p : points) {
    const TAnswer g = inverse(p);
    const long double ground = kestrane::GroundDistance(p, g.First - p.Latitude, g.Second - p.Longitude);
    e.Take(p, g, 0, 0, ground);
  }
  return e;
}

// A length with its unit, to two figures: "6.4 pm", "0.96 mm", "441 m".
std::string Length(long double metres) {
  struct {
    long double Size;
    const char* Unit;
  } const units[] = {{1e-12L, "pm"}, {1e-9L, "nm"}, {1e-6L, "µm"}, {1e-3L, "mm"}, {1, "m"}};
  int u = 0;
  while (u < 4 && metres >= 99.95L * units[u].Size) ++u;
  char text[40];
  const long double x = metres / units[u].Size;
  // Two figures, and the second one even when it is 0 ("1.0 mm").
  const char* format = x >= 9.95L     ? "%.0Lf %s"
                       : x >= 0.995L  ? "%.1Lf %s"
                       : x >= 0.0995L ? "%.2Lf %s"
                                      : "%.1Le %s";
  std::snprintf(text, sizeof text, format, x, units[u].Unit);
  return text;
}

std::string Number(long double x, const char* unit) {
  char text[40];
  std::snprintf(text, sizeof text, "%.1Le%s", x, unit);
  return text;
}

// n⁶, n⁷, n⁸.
std::string PowerOfN(int order) {
  static const char* const superscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  return std::string("n") + superscripts[order];
}

struct TRow {
  std::string Name;
  TErrors Errors;
};

void PrintTable(const char* heading, const std::vector<TRow>& rows,
                const std::function<std::string(const TErrors&, int)>& cell) {
  std::printf("\n| %s | within 3° | 6° | 10° | 20° | 35° |\n|---|---|---|---|---|---|\n", heading);
  for (const TRow& row : rows) {
    std::printf("| %s |", row.Name.c_str());
    for (int b = 0; b < kBandCount; ++b) std::printf(" %s |", cell(row.Errors, b).c_str());
    std::printf("\n");
  }
}

// The reference's projection: WGS84, k0 = 0.9996, central meridian 0, no false origin.
const kestrane::TProjectionParameters kReference{0, kestrane::kExactA, kestrane::kExactF,
                                                 kestrane::kExactK0, 0, 0};

template <int Order>
TForward KruegerForwardOf() {
  return [series = kestrane::MakeKruegerSeries<Order>(kestrane::TEllipsoid(kestrane::kExactA, kestrane::kExactF))](const TExactPoint& p) {
    const auto g = kestrane::KruegerForward<Order>(p.Latitude, p.Longitude, kReference, series);
    return TAnswer{g.Easting, g.Northing, g.Convergence, g.Scale};
  };
}

template <int Order>
TInverse KruegerInverseOf() {
  return [series = kestrane::MakeKruegerSeries<Order>(kestrane::TEllipsoid(kestrane::kExactA, kestrane::kExactF))](const TExactPoint& p) {
    const auto g = kestrane::KruegerInverse<Order>(p.Easting, p.Northing, kReference, series);
    return TAnswer{g.Latitude, g.Longitude, g.Convergence, g.Scale};
  };
}

}  // namespace

int main(int argc, char** argv) {
  kestrane::InitFloatEnvironment();
  std::vector<TExactPoint> points;
  try {
    points = kestrane::ReadExactPoints(argc > 1 ? argv[1] : KESTRANE_TM_EXACT_POINTS);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrane_accuracy_table: %s\n", e.what());
    return 1;
  }
  using kestrane::kExactA, kestrane::kExactF, kestrane::kExactK0;
  const double a = static_cast<double>(kExactA), f = static_cast<double>(kExactF),
               k0 = static_cast<double>(kExactK0);
  const GeographicLib::TransverseMercator series(a, f, k0);
  const GeographicLib::TransverseMercatorExact exact(a, f, k0);
  PJ_CONTEXT* context = proj_context_create();
  // tmerc's Poder/Engsager algorithm, its default (proj.ini's tmerc_default_algo),
  // named so that the table does not depend on the configuration.
  PJ* tmerc = proj_create(context, "+proj=tmerc +algo=poder_engsager +ellps=WGS84 +k_0=0.9996 +lon_0=0");
  if (tmerc == nullptr) {
    std::fprintf(stderr, "kestrane_accuracy_table: PROJ: %s\n",
                 proj_context_errno_string(context, proj_context_errno(context)));
    return 1;
  }

  // GeographicLib's convergence is positive east of the central meridian in the
  // northern hemisphere, the opposite of the grid convergence; so is PROJ's.
  const auto geographicLibForward = [](const auto& tm) {
    return [&tm](const TExactPoint& p) {
      double x, y, gamma, k;
      tm.Forward(0, static_cast<double>(p.Latitude), static_cast<double>(p.Longitude), x, y, gamma, k);
      return TAnswer{x, y, -static_cast<long double>(gamma), k};
    };
  };
  const auto geographicLibInverse = [](const auto& tm) {
    return [&tm](const TExactPoint& p) {
      double latitude, longitude, gamma, k;
      tm.Reverse(0, static_cast<double>(p.Easting), static_cast<double>(p.Northing), latitude, longitude,
                 gamma, k);
      return TAnswer{latitude, longitude, -static_cast<long double>(gamma), k};
    };
  };
  // PROJ's convergence and scale come from proj_factors, which differentiates
  // the projection numerically; it has them for geographic input only.
  const TForward projForward = [tmerc](const TExactPoint& p) {
    const PJ_COORD lp = proj_coord(proj_torad(static_cast<double>(p.Longitude)),
                                   proj_torad(static_cast<double>(p.Latitude)), 0, 0);
    const PJ_COORD xy = proj_trans(tmerc, PJ_FWD, lp);
    const PJ_FACTORS factors = proj_factors(tmerc, lp);
    return TAnswer{xy.enu.e, xy.enu.n, -proj_todeg(factors.meridian_convergence), factors.meridional_scale};
  };
  const TInverse projInverse = [tmerc](const TExactPoint& p) {
    const PJ_COORD xy = proj_coord(static_cast<double>(p.Easting), static_cast<double>(p.Northing), 0, 0);
    const PJ_COORD lp = proj_trans(tmerc, PJ_INV, xy);
    return TAnswer{proj_todeg(lp.lp.phi), proj_todeg(lp.lp.lam), 0, 0, false};
  };
  const TForward redfearnForward = [](const TExactPoint& p) {
    const auto g = kestrane::GeographicToGrid(p.Latitude, p.Longitude, 0, kExactA, kExactF, kExactK0, 0, 0);
    return TAnswer{g.Easting, g.Northing, g.Convergence, g.Scale};
  };
  const TInverse redfearnInverse = [](const TExactPoint& p) {
    const auto g = kestrane::RedfearnReverse(p.Easting, p.Northing, kReference);
    return TAnswer{g.Latitude, g.Longitude, g.Convergence, g.Scale};
  };

  const std::string order = PowerOfN(kestrane::kKruegerOrder);
  const std::vector<TRow> rows = {
      {"Kestrane, Krüger " + order + ", forward",
       MeasureForward(points, KruegerForwardOf<kestrane::kKruegerOrder>())},
      {"Kestrane, Krüger " + order + ", inverse",
       MeasureInverse(points, KruegerInverseOf<kestrane::kKruegerOrder>())},
      {"Kestrane, Redfearn, forward", MeasureForward(points, redfearnForward)},
      {"Kestrane, Redfearn, inverse", MeasureInverse(points, redfearnInverse)},
      {"GeographicLib `TransverseMercator`, forward", MeasureForward(points, geographicLibForward(series))},
      {"GeographicLib `TransverseMercator`, inverse", MeasureInverse(points, geographicLibInverse(series))},
      {"GeographicLib `TransverseMercatorExact`, forward",
       MeasureForward(points, geographicLibForward(exact))},
      {"GeographicLib `TransverseMercatorExact`, inverse",
       MeasureInverse(points, geographicLibInverse(exact))},
      {"PROJ `tmerc`, forward", MeasureForward(points, projForward)},
      {"PROJ `tmerc`, inverse", MeasureInverse(points, projInverse)},
  };
  std::printf("%zu points (the file's in four quadrants)\n", points.size());
  PrintTable("Position", rows, [](const TErrors& e, int b) { return Length(e.Position[b]); });
  PrintTable("Convergence", rows, [](const TErrors& e, int b) {
    return e.HasFactors ? Number(e.Convergence[b], "°") : std::string("—");
  });
  PrintTable("Scale factor", rows, [](const TErrors& e, int b) {
    return e.HasFactors ? Number(e.Scale[b], "") : std::string("—");
  });

  // Krüger's order, at 35°.
  std::printf(
      "\n| Krüger, within 35° | Easting | Northing | Convergence | Scale | Ground (inverse) | Convergence "
      "(inverse) | Scale (inverse) |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  const struct {
    int Order;
    TErrors Forward, Inverse;
  } orders[] = {
      {6, MeasureForward(points, KruegerForwardOf<6>()), MeasureInverse(points, KruegerInverseOf<6>())},
      {7, MeasureForward(points, KruegerForwardOf<7>()), MeasureInverse(points, KruegerInverseOf<7>())},
      {8, MeasureForward(points, KruegerForwardOf<8>()), MeasureInverse(points, KruegerInverseOf<8>())},
  };
  const int b = kBandCount - 1;
  for (const auto& o : orders)
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", PowerOfN(o.Order).c_str(),
                Length(o.Forward.Easting[b]).c_str(), Length(o.Forward.Northing[b]).c_str(),
                Number(o.Forward.Convergence[b], "°").c_str(), Number(o.Forward.Scale[b], "").c_str(),
                Length(o.Inverse.Position[b]).c_str(), Number(o.Inverse.Convergence[b], "°").c_str(),
                Number(o.Inverse.Scale[b], "").c_str());
  proj_destroy(tmerc);
  proj_context_destroy(context);
  return 0;
}
