#include "geodesy/KernelComparison.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>

#include "geodesy/ReferenceGeographicToGrid.h"
#include "geodesy/projection/UGeodesy.h"
#include "platform/LocaleNumber.h"
#include "platform/NumberText.h"

namespace kestrane {
namespace {

constexpr long double kCentralMeridian = 153, kA = 6378137, kF = 1 / 298.257223563L;
constexpr long double kK0 = 0.9996L, kFalseEasting = 500000, kFalseNorthing = 10000000;

// The text kestrane-convert writes: the 18-digit expansion rounded half away
// from zero, in fixed notation.
std::string CommandText(long double x, int decimals) {
  return FormatDecimalDigits(RoundDecimalDigits(x, decimals, 18), decimals, 5000, '.', 0);
}

void Take(TOutputDifference& d, long double reference, long double value, int windowDecimals,
          int commandDecimals) {
  const long double absolute = std::fabs(value - reference);
  const long double lastPlace =
      std::ldexp(1.0L, std::max(std::ilogb(reference), LDBL_MIN_EXP - 1) - 63);
  d.LargestAbsolute = std::max(d.LargestAbsolute, absolute);
  d.LargestUlps = std::max(d.LargestUlps, absolute / lastPlace);
  if (absolute == 0) return;
  if (windowDecimals >= 0 &&
      FloatToStrF(reference, ffNumber, 14, windowDecimals, kEnglishFormatSettings) !=
          FloatToStrF(value, ffNumber, 14, windowDecimals, kEnglishFormatSettings))
    ++d.WindowChanges;
  if (CommandText(reference, commandDecimals) != CommandText(value, commandDecimals))
    ++d.CommandChanges;
}

}  // namespace

TKernelComparison CompareWithReferenceKernel(long points, std::uint64_t seed,
                                             long double minLatitude, long double maxLatitude,
                                             long double maxLongitudeDifference,
                                             TGridFunction reference) {
  if (!reference) reference = ReferenceGeographicToGrid;
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<long double> latitude(minLatitude, maxLatitude);
  std::uniform_real_distribution<long double> difference(-maxLongitudeDifference,
                                                         maxLongitudeDifference);
  TKernelComparison c;
  c.Points = points;
  for (long i = 0; i < points; ++i) {
    const long double lat = latitude(random), lon = kCentralMeridian + difference(random);
    const TGridCoordinates before =
        reference(lat, lon, kCentralMeridian, kA, kF, kK0, kFalseEasting, kFalseNorthing);
    const TGridCoordinates now =
        GeographicToGrid(lat, lon, kCentralMeridian, kA, kF, kK0, kFalseEasting, kFalseNorthing);
    Take(c.Easting, before.Easting, now.Easting, 3, 3);
    Take(c.Northing, before.Northing, now.Northing, 3, 3);
    Take(c.Convergence, before.Convergence, now.Convergence, -1, 9);
    Take(c.Scale, before.Scale, now.Scale, -1, 10);
  }
  return c;
}

std::string ComparisonTable(const TKernelComparison& c) {
  std::string table =
      "| Output | Largest difference, ulps | Largest difference | Changed at the window's "
      "precision | Changed at the command line's |\n|---|---|---|---|---|\n";
  const struct {
    const char* Name;
    const char* Unit;
    const TOutputDifference& D;
    const char* Window;
  } rows[] = {{"easting (3 decimals)", "m", c.Easting, "yes"},
              {"northing (3 decimals)", "m", c.Northing, "yes"},
              {"convergence (9 decimals)", "°", c.Convergence, nullptr},
              {"scale (10 decimals)", "", c.Scale, nullptr}};
  for (const auto& r : rows) {
    char line[256];
    char window[32] = "—";
    if (r.Window) std::snprintf(window, sizeof window, "%ld", r.D.WindowChanges);
    std::snprintf(line, sizeof line, "| %s | %.0Lf | %.2Lg %s | %s | %ld |\n", r.Name,
                  r.D.LargestUlps, r.D.LargestAbsolute, r.Unit, window, r.D.CommandChanges);
    table += line;
  }
  return table;
}

}  // namespace kestrane
