#pragma once
// What kestrane-convert builds from its options once all are in, before any
// line is read: every parameter is checked here, and one that is refused is a
// usage error naming its option and quoting the text given.

#include "CommandOptions.h"
#include "kestrane/Ellipsoid.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/Grids.h"

namespace kestrane {

// The grid of grid, geo and zone (the grid the points are in and the one
// they go to), and the decimals of what they write.
void BuildProjection(TParse& parse);

// geodesic's geodesics, on the ellipsoid alone of the grid options
// (--preset, --a, --invf); line's grid calculations, on the grid of the grid
// options; and the decimals of what they write.
void BuildGeodesic(TParse& parse);

// datum's chain and the decimals of what it writes, or datum --list; its
// geoid and heights.
void BuildDatum(TParse& parse);

// shift's grid file and the decimals of what it writes.
void BuildShift(TParse& parse);

// The grid files of --grid, --geoid and --geoid-error, read once; EFileError
// with the reason where one cannot be used. --interpolation (bilinear, the
// default, or bicubic) of a geoid.
std::shared_ptr<const THorizontalGrid> ShiftGridOption(const std::string& path);
std::shared_ptr<const TGeoidGrid> GeoidOption(const char* option, const std::string& path,
                                              const std::optional<std::string>& interpolation);

// ref's direction and what it writes (the resolution or figures of a
// reference; the corner or centre and the decimals of the degrees), its
// --columns, and its references' grids on the grid preset's ellipsoid, which
// must be WGS 84's or GRS80's.
void BuildReference(TParse& parse);

// `options` with the grid options given in place of their own, the numbers
// read; the central meridian not yet said.
TGridOptions GridOptionsOf(const TParse& parse, TGridOptions options = {});

// The text given for a grid parameter that an option gives as a number
// (--a, --invf, --k0, --fe, --fn), or nullptr.
const std::string* GridNumberText(const TParse& parse, EParameterError::TParameter parameter);

// How an option gives a grid's central meridian: an angle, a zone's number
// (with N or S for its hemisphere if any: "56S"), or either of those or
// "auto", each point in its own zone and hemisphere.
enum class TMeridianBy { Angle, Zone, ZoneOrEachPoint };

// Sets in `options` the central meridian (or zone) that `option` gives as
// `text`.
void SetMeridian(TGridOptions& options, const std::string& option, const std::string& text, TMeridianBy by);

// The grid of `options` about the central meridian of --cm ANGLE or --zone N
// (grid: or --zone auto, each point in its own zone), one of them required.
TGridDefinition CentralMeridianGrid(const TParse& parse, const TGridOptions& options);

// A grid parameter refused by the core, as a usage error: the option that
// GridParameterName gives for it, the text given and the reason. A central
// meridian or zone is named by `meridianOption`, which gave it as
// `meridianText` (zone's --from and --to).
[[noreturn]] void ThrowRefusedGridOption(const EParameterError& e, const TParse& parse,
                                         const std::string& meridianOption = {},
                                         const std::string& meridianText = {});

}  // namespace kestrane
