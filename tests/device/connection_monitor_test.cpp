/*
 * The ConnectionMonitor is driven on a simulated keyboard that tests plug and unplug. The window
 * side's recorded events show what the monitor reported. MonitorRig owns every part the monitor
 * works on and collects the default matrices handed to its callback. The tests cover attach,
 * detach and re-attach, with and without "/Start", a keyboard closed to the user with short and
 * long grace, a refused matrix read, stopping in any state, and failed enumeration. Events are
 * compared as whole sequences, so any extra or reordered event fails.
 */
#include "device/connection_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/settings_block.h"
#include "platform/simulated_hid.h"
#include "sim/simulated_keyboard.h"
#include "support/qt_application.h"
#include "support/recording_hid_backend.h"
#include "support/recording_window_side.h"

namespace mvk {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

// Short intervals keep each search quick, so the tests run in milliseconds.
constexpr MonitorCadence kFast{1ms, 2ms, 2ms};
constexpr const char* kPrompt = "message MAIN_DEFAULT_MATRIX_PROMPT";
constexpr const char* kNoAccess = "message MAIN_NO_ACCESS_PROMPT";

MonitorCadence WithDeniedGrace(std::chrono::milliseconds grace) {
  MonitorCadence cadence = kFast;
  cadence.deniedGrace = grace;
  return cadence;
}

// The monitor with everything it works on: a simulated keyboard that is
// plugged in only when a test says so.
struct MonitorRig {
  // The matrix callback adds under matrixLock, and Matrices() takes the same lock to copy them for
  // the test.
  explicit MonitorRig(MonitorCadence cadence = kFast)
      : monitor{recording, device, link, state, window,
                [this](const KeyMatrix& matrix) {
                  std::lock_guard lock(matrixLock);
                  matrices.push_back(matrix);
                },
                cadence} {
    // 32 units of macro memory; the first test expects them back as 32 × kMacroCapacityUnit bytes
    // in the link.
    keyboard->SetMacroCapacity(32);
  }

  std::vector<KeyMatrix> Matrices() {
    std::lock_guard lock(matrixLock);
    return matrices;
  }
  bool HasKeyboardMatrix(const KeyMatrix& matrix) const {
    return std::ranges::equal(matrix, keyboard->Memory().defaultMatrix);
  }
  void PlugKeyboard() { backend.Plug(keyboard); }
  // Plugs in a keyboard whose nodes this user may not open, and starts.
  void StartOnClosedKeyboard() {
    backend.SetAccessDenied(*keyboard, true);
    PlugKeyboard();
    monitor.Start();
  }
  // Waits until `count` more opens have been tried, a number of searches.
  bool WaitForMoreOpens(std::size_t count) {
    const std::size_t opened = recording.Opened().size();
    // Waits until the count passes the number seen on entry plus `count`.
    return test::WaitUntil([&] { return recording.Opened().size() > opened + count; });
  }
  bool WaitForFirstSearch() {
    // FirstShowDone is 1 once the first search has finished, whether or not it found a keyboard.
    return test::WaitUntil([this] { return state.FirstShowDone == 1; });
  }

  SimulatedHidBackend backend;
  test::RecordingHidBackend recording{backend};
  std::shared_ptr<sim::SimulatedKeyboard> keyboard = std::make_shared<sim::SimulatedKeyboard>();
  CHidDevice device{recording};
  KeyboardLink link{device};
  DeviceStateRecord state;
  test::RecordingWindowSide window;
  std::mutex matrixLock;
  std::vector<KeyMatrix> matrices;
  // Declared last, so the backend, device, link, state and window it refers to are built before
  // it.
  ConnectionMonitor monitor;
};

TEST(ConnectionMonitorTest, AttachedAtStartThenUnpluggedAndPluggedAgain) {
  struct Row {
    const char* name;
    uint32_t firstShowDone;  // 1 when started with "/Start"
    Events firstAttach;
  };
  const Row rows[] = {
      {"without /Start", 0, {"profiles", "tray 0 141", "open"}},
      {"with /Start", 1, {"profiles", "tray 0 141"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MonitorRig rig;
    rig.state.FirstShowDone = row.firstShowDone;
    int cacheAtDetach = 0;
    // Records the cached active profile at the moment "detach" is reported; the test expects it
    // already cleared to -1 by then.
    rig.window.SetHook([&rig, &cacheAtDetach](const std::string& event) {
      if (event == "detach") {
        cacheAtDetach = rig.link.ActiveProfileCache;
      }
    });
    rig.PlugKeyboard();
    rig.monitor.Start();
    ASSERT_TRUE(rig.window.WaitForEvents(row.firstAttach.size()));
    EXPECT_EQ(rig.link.MacroCapacityBytes, 32u * kMacroCapacityUnit);

    rig.link.ActiveProfileCache = 2;
    rig.keyboard->Unplug();
    ASSERT_TRUE(rig.window.WaitFor("tray 0 128"));
    EXPECT_EQ(cacheAtDetach, -1);
    EXPECT_EQ(rig.link.ActiveProfileCache, -1);

    // The second attach must pick up the new capacity, 16 units.
    rig.keyboard->SetMacroCapacity(16);
    rig.PlugKeyboard();
    ASSERT_TRUE(rig.window.WaitFor("tray 0 141", 2));
    EXPECT_EQ(rig.link.MacroCapacityBytes, 16u * kMacroCapacityUnit);
    // The keyboard's device object is open on the new connection.
    SettingsBlock block;
    // Reading the settings proves that the device was opened again on the new connection.
    EXPECT_EQ(ReadSettingsBlock(rig.link, block), kResultOk);
    rig.monitor.Stop();

    Events expected = row.firstAttach;
    expected.insert(expected.end(),
                    {"detach", "hide", "tray 0 128", "profiles", "tray 0 141"});
    EXPECT_EQ(rig.window.Events(), expected);
    const auto matrices = rig.Matrices();
    // One default matrix is reported per attach, both equal to the keyboard's.
    ASSERT_EQ(matrices.size(), 2u);
    EXPECT_TRUE(rig.HasKeyboardMatrix(matrices[0]));
    EXPECT_TRUE(rig.HasKeyboardMatrix(matrices[1]));
    EXPECT_EQ(rig.state.FirstShowDone, 1u);
    EXPECT_EQ(rig.state.LastDeviceState, 1u);
    EXPECT_EQ(rig.state.DeviceStateBusy, 0u);
  }
}

// With no keyboard at the first search, DeviceConnected stays 0. A later attach reports profiles
// and tray but never "open".
TEST(ConnectionMonitorTest, KeyboardAbsentAtTheFirstSearchNeverOpensTheWindow) {
  MonitorRig rig;
  rig.monitor.Start();
  ASSERT_TRUE(rig.WaitForFirstSearch());
  EXPECT_EQ(rig.link.DeviceConnected, 0u);

  rig.PlugKeyboard();
  ASSERT_TRUE(rig.window.WaitFor("tray 0 141"));
  rig.monitor.Stop();
  EXPECT_EQ(rig.window.Events(), (Events{"profiles", "tray 0 141"}));
  ASSERT_EQ(rig.Matrices().size(), 1u);
}

TEST(ConnectionMonitorTest, AKeyboardClosedToTheUserIsToldOnceWhileTheSearchGoesOn) {
  // A 10 ms grace runs out quickly; after it the refusal is reported once, and 20 more opens bring
  // no second message.
  MonitorRig rig(WithDeniedGrace(10ms));
  rig.StartOnClosedKeyboard();
  ASSERT_TRUE(rig.window.WaitFor(kNoAccess));
  ASSERT_TRUE(rig.WaitForMoreOpens(20));
  EXPECT_EQ(rig.window.Events(), (Events{kNoAccess}));

  // Rights arrive: the next search attaches the keyboard.
  rig.backend.SetAccessDenied(*rig.keyboard, false);
  ASSERT_TRUE(rig.window.WaitFor("tray 0 141"));

  // Unplugged and plugged in again without rights: told again.
  rig.backend.SetAccessDenied(*rig.keyboard, true);
  rig.keyboard->Unplug();
  ASSERT_TRUE(rig.window.WaitFor("tray 0 128"));
  rig.PlugKeyboard();
  ASSERT_TRUE(rig.window.WaitFor(kNoAccess, 2));
  rig.monitor.Stop();
  EXPECT_EQ(rig.window.Events(), (Events{kNoAccess, "profiles", "tray 0 141", "detach", "hide",
                                         "tray 0 128", kNoAccess}));
}

TEST(ConnectionMonitorTest, RightsThatArriveWithinTheGraceRaiseNoMessage) {
  // With a 24 h grace, rights granted after 20 refused opens attach the keyboard without any
  // no-access message.
  MonitorRig rig(WithDeniedGrace(24h));
  rig.StartOnClosedKeyboard();
  ASSERT_TRUE(rig.WaitForFirstSearch());
  ASSERT_TRUE(rig.WaitForMoreOpens(20));
  rig.backend.SetAccessDenied(*rig.keyboard, false);
  ASSERT_TRUE(rig.window.WaitFor("tray 0 141"));
  rig.monitor.Stop();
  EXPECT_EQ(rig.window.Events(), (Events{"profiles", "tray 0 141"}));
}

TEST(ConnectionMonitorTest, FailedDefaultMatrixReadPromptsAndKeepsTheOldMatrix) {
  struct Row {
    const char* name;
    bool settingsReadable;
    uint32_t capacity;
  };
  // 999 marks a capacity that was not read from this keyboard.
  constexpr uint32_t kOldCapacity = 999;
  const Row rows[] = {
      {"settings read afterwards", true, 32u * kMacroCapacityUnit},
      {"settings refused too", false, kOldCapacity},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MonitorRig rig;
    rig.link.MacroCapacityBytes = kOldCapacity;
    // The refusal makes the default matrix read fail, so the prompt is shown and no matrix is
    // reported. Clearing the fault from the prompt's hook lets the settings read after it set the
    // capacity; otherwise the old 999 stays.
    rig.keyboard->InjectFault(sim::Fault::Refused);
    rig.window.SetHook([&](const std::string& event) {
      if (event == kPrompt && row.settingsReadable) {
        rig.keyboard->ClearFault();
      }
    });
    rig.PlugKeyboard();
    rig.monitor.Start();
    ASSERT_TRUE(rig.window.WaitFor("open"));
    rig.monitor.Stop();

    EXPECT_EQ(rig.window.Events(), (Events{kPrompt, "profiles", "tray 0 141", "open"}));
    EXPECT_TRUE(rig.Matrices().empty());
    EXPECT_EQ(rig.link.MacroCapacityBytes, row.capacity);
  }
}

TEST(ConnectionMonitorTest, StopsAtOnceWhereverItIs) {
  struct Row {
    const char* name;
    bool plugged;
    bool refuseCommands;
    const char* held;     // a synchronous window request left unanswered
    const char* reached;  // the last event before the stop; none: detached
  };
  const Row rows[] = {
      {"while attached", true, false, "", "open"},
      {"while detached", false, false, "", nullptr},
      {"in the profiles notice", true, false, "profiles", "profiles"},
      {"while the message box is up", true, true, "message", kPrompt},
  };
  // Each row stops the monitor at a different point: attached, detached, inside the profiles
  // notice, and while a message box is held unanswered. After the stop, the state must not be
  // busy, the device must be closed and the link disconnected.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MonitorRig rig;
    rig.window.HoldUntilStopped(row.held);
    if (row.refuseCommands) {
      rig.keyboard->InjectFault(sim::Fault::Refused);
    }
    if (row.plugged) {
      rig.PlugKeyboard();
    }
    rig.monitor.Start();
    if (row.reached != nullptr) {
      ASSERT_TRUE(rig.window.WaitFor(row.reached));
    } else {
      ASSERT_TRUE(rig.WaitForFirstSearch());
    }
    // Stop from another thread, so that a thread that does not end makes
    // the bounded wait fail rather than this one hang.
    std::jthread stopper([&rig] { rig.monitor.Stop(); });
    EXPECT_TRUE(rig.monitor.WaitForEnd(20s));
    stopper.join();
    const Events events = rig.window.Events();
    if (row.reached != nullptr) {
      ASSERT_FALSE(events.empty());
      // The last event must be the one that was reached, so a request cut short by the stop
      // reports nothing after it.
      EXPECT_EQ(events.back(), row.reached) << "nothing follows a request cut short";
    } else {
      EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(rig.state.DeviceStateBusy, 0u);
    EXPECT_FALSE(rig.device.IsOpen());
    EXPECT_EQ(rig.link.DeviceConnected, 0u);
  }
}

TEST(ConnectionMonitorTest, FailedEnumerationEndsTheThread) {
  // Enumeration fails either at the first probe or in a later search; either way the thread ends
  // within the wait and reports no event.
  for (const bool atProbe : {true, false}) {
    SCOPED_TRACE(atProbe ? "at the probe" : "in a later search");
    MonitorRig rig;
    rig.backend.SetEnumerationFails(atProbe);
    rig.monitor.Start();
    if (!atProbe) {
      ASSERT_TRUE(rig.WaitForFirstSearch());
      rig.backend.SetEnumerationFails(true);
    }
    EXPECT_TRUE(rig.monitor.WaitForEnd(20s));
    EXPECT_TRUE(rig.window.Events().empty());
  }
}

}  // namespace
}  // namespace mvk
