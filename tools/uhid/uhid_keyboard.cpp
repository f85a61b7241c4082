/*
 * Presents the simulated keyboard to the kernel as two uhid devices, one for each interface,
 * through the two descriptors given at construction. Plug sends a create record on each descriptor
 * and then attaches the firmware. From then on, the firmware's reports (via SendInputReport) and
 * TypeNoise go out as input records. HandleKernelEvent reads one kernel record, and Answer passes
 * command output reports to the firmware and refuses report requests. mutex_ serializes plugged_
 * and every write, and the firmware is detached before the devices are destroyed.
 */
#include "tools/uhid/uhid_keyboard.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "tools/uhid/keyboard_reports.h"
#include "tools/uhid/uhid_events.h"

namespace mvk::uhid {
namespace {

constexpr uint16_t kDeviceVersion = 0x0100;
// A consumer usage no desktop acts on.
constexpr uint16_t kNoiseConsumerUsage = 0x0001;
// The error number placed in every get-report and set-report reply.
constexpr uint16_t kReportError = EIO;

// Both devices share the name and ids and differ only in their phys text.
DeviceIdentity Identity(Interface which) {
  return {.name = "Keldora Gaming Keyboard",
          .phys = which == Interface::Boot ? "morvakin-uhid/input0" : "morvakin-uhid/input1",
          .vendor = sim::kVendorId,
          .product = sim::kProductId,
          .version = kDeviceVersion};
}

}  // namespace

UhidKeyboard::UhidKeyboard(sim::SimulatedKeyboard& keyboard, int bootFd, int compositeFd)
    : keyboard_(keyboard), bootFd_(bootFd), compositeFd_(compositeFd) {}

UhidKeyboard::~UhidKeyboard() {
  // Unplug runs while the descriptors are still open, so its destroy records can still be written.
  Unplug();
  ::close(bootFd_);
  ::close(compositeFd_);
}

int UhidKeyboard::Descriptor(Interface which) const {
  return which == Interface::Boot ? bootFd_ : compositeFd_;
}

bool UhidKeyboard::Send(Interface which, std::span<const uint8_t> event) {
  // An empty record means the encoder refused its input; nothing is written and the send counts as
  // failed.
  if (event.empty()) {
    return false;
  }
  const ssize_t written = ::write(Descriptor(which), event.data(), event.size());
  // A short write counts as failure, the same as an error.
  return written == static_cast<ssize_t>(event.size());
}

bool UhidKeyboard::Plug(std::string& error) {
  {
    std::lock_guard lock(mutex_);
    // A second Plug sends nothing and reports success.
    if (plugged_) {
      return true;
    }
    if (!Send(Interface::Boot, CreateEvent(Identity(Interface::Boot), BootInterfaceDescriptor()))) {
      error = std::strerror(errno);
      return false;
    }
    if (!Send(Interface::Composite,
              CreateEvent(Identity(Interface::Composite), CompositeInterfaceDescriptor()))) {
      error = std::strerror(errno);
      // If the composite device fails, the boot device is removed again, so a failed Plug leaves
      // neither device behind.
      Send(Interface::Boot, DestroyEvent());
      return false;
    }
    plugged_ = true;
  }
  // Attach runs after the lock is released, so mutex_ is not held while the firmware is attached.
  keyboard_.Attach(this);
  return true;
}

void UhidKeyboard::Unplug() {
  // The firmware lets go first, so that no late reply races the removal.
  keyboard_.Attach(nullptr);
  std::lock_guard lock(mutex_);
  if (plugged_) {
    // The devices are destroyed in the reverse order of their creation.
    Send(Interface::Composite, DestroyEvent());
    Send(Interface::Boot, DestroyEvent());
    plugged_ = false;
  }
}

void UhidKeyboard::Unplug(const SimulatedHidDevice&) { Unplug(); }

bool UhidKeyboard::IsPlugged() const {
  std::lock_guard lock(mutex_);
  return plugged_;
}

void UhidKeyboard::SendInput(Interface which, std::span<const uint8_t> report) {
  std::lock_guard lock(mutex_);
  // Reports sent while unplugged are dropped.
  if (plugged_) {
    Send(which, InputEvent(report));
  }
}

// Every report from the firmware goes to the composite interface.
void UhidKeyboard::SendInputReport(const SimulatedHidDevice&, std::span<const uint8_t> report) {
  SendInput(Interface::Composite, report);
}

// Seven reports in order: the key pressed on boot then composite, released on both, the noise
// consumer usage pressed and released, and a system report of 0.
void UhidKeyboard::TypeNoise(uint8_t keyUsage) {
  SendInput(Interface::Boot, BootKeyReport(keyUsage));
  SendInput(Interface::Composite, CompositeKeyReport(keyUsage));
  SendInput(Interface::Boot, BootKeyReport(0));
  SendInput(Interface::Composite, CompositeKeyReport(0));
  SendInput(Interface::Composite, sim::ConsumerReport(kNoiseConsumerUsage));
  SendInput(Interface::Composite, sim::ConsumerReport(0));
  SendInput(Interface::Composite, SystemReport(0));
}

void UhidKeyboard::HandleKernelEvent(Interface which) {
  // The buffer is zeroed and passed whole to Answer whatever `got` is; a read of 0 bytes or an
  // error is ignored.
  std::array<uint8_t, kEventSize> buffer{};
  const ssize_t got = ::read(Descriptor(which), buffer.data(), buffer.size());
  // A short event counts as extended with zeros, as the interface defines.
  if (got > 0) {
    Answer(which, buffer);
  }
}

void UhidKeyboard::Answer(Interface which, std::span<const uint8_t> bytes) {
  const std::optional<KernelEvent> event = DecodeKernelEvent(bytes);
  if (!event) {
    return;
  }
  if (event->type == kOutput) {
    // Only the composite interface's command reports reach the firmware;
    // LED reports have nothing to answer.
    if (which == Interface::Composite && !event->report.empty() &&
        event->report[0] == sim::kCommandReportId) {
      // Only the output branch runs without mutex_; the lock below is taken after this branch has
      // returned.
      keyboard_.HandleOutputReport(event->report);
    }
    return;
  }
  // The keyboard has no feature reports: a real one stalls such requests.
  // They are answered at once, or the caller would wait for the kernel's
  // time-out.
  std::lock_guard lock(mutex_);
  // Other types (start, stop, open, close) fall through both branches and get no answer.
  if (event->type == kGetReport) {
    Send(which, GetReportReplyEvent(event->requestId, kReportError));
  } else if (event->type == kSetReport) {
    Send(which, SetReportReplyEvent(event->requestId, kReportError));
  }
}

}  // namespace mvk::uhid
