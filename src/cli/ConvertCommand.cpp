// kestrane-convert's run: the command line read into what it converts with
// (cli/CommandOptions.h, cli/Builders.h), then each input converted line by
// line, and the exit status.
#include "ConvertCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "ArgumentReader.h"
#include "Builders.h"
#include "CommandOptions.h"
#include "LinePipeline.h"
#include "kestrane/QuotedInput.h"
#include "cli/HelpText.h"
#include "kestrane/Errors.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/Processors.h"

namespace kestrane {

namespace {

constexpr const char* kProgram = "kestrane-convert";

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

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  TArgumentReader reader(args);
  if (!reader.Next()) throw EUsageError("no command given (" + CommandNames() + ")");
  const std::string command = reader.Name();
  if (command == "--help" || command == "-h" || command == "help") return line;
  const TCommandEntry* entry = FindCommand(command);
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
    line.Angle.Decimals = parse.Decimals.OfAngles().value_or(line.Angle.Decimals);
    return line;
  }
  if (line.Command == TCommand::Datum) {
    BuildDatum(parse);
    if (line.Datum.List) return line;
  } else if (line.Command == TCommand::Shift) {
    BuildShift(parse);
  } else if (line.Command == TCommand::Ref) {
    BuildReference(parse);
  } else if (parse.Columns) {
    line.Records.Columns = ParseColumns(*parse.Columns, entry->Coordinates());
  }
  const TRecordSettings& records = line.Records;
  if (records.DecimalComma && records.Csv && records.Delimiter == ',')
    throw EUsageError("--decimal-comma: the CSV delimiter is a comma too: give another (--delimiter \";\")");
  if (parse.DelimiterGiven && !records.Csv) throw EUsageError("--delimiter is for --csv");
  if (!records.Csv && std::any_of(records.Columns.begin(), records.Columns.end(),
                                  [](const TColumnChoice& c) { return !c.Name.empty(); }))
    throw EUsageError("--columns: without --csv there is no header row: give column numbers");
  if (entry->Bit & kGeodesicCommands)
    BuildGeodesic(parse);
  else if (entry->Bit & (kGrid | kGeo | kZone))
    BuildProjection(parse);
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
  } catch (const EFileError& e) {
    err.Write(std::string(kProgram) + ": " + e.what() + "\n");
    return kExitFailedLines;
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
