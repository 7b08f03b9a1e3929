// kestrane-convert's option names: the grid parameters named as the one table
// of their names says, --decimals on every command and its aliases, --preset
// and its alias --datum, and what each command refuses.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "kestrane/FloatEnvironment.h"
#include "kestrane/GridDefinition.h"
#include "kestrane/GridPresets.h"

namespace kestrane {
namespace {

using test::Fields;
using test::Lines;
using test::RunCommand;
using test::TRun;

class CommandOptions : public ::testing::Test {
protected:
  void SetUp() override { InitFloatEnvironment(); }
};

std::vector<std::string> Joined(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A bad value of each grid parameter, on each command that takes it, stops
// the command before any line is read with a message that starts with the
// option GridParameterName gives for that parameter, and quotes the value.
TEST_F(CommandOptions, EachBadGridParameterIsNamedAsTheTableOfNamesSays) {
  using P = EParameterError;
  const struct {
    P::TParameter Parameter;
    const char* Value;
  } cases[] = {
      {P::ppSemiMajorAxis, "0"},   {P::ppSemiMajorAxis, "x"},    {P::ppFlattening, "0.5"},
      {P::ppScaleFactor, "0"},     {P::ppScaleFactor, "-1"},     {P::ppCentralMeridian, "abc"},
      {P::ppFalseEasting, "inf"},  {P::ppFalseNorthing, "2e9"},  {P::ppZone, "61"},
      {P::ppMethod, "exact"},      {P::ppPreset, "Mars"},
  };
  // Each command with what it needs besides the parameter; zone's central
  // meridians are its --from and --to, geodesic takes only the ellipsoid.
  const struct {
    std::vector<std::string> Args;
    bool CentralMeridian, Projection;
    const char* Input;
  } commands[] = {
      {{"grid"}, true, true, "-33 151\n"},
      {{"geo"}, true, true, "344149.616 6274068.836\n"},
      {{"zone", "--from", "56", "--to", "55"}, false, true, "344149.616 6274068.836\n"},
      {{"line", "--in", "geo"}, true, true, "-37.95 144.42 -37.65 143.93\n"},
      {{"geodesic", "--inverse"}, false, false, "-37.95 144.42 -37.65 143.93\n"},
  };
  for (const auto& command : commands) {
    for (const auto& c : cases) {
      const bool meridian = c.Parameter == P::ppCentralMeridian || c.Parameter == P::ppZone;
      const bool ellipsoid = c.Parameter == P::ppSemiMajorAxis || c.Parameter == P::ppFlattening ||
                             c.Parameter == P::ppPreset;
      if (meridian ? !command.CentralMeridian : !ellipsoid && !command.Projection) continue;
      const std::string option(GridParameterName(c.Parameter).Option);
      std::vector<std::string> args = Joined(command.Args, {option, c.Value});
      if (command.CentralMeridian && !meridian) args = Joined(args, {"--zone", "55"});
      const TRun run = RunCommand(args, command.Input);
      SCOPED_TRACE(command.Args[0] + " " + option + " " + c.Value + ": " + run.Err);
      EXPECT_EQ(run.Status, kExitUsage);
      EXPECT_EQ(run.Out, "");
      EXPECT_EQ(run.Err.rfind("kestrane-convert: " + option + ": ", 0), 0u);
      EXPECT_NE(run.Err.find(std::string("\"") + c.Value + "\""), std::string::npos);
    }
  }
}

// The decimals of the last digit written: digits after the decimal point, up
// to the first that is not one (a DMS text's seconds sign).
int DecimalsOf(const std::string& field) {
  const std::size_t point = field.find('.');
  if (point == std::string::npos) return 0;
  int n = 0;
  for (std::size_t i = point + 1; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) ++n;
  return n;
}

// --decimals N on each command writes what its alias writes (--pods for
// angles, --precision for metres, both on geodesic and line), the first
// number with N decimals, and so not what the command writes by default.
TEST_F(CommandOptions, DecimalsOnEveryCommandIsWhatItsAliasesGive) {
  const struct {
    std::vector<std::string> Args;
    const char* Input;
    std::vector<std::string> Aliases;  // for --decimals 2
  } cases[] = {
      {{"grid", "--zone", "56"}, "-33.6618513917 151.319080033\n", {"--precision", "2"}},
      {{"grid", "--zone", "auto"}, "-33.6618513917 151.319080033\n", {"--precision", "2"}},
      {{"geo", "--zone", "56"}, "344149.616 6274068.836\n", {"--pods", "2"}},
      {{"geo", "--zone", "56", "--to", "DMS"}, "344149.616 6274068.836\n", {"--pods", "2"}},
      {{"zone", "--from", "56", "--to", "55"}, "344149.616 6274068.836\n", {"--precision", "2"}},
      {{"angle", "--to", "LatDMS"}, "-33.6618513917\n", {"--pods", "2"}},
      {{"datum", "--from", "GDA94", "--to", "GDA2020"}, "-33.6618513917 151.319080033\n", {"--pods", "2"}},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--out", "xyz"}, "-33.6618513917 151.319080033\n",
       {"--precision", "2"}},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--in", "grid", "--zone", "56"},
       "344149.616 6274068.836\n", {"--precision", "2"}},
      {{"geodesic", "--inverse"}, "-37.951033417 144.424867889 -37.652821139 143.926495528\n",
       {"--pods", "2", "--precision", "2"}},
      {{"geodesic", "--direct", "--to", "DM"}, "-37.951033417 144.424867889 306.868 54972.271\n",
       {"--pods", "2", "--precision", "2"}},
      {{"line", "--in", "geo", "--zone", "55"}, "-37.951033417 144.424867889 -37.652821139 143.926495528\n",
       {"--pods", "2", "--precision", "2"}},
  };
  for (const auto& c : cases) {
    const TRun decimals = RunCommand(Joined(c.Args, {"--decimals", "2"}), c.Input);
    const TRun aliases = RunCommand(Joined(c.Args, c.Aliases), c.Input);
    const TRun byDefault = RunCommand(c.Args, c.Input);
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1] + ": " + decimals.Err + decimals.Out);
    ASSERT_EQ(decimals.Status, kExitOk);
    EXPECT_EQ(decimals.Out, aliases.Out);
    EXPECT_NE(decimals.Out, byDefault.Out);
    std::vector<std::string> fields = Fields(decimals.Out);
    ASSERT_FALSE(fields.empty());
    // grid --zone auto writes the zone first.
    const bool zoneFirst = c.Args.size() > 2 && c.Args[2] == "auto";
    EXPECT_EQ(DecimalsOf(fields[zoneFirst ? 1 : 0]), 2) << decimals.Out;
  }
}

TEST_F(CommandOptions, DecimalsIsNotGivenWithItsAliasesAndTakesTheirRange) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"grid", "--zone", "56", "--decimals", "2", "--precision", "3"}, "give --decimals or --precision, not both"},
      {{"geo", "--zone", "56", "--pods", "3", "--decimals", "2"}, "give --decimals or --pods, not both"},
      {{"geodesic", "--inverse", "--precision", "3", "--decimals", "2"}, "give --decimals or --precision, not both"},
      {{"line", "--in", "geo", "--zone", "55", "--decimals", "2", "--pods", "1"}, "give --decimals or --pods, not both"},
      {{"angle", "--to", "DMS", "--decimals", "19"}, "--decimals: \"19\" is not a whole number from 0 to 18"},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--decimals", "-1"}, "--decimals: \"-1\""},
      // The aliases keep their restrictions on datum.
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--precision", "3"}, "--precision is for --out grid and xyz"},
      {{"datum", "--from", "GDA94", "--to", "GDA2020", "--out", "grid", "--zone", "56", "--pods", "3"},
       "--pods is for --out geo"},
  };
  for (const auto& c : cases) {
    const TRun run = RunCommand(c.Args, "-33 151\n");
    SCOPED_TRACE(run.Err);
    EXPECT_EQ(run.Status, kExitUsage);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(c.Message), std::string::npos);
  }
}

// --preset names a grid preset in any case, and --datum is the same option;
// another preset gives another grid.
TEST_F(CommandOptions, PresetAndItsAliasDatumNameTheSameGrid) {
  const struct {
    std::vector<std::string> Args;
    const char* Input;
  } cases[] = {
      {{"grid", "--zone", "56"}, "-33.6618513917 151.319080033\n"},
      {{"geo", "--zone", "56"}, "344149.616 6274068.836\n"},
      {{"zone", "--from", "56", "--to", "55"}, "344149.616 6274068.836\n"},
      {{"geodesic", "--inverse"}, "-37.951033417 144.424867889 -37.652821139 143.926495528\n"},
      {{"line", "--in", "geo", "--zone", "55"}, "-37.951033417 144.424867889 -37.652821139 143.926495528\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    const TRun preset = RunCommand(Joined(c.Args, {"--preset", "ANS"}), c.Input);
    const TRun datum = RunCommand(Joined(c.Args, {"--datum", "ans"}), c.Input);
    const TRun byDefault = RunCommand(c.Args, c.Input);
    const TRun wgs84 = RunCommand(Joined(c.Args, {"--preset=wgs84 south"}), c.Input);
    ASSERT_EQ(preset.Status, kExitOk) << preset.Err;
    EXPECT_EQ(preset.Out, datum.Out);
    EXPECT_NE(preset.Out, byDefault.Out);
    EXPECT_EQ(wgs84.Out, byDefault.Out);
  }
  const TRun datum = RunCommand({"datum", "--from", "GDA94", "--to", "GDA2020", "--preset", "ANS"}, "-33 151\n");
  EXPECT_EQ(datum.Status, kExitUsage);
  EXPECT_NE(datum.Err.find("--preset: datum takes each datum's own ellipsoid"), std::string::npos) << datum.Err;
}

// geodesic takes the ellipsoid alone: the grid's scale factor and false
// origin are options it does not take, as any other.
TEST_F(CommandOptions, GeodesicRefusesTheGridsOwnOptions) {
  for (const char* option : {"--k0", "--fe", "--fn", "--method"}) {
    const TRun run = RunCommand({"geodesic", "--inverse", option, "1"}, "-37.95 144.42 -37.65 143.93\n");
    SCOPED_TRACE(option);
    EXPECT_EQ(run.Status, kExitUsage);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind(std::string("kestrane-convert: unknown option \"") + option + "\" for geodesic", 0), 0u)
        << run.Err;
  }
}

// A geodetic datum's name given as a grid preset is pointed to datum, with
// the grid presets listed.
TEST_F(CommandOptions, AGeodeticDatumGivenAsAPresetIsPointedToDatum) {
  for (const char* option : {"--preset", "--datum"}) {
    for (const char* name : {"GDA2020", "agd66"}) {
      for (const std::vector<std::string>& command :
           {std::vector<std::string>{"grid", "--zone", "56"}, {"geodesic", "--inverse"}}) {
        const TRun run = RunCommand(Joined(command, {option, name}), "-33 151\n");
        SCOPED_TRACE(std::string(option) + " " + name + ": " + run.Err);
        EXPECT_EQ(run.Status, kExitUsage);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.rfind(std::string("kestrane-convert: ") + option + ": \"" + name +
                                    "\" is a geodetic datum, not a grid preset",
                                0),
                  0u);
        EXPECT_NE(run.Err.find("kestrane-convert datum"), std::string::npos);
        for (const TGridPreset& preset : GridPresets()) {
          const std::string quoted = std::string(1, '"').append(preset.Name).append(1, '"');
          EXPECT_NE(run.Err.find(quoted), std::string::npos) << quoted;
        }
      }
    }
  }
  // A name that is neither.
  const TRun unknown = RunCommand({"grid", "--zone", "56", "--preset", "Mars"}, "-33 151\n");
  EXPECT_EQ(unknown.Status, kExitUsage);
  EXPECT_NE(unknown.Err.find("--preset: unknown grid preset \"Mars\" (\"ANS\""), std::string::npos) << unknown.Err;
}

// The manual, and so --help, documents the names.
TEST_F(CommandOptions, HelpDocumentsDecimalsAndPresetWithTheirAliases) {
  const std::string help = HelpText();
  for (const char* name : {"--decimals N", "--preset NAME", "--datum NAME", "--pods N", "--precision N"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace kestrane
