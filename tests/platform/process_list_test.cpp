/*
 * Tests the search for another running copy of a program by its image name. FindProgramInstanceIn
 * scans a /proc-style folder and passes over the caller's pid, other users' processes and entries
 * that are not pids. It matches the name without regard to case, on a process's comm or on its
 * executable's file name. FakeProcFolder writes a comm file, a status file with Name and Uid lines
 * and an exe link for each fake process. The later tests start a copy of cat, which gives a live
 * process for FindProgramInstance, ProcessExists and WaitForProcessEnd.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>

#include "platform/process_list.h"

namespace mvk {
namespace {

// Pid the scans treat as the caller's own, so its entry must be skipped.
constexpr uint32_t kSelf = 40;
// Uid the scans treat as the current user; processes with any other uid are passed over.
constexpr uint32_t kUser = 1000;

// A process folder laid out like /proc with a few processes.
class FakeProcFolder {
 public:
  void Add(uint32_t pid, const std::string& comm, const std::string& exe, uint32_t uid) {
    const auto folder = Root() / std::to_string(pid);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "comm") << comm << '\n';
    // The Uid line repeats the id four times, like the real, effective, saved and filesystem uids
    // in the kernel's status file.
    std::ofstream(folder / "status") << "Name:\t" << comm << "\nUid:\t" << uid << '\t' << uid
                                     << '\t' << uid << '\t' << uid << '\n';
    // An empty exe creates no link at all.
    if (!exe.empty()) std::filesystem::create_symlink(exe, folder / "exe");
  }
  std::filesystem::path Root() const { return dir_.path().toStdString(); }

 private:
  QTemporaryDir dir_;
};

TEST(FindProgramInstance, MatchesImageNameOfTheUsersOtherProcesses) {
  FakeProcFolder proc;
  proc.Add(kSelf, "morvakin", "/opt/bin/morvakin", kUser);
  proc.Add(7, "morvakin", "/opt/bin/morvakin", kUser + 1);
  proc.Add(9, "bash", "/usr/bin/bash", kUser);
  proc.Add(120, "MorVakin", "/opt/bin/MorVakin", kUser);
  proc.Add(300, "morvakin", "/opt/bin/morvakin", kUser);
  // The link target ends in " (deleted)", as the kernel shows for a replaced executable. The
  // expected results show that such a process still matches on its file name.
  proc.Add(25, "renamed-thread", "/opt/bin/morvakin (deleted)", kUser);
  // A comm of 15 bytes is the kernel's cut-down form of a longer name.
  proc.Add(60, "a-very-long-pro", "/opt/bin/a-very-long-program-name", kUser);
  proc.Add(61, "a-very-long-nam", "/opt/bin/a-very-long-name-x", kUser);
  // self and 12abc are not numeric, so they must not be taken as pids.
  std::filesystem::create_directories(proc.Root() / "self");
  std::filesystem::create_directories(proc.Root() / "12abc");

  // For "morvakin", pids 25, 120 and 300 qualify, and 25, the lowest, is expected. Pid 61's comm
  // equals "a-very-long-nam" exactly, but its program file is longer, so a comm at the cut-off
  // length does not count as a match.
  const struct {
    const char* name;
    const char* imageName;
    uint32_t expected;
  } rows[] = {
      {"other user and self passed over; program file name counts", "morvakin", 25},
      {"letter case does not matter", "MORVAKIN", 25},
      {"name beyond the comm length matched on the program file", "a-very-long-program-name", 60},
      {"a comm cut to 15 bytes is no proof of the name", "a-very-long-nam", 0},
      {"no such program", "morvakinctl", 0},
      {"empty name", "", 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FindProgramInstanceIn(proc.Root(), row.imageName, kSelf, kUser), row.expected)
        << row.name;
  }
}

TEST(FindProgramInstance, UnreadableProcessListFindsNothing) {
  // A process folder that cannot be read gives 0, the same as no match.
  EXPECT_EQ(FindProgramInstanceIn("/nonexistent/proc", "morvakin", kSelf, kUser), 0u);
}

// A real process with a name no other process has: a copy of `cat`, which
// runs until its input is closed.
TEST(FindProgramInstance, FindsARealChildButNeverTheCaller) {
  QTemporaryDir dir;
  // Naming the copy after this test's pid makes a clash with another running process unlikely.
  const QString name = QString("mvkprobe%1").arg(getpid());
  const QString program = dir.filePath(name);
  ASSERT_TRUE(QFile::copy("/bin/cat", program));
  QProcess child;
  child.start(program, {});
  ASSERT_TRUE(child.waitForStarted(10000));
  const auto pid = static_cast<uint32_t>(child.processId());

  // Upper-casing the name checks the case-insensitive match against the real /proc.
  EXPECT_EQ(FindProgramInstance(name.toUpper().toStdString()), pid);
  EXPECT_TRUE(ProcessExists(pid));
  // Passing the child's own pid as the caller makes the scan skip it.
  EXPECT_EQ(FindProgramInstanceIn("/proc", name.toStdString(), pid, getuid()), 0u);
  // A uid other than the child's makes it another user's process, so it is passed over.
  EXPECT_EQ(FindProgramInstanceIn("/proc", name.toStdString(), 0, getuid() + 1), 0u);

  // Closing cat's input makes it exit.
  child.closeWriteChannel();
  ASSERT_TRUE(child.waitForFinished(10000));
  EXPECT_FALSE(ProcessExists(pid));
  // Pid 0 never counts as an existing process.
  EXPECT_FALSE(ProcessExists(0));
}

// `cat` runs until its input is closed.
TEST(WaitForProcessEnd, ReturnsWhenTheProcessEndsOrAfterTheBound) {
  QProcess child;
  child.start("/bin/cat", {});
  ASSERT_TRUE(child.waitForStarted(10000));
  const auto pid = static_cast<uint32_t>(child.processId());

  // With cat still running, a zero bound checks once and reports false, and a 50 ms bound runs
  // out.
  EXPECT_FALSE(WaitForProcessEnd(pid, std::chrono::milliseconds(0)));
  EXPECT_FALSE(WaitForProcessEnd(pid, std::chrono::milliseconds(50)));
  child.closeWriteChannel();
  // Returns true once cat exits, well within the ten-second bound.
  EXPECT_TRUE(WaitForProcessEnd(pid, std::chrono::seconds(10)));
  ASSERT_TRUE(child.waitForFinished(10000));
  // After the child has been reaped it is already gone, so even a zero bound reports true.
  EXPECT_TRUE(WaitForProcessEnd(pid, std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace mvk
