#include "RunNotes.h"

#include "kestrane/NumberText.h"
#include "kestrane/TransverseMercator.h"

namespace kestrane {

namespace {

std::string Points(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " point" : " points");
}

std::string Degrees(long double value) { return FixedPointText(value, 2) + " degrees"; }

}  // namespace

std::string TRunNotes::Text(const std::string& program) const {
  std::string text;
  const std::uint64_t forward = CountOf(nkRedfearnForward), reverse = CountOf(nkRedfearnReverse);
  if (forward || reverse) {
    // One line for both ways (zone converts each point both ways).
    std::string where;
    if (forward)
      where = Degrees(kRedfearnForwardReach.Millimetre) + " or more from the central meridian" +
              (reverse ? " (latitude and longitude to grid)" : "");
    if (reverse)
      where += (forward ? " or " : "") + Degrees(kRedfearnReverseReach.Millimetre) +
               " or more (grid to latitude and longitude)";
    const std::uint64_t count = forward > reverse ? forward : reverse;
    text += program + ": " + Points(count) + (count == 1 ? " lies " : " lie ") + where +
            ", where Redfearn's series are off by more than a millimetre (less than a metre): "
            "--method kruger is exact there\n";
  }
  if (const std::uint64_t north = CountOf(nkNorthOfSouthernZone)) {
    text += program + ": " + Points(north) + " north of the equator " + (north == 1 ? "was" : "were") +
            " converted as asked, with the southern false northing (10000000 m) of the zone "
            "given by its number: UTM's northern hemisphere is " +
            NorthernZones + "\n";
  }
  return text;
}

bool NotesNorthernPoints(const TGridDefinition& grid) {
  return grid.Zone() != 0 && grid.Options().Hemisphere == hmUnstated &&
         grid.FalseNorthing() == kSouthernFalseNorthing;
}

}  // namespace kestrane
