#pragma once
// kestrane-convert: the command line, its options and its exit status. main()
// only hands its arguments and standard streams to RunConvert.

#include <memory>
#include <string>
#include <vector>

#include "ByteStreams.h"
#include "Converters.h"
#include "DatumConverter.h"
#include "GeodesicConverters.h"
#include "PointConverters.h"
#include "ReferenceConverters.h"
#include "ShiftConverter.h"
#include "kestrane/Errors.h"

namespace kestrane {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailedLines = 1;  // a line, an input file, a grid file or the output failed
inline constexpr int kExitUsage = 2;        // bad options; nothing was read

// A command line that cannot be run; the message says why.
class EUsageError : public Exception {
public:
  using Exception::Exception;
};

// A file the options name that cannot be used (a grid file that cannot be
// read, or is damaged): exit status 1, with the reason, and nothing read.
class EFileError : public Exception {
public:
  using Exception::Exception;
};

struct TCommandLine {
  enum class TCommand { Help, Grid, Geo, Zone, Angle, Datum, Shift, Geodesic, Line, Ref };
  TCommand Command = TCommand::Help;
  TGridSettings Grid;  // each command's own settings
  TGeoSettings Geo;
  TZoneSettings Zone;
  TRecordSettings Records;
  TAngleSettings Angle;
  TDatumSettings Datum;
  TShiftSettings Shift;
  TGeodesicSettings Geodesic;  // geodesic and line
  TReferenceSettings Reference;
  std::vector<std::string> Operands;  // files ("-" is standard input); angle's: angles
  unsigned Threads = 0;               // 0: as many as the processors the program may use
};

// Parses the arguments after the program name. Throws EUsageError.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The point conversion of the command's lines; nullptr for angle, whose lines
// are angles.
std::unique_ptr<TPointConverter> MakePointConverter(const TCommandLine& line);

// The --help text.
std::string HelpText();

// Runs the command: reads `in` when no operand names an input, writes results to
// `out` and messages to `err`, and returns the exit status.
int RunConvert(const std::vector<std::string>& args, TByteSource& in, TByteSink& out,
               TByteSink& err);

}  // namespace kestrane
