// Ending the program with a signal (kill, Ctrl+C, the end of the session)
// runs its normal shutdown: nothing of it stays behind for the next start.
#include <QProcess>

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <string>

#include "app/instance_request.h"
#include "platform/named_events.h"
#include "program_processes.h"
#include "support/qt_application.h"

namespace mvk {
namespace {

// Where the system keeps a named semaphore of this name.
std::filesystem::path SemaphoreFile(int number) {
  const std::string name = NamedEventName(kNamedEventPrefix, number);
  return std::filesystem::path("/dev/shm") / ("sem." + name.substr(1));
}

int NamedEventsLeft() {
  int left = 0;
  for (int number = 1; number <= kNamedEventCount; ++number) {
    left += std::filesystem::exists(SemaphoreFile(number)) ? 1 : 0;
  }
  return left;
}

class ShutdownSignalTest : public test::ProgramProcesses,
                           public ::testing::WithParamInterface<int> {
 protected:
  // Events left by a copy that was killed outright would pass for this
  // copy's: the test starts without any.
  void SetUp() override {
    ProgramProcesses::SetUp();
    for (int number = 1; number <= kNamedEventCount; ++number) {
      sem_unlink(NamedEventName(kNamedEventPrefix, number).c_str());
    }
  }
};

TEST_P(ShutdownSignalTest, RemovesTheSocketAndTheNamedEventsAndExitsNormally) {
  QProcess& program = StartRunningCopy({"--simulate"});
  const auto socket = folders_.RuntimeFolder() / ("morvakin-" + std::to_string(getuid()));
  ASSERT_TRUE(test::WaitUntil([] { return NamedEventsLeft() == kNamedEventCount; }));
  ASSERT_TRUE(std::filesystem::exists(socket));

  ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), GetParam()), 0);
  ExpectCleanExit(program);

  EXPECT_EQ(NamedEventsLeft(), 0);
  EXPECT_FALSE(std::filesystem::exists(socket));
  // The next copy starts as after Exit.
  QProcess& next = StartRunningCopy({"--simulate"});
  ASSERT_TRUE(test::WaitUntil([] { return NamedEventsLeft() == kNamedEventCount; }));
  ASSERT_EQ(kill(static_cast<pid_t>(next.processId()), SIGTERM), 0);
  ExpectCleanExit(next);
  EXPECT_EQ(NamedEventsLeft(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, ShutdownSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace mvk
