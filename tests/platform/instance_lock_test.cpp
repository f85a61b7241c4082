/*
 * Checks the file-based single-instance lock: a second lock on the same path reports the lock as
 * held elsewhere until the first holder releases it. A path that cannot be opened gives
 * Unavailable, and WaitForInstanceLockFree polls the lock without keeping it. Each test works in a
 * fresh temporary folder, so no lock file outlives it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/instance_lock.h"

namespace mvk {
namespace {

TEST(InstanceLock, OnlyOneHolderUntilReleased) {
  QTemporaryDir dir;
  const std::filesystem::path file = dir.filePath("RX73P28C").toStdString();

  InstanceLock first(file);
  EXPECT_EQ(first.state(), InstanceLock::State::Held);
  {
    // second lives in an inner scope, so it is destroyed before first releases. A Held state for
    // third therefore comes from Release and not from second going away.
    InstanceLock second(file);
    EXPECT_EQ(second.state(), InstanceLock::State::HeldElsewhere);
  }
  first.Release();
  InstanceLock third(file);
  EXPECT_EQ(third.state(), InstanceLock::State::Held);
}

TEST(InstanceLock, FileThatCannotBeOpenedHoldsNothing) {
  QTemporaryDir dir;
  for (const std::filesystem::path& file :
       {std::filesystem::path(), std::filesystem::path(dir.filePath("missing/RX73P28C").toStdString())}) {
    InstanceLock lock(file);
    EXPECT_EQ(lock.state(), InstanceLock::State::Unavailable) << file;
  }
}

TEST(WaitForInstanceLockFree, WaitsOnlyWhileAnotherHoldsTheLock) {
  QTemporaryDir dir;
  const std::filesystem::path file = dir.filePath("RX73P28C").toStdString();
  InstanceLock holder(file);
  ASSERT_EQ(holder.state(), InstanceLock::State::Held);
  // With the lock held the wait runs out its 60 ms bound and reports false.
  EXPECT_FALSE(WaitForInstanceLockFree(file, std::chrono::milliseconds(60)));
  holder.Release();
  EXPECT_TRUE(WaitForInstanceLockFree(file, std::chrono::milliseconds(0)));
  EXPECT_EQ(InstanceLock(file).state(), InstanceLock::State::Held) << "the wait keeps nothing";
  // A path that cannot be opened never counts as free, even with a zero bound.
  EXPECT_FALSE(WaitForInstanceLockFree(dir.filePath("missing/RX73P28C").toStdString(),
                                       std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace mvk
