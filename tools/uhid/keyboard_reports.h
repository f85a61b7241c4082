// What the keyboard looks like to the HID core: the report descriptors of
// its two interfaces and the input reports it types.
#pragma once

#include <cstdint>
#include <vector>

namespace mvk::uhid {

inline constexpr uint8_t kKeyboardReportId = 1;
inline constexpr uint8_t kSystemReportId = 2;

// Interface 0: a boot keyboard, reports without ids (8 bytes in, LEDs out).
std::vector<uint8_t> BootInterfaceDescriptor();
// Interface 1: a keyboard (report 1), a system control (report 2), then the
// keyboard firmware's command (report 4) and consumer (report 3) collections.
std::vector<uint8_t> CompositeInterfaceDescriptor();

// One key of the keyboard pressed (usage of the keyboard page), or every
// key up with usage 0, as interface 0 and interface 1 send it.
std::vector<uint8_t> BootKeyReport(uint8_t usage);
std::vector<uint8_t> CompositeKeyReport(uint8_t usage);
// The system-control bits (bit 0 power down, 1 sleep, 2 wake up).
std::vector<uint8_t> SystemReport(uint8_t bits);

}  // namespace mvk::uhid
