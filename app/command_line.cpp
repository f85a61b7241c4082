/*
 * Turns the program's arguments into a CommandLine record and produces the help, version and
 * unknown-option texts. ParseCommandLine walks the arguments once, so a later argument overrides
 * an earlier one that sets the same field. AnswerHelpOrVersion runs the same parser over the raw
 * argv and prints to standard output, so it works before any application object exists. The
 * version text is fixed when the program is built.
 */
#include "app/command_line.h"

#include <QFile>

#include <cstdio>

#ifndef MORVAKIN_VERSION
#error "MORVAKIN_VERSION comes from the project's version in CMake"
#endif

namespace mvk {
namespace {

// "/Kill" and "/Start" are compared ignoring case, and the options exactly. The "=" prefixes use
// startsWith, so "--simulate=" with nothing after it gives an empty path, which is the same as
// plain "--simulate".
const QString kKillArgument = QStringLiteral("/Kill");
const QString kStartArgument = QStringLiteral("/Start");
const QString kSimulateArgument = QStringLiteral("--simulate");
const QString kSimulateFilePrefix = QStringLiteral("--simulate=");
const QString kTraceArgument = QStringLiteral("--trace");
const QString kTraceFilePrefix = QStringLiteral("--trace=");

// Compares the whole argument ignoring case: "/kill" and "/KILL" match, but "/Killer" does not.
bool Matches(const QString& argument, const QString& expected) {
  return argument.compare(expected, Qt::CaseInsensitive) == 0;
}

// QFile::encodeName gives the bytes in the local file system's encoding, so non-ASCII file names
// reach the path in the form the system expects.
std::filesystem::path LocalPath(const QString& text) {
  return QFile::encodeName(text).toStdString();
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine result;
  // The last argument wins: "--trace=a.log --trace" leaves trace enabled with an empty file, which
  // means standard error.
  for (const QString& argument : arguments) {
    if (Matches(argument, kKillArgument)) {
      result.kill = true;
    } else if (Matches(argument, kStartArgument)) {
      result.startHidden = true;
    } else if (argument == kSimulateArgument) {
      result.simulate = {true, {}};
    } else if (argument.startsWith(kSimulateFilePrefix)) {
      result.simulate = {true, LocalPath(argument.mid(kSimulateFilePrefix.size()))};
    } else if (argument == kTraceArgument) {
      result.trace = {true, {}};
    } else if (argument.startsWith(kTraceFilePrefix)) {
      result.trace = {true, LocalPath(argument.mid(kTraceFilePrefix.size()))};
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      result.help = true;
    } else if (argument == QLatin1String("--version")) {
      result.version = true;
    } else if (argument.startsWith('-') && result.unknownOption.isEmpty()) {
      result.unknownOption = argument;
    }
  }
  return result;
}

const char* ProgramVersion() { return MORVAKIN_VERSION; }

std::string ProgramUsage() {
  return "Usage: morvakin [OPTION]... [/Start] [/Kill]\n"
         "Sets up the Keldora gaming keyboard: what its keys and G keys do, macros,\n"
         "lighting, profiles and report rate. The program lives in the tray; only one\n"
         "copy runs per user, and starting it again brings the running copy forward.\n"
         "\n"
         "Arguments:\n"
         "  /Start             start in the tray without bringing the window up when the\n"
         "                     keyboard is found, as at log-in\n"
         "  /Kill              end the running copy, then this one\n"
         "\n"
         "Options:\n"
         "  --simulate[=FILE]  use the simulated keyboard instead of the hardware,\n"
         "                     keeping its memory in FILE\n"
         "  --trace[=FILE]     write every packet to and from the keyboard to FILE, or to\n"
         "                     standard error without FILE, for a bug report\n"
         "  -h, --help         print this help and exit\n"
         "      --version      print the version and exit\n"
         "\n"
         "/Start and /Kill match in any letter case. Qt's own options, such as\n"
         "-platform or -style, are taken as well.\n";
}

std::string ProgramVersionText(const std::string& programName) {
  return programName + ' ' + ProgramVersion() + '\n';
}

// Starts at index 1 to skip the program name. Help is tested before version, so "--version --help"
// prints only the usage. An unknown option alongside them does not stop either answer.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const CommandLine commandLine = ParseCommandLine(arguments);
  if (commandLine.help) {
    std::fputs(ProgramUsage().c_str(), stdout);
    return 0;
  }
  if (commandLine.version) {
    std::fputs(ProgramVersionText("morvakin").c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

// The option is converted back to local 8-bit text because it is written to a terminal stream.
std::string UnknownOptionMessage(const QString& option) {
  return "morvakin: unknown option " + option.toLocal8Bit().toStdString() +
         "\nTry 'morvakin --help' for the options.\n";
}

}  // namespace mvk
