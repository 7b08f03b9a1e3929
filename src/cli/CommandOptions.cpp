#include "CommandOptions.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "ArgumentReader.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/AngleMask.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/NumberText.h"
#include "kestrane/Text.h"

namespace kestrane {

namespace {

constexpr unsigned kMaxThreads = 256;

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
    {"shift", TCommand::Shift, kShift, []() -> const TCoordinateList& { return ShiftCoordinates(false); },
     &MakePoints<TShiftPointConverter, &TCommandLine::Shift>},
    // Every form of their lines has four coordinates, all needed, which is
    // what --columns checks against.
    {"geodesic", TCommand::Geodesic, kGeodesic, &TwoPointsGeographic,
     &MakePoints<TGeodesicPointConverter, &TCommandLine::Geodesic>},
    {"line", TCommand::Line, kLine, &TwoPointsGeographic, &MakePoints<TLinePointConverter, &TCommandLine::Geodesic>},
    // Its coordinates by its direction (cli/Builders.h: BuildReference).
    {"ref", TCommand::Ref, kRef, &LatitudeLongitude,
     [](const TCommandLine& line) { return MakeReferencePoints(line.Reference); }},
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

// --decimals, --pods and --precision: a whole number from 0 to Most, and
// --decimals not with the others.
template <auto Member, int Most>
void KeepDecimals(TParse& parse, const std::string& name, const std::string& value) {
  TDecimalsGiven& d = parse.Decimals;
  if constexpr (Member == &TDecimalsGiven::All) {
    if (d.Angles || d.Metres)
      throw EUsageError(std::string("give --decimals or ") + (d.Angles ? "--pods" : "--precision") + ", not both");
  } else if (d.All) {
    throw EUsageError("give --decimals or " + name + ", not both");
  }
  d.*Member = IntegerOption(name, value, 0, Most);
}

// --preset (and --datum): a grid preset. A geodetic datum's name is pointed
// to datum, which converts between them.
void PresetOption(TParse& parse, const std::string& name, const std::string& value) {
  if (const TGridPreset* preset = FindGridPreset(value)) {
    parse.Preset = preset->Name;
    return;
  }
  std::string message = name + ": ";
  if (FindDatum(value))
    throw EUsageError(message.append(QuotedInput(value))
                          .append(" is a geodetic datum, not a grid preset: kestrane-convert datum "
                                  "converts between datums; the grid presets are ")
                          .append(GridPresetNames()));
  throw EUsageError(message.append(name == "--datum" ? "unknown datum " : "unknown grid preset ")
                        .append(QuotedInput(value))
                        .append(" (")
                        .append(GridPresetNames())
                        .append(")"));
}

// --method: redfearn or kruger.
void MethodOption(TParse& parse, const std::string& name, const std::string& value) {
  parse.Method = FindProjectionMethod(value);
  if (!parse.Method)
    throw EUsageError(name + ": unknown method " + QuotedInput(value) + " (redfearn or kruger)");
}

// datum's ellipsoids are its datums': ANS for AGD66 and AGD84, GRS80 for the others.
void EllipsoidIsTheDatums(TParse&, const std::string& name, const std::string&) {
  throw EUsageError(name +
                    ": datum takes each datum's own ellipsoid (ANS for AGD66 and AGD84, GRS80 for "
                    "GDA94, GDA2020 and ITRF2014)");
}

// A format's name on the command line: its layout's name without "am" ("LatDMS").
std::string_view FormatName(TAngleMask mask) {
  std::string_view name = AngleMaskName(mask);
  if (name.substr(0, 2) == "am") name.remove_prefix(2);
  return name;
}

// angle's --to: one of the angle field's layouts, or value.
TAngleSettings AngleFormatOption(const std::string& text, TAngleSettings settings) {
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

// --to of geo, geodesic and line: DEG, DMS or DM.
TGeoFormat GeoFormatOption(const std::string& text) {
  if (EqualsIgnoringCase(text, "DEG")) return TGeoFormat::Degrees;
  if (EqualsIgnoringCase(text, "DMS")) return TGeoFormat::DMS;
  if (EqualsIgnoringCase(text, "DM")) return TGeoFormat::DM;
  throw EUsageError("--to: unknown format " + QuotedInput(text) + " (DEG, DMS or DM)");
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

// geodesic's --inverse and --direct: one of them, once or more.
template <TGeodesicSettings::TProblem Problem>
void GeodesicProblemOption(TParse& parse, const std::string&, const std::string&) {
  std::optional<TGeodesicSettings::TProblem>& given = parse.Line.Geodesic.Problem;
  if (given && *given != Problem) throw EUsageError("give --inverse or --direct, not both");
  given = Problem;
}

// ref's --to and --from: the reference system, mgrs (case ignored), and one
// direction.
template <TReferenceSettings::TDirection Direction>
void ReferenceSystemOption(TParse& parse, const std::string& name, const std::string& value) {
  if (!EqualsIgnoringCase(value, "mgrs"))
    throw EUsageError(name + ": unknown reference system " + QuotedInput(value) + " (mgrs)");
  TReferenceSettings::TDirection& given = parse.Line.Reference.Direction;
  if (given != TReferenceSettings::TDirection::Unstated && given != Direction)
    throw EUsageError("give --to mgrs or --from mgrs, not both");
  given = Direction;
}

// "two", "three", ... for the counts of coordinates.
std::string CountWord(std::size_t n) {
  static constexpr const char* kWords[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight"};
  return n < std::size(kWords) ? kWords[n] : std::to_string(n);
}

// The options. A name means one thing on every command that takes it, but
// for these, each as a documented command has used it:
//   --to    what the command converts to: the format of the angles written
//           (geo, geodesic and line: DEG, DMS or DM; angle: one of the angle
//           field's layouts, or value), the zone (zone), the geodetic datum
//           (datum) or the reference system (ref: mgrs);
//   --from  what the points are in: the zone (zone), the geodetic datum
//           (datum) or the reference system (ref: mgrs);
//   --in    what the lines hold: geo or grid (line); geo, grid or xyz (datum).
// --datum is an alias of --preset, and --pods and --precision stand for
// --decimals on the angles and on the metres alone (on datum, --pods only
// for --out geo and --precision only for --out grid and xyz). datum refuses
// the ellipsoid's options, which its datums fix. --method's default is
// redfearn, datum's kruger.
const TOption kOptions[] = {
    {"--threads", kEveryCommand, true,
     [](TParse& p, const std::string& name, const std::string& value) {
       p.Line.Threads = static_cast<unsigned>(IntegerOption(name, value, 0, kMaxThreads));
     }},
    {"--decimal-comma", kEveryCommand, false,
     [](TParse& p, const std::string&, const std::string&) {
       p.Line.Records.DecimalComma = true;
       p.Line.Angle.DecimalPoint = ',';
     }},
    {"--decimals", kEveryCommand, true, &KeepDecimals<&TDecimalsGiven::All, kMaxFixedPointDecimals>},
    {"--pods", kGeo | kAngle | kDatum | kShift | kGeodesicCommands, true, &KeepDecimals<&TDecimalsGiven::Angles, kMaxAnglePods>},
    {"--precision", kGrid | kZone | kDatum | kGeodesicCommands, true,
     &KeepDecimals<&TDecimalsGiven::Metres, kMaxFixedPointDecimals>},

    // The grid options.
    {"--preset", kEllipsoidCommands | kRef, true, &PresetOption},
    {"--datum", kEllipsoidCommands | kRef, true, &PresetOption},
    {"--a", kEllipsoidCommands, true, &KeepText<&TParse::A>},
    {"--invf", kEllipsoidCommands, true, &KeepText<&TParse::InverseFlattening>},
    {"--k0", kGridCommands | kDatum, true, &KeepText<&TParse::K0>},
    {"--fe", kGridCommands | kDatum, true, &KeepText<&TParse::FalseEasting>},
    {"--fn", kGridCommands | kDatum, true, &KeepText<&TParse::FalseNorthing>},
    {"--method", kGridCommands | kDatum, true, &MethodOption},
    {"--cm", kGrid | kGeo | kDatum | kLine, true, &KeepText<&TParse::Cm>},
    {"--zone", kGrid | kGeo | kDatum | kLine, true, &KeepText<&TParse::ZoneNumber>},
    {"--from", kZone, true, &KeepText<&TParse::From>},
    {"--from-cm", kZone, true, &KeepText<&TParse::FromCm>},
    {"--to", kZone, true, &KeepText<&TParse::ToZone>},
    {"--to-cm", kZone, true, &KeepText<&TParse::ToCm>},
    {"--preset", kDatum, true, &EllipsoidIsTheDatums},
    {"--datum", kDatum, true, &EllipsoidIsTheDatums},
    {"--a", kDatum, true, &EllipsoidIsTheDatums},
    {"--invf", kDatum, true, &EllipsoidIsTheDatums},

    // The records.
    {"--csv", kRecords, false, [](TParse& p, const std::string&, const std::string&) { p.Line.Records.Csv = true; }},
    {"--delimiter", kRecords, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Line.Records.Delimiter = DelimiterOption(value);
       p.DelimiterGiven = true;
     }},
    {"--columns", kRecords, true, &KeepText<&TParse::Columns>},

    // The formats.
    {"--to", kGeo | kGeodesicCommands, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Line.Geo.To = p.Line.Geodesic.To = GeoFormatOption(value);
     }},
    {"--to", kAngle, true,
     [](TParse& p, const std::string&, const std::string& value) {
       p.Line.Angle = AngleFormatOption(value, p.Line.Angle);
       p.FormatGiven = true;
     }},

    // datum's own.
    {"--from", kDatum, true, &KeepDatumText<&TDatumTexts::From>},
    {"--to", kDatum, true, &KeepDatumText<&TDatumTexts::To>},
    {"--epoch", kDatum, true, &KeepDatumText<&TDatumTexts::Epoch>},
    {"--to-epoch", kDatum, true, &KeepDatumText<&TDatumTexts::ToEpoch>},
    {"--grid", kDatum | kShift, true, &KeepDatumText<&TDatumTexts::GridFile>},
    {"--geoid", kDatum | kShift, true, &KeepDatumText<&TDatumTexts::GeoidFile>},
    {"--interpolation", kDatum | kShift, true, &KeepDatumText<&TDatumTexts::Interpolation>},
    {"--geoid-error", kDatum, true, &KeepDatumText<&TDatumTexts::GeoidErrorFile>},
    {"--height-in", kDatum, true, &KeepDatumText<&TDatumTexts::HeightIn>},
    {"--height-out", kDatum, true, &KeepDatumText<&TDatumTexts::HeightOut>},
    {"--inverse", kShift, false,
     [](TParse& p, const std::string&, const std::string&) { p.DatumTexts.Inverse = true; }},
    {"--in", kDatum, true, &KeepDatumText<&TDatumTexts::In>},
    {"--out", kDatum, true, &KeepDatumText<&TDatumTexts::Out>},
    {"--list", kDatum, false,
     [](TParse& p, const std::string&, const std::string&) { p.DatumTexts.List = true; }},

    // geodesic's and line's own.
    {"--inverse", kGeodesic, false, &GeodesicProblemOption<TGeodesicSettings::TProblem::Inverse>},
    {"--direct", kGeodesic, false, &GeodesicProblemOption<TGeodesicSettings::TProblem::Direct>},
    // ref's own.
    {"--to", kRef, true, &ReferenceSystemOption<TReferenceSettings::TDirection::ToMgrs>},
    {"--from", kRef, true, &ReferenceSystemOption<TReferenceSettings::TDirection::FromMgrs>},
    {"--resolution", kRef, true, &KeepText<&TParse::Resolution>},
    {"--figures", kRef, true, &KeepText<&TParse::Figures>},
    {"--centre", kRef, false,
     [](TParse& p, const std::string&, const std::string&) { p.Centre = true; }},

    {"--in", kLine, true,
     [](TParse& p, const std::string&, const std::string& value) {
       if (!EqualsIgnoringCase(value, "geo") && !EqualsIgnoringCase(value, "grid"))
         throw EUsageError("--in: unknown input " + QuotedInput(value) + " (geo or grid)");
       p.Line.Geodesic.FromGrid = EqualsIgnoringCase(value, "grid");
     }},
};

}  // namespace

const TCommandEntry* FindCommand(std::string_view name) {
  for (const TCommandEntry& entry : kCommands)
    if (entry.Name == name) return &entry;
  return nullptr;
}

const TCommandEntry& EntryOf(TCommand command) {
  for (const TCommandEntry& entry : kCommands)
    if (entry.Command == command) return entry;
  throw EUsageError("no such command");
}

std::string CommandNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    names.append(i == 0 ? "" : i + 1 == std::size(kCommands) ? " or " : ", ").append(kCommands[i].Name);
  return names;
}

const TOption* FindOption(std::string_view name, const TCommandEntry& command) {
  for (const TOption& option : kOptions)
    if (option.Name == name && (option.Commands & command.Bit)) return &option;
  return nullptr;
}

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

}  // namespace kestrane
