// Prints what the program sees of the HID devices present: every collection
// path with its usage, then the path the program opens for the keyboard's
// command and consumer collections ("none" when it finds none).
//
//   morvakin-hid-probe
#include <iostream>

#include "device/collection_match.h"
#include "device/hid_device.h"
#include "platform/hidraw_backend.h"

namespace {

void PrintCollections(mvk::HidBackend& backend) {
  const auto paths = backend.Enumerate();
  if (!paths) {
    std::cout << "enumeration failed\n";
    return;
  }
  for (const std::string& path : *paths) {
    mvk::CHidDevice device(backend);
    if (!device.Open(path, {})) {
      std::cout << "collection " << path << " unopened\n";
      continue;
    }
    const mvk::HidCollection& description = device.Description();
    std::cout << "collection " << path << ' ' << std::hex << description.usagePage << ':'
              << description.usage << std::dec << '\n';
  }
}

void PrintChosen(mvk::HidBackend& backend, const char* name, mvk::HidUsageId wanted) {
  mvk::CHidDevice device(backend);
  device.EnumerateDevices();
  const bool found =
      mvk::OpenKeyboardCollection(device, wanted, {.read = true, .write = true});
  device.FreeDeviceList();
  std::cout << name << ' ' << (found ? device.DevicePath() : "none") << '\n';
}

}  // namespace

int main() {
  mvk::HidrawBackend backend;
  PrintCollections(backend);
  PrintChosen(backend, "command", mvk::kCommandCollection);
  PrintChosen(backend, "consumer", mvk::kConsumerCollection);
  return 0;
}
