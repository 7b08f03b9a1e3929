#include "cli/ConvertCommand.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>

#include "cli/AngleInput.h"
#include "cli/CaseInsensitive.h"
#include "cli/HelpText.h"
#include "cli/LinePipeline.h"
#include "cli/QuotedInput.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/GridPresets.h"
#include "kestrane/TransverseMercator.h"
#include "kestrane/Zones.h"
#include "kestrane/AngleMask.h"
#include "kestrane/Errors.h"
#include "platform/FloatEnvironment.h"
#include "platform/NumberText.h"
#include "platform/Processors.h"

namespace kestrane {

namespace {

constexpr const char* kProgram = "kestrane-convert";
constexpr unsigned kMaxThreads = 256;

// The usage: the help text's synopsis, its first lines up to an empty one.
std::string Usage() {
  const std::string_view help = kHelpText;
  std::string usage = "Usage: ";
  for (char c : help.substr(0, help.find("\n\n") + 1)) {
    usage += c;
    if (c == '\n') usage += "       ";
  }
  usage.resize(usage.size() - 7);
  return usage;
}

// Walks the arguments, splitting "--name=value" and taking values from the next
// argument otherwise. An argument that starts with "-" followed by a digit or "."
// is an operand (a negative angle), as is everything after "--".
class TArgumentReader {
public:
  explicit TArgumentReader(const std::vector<std::string>& args) : args_(args) {}

  bool Next() {
    if (pos_ >= args_.size()) return false;
    const std::string& arg = args_[pos_++];
    inlineValue_.reset();
    isOption_ = false;
    if (!operandsOnly_ && arg == "--") {
      operandsOnly_ = true;
      return Next();
    }
    if (!operandsOnly_ && arg.size() >= 2 && arg[0] == '-' &&
        !(std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.')) {
      isOption_ = true;
      const std::size_t equals = arg.find('=');
      name_ = arg.substr(0, equals);
      if (equals != std::string::npos) inlineValue_ = arg.substr(equals + 1);
    } else {
      name_ = arg;
    }
    return true;
  }
  bool IsOption() const { return isOption_; }
  const std::string& Name() const { return name_; }  // the option, or the operand itself
  std::string Value() {
    if (inlineValue_) return *inlineValue_;
    if (pos_ >= args_.size()) throw EUsageError("option " + name_ + " needs a value");
    return args_[pos_++];
  }
  void NoValue() const {
    if (inlineValue_) throw EUsageError("option " + name_ + " takes no value");
  }

private:
  const std::vector<std::string>& args_;
  std::size_t pos_ = 0;
  bool operandsOnly_ = false;
  bool isOption_ = false;
  std::string name_;
  std::optional<std::string> inlineValue_;
};

long double NumberOption(const std::string& option, const std::string& text) {
  long double value;
  if (!ReadDecimal(text, value))
    throw EUsageError(option + ": " + QuotedInput(text) + " is not a number (the decimal point is \".\")");
  return value;
}

int IntegerOption(const std::string& option, const std::string& text, int low, int high) {
  long value = 0;
  bool valid = !text.empty() && text.size() <= 6;
  for (char c : text) valid = valid && std::isdigit(static_cast<unsigned char>(c));
  if (valid) value = std::stol(text);
  if (!valid || value < low || value > high)
    throw EUsageError(option + ": " + QuotedInput(text) + " is not a whole number from " +
                      std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(value);
}

// The datum presets' items, quoted and separated by ", ".
std::string DatumItemList() {
  std::string names;
  for (const TGridPreset& preset : GridPresets())
    names.append(names.empty() ? "" : ", ").append("\"").append(preset.Name).append("\"");
  return names;
}

// A format's name on the command line: its layout's name without "am" ("LatDMS").
std::string_view FormatName(TAngleMask mask) {
  std::string_view name = AngleMaskName(mask);
  if (name.substr(0, 2) == "am") name.remove_prefix(2);
  return name;
}

TAngleSettings ParseFormat(const std::string& text, TAngleSettings settings) {
  if (EqualsIgnoringCase(text, "value")) {
    settings.ToValue = true;
    return settings;
  }
  std::string names;
  for (int i = 1; i < kAngleMaskCount; ++i) {
    const auto mask = static_cast<TAngleMask>(i);
    if (EqualsIgnoringCase(text, FormatName(mask))) {
      settings.ToValue = false;
      settings.To = mask;
      return settings;
    }
    names.append(FormatName(mask)).append(", ");
  }
  names.resize(names.size() - 2);
  throw EUsageError("--to: unknown format " + QuotedInput(text) + " (" + names + " or value)");
}

// --delimiter: one character, or "tab". Characters that numbers, quotes or
// line ends hold are refused: the output's fields would run together.
char DelimiterOption(const std::string& text) {
  if (text == "tab" || text == "\\t") return '\t';
  const bool single = text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x20 &&
                      static_cast<unsigned char>(text[0]) < 0x7F;
  if (!single || std::isalnum(static_cast<unsigned char>(text[0])) ||
      std::string_view(".+-\"").find(text[0]) != std::string_view::npos)
    throw EUsageError("--delimiter: " + QuotedInput(text) +
                      " cannot separate fields (give one character that is not a letter, a digit, "
                      "\".\", \"+\", \"-\" or a quote; or \"tab\")");
  return text[0];
}

// "two", "three", ... for the counts of coordinates.
std::string CountWord(std::size_t n) {
  static constexpr const char* kWords[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight"};
  return n < std::size(kWords) ? kWords[n] : std::to_string(n);
}

// --columns A,B[,...]: one header name (case ignored) or 1-based number per
// coordinate of the command, the optional ones at the end left out or given.
std::vector<TColumnChoice> ParseColumns(const std::string& text, const TCoordinateList& coordinates) {
  const auto bad = [&](const std::string& why) {
    return EUsageError("--columns: " + QuotedInput(text) + ": " + why);
  };
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::size_t least = coordinates.Required, most = coordinates.Fields.size();
  if (parts.size() < least || parts.size() > most) {
    std::string letters;
    for (std::size_t k = 0; k < most; ++k)
      letters.append(k == 0 ? "" : k == least ? "[," : ",").push_back(static_cast<char>('A' + k));
    if (most > least) letters += "]";
    throw bad("give " + CountWord(least) + (most > least ? " to " + CountWord(most) : "") + " columns, " + letters);
  }
  std::vector<TColumnChoice> columns;
  for (const std::string& part : parts) {
    TColumnChoice& choice = columns.emplace_back();
    if (part.empty()) throw bad("a column is empty");
    if (std::all_of(part.begin(), part.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      if (part.size() > 6 || std::stoi(part) < 1) throw bad("column numbers count from 1");
      choice.Number = std::stoi(part);
    } else {
      choice.Name = part;
    }
  }
  for (std::size_t i = 0; i < columns.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (columns[i].Number == columns[j].Number && EqualsIgnoringCase(columns[i].Name, columns[j].Name))
        throw bad(columns.size() == 2 ? "the two columns are the same" : "two of the columns are the same");
  return columns;
}

// A central meridian: an angle, with E or W if any hemisphere.
long double CentralMeridianOption(const std::string& option, const std::string& text) {
  try {
    return ReadCoordinate(text, TCoordinateKind::Meridian, {});
  } catch (const EConvertError& e) {
    throw EUsageError(option + ": " + e.what());
  }
}

long double ZoneOption(const std::string& option, const std::string& text) {
  return UtmCentralMeridian(IntegerOption(option, text, 1, 60));
}

// One of two options that name the same thing: exactly one must be given.
const std::string& OneOf(const std::optional<std::string>& first, const char* firstName,
                         const std::optional<std::string>& second, const char* secondName,
                         const std::string& command, const char* what) {
  if (first && second)
    throw EUsageError(std::string("give ") + firstName + " or " + secondName + ", not both");
  if (!first && !second)
    throw EUsageError(command + " needs " + what + ": " + firstName + " or " + secondName);
  return first ? *first : *second;
}

using TCommand = TCommandLine::TCommand;

// The commands, as the bits of an option's set of commands.
enum : unsigned { kGrid = 1u << 0, kGeo = 1u << 1, kZone = 1u << 2, kAngle = 1u << 3,
                  kDatum = 1u << 4, kGeodesic = 1u << 5, kLine = 1u << 6 };
constexpr unsigned kGeodesicCommands = kGeodesic | kLine;
// The commands that project, with a projection built from the datum options
// (geodesic takes its ellipsoid), and those whose lines are records of
// coordinates (CSV or blank-separated).
constexpr unsigned kProjecting = kGrid | kGeo | kZone | kGeodesicCommands;
constexpr unsigned kRecords = kGrid | kGeo | kZone | kDatum | kGeodesicCommands;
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

template <class TConverter, auto Settings>
std::unique_ptr<TPointConverter> MakePoints(const TCommandLine& line) {
  return std::make_unique<TConverter>(line.*Settings);
}

constexpr TCommandEntry kCommands[] = {
    {"grid", TCommand::Grid, kGrid, &LatitudeLongitude, &MakePoints<TGridPointConverter, &TCommandLine::Grid>},
    {"geo", TCommand::Geo, kGeo, &EastingNorthing, &MakePoints<TGeoPointConverter, &TCommandLine::Geo>},
    {"zone", TCommand::Zone, kZone, &EastingNorthing, &MakePoints<TZonePointConverter, &TCommandLine::Zone>},
    {"angle", TCommand::Angle, kAngle, nullptr, nullptr},
    {"datum", TCommand::Datum, kDatum,
     []() -> const TCoordinateList& { return DatumCoordinates(ctGeographic, false); },
     &MakePoints<TDatumPointConverter, &TCommandLine::Datum>},
    // Every form of their lines has four coordinates, all needed, which is
    // what --columns checks against: --direct and --in grid may come after it.
    {"geodesic", TCommand::Geodesic, kGeodesic, &TwoPointsGeographic,
     &MakePoints<TGeodesicPointConverter, &TCommandLine::Geodesic>},
    {"line", TCommand::Line, kLine, &TwoPointsGeographic, &MakePoints<TLinePointConverter, &TCommandLine::Geodesic>},
};

// "grid, geo, zone or angle".
std::string CommandNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    names.append(i == 0 ? "" : i + 1 == std::size(kCommands) ? " or " : ", ").append(kCommands[i].Name);
  return names;
}

const TCommandEntry& EntryOf(TCommand command) {
  for (const TCommandEntry& entry : kCommands)
    if (entry.Command == command) return entry;
  throw EUsageError("no such command");
}

// What the options have said so far: the command line being built, and the
// texts of the options that are read once all of them are in (the projection
// takes its parameters together).
struct TParse {
  TParse(TCommandLine& line, const TCommandEntry& command) : Line(line), Command(command) {}
  TCommandLine& Line;
  const TCommandEntry& Command;
  const TGridPreset* Datum = FindGridPreset(kDefaultGridPreset);
  std::optional<std::string> A, InverseFlattening, K0, FalseEasting, FalseNorthing;
  std::optional<std::string> Cm, ZoneNumber, From, FromCm, ToZone, ToCm;
  TProjectionMethod Method = pmRedfearn;
  bool FormatGiven = false, DelimiterGiven = false;
  TDatumTexts DatumTexts;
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

// Keeps the text of an option read once all are in.
template <auto Member>
void KeepText(TParse& parse, const std::string&, const std::string& value) {
  parse.*Member = value;
}

// The same for datum's own options.
template <auto Member>
void KeepDatumText(TParse& parse, const std::string&, const std::string& value) {
  parse.DatumTexts.*Member = value;
}

TProjectionMethod MethodOption(const std::string& value) {
  if (EqualsIgnoringCase(value, "redfearn")) return pmRedfearn;
  if (EqualsIgnoringCase(value, "kruger") || EqualsIgnoringCase(value, "krueger")) return pmKrueger;
  throw EUsageError("--method: unknown method " + QuotedInput(value) + " (redfearn or kruger)");
}

// datum's ellipsoids are its datums': ANS for AGD66 and AGD84, GRS80 for the others.
void EllipsoidIsTheDatums(TParse&, const std::string& name, const std::string&) {
  throw EUsageError(name +
                    ": datum takes each datum's own ellipsoid (ANS for AGD66 and AGD84, GRS80 for "
                    "GDA94, GDA2020 and ITRF2014)");
}

// --to of geo, geodesic and line: DEG, DMS or DM.
TGeoFormat GeoFormatOption(const std::string& text) {
  if (EqualsIgnoringCase(text, "DEG")) return TGeoFormat::Degrees;
  if (EqualsIgnoringCase(text, "DMS")) return TGeoFormat::DMS;
  if (EqualsIgnoringCase(text, "DM")) return TGeoFormat::DM;
  throw EUsageError("--to: unknown format " + QuotedInput(text) + " (DEG, DMS or DM)");
}

// geodesic's --inverse and --direct: one of them, once or more.
template <TGeodesicSettings::TProblem Problem>
void GeodesicProblemOption(TParse& parse, const std::string&, const std::string&) {
  std::optional<TGeodesicSettings::TProblem>& given = parse.Line.Geodesic.Problem;
  if (given && *given != Problem) throw EUsageError("give --inverse or --direct, not both");
  given = Problem;
}

const TOption kOptions[] = {
    {"--threads", kEveryCommand, true,
     [](TParse& p, const std::string& name, const std::string& value) {
       p.Line.Threads = static_cast<unsigned>(IntegerOption(name, value, 0, kMaxThreads));
     }},
    {"--datum", kProjecting, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Datum = nullptr;
       for (const TGridPreset& preset : GridPresets())
         if (EqualsIgnoringCase(preset.Name, value)) p.Datum = &preset;
       if (!p.Datum)
         throw EUsageError("--datum: unknown datum " + QuotedInput(value) + " (" + DatumItemList() + ")");
     }},
    {"--a", kProjecting, true, &KeepText<&TParse::A>},
    {"--invf", kProjecting, true, &KeepText<&TParse::InverseFlattening>},
    {"--k0", kProjecting | kDatum, true, &KeepText<&TParse::K0>},
    {"--fe", kProjecting | kDatum, true, &KeepText<&TParse::FalseEasting>},
    {"--fn", kProjecting | kDatum, true, &KeepText<&TParse::FalseNorthing>},
    {"--method", kProjecting & ~kGeodesic, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Method = MethodOption(value);
     }},
    {"--csv", kRecords, false, [](TParse& p, const std::string&, const std::string&) { p.Line.Records.Csv = true; }},
    {"--delimiter", kRecords, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Line.Records.Delimiter = DelimiterOption(value);
       p.DelimiterGiven = true;
     }},
    // datum reads its columns once --in has said what its lines hold.
    {"--columns", kRecords & ~kDatum, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Line.Records.Columns = ParseColumns(value, p.Command.Coordinates());
     }},
    {"--cm", kGrid | kGeo | kDatum | kLine, true, &KeepText<&TParse::Cm>},
    {"--zone", kGrid | kGeo | kDatum | kLine, true, &KeepText<&TParse::ZoneNumber>},
    {"--precision", kGrid | kZone, true,
     [](TParse& p, const std::string& name, const std::string& value) {
       p.Line.Grid.Precision = IntegerOption(name, value, 0, kMaxFixedPointDecimals);
     }},
    {"--from", kZone, true, &KeepText<&TParse::From>},
    {"--from-cm", kZone, true, &KeepText<&TParse::FromCm>},
    {"--to", kZone, true, &KeepText<&TParse::ToZone>},
    {"--to-cm", kZone, true, &KeepText<&TParse::ToCm>},
    {"--to", kGeo, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Line.Geo.To = GeoFormatOption(value);
     }},
    {"--pods", kGeo, true,
     [](TParse& p, const std::string& name, const std::string& value) {
       p.Line.Geo.Pods = IntegerOption(name, value, 0, kMaxAnglePods);
     }},
    {"--to", kAngle, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Line.Angle = ParseFormat(value, p.Line.Angle);
       p.FormatGiven = true;
     }},
    {"--pods", kAngle, true,
     [](TParse& p, const std::string& name, const std::string& value) {
       p.Line.Angle.Pods = IntegerOption(name, value, 0, kMaxAnglePods);
     }},
    {"--decimal-comma", kEveryCommand, false,
     [](TParse& p, const std::string&, const std::string&) {
       p.Line.Records.DecimalComma = true;
       p.Line.Angle.DecimalPoint = ',';
     }},
    {"--from", kDatum, true, &KeepDatumText<&TDatumTexts::From>},
    {"--to", kDatum, true, &KeepDatumText<&TDatumTexts::To>},
    {"--epoch", kDatum, true, &KeepDatumText<&TDatumTexts::Epoch>},
    {"--grid", kDatum, true, &KeepDatumText<&TDatumTexts::GridFile>},
    {"--in", kDatum, true, &KeepDatumText<&TDatumTexts::In>},
    {"--out", kDatum, true, &KeepDatumText<&TDatumTexts::Out>},
    {"--method", kDatum, true, &KeepDatumText<&TDatumTexts::Method>},
    {"--precision", kDatum, true, &KeepDatumText<&TDatumTexts::Precision>},
    {"--pods", kDatum, true, &KeepDatumText<&TDatumTexts::Pods>},
    {"--columns", kDatum, true, &KeepDatumText<&TDatumTexts::Columns>},
    {"--list", kDatum, false,
     [](TParse& p, const std::string&, const std::string&) { p.DatumTexts.List = true; }},
    {"--datum", kDatum, true, &EllipsoidIsTheDatums},
    {"--a", kDatum, true, &EllipsoidIsTheDatums},
    {"--invf", kDatum, true, &EllipsoidIsTheDatums},
    {"--inverse", kGeodesic, false, &GeodesicProblemOption<TGeodesicSettings::TProblem::Inverse>},
    {"--direct", kGeodesic, false, &GeodesicProblemOption<TGeodesicSettings::TProblem::Direct>},
    {"--in", kLine, true,
     [](TParse& p, const std::string&, const std::string& value) {
       if (!EqualsIgnoringCase(value, "geo") && !EqualsIgnoringCase(value, "grid"))
         throw EUsageError("--in: unknown input " + QuotedInput(value) + " (geo or grid)");
       p.Line.Geodesic.FromGrid = EqualsIgnoringCase(value, "grid");
     }},
    {"--to", kGeodesicCommands, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Line.Geodesic.To = GeoFormatOption(value);
     }},
    {"--pods", kGeodesicCommands, true,
     [](TParse& p, const std::string& name, const std::string& value) {
       p.Line.Geodesic.Pods = IntegerOption(name, value, 0, kMaxAnglePods);
     }},
    {"--precision", kGeodesicCommands, true,
     [](TParse& p, const std::string& name, const std::string& value) {
       p.Line.Geodesic.Precision = IntegerOption(name, value, 0, kMaxFixedPointDecimals);
     }},
};

// The option `name` of the command, or nullptr.
const TOption* FindOption(std::string_view name, const TCommandEntry& command) {
  for (const TOption& option : kOptions)
    if (option.Name == name && (option.Commands & command.Bit)) return &option;
  return nullptr;
}

// The projection of grid, geo and zone from the options, built and its
// parameters checked before any line is read: a parameter it refuses is a
// usage error naming the option.
void BuildProjection(TParse& parse) {
  TCommandLine& line = parse.Line;
  const std::string command(parse.Command.Name);
  long double centralMeridian = 0;
  if (line.Command == TCommand::Zone) {
    const std::string& fromText =
        OneOf(parse.From, "--from N", parse.FromCm, "--from-cm ANGLE", command, "the zone the points are in");
    centralMeridian = parse.From ? ZoneOption("--from", fromText) : CentralMeridianOption("--from-cm", fromText);
    const std::string& toText =
        OneOf(parse.ToZone, "--to N", parse.ToCm, "--to-cm ANGLE", command, "the zone to convert to");
    line.Zone.ToCentralMeridian =
        parse.ToZone ? ZoneOption("--to", toText) : CentralMeridianOption("--to-cm", toText);
  } else if (line.Command != TCommand::Geodesic) {  // geodesic takes only the ellipsoid
    const std::string& text =
        OneOf(parse.Cm, "--cm ANGLE", parse.ZoneNumber, "--zone N", command, "the central meridian");
    if (parse.Cm)
      centralMeridian = CentralMeridianOption("--cm", text);
    else if (line.Command == TCommand::Grid && EqualsIgnoringCase(text, "auto"))
      line.Grid.AutoZone = true;
    else
      centralMeridian = ZoneOption("--zone", text);
  }
  // The projection is built, and its parameters checked, before any line is
  // read: a parameter it refuses is a usage error naming the option.
  const TGridPreset& datum = *parse.Datum;
  const std::optional<std::string>* const texts[] = {&parse.A, &parse.InverseFlattening, &parse.K0,
                                                     &parse.FalseEasting, &parse.FalseNorthing};
  const long double datumValues[] = {datum.A, datum.InverseFlattening, datum.K0, datum.FalseEasting,
                                     datum.FalseNorthing};
  const char* const options[] = {"--a", "--invf", "--k0", "--fe", "--fn"};
  long double values[5];
  for (int i = 0; i < 5; ++i)
    values[i] = *texts[i] ? NumberOption(options[i], **texts[i]) : datumValues[i];
  try {
    line.Grid.Projection.emplace(TEllipsoid::FromInverseFlattening(values[0], values[1]), values[2],
                                 centralMeridian, values[3], values[4], parse.Method);
    if (line.Command == TCommand::Geodesic) line.Geodesic.Geodesic.emplace(line.Grid.Projection->Ellipsoid());
    if (line.Command == TCommand::Line) line.Geodesic.Reductions.emplace(*line.Grid.Projection);
  } catch (const EParameterError& e) {
    int i = -1;
    for (int k = 0; k < 5; ++k)
      if (GridParameterName(e.Parameter()).Option == options[k]) i = k;
    if (i < 0) throw EUsageError(std::string("the central meridian: ") + e.what());
    throw EUsageError(std::string(options[i]) + ": " + QuotedInput(texts[i]->value_or("")) + ": " + e.what());
  }
  line.Geo.Projection = line.Grid;
  line.Zone.Projection = line.Grid;
}

// datum's options: geo, grid or xyz.
TCoordinateType CoordinateTypeOption(const char* option, const std::string& text) {
  if (EqualsIgnoringCase(text, "geo")) return ctGeographic;
  if (EqualsIgnoringCase(text, "grid")) return ctGrid;
  if (EqualsIgnoringCase(text, "xyz")) return ctGeocentric;
  throw EUsageError(std::string(option) + ": unknown coordinates " + QuotedInput(text) +
                    " (geo, grid or xyz)");
}

TDatum DatumOption(const char* option, const std::optional<std::string>& text) {
  if (!text)
    throw EUsageError(std::string("datum needs ") + option + " DATUM (" + DatumNames() + ")");
  if (const std::optional<TDatum> datum = FindDatum(*text)) return *datum;
  throw EUsageError(std::string(option) + ": unknown datum " + QuotedInput(*text) + " (" +
                    DatumNames() + ")");
}

// datum's chain, built from the options before any line is read: a grid file
// that cannot be read and whatever the chain refuses (an epoch where ITRF2014
// is no end, none where it is one, a grid file for no step of the path) are
// usage errors. Its grid coordinates are in MGA (AMG) zones by Krüger's series
// unless the options say otherwise; the ellipsoids are the datums' own.
void BuildDatum(TParse& parse) {
  const TDatumTexts& t = parse.DatumTexts;
  TCommandLine& line = parse.Line;
  TDatumSettings& settings = line.Datum;
  if (t.List) {
    if (parse.OptionsGiven > 1 || !line.Operands.empty())
      throw EUsageError("datum --list takes no other options and no files");
    settings.List = true;
    return;
  }
  TDatumChainOptions options;
  options.From = DatumOption("--from", t.From);
  options.To = DatumOption("--to", t.To);
  options.In = t.In ? CoordinateTypeOption("--in", *t.In) : ctGeographic;
  options.Out = t.Out ? CoordinateTypeOption("--out", *t.Out) : options.In;
  if (t.Epoch) options.Epoch = NumberOption("--epoch", *t.Epoch);

  TGridOptions grid = DatumGridOptions();
  if (options.In == ctGrid || options.Out == ctGrid) {
    if (parse.Cm && parse.ZoneNumber) throw EUsageError("give --zone or --cm, not both");
    if (parse.Cm) {
      grid.CentralMeridian = CentralMeridianOption("--cm", *parse.Cm);
    } else if (!parse.ZoneNumber) {
      throw EUsageError(
          "datum needs the zone of its grid coordinates: --zone N, --zone auto or --cm ANGLE");
    } else if (!EqualsIgnoringCase(*parse.ZoneNumber, "auto")) {
      grid.Zone = IntegerOption("--zone", *parse.ZoneNumber, 1, 60);
    }
    grid.Method = t.Method ? MethodOption(*t.Method) : pmKrueger;
    if (parse.K0) grid.K0 = NumberOption("--k0", *parse.K0);
    if (parse.FalseEasting) grid.FalseEasting = NumberOption("--fe", *parse.FalseEasting);
    if (parse.FalseNorthing) grid.FalseNorthing = NumberOption("--fn", *parse.FalseNorthing);
    try {
      options.Grid = TGridDefinition(grid);
    } catch (const EParameterError& e) {
      // Named by its option, with the text given: "--k0: "0" is not a positive number".
      const std::string_view option = GridParameterName(e.Parameter()).Option;
      const std::optional<std::string>* const given = option == "--k0"   ? &parse.K0
                                                      : option == "--fe" ? &parse.FalseEasting
                                                      : option == "--fn" ? &parse.FalseNorthing
                                                                         : nullptr;
      std::string_view reason = e.what();  // "scale factor 0.0000000000 is not a positive number"
      for (const std::string_view verb : {" is ", " lies "})
        if (const std::size_t at = reason.find(verb); at != std::string_view::npos) {
          reason.remove_prefix(at + 1);
          break;
        }
      if (!given || !*given) throw EUsageError(e.what());
      throw EUsageError(std::string(option) + ": " + QuotedInput(**given) + " " + std::string(reason));
    }
  } else {
    const std::pair<bool, const char*> gridOptions[] = {
        {parse.ZoneNumber.has_value(), "--zone"}, {parse.Cm.has_value(), "--cm"},
        {t.Method.has_value(), "--method"},       {parse.K0.has_value(), "--k0"},
        {parse.FalseEasting.has_value(), "--fe"}, {parse.FalseNorthing.has_value(), "--fn"}};
    for (const auto& [given, name] : gridOptions)
      if (given)
        throw EUsageError(std::string(name) + " is for grid coordinates (--in grid or --out grid)");
  }
  const bool ownZone = options.Grid.EachPointHasItsZone();

  if (options.Out == ctGeographic) {
    if (t.Precision)
      throw EUsageError(
          "--precision is for --out grid and xyz; latitudes and longitudes take --pods");
    settings.Decimals =
        t.Pods ? IntegerOption("--pods", *t.Pods, 0, kMaxAnglePods) : kDatumDegreeDecimals;
  } else {
    if (t.Pods)
      throw EUsageError("--pods is for --out geo; grid and xyz coordinates take --precision");
    settings.Decimals = t.Precision
                            ? IntegerOption("--precision", *t.Precision, 0, kMaxFixedPointDecimals)
                        : options.Out == ctGrid ? kDatumGridDecimals
                                                : kDatumGeocentricDecimals;
  }
  if (t.Columns)
    line.Records.Columns = ParseColumns(*t.Columns, DatumCoordinates(options.In, ownZone));

  if (t.GridFile) {
    try {
      options.ShiftGrid = std::make_shared<const TNtv2Grid>(TNtv2Grid::ReadFile(*t.GridFile));
    } catch (const EGridFileError& e) {
      throw EUsageError("--grid " + ShownName(*t.GridFile) + ": " + e.what());
    }
  }
  try {
    settings.Chain = std::make_shared<const TDatumChain>(options);
  } catch (const EConvertError& e) {
    throw EUsageError(e.what());
  }
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  TArgumentReader reader(args);
  if (!reader.Next()) throw EUsageError("no command given (" + CommandNames() + ")");
  const std::string command = reader.Name();
  if (command == "--help" || command == "-h" || command == "help") return line;
  const TCommandEntry* entry = nullptr;
  for (const TCommandEntry& candidate : kCommands)
    if (command == candidate.Name) entry = &candidate;
  if (!entry) throw EUsageError("unknown command " + QuotedInput(command) + " (" + CommandNames() + ")");
  line.Command = entry->Command;

  TParse parse(line, *entry);
  while (reader.Next()) {
    const std::string& name = reader.Name();
    if (!reader.IsOption()) {
      line.Operands.push_back(name);
      continue;
    }
    if (name == "--help" || name == "-h") {
      reader.NoValue();
      return TCommandLine{};
    }
    const TOption* option = FindOption(name, *entry);
    if (!option) throw EUsageError("unknown option " + QuotedInput(name) + " for " + command);
    ++parse.OptionsGiven;
    std::string value;
    if (option->TakesValue)
      value = reader.Value();
    else
      reader.NoValue();
    option->Handle(parse, name, value);
  }

  if (!entry->MakePoints) {
    if (!parse.FormatGiven) throw EUsageError("angle needs --to FORMAT");
    return line;
  }
  if (line.Command == TCommand::Datum) {
    BuildDatum(parse);
    if (line.Datum.List) return line;
  }
  const TRecordSettings& records = line.Records;
  if (records.DecimalComma && records.Csv && records.Delimiter == ',')
    throw EUsageError("--decimal-comma: the CSV delimiter is a comma too: give another (--delimiter \";\")");
  if (parse.DelimiterGiven && !records.Csv) throw EUsageError("--delimiter is for --csv");
  if (!records.Csv && std::any_of(records.Columns.begin(), records.Columns.end(),
                                  [](const TColumnChoice& c) { return !c.Name.empty(); }))
    throw EUsageError("--columns: without --csv there is no header row: give column numbers");
  if (line.Command == TCommand::Geodesic && !line.Geodesic.Problem)
    throw EUsageError("geodesic needs --inverse or --direct");
  if (line.Command == TCommand::Line && !line.Geodesic.FromGrid)
    throw EUsageError("line needs the form of its points: --in geo or --in grid");
  if (entry->Bit & kProjecting) BuildProjection(parse);
  return line;
}

std::unique_ptr<TPointConverter> MakePointConverter(const TCommandLine& line) {
  const TCommandEntry& entry = EntryOf(line.Command);
  return entry.MakePoints ? entry.MakePoints(line) : nullptr;
}

std::string HelpText() { return kHelpText; }

int RunConvert(const std::vector<std::string>& args, TByteSource& in, TByteSink& out,
               TByteSink& err) {
  TCommandLine command;
  try {
    command = ParseCommandLine(args);
  } catch (const Exception& e) {
    err.Write(std::string(kProgram) + ": " + e.what() + "\n" + Usage() +
              "Try 'kestrane-convert --help' for more.\n");
    return kExitUsage;
  }
  if (command.Command == TCommandLine::TCommand::Help) {
    return out.Write(HelpText()) ? kExitOk : kExitFailedLines;
  }
  if (command.Command == TCommandLine::TCommand::Datum && command.Datum.List)
    return out.Write(DatumListText()) ? kExitOk : kExitFailedLines;

  InitFloatEnvironment();
  TPipelineSettings settings;
  settings.Threads = command.Threads ? command.Threads : AvailableProcessors();
  settings.ProgramName = kProgram;

  // The lines' converters: a point conversion's records, or angle's.
  const std::unique_ptr<TPointConverter> points = MakePointConverter(command);
  const bool angle = !points;
  std::unique_ptr<TInputConverters> converters;
  std::unique_ptr<TAngleLineConverter> angleConverter;
  if (points) {
    converters = std::make_unique<TRecordConverters>(*points, command.Records);
  } else {
    angleConverter = std::make_unique<TAngleLineConverter>(command.Angle);
    converters = std::make_unique<TSameConverter>(*angleConverter);
  }
  TLinePipeline pipeline(*converters, out, err, settings);

  if (!angle) {
    if (command.Operands.empty()) command.Operands.push_back("-");
    for (const std::string& name : command.Operands) {
      if (name == "-") {
        pipeline.Process(in, "<stdin>");
        continue;
      }
      TFileSource file(name);
      if (!file.IsOpen()) {
        pipeline.ReportFailure(ShownName(name) + ": cannot open: " + file.OpenErrorText());
        continue;
      }
      pipeline.Process(file, name);
    }
  } else if (command.Operands.empty()) {
    pipeline.Process(in, "<stdin>");
  } else {
    std::uint64_t number = 0;
    for (const std::string& angleText : command.Operands) pipeline.ProcessLine(angleText, "argument", ++number);
  }

  const TPipelineStats stats = pipeline.Finish();
  if (stats.WriteFailed) {
    if (!stats.ReaderGone)
      err.Write(std::string(kProgram) + ": cannot write the output: " + stats.WriteError + "\n");
    return kExitFailedLines;
  }
  return stats.Failures ? kExitFailedLines : kExitOk;
}

}  // namespace kestrane
