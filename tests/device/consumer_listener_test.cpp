/*
 * Tests ConsumerListener by feeding consumer usages from a simulated keyboard and checking the
 * window events and tray state they leave. The fixture layers a RecordingHidBackend over the
 * simulator; its call count lets a test wait until the listener has reached the backend before
 * sending or stopping. Each test stops the listener before reading the recorded events, so the
 * list cannot grow during the comparison. Beyond the events, the tests cover resuming after a
 * replug, stopping while blocked or searching, and ending on a failed enumeration.
 */
#include "device/consumer_listener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/simulated_hid.h"
#include "sim/simulated_keyboard.h"
#include "support/recording_hid_backend.h"
#include "support/recording_window_side.h"

namespace mvk {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

class ConsumerListenerTest : public testing::Test {
 protected:
  // Starts with the keyboard plugged in and returns once the listener waits
  // for its first report.
  void StartReading() {
    sim_.Plug(keyboard_);
    listener_.Start();
    ASSERT_TRUE(backend_.WaitForCalls(1, 20s));
  }

  // The declaration order is also the construction order: backend_ wraps sim_, and listener_ holds
  // backend_, state_ and window_, so listener_ must come last and is destroyed first.
  SimulatedHidBackend sim_;
  test::RecordingHidBackend backend_{sim_};
  std::shared_ptr<sim::SimulatedKeyboard> keyboard_ = std::make_shared<sim::SimulatedKeyboard>();
  DeviceStateRecord state_;
  test::RecordingWindowSide window_;
  ConsumerListener listener_{backend_, state_, window_, {2ms, 1ms}};
};

TEST_F(ConsumerListenerTest, LightingAndResetUsagesArmTheirTimersAndOthersDoNothing) {
  StartReading();
  // Two equal usages arm the timer twice rather than once, while 0x1801, 0x1804 and 0x0000 add no
  // event at all.
  for (const uint16_t usage : {0x0401, 0x1801, 0x0401, 0x1804, 0x0000, 0x0402}) {
    keyboard_->SendEvent(usage);
  }
  // 0x0402 is sent last, so once its event has arrived the usages before it have been handled too.
  ASSERT_TRUE(window_.WaitFor("timer 1053"));
  listener_.Stop();
  EXPECT_EQ(window_.Events(), (Events{"timer 1051", "timer 1051", "timer 1053"}));
}

TEST_F(ConsumerListenerTest, TrayUsagesChangeTheIconInTheKeyboardsOrder) {
  StartReading();
  keyboard_->SendEvent(0x1811);
  keyboard_->SendEvent(0x1810);
  ASSERT_TRUE(window_.WaitForEvents(2));
  listener_.Stop();
  // Both releases bring the busy count back to zero after the two changes.
  EXPECT_EQ(window_.Events(), (Events{"tray 1 0", "tray 0 0"}));
  EXPECT_EQ(state_.TrayIconBusy, 0u);
}

TEST_F(ConsumerListenerTest, ReadsAgainOnceTheKeyboardIsBack) {
  StartReading();
  keyboard_->Unplug();
  sim_.Plug(keyboard_);
  // A second backend call shows that the listener got past the unplug and started reading the new
  // device.
  ASSERT_TRUE(backend_.WaitForCalls(2, 20s));
  keyboard_->SendEvent(0x0402);
  EXPECT_TRUE(window_.WaitFor("timer 1053"));
}

TEST_F(ConsumerListenerTest, StopsAtOnceWhileReadingOrSearching) {
  for (const bool plugged : {true, false}) {
    SCOPED_TRACE(plugged ? "blocked in a read" : "searching");
    // Fresh objects on each pass keep the first listener's stop from touching the second; only the
    // fixture's keyboard is shared.
    SimulatedHidBackend sim;
    test::RecordingHidBackend backend{sim};
    DeviceStateRecord state;
    test::RecordingWindowSide window;
    ConsumerListener listener{backend, state, window, {2ms, 1ms}};
    if (plugged) {
      sim.Plug(keyboard_);
    }
    listener.Start();
    if (plugged) {
      ASSERT_TRUE(backend.WaitForCalls(1, 20s));
    }
    // Stop from another thread, so that a thread that does not end makes
    // the bounded wait fail rather than this one hang.
    std::jthread stopper([&listener] { listener.Stop(); });
    EXPECT_TRUE(listener.WaitForEnd(20s));
    stopper.join();
  }
}

TEST_F(ConsumerListenerTest, StopEndsATrayChangeStillWaitingForItsTurn) {
  // With the count held at 1, the tray change for 0x1811 keeps waiting, yet the later 0x0401 still
  // arms its timer.
  state_.TrayIconBusy = 1;  // another change holds the tray
  StartReading();
  keyboard_->SendEvent(0x1811);
  keyboard_->SendEvent(0x0401);
  ASSERT_TRUE(window_.WaitFor("timer 1051"));
  listener_.Stop();
  EXPECT_EQ(window_.Events(), (Events{"timer 1051"}));
  // Stop ends the waiting change without a tray event and without touching the count it never
  // held.
  EXPECT_EQ(state_.TrayIconBusy, 1u);
}

TEST_F(ConsumerListenerTest, FailedEnumerationEndsTheThread) {
  sim_.SetEnumerationFails(true);
  listener_.Start();
  // No Stop is called here, so the thread has to end on its own after the failed search.
  EXPECT_TRUE(listener_.WaitForEnd(20s));
  EXPECT_TRUE(window_.Events().empty());
}

}  // namespace
}  // namespace mvk
