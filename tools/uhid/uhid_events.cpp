/*
 * Builds the byte records written to the kernel's uhid device and parses the records read back
 * from it. Each record is a 4-byte little-endian type followed by a payload whose fields sit at
 * the fixed offsets below. Every encoder starts from a zero-filled record sized for its payload,
 * so any field it does not write, such as text padding, stays zero. The Put and Get helpers index
 * without bounds checks, so callers size the record or check the payload length first.
 * DecodeKernelEvent reads the type and passes the payload to the decoder for that type; types
 * without one come back with only their type set.
 */
#include "tools/uhid/uhid_events.h"

#include <algorithm>

namespace mvk::uhid {
namespace {

// Offsets inside each event's payload, which follows the 4-byte type.
constexpr std::size_t kPayload = 4;
// Offsets are relative to the payload start, so each write adds kPayload; for example, the
// descriptor of a create record begins at byte 4 + 276 = 280 of the record.
constexpr std::size_t kCreateName = 0;
constexpr std::size_t kCreatePhys = 128;
constexpr std::size_t kCreateNameSize = 128;
constexpr std::size_t kCreatePhysSize = 64;
constexpr std::size_t kCreateDescriptorSize = 256;
constexpr std::size_t kCreateBus = 258;
constexpr std::size_t kCreateVendor = 260;
constexpr std::size_t kCreateProduct = 264;
constexpr std::size_t kCreateVersion = 268;
constexpr std::size_t kCreateCountry = 272;
constexpr std::size_t kCreateDescriptor = 276;
constexpr std::size_t kInputSize = 0;
constexpr std::size_t kInputData = 2;
constexpr std::size_t kOutputData = 0;
constexpr std::size_t kOutputSize = 4096;
constexpr std::size_t kOutputEnd = 4099;
constexpr std::size_t kRequestId = 0;
constexpr std::size_t kGetReportEnd = 6;
constexpr std::size_t kReplyError = 4;
constexpr std::size_t kGetReplySize = 6;
constexpr std::size_t kGetReplyEnd = 8;
constexpr std::size_t kSetReplyEnd = 6;
constexpr std::size_t kSetReportSize = 6;
constexpr std::size_t kSetReportData = 8;
// The kernel refuses descriptors above this size.
constexpr std::size_t kDescriptorMax = 4096;

// Low byte first: the value 0x1234 puts 0x34 at `at` and 0x12 at `at + 1`.
void Put16(Bytes& to, std::size_t at, uint16_t value) {
  to[at] = static_cast<uint8_t>(value);
  to[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes& to, std::size_t at, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    to[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// Reverses Put16: the bytes 0x34, 0x12 read back as 0x1234.
uint16_t Get16(std::span<const uint8_t> from, std::size_t at) {
  return static_cast<uint16_t>(from[at] | (from[at + 1] << 8));
}

uint32_t Get32(std::span<const uint8_t> from, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(from[at + i]) << (8 * i);
  }
  return value;
}

// A zeroed event of `payloadSize` bytes after its type.
Bytes Event(uint32_t type, std::size_t payloadSize) {
  // The zero fill is what gives PutText its terminating zero and leaves unwritten fields at zero.
  Bytes event(kPayload + payloadSize, 0);
  Put32(event, 0, type);
  return event;
}

// Copies a text into a fixed field, cut so that a terminating zero remains.
void PutText(Bytes& to, std::size_t at, std::size_t size, const std::string& text) {
  // At most size - 1 bytes are copied. A 100-character text in a 64-byte field copies 63 bytes,
  // and byte 63 keeps the zero from Event; an empty text copies nothing.
  const std::size_t length = std::min(text.size(), size - 1);
  std::copy_n(text.begin(), length, to.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

Bytes CreateEvent(const DeviceIdentity& identity, std::span<const uint8_t> descriptor) {
  // A refused descriptor yields an empty record, which Send rejects without writing.
  if (descriptor.empty() || descriptor.size() > kDescriptorMax) {
    return {};
  }
  // The record grows with the descriptor: 60 descriptor bytes give 4 + 276 + 60 = 340 bytes.
  Bytes event = Event(kCreate2, kCreateDescriptor + descriptor.size());
  PutText(event, kPayload + kCreateName, kCreateNameSize, identity.name);
  PutText(event, kPayload + kCreatePhys, kCreatePhysSize, identity.phys);
  // The cast cannot truncate, because the check above caps the size at 4096.
  Put16(event, kPayload + kCreateDescriptorSize, static_cast<uint16_t>(descriptor.size()));
  Put16(event, kPayload + kCreateBus, kBusUsb);
  Put32(event, kPayload + kCreateVendor, identity.vendor);
  Put32(event, kPayload + kCreateProduct, identity.product);
  Put32(event, kPayload + kCreateVersion, identity.version);
  Put32(event, kPayload + kCreateCountry, 0);
  std::ranges::copy(descriptor, event.begin() + kPayload + kCreateDescriptor);
  return event;
}

Bytes DestroyEvent() { return Event(kDestroy, 0); }

Bytes InputEvent(std::span<const uint8_t> report) {
  // The same empty-record rule applies to reports: nothing over kDataMax and nothing empty is
  // encoded.
  if (report.empty() || report.size() > kDataMax) {
    return {};
  }
  // An 8-byte report gives 4 + 2 + 8 = 14 bytes, with the size at payload byte 0 and the data from
  // byte 2.
  Bytes event = Event(kInput2, kInputData + report.size());
  Put16(event, kPayload + kInputSize, static_cast<uint16_t>(report.size()));
  std::ranges::copy(report, event.begin() + kPayload + kInputData);
  return event;
}

Bytes GetReportReplyEvent(uint32_t requestId, uint16_t error) {
  // Twelve bytes in all: request id, error, and a data size of 0, so no report data follows.
  Bytes event = Event(kGetReportReply, kGetReplyEnd);
  Put32(event, kPayload + kRequestId, requestId);
  Put16(event, kPayload + kReplyError, error);
  Put16(event, kPayload + kGetReplySize, 0);
  return event;
}

// Ten bytes in all: request id and error, with no size field.
Bytes SetReportReplyEvent(uint32_t requestId, uint16_t error) {
  Bytes event = Event(kSetReportReply, kSetReplyEnd);
  Put32(event, kPayload + kRequestId, requestId);
  Put16(event, kPayload + kReplyError, error);
  return event;
}

namespace {

std::optional<KernelEvent> DecodeOutput(KernelEvent event, std::span<const uint8_t> payload) {
  // The payload must reach kOutputEnd before the size stored after the data area can be read.
  if (payload.size() < kOutputEnd) {
    return std::nullopt;
  }
  const std::size_t size = Get16(payload, kOutputSize);
  // With at least 4099 payload bytes and a size of at most 4096, the copied range always stays
  // inside the payload.
  if (size > kDataMax) {
    return std::nullopt;
  }
  event.report.assign(payload.begin() + kOutputData, payload.begin() + kOutputData + size);
  return event;
}

std::optional<KernelEvent> DecodeGetReport(KernelEvent event, std::span<const uint8_t> payload) {
  // Only the request id is read from this event.
  if (payload.size() < kGetReportEnd) {
    return std::nullopt;
  }
  event.requestId = Get32(payload, kRequestId);
  return event;
}

std::optional<KernelEvent> DecodeSetReport(KernelEvent event, std::span<const uint8_t> payload) {
  if (payload.size() < kSetReportData) {
    return std::nullopt;
  }
  event.requestId = Get32(payload, kRequestId);
  const std::size_t size = Get16(payload, kSetReportSize);
  // The data must actually be present: a size of 10 needs a payload of at least 8 + 10 = 18 bytes.
  if (size > kDataMax || payload.size() < kSetReportData + size) {
    return std::nullopt;
  }
  event.report.assign(payload.begin() + kSetReportData, payload.begin() + kSetReportData + size);
  return event;
}

}  // namespace

std::optional<KernelEvent> DecodeKernelEvent(std::span<const uint8_t> bytes) {
  // A record too short to hold its type gives nullopt.
  if (bytes.size() < kPayload) {
    return std::nullopt;
  }
  KernelEvent event;
  event.type = Get32(bytes, 0);
  const std::span<const uint8_t> payload = bytes.subspan(kPayload);
  switch (event.type) {
    case kOutput:
      return DecodeOutput(std::move(event), payload);
    case kGetReport:
      return DecodeGetReport(std::move(event), payload);
    case kSetReport:
      return DecodeSetReport(std::move(event), payload);
    default:
      // Start, stop, open, close and any unknown type carry nothing that is read here, so only the
      // type is set.
      return event;
  }
}

}  // namespace mvk::uhid
