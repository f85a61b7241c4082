// The program's command-line arguments.
#pragma once

#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

namespace mvk {

// "--simulate[=FILE]": run on the keyboard emulator instead of the hardware,
// keeping the emulated keyboard's memory in FILE when one is given.
struct SimulateChoice {
  bool enabled = false;
  std::filesystem::path memoryFile;
};

// "--trace[=FILE]": every packet to and from the keyboard, to FILE or, when
// none is given, to standard error.
struct TraceChoice {
  bool enabled = false;
  std::filesystem::path file;
};

struct CommandLine {
  bool kill = false;         // "/Kill": end the running copy, then this one
  bool startHidden = false;  // "/Start": do not bring the window up on the first attach
  bool help = false;         // "--help" or "-h"
  bool version = false;      // "--version"
  SimulateChoice simulate;
  TraceChoice trace;
  // The first argument that looks like an option ("-x", "--x") but is none
  // of ours; empty when there is none.
  QString unknownOption;
};

// `arguments` are those after the program name. "/Kill" and "/Start" match as
// whole arguments without regard to case, options exactly; other arguments
// that are no options are ignored, as they always were.
CommandLine ParseCommandLine(const QStringList& arguments);

// The version of both programs, from the project's version in the build.
const char* ProgramVersion();

// What "morvakin --help" and "morvakin --version" print.
std::string ProgramUsage();
std::string ProgramVersionText(const std::string& programName);

// Answers "--help" and "--version" of the raw command line (the program
// name first), printing to standard output, and gives the exit status; no
// value when neither was asked. Needs no application object, so that both
// work where no display can be reached.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv);

// The message for an option the program does not know.
std::string UnknownOptionMessage(const QString& option);

}  // namespace mvk
