#pragma once
// What a run converted as asked but a user may not have meant, counted over
// its points and said once, at the end, on standard error: points where
// Redfearn's series are off by more than a millimetre, and points north of
// the equator in a zone given by its number whose false northing is the
// southern one. The converters count from any number of threads.

#include <atomic>
#include <cstdint>
#include <string>

#include "kestrane/GridDefinition.h"

namespace kestrane {

class TRunNotes {
public:
  enum TKind : unsigned {
    nkRedfearnForward,  // latitude and longitude to grid, beyond kRedfearnForwardReach.Millimetre
    nkRedfearnReverse,  // grid to latitude and longitude, beyond kRedfearnReverseReach.Millimetre
    nkNorthOfSouthernZone,  // north of the equator, with a numbered zone's southern false northing
    kKindCount
  };

  void Count(TKind kind) const { counts_[kind].fetch_add(1, std::memory_order_relaxed); }
  std::uint64_t CountOf(TKind kind) const { return counts_[kind].load(std::memory_order_relaxed); }

  // The zone options a northern point should have been given, with their
  // letter ("--zone 30N", "--from 30N --to 31N"); set as the grids are built.
  std::string NorthernZones;

  // The notes' lines, each ending in a line end; "" where nothing was counted.
  std::string Text(const std::string& program) const;

private:
  mutable std::atomic<std::uint64_t> counts_[kKindCount] = {};
};

// Whether a point north of the equator in `grid` is noted: its zone given by
// number, with the southern false northing.
bool NotesNorthernPoints(const TGridDefinition& grid);

}  // namespace kestrane
