// The simulated keyboard plugged into the kernel through /dev/uhid: two uhid
// devices, one per interface, each becoming its own hidraw node. Command
// reports written to the composite interface go to the keyboard's firmware,
// whose replies and events come back as that interface's input reports.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "platform/simulated_hid.h"
#include "sim/simulated_keyboard.h"

namespace mvk::uhid {

enum class Interface { Boot, Composite };

class UhidKeyboard final : public SimulatedHidHost {
 public:
  // Takes two open descriptors of /dev/uhid (closed on destruction, which
  // also removes the devices).
  UhidKeyboard(sim::SimulatedKeyboard& keyboard, int bootFd, int compositeFd);
  ~UhidKeyboard() override;
  UhidKeyboard(const UhidKeyboard&) = delete;
  UhidKeyboard& operator=(const UhidKeyboard&) = delete;

  // Creates both devices; false with `error` set when the kernel refuses.
  bool Plug(std::string& error);
  // Removes both devices, as a pulled cable does.
  void Unplug();
  bool IsPlugged() const;

  // Reads one event the kernel has for `which` and answers it.
  void HandleKernelEvent(Interface which);
  int Descriptor(Interface which) const;

  // One key pressed and released on both interfaces, a consumer usage the
  // program must pass over, and the system control released.
  void TypeNoise(uint8_t keyUsage);

  void SendInputReport(const SimulatedHidDevice& device,
                       std::span<const uint8_t> report) override;
  void Unplug(const SimulatedHidDevice& device) override;

 private:
  bool Send(Interface which, std::span<const uint8_t> event);
  void SendInput(Interface which, std::span<const uint8_t> report);
  void Answer(Interface which, std::span<const uint8_t> bytes);

  sim::SimulatedKeyboard& keyboard_;
  const int bootFd_;
  const int compositeFd_;
  // Guards the plugged state and every write to the descriptors: replies
  // come from the event loop and from the firmware's late-reply thread.
  mutable std::mutex mutex_;
  bool plugged_ = false;
};

}  // namespace mvk::uhid
