/*
 * Runs the device threads through repeated unplugging and replugging of a simulated keyboard and
 * measures the process from /proc. SoakRig's constructor plugs the keyboard in and starts the
 * listener and the monitor, which report back through CountingWindow's overridden calls. Each
 * Cycle takes a snapshot of the counts, unplugs, waits for a detach, replugs, waits for an attach
 * and then for a listener event, all through the window's mutex and condition variable.
 * MeasureProcess reads descriptor and thread counts and resident memory, to be compared before and
 * after.
 */
#include "bench/soak/soak_rig.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace mvk::soak {
namespace {

using namespace std::chrono_literals;

// The program's code paths at a pace that makes a thousand cycles short.
constexpr MonitorCadence kMonitorCadence{1ms, 1ms, 1ms};
constexpr ListenerCadence kListenerCadence{1ms, 1ms};

// A folder that cannot be listed gives 0 rather than throwing.
std::size_t EntriesIn(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::directory_iterator entries(folder, error);
  return error ? 0 : static_cast<std::size_t>(std::distance(entries, {}));
}

std::size_t ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) {
      // stoul skips the spaces after the label and stops at the unit, so "VmRSS:   12345 kB" gives
      // 12345.
      return std::stoul(line.substr(6));
    }
  }
  return 0;
}

}  // namespace

ProcessFigures MeasureProcess() {
  // The folder's own descriptor, open while it is listed, is not counted.
  return {EntriesIn("/proc/self/fd") - 1, EntriesIn("/proc/self/task"), ResidentKb()};
}

void CountingWindow::ArmTimer(int) {
  std::lock_guard lock(mutex_);
  // Every armed timer counts as one event, whatever its ID.
  ++counts_.events;
  changed_.notify_all();
}

void CountingWindow::SetTrayIcon(int mode, int iconId) {
  std::lock_guard lock(mutex_);
  // Only mode 0 with these two icons changes a count, but any tray update wakes the waiters, which
  // check their condition again.
  if (mode == 0 && iconId == kTrayIconAttached) {
    ++counts_.attaches;
  } else if (mode == 0 && iconId == kTrayIconNoKeyboard) {
    ++counts_.detaches;
  }
  changed_.notify_all();
}

CountingWindow::Counts CountingWindow::Now() {
  std::lock_guard lock(mutex_);
  return counts_;
}

bool CountingWindow::WaitFor(const std::function<bool(const Counts&)>& done,
                             std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The condition is checked before waiting, so counts already reached return true at once, and
  // spurious wakeups are absorbed.
  return changed_.wait_for(lock, limit, [&] { return done(counts_); });
}

SoakRig::SoakRig()
    : listener_(backend_, state_, window_, kListenerCadence),
      monitor_(backend_, device_, link_, state_, window_, [](const KeyMatrix&) {},
               kMonitorCadence) {
  // Set before the threads start, so they never see it unset.
  state_.FirstShowDone = 1;
  backend_.Plug(keyboard_);
  listener_.Start();
  monitor_.Start();
}

SoakRig::~SoakRig() {
  // Stopped in the reverse of their start order.
  monitor_.Stop();
  listener_.Stop();
}

bool SoakRig::Started(std::chrono::milliseconds limit) {
  return window_.WaitFor([](const auto& c) { return c.attaches > 0; }, limit);
}

bool SoakRig::Cycle(std::chrono::milliseconds limit) {
  // Waits compare against this snapshot, so totals from earlier cycles never satisfy them.
  const CountingWindow::Counts start = window_.Now();
  keyboard_->Unplug();
  if (!window_.WaitFor([&](const auto& c) { return c.detaches > start.detaches; }, limit)) {
    return false;
  }
  backend_.Plug(keyboard_);
  if (!window_.WaitFor([&](const auto& c) { return c.attaches > start.attaches; }, limit)) {
    return false;
  }
  // The listener may still be looking for the consumer collection: the
  // event is sent again until it has been heard.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto heard = [&](const auto& c) { return c.events > start.events; };
  // The event is sent again after every 5 ms that passes without one being heard; with a 20 s
  // limit that is up to about 4000 sends before giving up.
  while (!window_.WaitFor(heard, 5ms)) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    keyboard_->SendEvent(kUsageLightingChanged);
  }
  return true;
}

}  // namespace mvk::soak
