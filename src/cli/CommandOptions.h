#pragma once
// kestrane-convert's commands and their options: which command takes which
// option, and what each does with its value. What is read once all options
// are in (the grid's parameters, which are checked together; datum's texts,
// whose meaning depends on --in and --out) waits in TParse for the builders
// (cli/Builders.h).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ConvertCommand.h"
#include "kestrane/GridPresets.h"
#include "kestrane/TransverseMercator.h"

namespace kestrane {

using TCommand = TCommandLine::TCommand;

// The commands, as the bits of an option's set of commands.
enum : unsigned { kGrid = 1u << 0, kGeo = 1u << 1, kZone = 1u << 2, kAngle = 1u << 3,
                  kDatum = 1u << 4, kGeodesic = 1u << 5, kLine = 1u << 6, kShift = 1u << 7,
                  kRef = 1u << 8 };
constexpr unsigned kGeodesicCommands = kGeodesic | kLine;
// The commands on a grid of the grid options (a preset, and the parameters
// given in its place), and those that take only the ellipsoid of those
// options as well (geodesic).
constexpr unsigned kGridCommands = kGrid | kGeo | kZone | kLine;
constexpr unsigned kEllipsoidCommands = kGridCommands | kGeodesic;
// The commands whose lines are records of coordinates (CSV or blank-separated).
constexpr unsigned kRecords = kGrid | kGeo | kZone | kDatum | kShift | kGeodesicCommands | kRef;
constexpr unsigned kEveryCommand = ~0u;

// A command: its name, the coordinates of its lines and its point conversion
// (none for angle, whose lines are angles).
struct TCommandEntry {
  std::string_view Name;
  TCommand Command;
  unsigned Bit;
  const TCoordinateList& (*Coordinates)();
  std::unique_ptr<TPointConverter> (*MakePoints)(const TCommandLine& line);
};

// The command named, or nullptr; the entry of a command.
const TCommandEntry* FindCommand(std::string_view name);
const TCommandEntry& EntryOf(TCommand command);
// "grid, geo, zone, angle, datum, geodesic, line or ref".
std::string CommandNames();

// The decimals of the numbers a command writes, as the options give them:
// --decimals of all its numbers (of an angle, its last component), --pods of
// its angles, --precision of its metres. Numbers whose decimals are fixed
// (convergence, scale factors, heights, arc-to-chord corrections) are none of
// them. --decimals is not given with the others.
struct TDecimalsGiven {
  std::optional<int> All, Angles, Metres;
  std::optional<int> OfAngles() const { return Angles ? Angles : All; }
  std::optional<int> OfMetres() const { return Metres ? Metres : All; }
};

// What the options have said so far: the command line being built, and what
// the builders read once all of them are in.
struct TParse {
  TParse(TCommandLine& line, const TCommandEntry& command) : Line(line), Command(command) {}
  TCommandLine& Line;
  const TCommandEntry& Command;
  // The grid options: the preset (its own name), the texts of the numbers
  // given in place of its own, and the method; each where it was given.
  std::optional<std::string_view> Preset;
  std::optional<std::string> A, InverseFlattening, K0, FalseEasting, FalseNorthing;
  std::optional<TProjectionMethod> Method;
  // The central meridian: grid's, geo's, line's and datum's --cm or --zone;
  // zone's --from or --from-cm, and --to or --to-cm.
  std::optional<std::string> Cm, ZoneNumber, From, FromCm, ToZone, ToCm;
  std::optional<std::string> Columns;
  TDecimalsGiven Decimals;
  bool FormatGiven = false, DelimiterGiven = false;
  TDatumTexts DatumTexts;
  // ref's --resolution and --figures, and whether --centre was given.
  std::optional<std::string> Resolution, Figures;
  bool Centre = false;
  int OptionsGiven = 0;
};

// An option: its name, the commands that take it, whether it takes a value,
// and what it does with the value.
struct TOption {
  std::string_view Name;
  unsigned Commands;
  bool TakesValue;
  void (*Handle)(TParse& parse, const std::string& name, const std::string& value);
};

// The option `name` of the command, or nullptr.
const TOption* FindOption(std::string_view name, const TCommandEntry& command);

// --columns A,B[,...]: one header name (case ignored) or 1-based number per
// coordinate of the command, the optional ones at the end left out or given.
std::vector<TColumnChoice> ParseColumns(const std::string& text, const TCoordinateList& coordinates);

}  // namespace kestrane
