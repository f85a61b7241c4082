// The messages exchanged with the kernel through /dev/uhid, encoded and
// decoded byte by byte (little-endian, as on every machine this runs on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mvk::uhid {

using Bytes = std::vector<uint8_t>;

// Event types of the uhid interface (the numbers are the kernel's).
inline constexpr uint32_t kDestroy = 1;
inline constexpr uint32_t kStart = 2;
inline constexpr uint32_t kStop = 3;
inline constexpr uint32_t kOpen = 4;
inline constexpr uint32_t kClose = 5;
inline constexpr uint32_t kOutput = 6;
inline constexpr uint32_t kGetReport = 9;
inline constexpr uint32_t kGetReportReply = 10;
inline constexpr uint32_t kCreate2 = 11;
inline constexpr uint32_t kInput2 = 12;
inline constexpr uint32_t kSetReport = 13;
inline constexpr uint32_t kSetReportReply = 14;

inline constexpr uint16_t kBusUsb = 0x03;
inline constexpr std::size_t kDataMax = 4096;
// The size of the kernel's event record: a read asks for this much.
inline constexpr std::size_t kEventSize = 4380;

struct DeviceIdentity {
  std::string name;
  std::string phys;
  uint16_t vendor = 0;
  uint16_t product = 0;
  uint16_t version = 0;
};

// Requests to the kernel. Empty when the descriptor or report does not fit.
Bytes CreateEvent(const DeviceIdentity& identity, std::span<const uint8_t> descriptor);
Bytes DestroyEvent();
Bytes InputEvent(std::span<const uint8_t> report);
Bytes GetReportReplyEvent(uint32_t requestId, uint16_t error);
Bytes SetReportReplyEvent(uint32_t requestId, uint16_t error);

// What the kernel sent: an output report, a report request to answer, or a
// notice (start, stop, open, close) that needs no answer.
struct KernelEvent {
  uint32_t type = 0;
  Bytes report;         // output and set-report data
  uint32_t requestId = 0;  // get-report and set-report
};

// Nullopt when the bytes are shorter than the event's type needs or a
// length inside them is out of range.
std::optional<KernelEvent> DecodeKernelEvent(std::span<const uint8_t> bytes);

}  // namespace mvk::uhid
