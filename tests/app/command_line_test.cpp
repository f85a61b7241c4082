/*
 * Table-driven checks of ParseCommandLine: each row gives an argument list and the fields it must
 * set, and each failure prints the joined arguments. The tables cover the /Start and /Kill
 * switches, --simulate and --trace with an optional path, and --help, --version and unknown
 * options.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace mvk {
namespace {

// A switch must be the whole argument, in any letter case: a prefix, a suffix, a missing slash, a
// leading space or a dash leaves both flags false, and both switches may appear together.
TEST(ParseCommandLine, SwitchesMatchWholeArgumentsInAnyLetterCase) {
  const struct {
    QStringList arguments;
    bool kill;
    bool startHidden;
  } rows[] = {
      {{}, false, false},
      {{"/Start"}, false, true},
      {{"/start"}, false, true},
      {{"/START"}, false, true},
      {{"/Kill"}, true, false},
      {{"/kILL"}, true, false},
      {{"/Start", "/Kill"}, true, true},
      {{"x/Start", "/Starts", "Start", "/Kill2", " /Kill", "-Kill"}, false, false},
      {{"unknown", "/sTaRt", "/Other"}, false, true},
  };
  for (const auto& row : rows) {
    const CommandLine parsed = ParseCommandLine(row.arguments);
    EXPECT_EQ(parsed.kill, row.kill) << row.arguments.join(' ').toStdString();
    EXPECT_EQ(parsed.startHidden, row.startHidden) << row.arguments.join(' ').toStdString();
    // No row here enables simulation, so these switches never turn it on.
    EXPECT_FALSE(parsed.simulate.enabled);
  }
}

// A bare --simulate after one with a path clears the path, so the last --simulate sets the file;
// an empty value gives no file, and changes of spelling or case leave simulation off.
TEST(ParseCommandLine, SimulateWithAndWithoutMemoryFile) {
  const struct {
    QStringList arguments;
    bool enabled;
    std::filesystem::path memoryFile;
  } rows[] = {
      {{"--simulate"}, true, {}},
      {{"--simulate=/tmp/keyboard.sim"}, true, "/tmp/keyboard.sim"},
      {{"--simulate=Ä b.sim"}, true, "Ä b.sim"},
      {{"--simulate="}, true, {}},
      {{"--SIMULATE", "--simulated", "-simulate"}, false, {}},
      {{"--simulate=first", "--simulate"}, true, {}},
  };
  for (const auto& row : rows) {
    const CommandLine parsed = ParseCommandLine(row.arguments);
    EXPECT_EQ(parsed.simulate.enabled, row.enabled) << row.arguments.join(' ').toStdString();
    EXPECT_EQ(parsed.simulate.memoryFile, row.memoryFile) << row.arguments.join(' ').toStdString();
  }
}

// For --trace the last occurrence also wins, and none of these rows counts as an unknown option.
TEST(ParseCommandLine, TraceToStandardErrorOrToAFile) {
  const struct {
    QStringList arguments;
    bool enabled;
    std::filesystem::path file;
  } rows[] = {
      {{}, false, {}},
      {{"--trace"}, true, {}},
      {{"--trace=/tmp/trace.txt"}, true, "/tmp/trace.txt"},
      {{"--trace=Ä b.txt", "/Start"}, true, "Ä b.txt"},
      {{"--trace="}, true, {}},
      {{"--trace=first", "--trace=second"}, true, "second"},
  };
  for (const auto& row : rows) {
    const CommandLine parsed = ParseCommandLine(row.arguments);
    EXPECT_EQ(parsed.trace.enabled, row.enabled) << row.arguments.join(' ').toStdString();
    EXPECT_EQ(parsed.trace.file, row.file) << row.arguments.join(' ').toStdString();
    EXPECT_TRUE(parsed.unknownOption.isEmpty()) << row.arguments.join(' ').toStdString();
  }
}

// Options are case-sensitive, and only the first unknown one is kept even when a known option
// follows; a lone dash counts as an option, while arguments without a leading dash are ignored.
TEST(ParseCommandLine, HelpVersionAndUnknownOptions) {
  const struct {
    QStringList arguments;
    bool help;
    bool version;
    QString unknownOption;
  } rows[] = {
      {{"--help"}, true, false, {}},
      {{"-h", "/Start"}, true, false, {}},
      {{"--version"}, false, true, {}},
      {{"--bogus", "--help"}, true, false, "--bogus"},
      {{"-x", "--colour=red"}, false, false, "-x"},
      {{"--HELP", "--Version", "--trace-all"}, false, false, "--HELP"},
      {{"-"}, false, false, "-"},
      // Arguments that are no options are still ignored, as before.
      {{"unknown", "/Other", "x-y"}, false, false, {}},
  };
  for (const auto& row : rows) {
    const CommandLine parsed = ParseCommandLine(row.arguments);
    EXPECT_EQ(parsed.help, row.help) << row.arguments.join(' ').toStdString();
    EXPECT_EQ(parsed.version, row.version) << row.arguments.join(' ').toStdString();
    EXPECT_EQ(parsed.unknownOption, row.unknownOption) << row.arguments.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace mvk
