// The built programs' Unix options as a user types them: --help, --version,
// options the program does not know, and the packet trace that a user
// attaches to a bug report, written by the program on the simulated keyboard.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "app/command_line.h"
#include "support/qt_application.h"
#include "support/temp_user_folders.h"

namespace mvk {
namespace {

// Every wait on a child process uses this limit of 30 seconds, so a program that hangs fails its
// test instead of stalling the whole run.
constexpr int kLimitMs = 30000;
// Both paths are joined at compile time from the build folder macro, so the tests run the programs
// of this build rather than any found on PATH.
const QString kProgram = MORVAKIN_BUILD_DIR "/morvakin";
const QString kTool = MORVAKIN_BUILD_DIR "/morvakinctl";
// One line per packet: direction, microseconds since the trace began, bytes.
const QRegularExpression kTraceLine("^[<>] [0-9]+ ([0-9a-f]{2})+$");

// What Run collects from a child that has ended: its exit code and everything it wrote on each
// stream, decoded with the local 8-bit codec.
struct Finished {
  int exitCode = -1;
  QString out;
  QString err;
};

class ProgramOptions : public ::testing::Test {
 protected:
  void SetUp() override { test::Application(); }

  // A child that a failed assertion left running is killed and reaped here, so no copy outlives
  // its test and meets the next test's copies.
  void TearDown() override {
    for (auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(kLimitMs);
      }
    }
  }

  // Children get the test's temporary user folders and the offscreen platform, so no display is
  // needed. Removing MORVAKIN_TRACE keeps a trace set in the caller's shell from changing what the
  // program writes.
  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = folders_.ChildEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("MORVAKIN_TRACE");
    return environment;
  }

  QProcess& Start(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment) {
    // processes_ owns each QProcess through a unique_ptr, so the returned reference stays valid
    // while the vector grows, and TearDown can reach every child.
    auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot return from a function with a value;
    // the reference is returned even if the start failed.
    EXPECT_TRUE(process.waitForStarted(kLimitMs));
    return process;
  }

  Finished Run(const QString& program, const QStringList& arguments) {
    return Run(program, arguments, Environment());
  }

  Finished Run(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment) {
    QProcess& process = Start(program, arguments, environment);
    // The joined arguments name the run in the failure message when it times out.
    EXPECT_TRUE(process.waitForFinished(kLimitMs)) << arguments.join(' ').toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Both streams are read only after the process has ended, so each string holds all that stream
    // received.
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
  }

  // Starts a copy of the program and waits until it answers requests, so
  // that "/Kill" reaches it.
  QProcess& StartRunningCopy(const QStringList& arguments) {
    QProcessEnvironment environment = Environment();
    // This logging rule enables the instance messages, which include the "listening on" line
    // waited for below.
    environment.insert("QT_LOGGING_RULES", "morvakin.instance.info=true");
    QProcess& process = Start(kProgram, arguments, environment);
    // Err accumulates across polls, so a "listening on" that arrives split over two reads is still
    // found.
    EXPECT_TRUE(test::WaitUntil([&] { return Err(process).contains("listening on"); }, kLimitMs))
        << Err(process).toStdString();
    return process;
  }

  // All that `process` has written on standard error so far.
  QString& Err(QProcess& process) {
    // readAllStandardError drains the pipe, so each new piece is appended to this process's entry
    // in err_ and the whole text so far is returned. The entry starts empty on first use.
    return err_[&process] += QString::fromLocal8Bit(process.readAllStandardError());
  }

  void KillRunningCopy(QProcess& process) {
    // A second program started with /Kill asks the running copy to quit. ASSERT on the wait,
    // because the exit status and code checked after it mean nothing for a process that is still
    // running.
    EXPECT_EQ(Run(kProgram, {"/Kill"}).exitCode, 0);
    ASSERT_TRUE(process.waitForFinished(kLimitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }

  QString PathOf(const char* name) const {
    // Files live under the fixture's temporary root, so each test starts with fresh paths.
    return QString::fromStdString((folders_.Root() / name).string());
  }

  test::TempUserFolders folders_;
  std::vector<std::unique_ptr<QProcess>> processes_;
  // Keyed by pointer; the pointers stay valid because processes_ owns the processes for the whole
  // test.
  std::map<QProcess*, QString> err_;
};

// SkipEmptyParts drops the empty piece after a final newline: "a\nb\n" gives two lines, and ""
// gives none.
QStringList Lines(const QString& text) { return text.split('\n', Qt::SkipEmptyParts); }

QStringList FileLines(const QString& path) {
  QFile file(path);
  // A trace file not yet created reads as no lines, which lets WaitUntil poll it before the
  // program has opened it.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return Lines(QString::fromLatin1(file.readAll()));
}

// True once any line is in the '<' direction of the trace format.
bool HasReply(const QStringList& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const QString& line) { return line.startsWith('<'); });
}

// Every line has the trace's form, and the times never go back.
void ExpectTraceFormat(const QStringList& lines) {
  // An empty list would pass the loop below, so it fails here first.
  ASSERT_FALSE(lines.isEmpty());
  qint64 previous = 0;
  for (const QString& line : lines) {
    // ASSERT stops at the first malformed line, because the field read next would be meaningless
    // for it.
    ASSERT_TRUE(kTraceLine.match(line).hasMatch()) << line.toStdString();
    // Field 1 is the time: "> 120 0a0b" gives 120.
    const qint64 time = line.section(' ', 1, 1).toLongLong();
    // Equal times pass: 120 then 120 is accepted, 120 then 119 fails.
    EXPECT_GE(time, previous) << line.toStdString();
    previous = time;
  }
}

// The packets' bytes, without direction and time, of one direction.
QStringList Packets(const QStringList& lines, QChar direction) {
  QStringList packets;
  for (const QString& line : lines) {
    // section(' ', 2) keeps the third field onward: "> 120 0a0b" gives "0a0b".
    if (line.startsWith(direction)) packets << line.section(' ', 2);
  }
  return packets;
}

TEST_F(ProgramOptions, HelpAndVersionPrintAndEndWithoutADisplay) {
  // Neither needs the window system: both work where there is no display.
  QProcessEnvironment bare = Environment();
  // With all three removed, the child has neither a platform choice nor a display to connect to.
  for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    bare.remove(variable);
  }
  // With an empty version the expected prefix would still be "morvakin \n", which could match;
  // that is why the version is checked for emptiness at the end.
  const QString version = QString::fromLatin1(ProgramVersion());
  const struct {
    QString program;
    QStringList arguments;
    QString startsWith;
  } rows[] = {
      {kProgram, {"--help"}, "Usage: morvakin [OPTION]"},
      {kProgram, {"/Start", "-h"}, "Usage: morvakin [OPTION]"},
      {kProgram, {"--version"}, "morvakin " + version + "\n"},
      {kTool, {"--help"}, "Usage: morvakinctl COMMAND"},
      {kTool, {"-h"}, "Usage: morvakinctl COMMAND"},
      {kTool, {"--version"}, "morvakinctl " + version + "\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE((row.program + ' ' + row.arguments.join(' ')).toStdString());
    const Finished run = Run(row.program, row.arguments, bare);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(row.startsWith)) << run.out.toStdString();
    // Standard error must be empty, so any warning or error printed on the way fails the row.
    EXPECT_EQ(run.err, "");
  }
  // The help text must list the trace option that the tests below use.
  EXPECT_TRUE(Run(kProgram, {"--help"}, bare).out.contains("--trace[=FILE]"));
  EXPECT_FALSE(version.isEmpty());
}

// "--Help" shows that long options are case-sensitive, unlike /Kill, and "--trace-all" that a
// longer word starting with --trace is not taken as --trace.
TEST_F(ProgramOptions, UnknownOptionsAreRefusedWithOneBeforeAnythingStarts) {
  const struct {
    QStringList arguments;
    QString option;
  } rows[] = {
      {{"--bogus"}, "--bogus"},
      {{"/Start", "-x"}, "-x"},
      {{"--Help"}, "--Help"},
      {{"--simulate", "--trace-all"}, "--trace-all"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.join(' ').toStdString());
    const Finished run = Run(kProgram, row.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("unknown option " + row.option)) << run.err.toStdString();
    // Each refusal must point the user to --help.
    EXPECT_TRUE(run.err.contains("morvakin --help")) << run.err.toStdString();
    EXPECT_EQ(run.out, "");
    // A copy that had started would leave this entry in the runtime folder, so its absence shows
    // the refusal came before start-up.
    EXPECT_FALSE(std::filesystem::exists(folders_.RuntimeFolder() / "RX73P28C"));
  }
}

TEST_F(ProgramOptions, QtsOwnOptionsAndTheWindowsStyleArgumentsAreTaken) {
  // "/Kill" with no running copy ends at once: nothing refused on the way.
  for (const QStringList& arguments :
       {QStringList{"/Kill"}, QStringList{"-style", "fusion", "/kILL"},
        QStringList{"/Other", "/Kill"}}) {
    // Qt's own "-style fusion" is accepted, "/kILL" matches /Kill without regard to case, and an
    // unknown "/Other" is passed over rather than refused.
    const Finished run = Run(kProgram, arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString() << run.err.toStdString();
  }
}

TEST_F(ProgramOptions, TraceFileHoldsTheKeyboardExchangeInTheToolsFormat) {
  const QString memory = "--simulate=" + PathOf("keyboard.bin");
  const QString traceFile = PathOf("trace.txt");
  // The simulated keyboard keeps its memory in a file under the temporary root, so the tool run
  // later sees the same keyboard.
  QProcess& program = StartRunningCopy({memory, "--trace=" + traceFile, "/Start"});
  // Attaching reads the keyboard's settings and memory.
  ASSERT_TRUE(test::WaitUntil([&] { return HasReply(FileLines(traceFile)); }, kLimitMs))
      << Err(program).toStdString();

  // A second start hands over to the running copy and leaves its trace alone.
  const qint64 sizeBefore = QFile(traceFile).size();
  // This second start hands over to the running copy and ends with 0. The size check allows the
  // running copy's own trace to keep growing meanwhile.
  EXPECT_EQ(Run(kProgram, {"--trace=" + traceFile}).exitCode, 0);
  EXPECT_GE(QFile(traceFile).size(), sizeBefore);
  KillRunningCopy(program);

  // The trace is read only after the copy has ended, so it is complete.
  const QStringList programTrace = FileLines(traceFile);
  ExpectTraceFormat(programTrace);
  // "--trace" without a file makes the tool write its trace to standard error, which is why its
  // lines are taken from tool.err.
  const Finished tool = Run(kTool, {"status", memory, "--trace"});
  ASSERT_EQ(tool.exitCode, 0) << tool.err.toStdString();
  const QStringList toolTrace = Lines(tool.err);
  ExpectTraceFormat(toolTrace);
  // The same request is written the same way by both.
  for (const QString& request : Packets(toolTrace, '>')) {
    EXPECT_TRUE(Packets(programTrace, '>').contains(request)) << request.toStdString();
  }
}

TEST_F(ProgramOptions, TraceWithoutAFileGoesToStandardError) {
  QProcess& program = StartRunningCopy({"--simulate=" + PathOf("keyboard.bin"), "--trace", "/Start"});
  ASSERT_TRUE(test::WaitUntil([&] { return HasReply(Lines(Err(program))); }, kLimitMs))
      << Err(program).toStdString();
  KillRunningCopy(program);
  // Standard error also carries log lines such as "listening on", so only lines beginning with a
  // direction mark are checked.
  const QStringList packetLines = Lines(Err(program)).filter(QRegularExpression("^[<>] "));
  ExpectTraceFormat(packetLines);
}

TEST_F(ProgramOptions, TraceFileThatCannotBeWrittenEndsTheStartWithOne) {
  // The parent folder does not exist, so the file cannot be opened.
  const QString traceFile = PathOf("no-such-folder/trace.txt");
  const Finished run = Run(kProgram, {"--simulate", "--trace=" + traceFile, "/Start"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("cannot write the trace to " + traceFile)) << run.err.toStdString();
  // Nothing half-started stays behind: the next start runs.
  KillRunningCopy(StartRunningCopy({"--simulate", "/Start"}));
}

}  // namespace
}  // namespace mvk
