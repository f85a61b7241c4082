// Report descriptors shaped like those of real devices, written out byte by
// byte, for tests of the parser, the backends and the device object.
#pragma once

#include <cstdint>
#include <vector>

namespace mvk::test {

// The boot keyboard: 8 modifier bits, a reserved byte, six key slots in; five
// LED bits out. No report ids.
std::vector<uint8_t> BootKeyboardDescriptor();

// A consumer-control collection (page 0x0C, usage 0x01) with report id 3: two
// array slots of 16-bit usages 0 to 0x1FFF.
std::vector<uint8_t> ConsumerControlDescriptor();

// The keyboard's command collection (page 0xFF1C, usage 0x92) with report id
// 4: 63 data bytes in and 63 out.
std::vector<uint8_t> VendorCommandDescriptor();

// The keyboard's second interface: consumer control, then the command
// collection, in one descriptor.
std::vector<uint8_t> KeyboardCompositeDescriptor();

// Devices of other kinds, written from the HID usage tables, each shaped
// as such devices commonly are:
// A multi-touch screen: two fingers in nested logical collections, the
// contact count, a feature with the maximum count; then a vendor collection
// with a 256-byte feature report.
std::vector<uint8_t> TouchScreenDescriptor();
// A touch pad: a mouse collection, the touch pad with a finger, scan time,
// contact count and button, and a configuration collection whose features
// lie in nested logical and physical collections.
std::vector<uint8_t> TouchPadDescriptor();
// A keyboard with a 120-key bitmap, system control, consumer control and a
// vendor collection, all numbered, in one descriptor.
std::vector<uint8_t> MultiFunctionKeyboardDescriptor();
// A vendor dongle as receivers often describe themselves: an input before
// any collection, an application collection nested in another, a reserved
// item type, an unknown main item and a long item.
std::vector<uint8_t> VendorDongleDescriptor();

}  // namespace mvk::test
