// The device threads as the program runs them (connection monitor, event
// listener, the keyboard's device object), on a simulated keyboard that is
// unplugged and plugged in again over and over. Shared by the soak program,
// which prints what it measured, and by a test that checks for leaks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "device/connection_monitor.h"
#include "device/consumer_listener.h"
#include "device/device_state.h"
#include "device/hid_device.h"
#include "device/window_side.h"
#include "platform/simulated_hid.h"
#include "protocol/keyboard_link.h"
#include "sim/simulated_keyboard.h"

namespace mvk::soak {

// What the process holds, from /proc/self.
struct ProcessFigures {
  std::size_t openFds = 0;
  std::size_t threads = 0;
  std::size_t residentKb = 0;
};

ProcessFigures MeasureProcess();

// A main window that only counts what the device threads tell it.
class CountingWindow final : public WindowSide {
 public:
  void SendDetachNotice(std::stop_token) override {}
  void SendProfilesNotice(std::stop_token) override {}
  void PostOpenRequest() override {}
  void HideWindow() override {}
  void ArmTimer(int timerId) override;
  void SetTrayIcon(int mode, int iconId) override;
  void ShowMessage(std::string_view, std::stop_token) override {}

  struct Counts {
    std::size_t attaches = 0;
    std::size_t detaches = 0;
    std::size_t events = 0;  // timers armed by the listener
  };

  Counts Now();
  // Waits until `done` holds for the counts; false after `limit`.
  bool WaitFor(const std::function<bool(const Counts&)>& done, std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Counts counts_;
};

class SoakRig {
 public:
  // Starts the threads on a plugged keyboard; Started tells whether it came.
  SoakRig();
  ~SoakRig();
  SoakRig(const SoakRig&) = delete;
  SoakRig& operator=(const SoakRig&) = delete;

  bool Started(std::chrono::milliseconds limit);
  // One pull and re-plug, with an event from the keyboard once it is back;
  // false when the program side did not see all of it within `limit`.
  bool Cycle(std::chrono::milliseconds limit);

 private:
  SimulatedHidBackend backend_;
  std::shared_ptr<sim::SimulatedKeyboard> keyboard_ = std::make_shared<sim::SimulatedKeyboard>();
  CHidDevice device_{backend_};
  KeyboardLink link_{device_};
  DeviceStateRecord state_;
  CountingWindow window_;
  ConsumerListener listener_;
  ConnectionMonitor monitor_;
};

}  // namespace mvk::soak
