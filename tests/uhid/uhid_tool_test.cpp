// The built morvakin-uhid as a user starts it: help, refused options, and
// a uhid device it cannot open, all before anything is plugged in.
#include <QProcess>

#include <gtest/gtest.h>

#include "tools/uhid/keyboard_reports.h"

namespace mvk::uhid {
namespace {

// Status is the exit code, or -1 when the process did not exit normally.
struct ToolRun {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

ToolRun RunTool(const QStringList& arguments) {
  QProcess process;
  // Runs the built binary at a path fixed at compile time. Stdin is closed at once, so the tool
  // never waits on input.
  process.start(QStringLiteral(MORVAKIN_BUILD_DIR "/morvakin-uhid"), arguments);
  process.closeWriteChannel();
  // Thirty seconds bounds a hung tool; if it runs out, the check fails and the test goes on with
  // whatever output there is.
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput(), process.readAllStandardError()};
}

TEST(UhidTool, HelpSaysHowToUseItAndSucceeds) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.startsWith("Usage: morvakin-uhid"));
  EXPECT_TRUE(run.out.contains("--control=FIFO"));
  EXPECT_TRUE(run.err.isEmpty());
}

// Each bad option must give exit status 1, a message on stderr that starts with the tool's name,
// and nothing on stdout.
TEST(UhidTool, RefusesBadOptionsWithAMessage) {
  for (const char* option : {"--frobnicate", "--fault=melt", "--typing=-1", "--late-delay=x",
                             "--print-descriptor=third"}) {
    SCOPED_TRACE(option);
    const ToolRun run = RunTool({option});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith("morvakin-uhid: "));
    EXPECT_TRUE(run.out.isEmpty());
  }
}

TEST(UhidTool, SaysWhichUhidDeviceItCannotOpen) {
  const ToolRun run = RunTool({"--uhid=/nonexistent/uhid"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("/nonexistent/uhid"));
  // The error must name both the path and the system's reason the open failed.
  EXPECT_TRUE(run.err.contains("No such file"));
}

TEST(UhidTool, PrintsTheDescriptorsItPresents) {
  const struct {
    const char* which;
    std::vector<uint8_t> descriptor;
  } cases[] = {{"boot", BootInterfaceDescriptor()}, {"composite", CompositeInterfaceDescriptor()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    const ToolRun run = RunTool({QStringLiteral("--print-descriptor=") + c.which});
    EXPECT_EQ(run.status, 0);
    // The descriptor is written to stdout as raw bytes and compared byte for byte with the one the
    // tool presents to the kernel.
    EXPECT_EQ(run.out, QByteArray(reinterpret_cast<const char*>(c.descriptor.data()),
                                  static_cast<qsizetype>(c.descriptor.size())));
  }
}

}  // namespace
}  // namespace mvk::uhid
