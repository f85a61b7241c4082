// The keyboard behind uhid, with a socket pair standing in for /dev/uhid:
// what the tool writes is decoded as the kernel would, and the kernel's
// events are fed back to it.
#include <linux/uhid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "protocol/packet.h"
#include "sim/simulated_keyboard.h"
#include "tools/uhid/keyboard_reports.h"
#include "tools/uhid/uhid_events.h"
#include "tools/uhid/uhid_keyboard.h"

namespace mvk::uhid {
namespace {

// The command code these tests send; the reply test checks that it is echoed back.
constexpr uint8_t kReadSettingsCommand = 3;

// Stands in for /dev/uhid. One end of a packet socket pair is handed to the tool as its file
// descriptor, and the other end is read and written as the kernel would. SOCK_SEQPACKET keeps each
// record a separate message, so one recv returns exactly one event. Only the kernel end is closed
// here.
struct FakeKernel {
  int tool = -1;
  int kernel = -1;
  FakeKernel() {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    tool = pair[0];
    kernel = pair[1];
  }
  ~FakeKernel() { ::close(kernel); }

  // The next event the tool wrote, zero-extended as the kernel reads it.
  uhid_event Next() const {
    uhid_event record{};
    // A shorter message leaves the rest of the zeroed record in place. With nothing queued, recv
    // returns -1 and the check fails.
    EXPECT_GT(::recv(kernel, &record, sizeof record, MSG_DONTWAIT), 0);
    return record;
  }
  bool Empty() const {
    uhid_event record{};
    // Peeks without blocking and consumes nothing; a negative result means no message is waiting.
    return ::recv(kernel, &record, sizeof record, MSG_DONTWAIT | MSG_PEEK) < 0;
  }
  void Send(const uhid_event& record) const {
    EXPECT_EQ(::send(kernel, &record, sizeof record, 0), static_cast<ssize_t>(sizeof record));
  }
};

// Member order matters: the firmware and both fake kernels are built before device_, which takes
// their tool ends, and are destroyed after it.
class UhidKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(device_.Plug(error)) << error;
    // Plugging writes one create record to each interface; reading both here leaves each queue
    // empty for the test that follows.
    const uhid_event bootCreate = boot_.Next();
    const uhid_event compositeCreate = composite_.Next();
    ASSERT_EQ(bootCreate.type, UHID_CREATE2);
    ASSERT_EQ(compositeCreate.type, UHID_CREATE2);
    ASSERT_EQ(compositeCreate.u.create2.rd_size, CompositeInterfaceDescriptor().size());
  }

  // Delivers one output report as the kernel would, then has the device handle that interface's
  // single pending event. This keeps each test synchronous, with no event loop.
  void Write(const FakeKernel& to, Interface which, std::span<const uint8_t> report) {
    uhid_event output{};
    output.type = UHID_OUTPUT;
    output.u.output.size = static_cast<uint16_t>(report.size());
    output.u.output.rtype = UHID_OUTPUT_REPORT;
    std::memcpy(output.u.output.data, report.data(), report.size());
    to.Send(output);
    device_.HandleKernelEvent(which);
  }

  static Packet ReadSettingsRequest() {
    Packet request{};
    request[packet::kReportId] = kPacketReportId;
    request[packet::kCommand] = kReadSettingsCommand;
    ChecksumPacket(request);
    return request;
  }

  sim::SimulatedKeyboard keyboard_;
  FakeKernel boot_;
  FakeKernel composite_;
  UhidKeyboard device_{keyboard_, boot_.tool, composite_.tool};
};

TEST_F(UhidKeyboardTest, CommandWrittenToCompositeIsAnsweredThere) {
  Write(composite_, Interface::Composite, ReadSettingsRequest());
  const uhid_event reply = composite_.Next();
  ASSERT_EQ(reply.type, UHID_INPUT2);
  ASSERT_EQ(reply.u.input2.size, kPacketSize);
  EXPECT_EQ(reply.u.input2.data[packet::kReportId], kPacketReportId);
  EXPECT_EQ(reply.u.input2.data[packet::kCommand], kReadSettingsCommand);
  EXPECT_EQ(CheckReplyStatus(std::span<const uint8_t, kPacketSize>(reply.u.input2.data, kPacketSize)),
            kResultOk);
  EXPECT_EQ(keyboard_.PacketCount(), 1);
  EXPECT_TRUE(boot_.Empty());
}

// An LED report on the composite keyboard id, a boot LED report, and a full command packet on the
// boot interface must all be dropped: none reaches the firmware and none is answered.
TEST_F(UhidKeyboardTest, OnlyCommandReportsOfTheCompositeReachTheFirmware) {
  const uint8_t led[] = {kKeyboardReportId, 0x02};
  Write(composite_, Interface::Composite, led);
  const uint8_t bootLed[] = {0x02};
  Write(boot_, Interface::Boot, bootLed);
  const Packet request = ReadSettingsRequest();
  Write(boot_, Interface::Boot, request);
  EXPECT_EQ(keyboard_.PacketCount(), 0);
  EXPECT_TRUE(composite_.Empty());
  EXPECT_TRUE(boot_.Empty());
}

TEST_F(UhidKeyboardTest, ReportRequestsAreAnsweredWithAnError) {
  uhid_event get{};
  get.type = UHID_GET_REPORT;
  get.u.get_report.id = 41;
  composite_.Send(get);
  device_.HandleKernelEvent(Interface::Composite);
  const uhid_event getReply = composite_.Next();
  EXPECT_EQ(getReply.type, UHID_GET_REPORT_REPLY);
  EXPECT_EQ(getReply.u.get_report_reply.id, 41u);
  // Only a nonzero error is required, but the reply must carry the request's id back on the
  // interface it came from.
  EXPECT_NE(getReply.u.get_report_reply.err, 0);

  uhid_event set{};
  set.type = UHID_SET_REPORT;
  set.u.set_report.id = 42;
  boot_.Send(set);
  device_.HandleKernelEvent(Interface::Boot);
  const uhid_event setReply = boot_.Next();
  EXPECT_EQ(setReply.type, UHID_SET_REPORT_REPLY);
  EXPECT_EQ(setReply.u.set_report_reply.id, 42u);
  EXPECT_NE(setReply.u.set_report_reply.err, 0);
}

TEST_F(UhidKeyboardTest, EventsAndNoiseArriveAsInputReports) {
  // One firmware event arrives as a consumer-report press and then a release, with the usage read
  // little-endian from bytes 1 and 2.
  keyboard_.SendEvent(sim::kEventLightingChanged);
  const uhid_event press = composite_.Next();
  const uhid_event release = composite_.Next();
  ASSERT_EQ(press.type, UHID_INPUT2);
  EXPECT_EQ(press.u.input2.data[0], sim::kConsumerReportId);
  EXPECT_EQ(press.u.input2.data[1] | (press.u.input2.data[2] << 8), sim::kEventLightingChanged);
  EXPECT_EQ(release.u.input2.data[1] | (release.u.input2.data[2] << 8), 0);

  // Noise goes to both interfaces: the boot report has no id and holds the key at byte 2, while
  // the composite report holds it at byte 3, after its id byte.
  device_.TypeNoise(0x68);
  const uhid_event bootKey = boot_.Next();
  ASSERT_EQ(bootKey.type, UHID_INPUT2);
  EXPECT_EQ(bootKey.u.input2.size, BootKeyReport(0).size());
  EXPECT_EQ(bootKey.u.input2.data[2], 0x68);
  const uhid_event compositeKey = composite_.Next();
  EXPECT_EQ(compositeKey.u.input2.data[0], kKeyboardReportId);
  EXPECT_EQ(compositeKey.u.input2.data[3], 0x68);
}

TEST_F(UhidKeyboardTest, UnplugDestroysBothAndSilencesTheFirmware) {
  device_.Unplug();
  EXPECT_EQ(boot_.Next().type, UHID_DESTROY);
  EXPECT_EQ(composite_.Next().type, UHID_DESTROY);
  EXPECT_FALSE(keyboard_.IsPlugged());
  // After an unplug, firmware events and typed noise produce nothing on either end.
  keyboard_.SendEvent(sim::kEventLightingChanged);
  device_.TypeNoise(0x68);
  EXPECT_TRUE(composite_.Empty());
  EXPECT_TRUE(boot_.Empty());

  std::string error;
  ASSERT_TRUE(device_.Plug(error));
  EXPECT_EQ(boot_.Next().type, UHID_CREATE2);
  EXPECT_EQ(composite_.Next().type, UHID_CREATE2);
  EXPECT_TRUE(keyboard_.IsPlugged());
}

TEST_F(UhidKeyboardTest, FirmwareUnplugFaultRemovesTheDevices) {
  // The fault fires on the next command, so the write removes both devices instead of being
  // answered.
  keyboard_.InjectFault(sim::Fault::Unplug);
  Write(composite_, Interface::Composite, ReadSettingsRequest());
  EXPECT_FALSE(device_.IsPlugged());
  EXPECT_EQ(composite_.Next().type, UHID_DESTROY);
  EXPECT_EQ(boot_.Next().type, UHID_DESTROY);
}

}  // namespace
}  // namespace mvk::uhid
