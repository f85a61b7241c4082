// Unplugging and plugging the keyboard in again, with the device threads
// running as in the program, leaves nothing behind.
#include <gtest/gtest.h>

#include "bench/soak/soak_rig.h"

namespace mvk {
namespace {

using namespace std::chrono_literals;

TEST(DeviceSoak, ReplugCyclesLeaveNoDescriptorsOrThreadsBehind) {
  soak::SoakRig rig;
  ASSERT_TRUE(rig.Started(20s));
  ASSERT_TRUE(rig.Cycle(20s));  // what a first unplug sets up once
  const soak::ProcessFigures before = soak::MeasureProcess();
  for (int cycle = 0; cycle < 50; ++cycle) {
    ASSERT_TRUE(rig.Cycle(20s)) << "cycle " << cycle;
  }
  const soak::ProcessFigures after = soak::MeasureProcess();
  EXPECT_EQ(after.openFds, before.openFds);
  EXPECT_EQ(after.threads, before.threads);
}

}  // namespace
}  // namespace mvk
