#pragma once
// GeographicToGrid against the earlier kernel (ReferenceGeographicToGrid.h) over
// random points: the largest differences of each output and the printed values
// that differ, at the window's precision and at the command line's.

#include <cstdint>
#include <string>

#include "kestrane/TransverseMercator.h"

namespace kestrane {

struct TOutputDifference {
  long double LargestUlps = 0;  // |difference| in units of the earlier value's last place
  long double LargestAbsolute = 0;  // metres, degrees or none
  long WindowChanges = 0;       // texts that differ as the window shows them
  long CommandChanges = 0;      // texts that differ as kestrane-convert writes them
};

struct TKernelComparison {
  long Points = 0;
  TOutputDifference Easting, Northing, Convergence, Scale;
};

// Points with latitudes uniform in [minLatitude, maxLatitude] and longitudes
// within maxLongitudeDifference of the central meridian 153°, on the "WGS84
// South" datum. The window shows easting and northing with 3 decimals (its
// FloatToStrF rule); the command line writes easting and northing with 3,
// the convergence with 9 and the scale with 10 decimals.
// The kernel compared with: GeographicToGrid's parameters, its results.
using TGridFunction = TGridCoordinates (*)(long double, long double, long double, long double,
                                           long double, long double, long double, long double);

// The earlier kernel is ReferenceGeographicToGrid unless another is named.
TKernelComparison CompareWithReferenceKernel(long points, std::uint64_t seed,
                                             long double minLatitude, long double maxLatitude,
                                             long double maxLongitudeDifference,
                                             TGridFunction reference = nullptr);

// The comparison as a Markdown table.
std::string ComparisonTable(const TKernelComparison& comparison);

}  // namespace kestrane
