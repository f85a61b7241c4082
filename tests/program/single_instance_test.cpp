// The built program as the user starts it: one copy per user, handing over
// to the running copy.
#include <filesystem>

#include "program_processes.h"
#include <QDeadlineTimer>
#include <QProcess>

#include <map>
#include <memory>
#include <vector>

#include "platform/instance_lock.h"
#include "support/qt_application.h"
#include "support/temp_user_folders.h"

namespace mvk {
namespace {

using test::kListening;
using test::kProgramLimitMs;
const QString kOpenReceived = "received open request";
const QString kQuitReceived = "received quit request";

using SingleInstanceTest = test::ProgramProcesses;

TEST_F(SingleInstanceTest, SecondStartOpensTheRunningCopyAndEnds) {
  QProcess& first = StartRunningCopy();
  for (const char* argument : {"", "/Start", "/sTaRt"}) {
    QProcess& second = Start(argument[0] ? QStringList{argument} : QStringList{});
    ExpectCleanExit(second);
    EXPECT_FALSE(Output(second).contains(kListening)) << argument;
    EXPECT_TRUE(WaitForOutput(first, kOpenReceived)) << argument;
    output_[&first].clear();
  }
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, KillEndsTheRunningCopyThenItself) {
  for (const char* argument : {"/Kill", "/kILL"}) {
    QProcess& first = StartRunningCopy();
    QProcess& killer = Start({"/Start", argument});
    ExpectCleanExit(killer);
    EXPECT_TRUE(WaitForOutput(first, kQuitReceived)) << argument;
    ExpectCleanExit(first);
    EXPECT_FALSE(Output(killer).contains(kListening)) << argument;
  }
}

// "morvakin /Kill; morvakin" always leaves one copy running: the new start
// must not hand over to a copy that is still shutting down.
TEST_F(SingleInstanceTest, KillReturnsOnlyOnceTheRunningCopyHasEnded) {
  QProcess& first = StartRunningCopy();
  QProcess& killer = Start({"/Kill"});
  ExpectCleanExit(killer);
  // No time to wait: the copy has given up its lock when the killer has ended.
  {
    const InstanceLock lock(folders_.RuntimeFolder() / "RX73P28C");
    EXPECT_EQ(lock.state(), InstanceLock::State::Held);
  }
  ExpectCleanExit(first);

  QProcess& next = StartRunningCopy();
  EXPECT_EQ(next.state(), QProcess::Running);
  ExpectCleanExit(Start({"/Kill"}));
  ExpectCleanExit(next);
}

TEST_F(SingleInstanceTest, KillWithoutARunningCopyEndsWithoutStarting) {
  QProcess& killer = Start({"/Kill"});
  ExpectCleanExit(killer);
  EXPECT_FALSE(Output(killer).contains(kListening));
}

TEST_F(SingleInstanceTest, CopyThatCrashedDoesNotBlockTheNextStart) {
  QProcess& crashed = StartRunningCopy();
  crashed.kill();
  ASSERT_TRUE(crashed.waitForFinished(kProgramLimitMs));
  // Its lock is gone with it; its socket file is still there.
  ASSERT_TRUE(std::filesystem::exists(folders_.RuntimeFolder() / "RX73P28C"));

  QProcess& next = StartRunningCopy();
  QProcess& second = Start({});
  ExpectCleanExit(second);
  EXPECT_TRUE(WaitForOutput(next, kOpenReceived));

  ExpectCleanExit(Start({"/Kill"}));
  ExpectCleanExit(next);
}

}  // namespace
}  // namespace mvk
