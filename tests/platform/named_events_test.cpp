/*
 * Tests the naming and lifetime of the program's set of named POSIX semaphores. NamedEventName
 * builds a name from a prefix, a number padded to at least two digits and a user id that defaults
 * to the effective uid. NamedEventSet::Create opens the whole set and returns how many it opened,
 * and Close removes them. The tests use prefixes that contain the process id, so that parallel
 * runs never share semaphores.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/named_events.h"

namespace mvk {
namespace {

TEST(NamedEvents, AreNumberedWithAtLeastTwoDigitsAndNamedForTheirUser) {
  EXPECT_EQ(NamedEventName(kNamedEventPrefix, 1, 1000), "/Morvakin_Event_Main_01.1000");
  EXPECT_EQ(NamedEventName(kNamedEventPrefix, 99, 0), "/Morvakin_Event_Main_99.0");
  EXPECT_EQ(NamedEventName(kNamedEventPrefix, 212, 1001), "/Morvakin_Event_Main_212.1001");
  // Leaving out the uid gives the same name as passing the caller's effective uid.
  EXPECT_EQ(NamedEventName(kNamedEventPrefix, 5),
            NamedEventName(kNamedEventPrefix, 5, geteuid()));
}

// Another user's copy creates its whole set while this user's set is open.
TEST(NamedEvents, TwoUsersEachGetTheirOwnSet) {
  // Acting as a second user needs root, so elsewhere the test is skipped.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  const std::string prefix = "/MorvakinUsersTest_" + std::to_string(getpid()) + "_";
  NamedEventSet mine;
  ASSERT_EQ(mine.Create(prefix), kNamedEventCount);

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // Exit code 100 tells a failed user switch apart from a failed Create, which exits with 1.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    NamedEventSet theirs;
    const int opened = theirs.Create(prefix);
    theirs.Close();
    _exit(opened == kNamedEventCount ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The other user's set came and went without touching this one.
  sem_t* first = sem_open(NamedEventName(prefix, 1).c_str(), 0);
  // sem_open without O_CREAT only opens an existing semaphore, so success shows the first set
  // survived the child's Close.
  EXPECT_NE(first, SEM_FAILED);
  if (first != SEM_FAILED) sem_close(first);
}

TEST(NamedEvents, AreCreatedUnsignalledAndRemovedOnClose) {
  const std::string prefix = "/MorvakinPlatformTest_" + std::to_string(getpid()) + "_";
  NamedEventSet events;
  ASSERT_EQ(events.Create(prefix), kNamedEventCount);
  sem_t* first = sem_open(NamedEventName(prefix, 1).c_str(), 0);
  ASSERT_NE(first, SEM_FAILED);
  int value = -1;
  // A value of 0 means a waiter would block, so the event starts unsignalled.
  sem_getvalue(first, &value);
  EXPECT_EQ(value, 0);
  sem_close(first);

  events.Close();
  EXPECT_EQ(events.OpenCount(), 0);
  // Close unlinked the name, so opening it without O_CREAT now fails.
  EXPECT_EQ(sem_open(NamedEventName(prefix, 1).c_str(), 0), SEM_FAILED);
}

}  // namespace
}  // namespace mvk
