// The uhid messages are compared with the kernel's own record layout, so an
// offset that drifts from the kernel's header fails here, not in a VM.
#include <linux/uhid.h>

#include <gtest/gtest.h>

#include <cstring>

#include "tools/uhid/uhid_events.h"

namespace mvk::uhid {
namespace {

// Copies the encoded bytes over a zeroed kernel record, so a shorter encoding reads with zeros
// after it. An encoding longer than the record fails the check and is cut to fit.
uhid_event AsKernelRecord(const Bytes& bytes) {
  uhid_event record{};
  EXPECT_LE(bytes.size(), sizeof record);
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  return record;
}

// Pins the encoder's record size to the kernel struct's, so both sides agree on where each record
// ends.
TEST(UhidEvents, RecordSizeIsTheKernels) { EXPECT_EQ(kEventSize, sizeof(uhid_event)); }

TEST(UhidEvents, CreateCarriesIdentityAndDescriptor) {
  const uint8_t descriptor[] = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0};
  // Bus is not among the inputs, yet the record must still say USB.
  const Bytes bytes = CreateEvent(
      {.name = "Board", .phys = "p/input1", .vendor = 0x320F, .product = 0x505B, .version = 0x0102},
      descriptor);
  const uhid_event record = AsKernelRecord(bytes);
  EXPECT_EQ(record.type, UHID_CREATE2);
  EXPECT_STREQ(reinterpret_cast<const char*>(record.u.create2.name), "Board");
  EXPECT_STREQ(reinterpret_cast<const char*>(record.u.create2.phys), "p/input1");
  EXPECT_EQ(record.u.create2.rd_size, sizeof descriptor);
  EXPECT_EQ(record.u.create2.bus, BUS_USB);
  EXPECT_EQ(record.u.create2.vendor, 0x320Fu);
  EXPECT_EQ(record.u.create2.product, 0x505Bu);
  EXPECT_EQ(record.u.create2.version, 0x0102u);
  EXPECT_EQ(0, std::memcmp(record.u.create2.rd_data, descriptor, sizeof descriptor));
}

TEST(UhidEvents, LongNamesAreCutAndStayTerminated) {
  const uint8_t descriptor[] = {0xC0};
  const uhid_event record =
      AsKernelRecord(CreateEvent({.name = std::string(300, 'n'), .phys = std::string(90, 'p')},
                                 descriptor));
  // The kernel header gives name 128 bytes and phys 64, so the encoder keeps 127 and 63 characters
  // and leaves room for the terminating zero.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(record.u.create2.name)), 127u);
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(record.u.create2.phys)), 63u);
}

TEST(UhidEvents, OversizedPayloadsAreNotEncoded) {
  // One byte over the data limit is refused, and so is an empty descriptor, while input of exactly
  // kDataMax bytes is still encoded; refusal shows as an empty result.
  const Bytes huge(kDataMax + 1, 0x11);
  EXPECT_TRUE(CreateEvent({}, huge).empty());
  EXPECT_TRUE(CreateEvent({}, Bytes{}).empty());
  EXPECT_TRUE(InputEvent(huge).empty());
  EXPECT_FALSE(InputEvent(Bytes(kDataMax, 0)).empty());
}

TEST(UhidEvents, InputAndRepliesMatchTheKernelLayout) {
  const uint8_t report[] = {4, 0xAA, 0xBB, 0xCC};
  const uhid_event input = AsKernelRecord(InputEvent(report));
  EXPECT_EQ(input.type, UHID_INPUT2);
  EXPECT_EQ(input.u.input2.size, sizeof report);
  EXPECT_EQ(0, std::memcmp(input.u.input2.data, report, sizeof report));

  // A reply carries the kernel's request id back unchanged along with an error code. The get reply
  // here has no report data, so its size is zero.
  const uhid_event get = AsKernelRecord(GetReportReplyEvent(0x01020304, 5));
  EXPECT_EQ(get.type, UHID_GET_REPORT_REPLY);
  EXPECT_EQ(get.u.get_report_reply.id, 0x01020304u);
  EXPECT_EQ(get.u.get_report_reply.err, 5);
  EXPECT_EQ(get.u.get_report_reply.size, 0);

  const uhid_event set = AsKernelRecord(SetReportReplyEvent(77, 5));
  EXPECT_EQ(set.type, UHID_SET_REPORT_REPLY);
  EXPECT_EQ(set.u.set_report_reply.id, 77u);
  EXPECT_EQ(set.u.set_report_reply.err, 5);
}

// The raw bytes of a whole kernel record, as the tool would read them from uhid.
Bytes RecordBytes(const uhid_event& record) {
  const auto* first = reinterpret_cast<const uint8_t*>(&record);
  return Bytes(first, first + sizeof record);
}

TEST(UhidEvents, DecodesWhatTheKernelSends) {
  uhid_event output{};
  output.type = UHID_OUTPUT;
  output.u.output.size = 3;
  output.u.output.rtype = UHID_OUTPUT_REPORT;
  output.u.output.data[0] = 4;
  output.u.output.data[1] = 9;
  output.u.output.data[2] = 8;
  // The report is cut to the declared size of 3, not the full data array.
  const auto decoded = DecodeKernelEvent(RecordBytes(output));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->type, kOutput);
  EXPECT_EQ(decoded->report, (Bytes{4, 9, 8}));

  uhid_event get{};
  get.type = UHID_GET_REPORT;
  get.u.get_report.id = 0xDEADBEEF;
  const auto request = DecodeKernelEvent(RecordBytes(get));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->type, kGetReport);
  EXPECT_EQ(request->requestId, 0xDEADBEEFu);

  uhid_event set{};
  set.type = UHID_SET_REPORT;
  set.u.set_report.id = 12;
  set.u.set_report.size = 2;
  set.u.set_report.data[0] = 1;
  set.u.set_report.data[1] = 2;
  const auto setRequest = DecodeKernelEvent(RecordBytes(set));
  ASSERT_TRUE(setRequest);
  EXPECT_EQ(setRequest->requestId, 12u);
  EXPECT_EQ(setRequest->report, (Bytes{1, 2}));
}

TEST(UhidEvents, RefusesShortOrInconsistentRecords) {
  uhid_event output{};
  output.type = UHID_OUTPUT;
  // A declared size beyond the data array is refused, even in a full-length record.
  output.u.output.size = kDataMax + 1;
  EXPECT_FALSE(DecodeKernelEvent(RecordBytes(output)));
  output.u.output.size = 1;
  const Bytes cut = RecordBytes(output);
  // A record cut to 100 bytes is shorter than the output layout needs and is refused; two bytes
  // hold little more than the type.
  EXPECT_FALSE(DecodeKernelEvent(Bytes(cut.begin(), cut.begin() + 100)));
  EXPECT_FALSE(DecodeKernelEvent(Bytes{1, 0}));

  uhid_event set{};
  set.type = UHID_SET_REPORT;
  set.u.set_report.size = 10;
  const Bytes full = RecordBytes(set);
  // The set-report header is 4 bytes of type and 8 of id, number, kind and size. With size 10 the
  // record must reach 4 + 8 + 10 = 22 bytes, so 21 is refused and 22 is accepted.
  EXPECT_FALSE(DecodeKernelEvent(Bytes(full.begin(), full.begin() + 4 + 8 + 9)));
  EXPECT_TRUE(DecodeKernelEvent(Bytes(full.begin(), full.begin() + 4 + 8 + 10)));
}

}  // namespace
}  // namespace mvk::uhid
