#include "tools/uhid/keyboard_reports.h"

#include "sim/simulated_keyboard.h"

namespace mvk::uhid {
namespace {

constexpr std::size_t kKeyReportSize = 8;
constexpr std::size_t kKeyAt = 2;

// The body of a boot-protocol keyboard collection: modifier bits, a
// reserved byte, six key slots, and the five LEDs as output.
std::vector<uint8_t> KeyboardCollection(bool withReportId) {
  std::vector<uint8_t> items = {
      0x05, 0x01,  // Usage Page (Generic Desktop)
      0x09, 0x06,  // Usage (Keyboard)
      0xA1, 0x01,  // Collection (Application)
  };
  if (withReportId) {
    items.insert(items.end(), {0x85, kKeyboardReportId});  //   Report ID (1)
  }
  items.insert(items.end(), {
      0x05, 0x07,        //   Usage Page (Keyboard)
      0x19, 0xE0,        //   Usage Minimum (Left Control)
      0x29, 0xE7,        //   Usage Maximum (Right GUI)
      0x15, 0x00,        //   Logical Minimum (0)
      0x25, 0x01,        //   Logical Maximum (1)
      0x75, 0x01,        //   Report Size (1)
      0x95, 0x08,        //   Report Count (8)
      0x81, 0x02,        //   Input (Data, Variable, Absolute)
      0x75, 0x08,        //   Report Size (8)
      0x95, 0x01,        //   Report Count (1)
      0x81, 0x01,        //   Input (Constant)
      0x05, 0x08,        //   Usage Page (LEDs)
      0x19, 0x01,        //   Usage Minimum (Num Lock)
      0x29, 0x05,        //   Usage Maximum (Kana)
      0x75, 0x01,        //   Report Size (1)
      0x95, 0x05,        //   Report Count (5)
      0x91, 0x02,        //   Output (Data, Variable, Absolute)
      0x75, 0x03,        //   Report Size (3)
      0x95, 0x01,        //   Report Count (1)
      0x91, 0x01,        //   Output (Constant)
      0x05, 0x07,        //   Usage Page (Keyboard)
      0x19, 0x00,        //   Usage Minimum (0)
      0x2A, 0xFF, 0x00,  //   Usage Maximum (255)
      0x15, 0x00,        //   Logical Minimum (0)
      0x26, 0xFF, 0x00,  //   Logical Maximum (255)
      0x75, 0x08,        //   Report Size (8)
      0x95, 0x06,        //   Report Count (6)
      0x81, 0x00,        //   Input (Data, Array, Absolute)
      0xC0,              // End Collection
  });
  return items;
}

std::vector<uint8_t> SystemCollection() {
  return {
      0x05, 0x01,              // Usage Page (Generic Desktop)
      0x09, 0x80,              // Usage (System Control)
      0xA1, 0x01,              // Collection (Application)
      0x85, kSystemReportId,   //   Report ID (2)
      0x19, 0x81,              //   Usage Minimum (System Power Down)
      0x29, 0x83,              //   Usage Maximum (System Wake Up)
      0x15, 0x00,              //   Logical Minimum (0)
      0x25, 0x01,              //   Logical Maximum (1)
      0x75, 0x01,              //   Report Size (1)
      0x95, 0x03,              //   Report Count (3)
      0x81, 0x02,              //   Input (Data, Variable, Absolute)
      0x95, 0x05,              //   Report Count (5)
      0x81, 0x01,              //   Input (Constant)
      0xC0,                    // End Collection
  };
}

}  // namespace

std::vector<uint8_t> BootInterfaceDescriptor() { return KeyboardCollection(false); }

std::vector<uint8_t> CompositeInterfaceDescriptor() {
  std::vector<uint8_t> items = KeyboardCollection(true);
  const std::vector<uint8_t> system = SystemCollection();
  const std::vector<uint8_t> firmware = sim::KeyboardReportDescriptor();
  items.insert(items.end(), system.begin(), system.end());
  items.insert(items.end(), firmware.begin(), firmware.end());
  return items;
}

std::vector<uint8_t> BootKeyReport(uint8_t usage) {
  std::vector<uint8_t> report(kKeyReportSize, 0);
  report[kKeyAt] = usage;
  return report;
}

std::vector<uint8_t> CompositeKeyReport(uint8_t usage) {
  std::vector<uint8_t> report = BootKeyReport(usage);
  report.insert(report.begin(), kKeyboardReportId);
  return report;
}

std::vector<uint8_t> SystemReport(uint8_t bits) { return {kSystemReportId, bits}; }

}  // namespace mvk::uhid
