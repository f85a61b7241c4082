/*
 * Tests SimulatedHidBackend, an in-memory HID backend that plugged ScriptedHidDevice objects sit
 * behind. Enumerate lists one path per top-level collection, in the form sim:name&vid_&pid_&colNN,
 * and Open accepts only such a path. It returns a HidConnection whose Read gets the device's input
 * reports that carry its collection's report ids, and whose Write passes reports to the device's
 * responder. Stop, DiscardInput and unplugging change what waiting and later calls return. The
 * fixture plugs a two-collection keyboard before each test.
 */
#include "platform/simulated_hid.h"

#include <gtest/gtest.h>

#include <future>

#include "support/hid_descriptors.h"
#include "support/scripted_hid_device.h"

namespace mvk {
namespace {

using test::ScriptedHidDevice;

// Open options with read and write access. The fields are positional, and the tests vary the first
// two to mean read and write.
constexpr HidOpenOptions kReadWrite{true, true, true, false};
// Paths of the keyboard's two collections: the reads below show col01 gets report id 3 and col02
// report id 4.
constexpr const char* kConsumerPath = "sim:kb&vid_320f&pid_505b&col01";
constexpr const char* kCommandPath = "sim:kb&vid_320f&pid_505b&col02";

// Builds a report of `length` bytes set to `fill`, with the report id as its first byte. length
// must be at least 1.
std::vector<uint8_t> Report(uint8_t id, std::size_t length, uint8_t fill = 0) {
  std::vector<uint8_t> report(length, fill);
  report[0] = id;
  return report;
}

class SimulatedHidTest : public testing::Test {
 protected:
  void SetUp() override { backend_.Plug(keyboard_); }

  std::unique_ptr<HidConnection> Open(const std::string& path,
                                      const HidOpenOptions& options = kReadWrite) {
    auto connection = backend_.Open(path, options);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    // Callers check the pointer again.
    EXPECT_NE(connection, nullptr) << path;
    return connection;
  }

  static HidIoStatus ReadInto(HidConnection& connection, std::vector<uint8_t>& out,
                              uint32_t timeoutMs) {
    // Reads into a 64-byte buffer, then shrinks it to the bytes received, so a timeout leaves it
    // empty.
    out.assign(64, 0);
    std::size_t got = 0;
    const HidIoStatus status = connection.Read(out, got, timeoutMs);
    out.resize(got);
    return status;
  }

  std::shared_ptr<ScriptedHidDevice> keyboard_ =
      std::make_shared<ScriptedHidDevice>("kb", test::KeyboardCompositeDescriptor());
  SimulatedHidBackend backend_;
};

TEST_F(SimulatedHidTest, ListsOneNumberedPathPerCollection) {
  // Attributes given explicitly appear in the path as four lower-case hex digits.
  backend_.Plug(std::make_shared<ScriptedHidDevice>("boot", test::BootKeyboardDescriptor(),
                                                    HidAttributes{0x1A2B, 0x00CD, 1}));
  // Neither a second device of a taken name nor one without a usable
  // descriptor adds paths.
  backend_.Plug(std::make_shared<ScriptedHidDevice>("kb", test::BootKeyboardDescriptor()));
  // This descriptor yields no usable collection, so the device adds no path.
  backend_.Plug(std::make_shared<ScriptedHidDevice>("broken", std::vector<uint8_t>{0xC0}));
  const std::vector<std::string> expected = {kConsumerPath, kCommandPath,
                                             "sim:boot&vid_1a2b&pid_00cd&col01"};
  // Paths are listed in plug order, and the second device named kb adds nothing.
  EXPECT_EQ(backend_.Enumerate(), expected);

  backend_.SetEnumerationFails(true);
  // A failed enumeration gives no value, which is not the same as an empty list.
  EXPECT_FALSE(backend_.Enumerate().has_value());
  backend_.SetEnumerationFails(false);
  EXPECT_EQ(backend_.Enumerate(), expected);
}

TEST_F(SimulatedHidTest, OpensOnlyPathsItListed) {
  // Refused in turn: a bare name, a collection the device lacks, another product id, a collection
  // number that is not numeric, an unknown device, and an empty path.
  for (const char* path : {"sim:kb", "sim:kb&vid_320f&pid_505b&col03",
                           "sim:kb&vid_320f&pid_505c&col01", "sim:kb&vid_320f&pid_505b&col1x",
                           "sim:other&vid_320f&pid_505b&col01", ""}) {
    EXPECT_EQ(backend_.Open(path, kReadWrite), nullptr) << path;
  }
  const auto command = Open(kCommandPath);
  ASSERT_NE(command, nullptr);
  // col02 is the zero-based collection index 1.
  EXPECT_EQ(command->CollectionIndex(), 1u);
  EXPECT_EQ(command->Attributes().productId, 0x505B);
  // Each connection reports the device's whole descriptor, not just its own collection.
  EXPECT_EQ(command->ReportDescriptor(), test::KeyboardCompositeDescriptor());
}

TEST_F(SimulatedHidTest, EachCollectionReadsOnlyItsOwnReports) {
  const auto consumer = Open(kConsumerPath);
  const auto command = Open(kCommandPath);
  keyboard_->SendInput({3, 0x01, 0x04, 0, 0});
  keyboard_->SendInput(Report(4, 64, 0xAB));

  std::vector<uint8_t> got;
  EXPECT_EQ(ReadInto(*consumer, got, 1000), HidIoStatus::Ok);
  EXPECT_EQ(got, (std::vector<uint8_t>{3, 0x01, 0x04, 0, 0}));
  // With nothing queued, a zero timeout returns TimedOut at once.
  EXPECT_EQ(ReadInto(*consumer, got, 0), HidIoStatus::TimedOut);
  EXPECT_TRUE(got.empty());

  // A buffer shorter than the report receives its head.
  std::vector<uint8_t> head(8, 0);
  std::size_t transferred = 0;
  // Eight bytes of the 64-byte report fill the buffer exactly.
  EXPECT_EQ(command->Read(head, transferred, 1000), HidIoStatus::Ok);
  EXPECT_EQ(transferred, 8u);
  EXPECT_EQ(head, Report(4, 8, 0xAB));
  // The rest of a cut report is dropped, not left for the next read.
  EXPECT_EQ(ReadInto(*command, got, 0), HidIoStatus::TimedOut);
}

TEST_F(SimulatedHidTest, WritesReachTheDeviceWhoseRepliesReachTheReader) {
  const auto command = Open(kCommandPath);
  // EchoReply makes the device answer each write by sending it back as input.
  keyboard_->SetResponder(test::EchoReply);
  const std::vector<uint8_t> request = Report(4, 64, 0x5A);
  std::size_t written = 0;
  EXPECT_EQ(command->Write(request, written, 1000), HidIoStatus::Ok);
  EXPECT_EQ(written, 64u);
  EXPECT_EQ(keyboard_->Writes(), std::vector<std::vector<uint8_t>>{request});
  std::vector<uint8_t> got;
  EXPECT_EQ(ReadInto(*command, got, 1000), HidIoStatus::Ok);
  EXPECT_EQ(got, request);

  // Refused: longer than the output report, a report id of another
  // collection, a device that fails the write, a handle without write access.
  EXPECT_EQ(command->Write(Report(4, 65), written, 1000), HidIoStatus::Failed);
  EXPECT_EQ(command->Write(Report(3, 64), written, 1000), HidIoStatus::Failed);
  // A refused write reports zero bytes written.
  EXPECT_EQ(written, 0u);
  keyboard_->SetWritesFail(true);
  EXPECT_EQ(command->Write(request, written, 1000), HidIoStatus::Failed);
  keyboard_->SetWritesFail(false);
  const auto readOnly = Open(kCommandPath, {true, false, true, false});
  EXPECT_EQ(readOnly->Write(request, written, 1000), HidIoStatus::Failed);
  const auto writeOnly = Open(kCommandPath, {false, true, true, false});
  // A handle without read access fails at once instead of timing out.
  EXPECT_EQ(ReadInto(*writeOnly, got, 0), HidIoStatus::Failed);
}

TEST_F(SimulatedHidTest, StopEndsEveryWaitingAndLaterCall) {
  const auto command = Open(kCommandPath);
  const auto waitForever = [&command] {
    std::vector<uint8_t> buffer;
    return ReadInto(*command, buffer, kHidWaitForever);
  };
  // Two readers wait on one connection, and Stop must wake both of them, not just one.
  auto first = std::async(std::launch::async, waitForever);
  auto second = std::async(std::launch::async, waitForever);
  command->Stop();
  EXPECT_EQ(first.get(), HidIoStatus::Stopped);
  EXPECT_EQ(second.get(), HidIoStatus::Stopped);

  std::vector<uint8_t> got;
  keyboard_->SendInput(Report(4, 64, 1));
  // Stop holds for later calls: a queued report is not returned, and the write below never reaches
  // the device.
  EXPECT_EQ(ReadInto(*command, got, kHidWaitForever), HidIoStatus::Stopped);
  std::size_t written = 0;
  EXPECT_EQ(command->Write(Report(4, 64), written, 1000), HidIoStatus::Stopped);
  EXPECT_TRUE(keyboard_->Writes().empty());
}

TEST_F(SimulatedHidTest, AFullInputQueueDropsTheNewReportAsTheKernelDoes) {
  const auto command = Open(kCommandPath);
  constexpr int kSent = 70;  // more than one open's queue holds
  for (int i = 0; i < kSent; ++i) {
    keyboard_->SendInput(Report(4, 64, static_cast<uint8_t>(i)));
  }
  std::vector<uint8_t> got;
  int kept = 0;
  while (ReadInto(*command, got, 0) == HidIoStatus::Ok) {
    EXPECT_EQ(got, Report(4, 64, static_cast<uint8_t>(kept))) << "the oldest stay, in order";
    ++kept;
  }
  // The first 64 reports are kept and the last 6 of the 70 are dropped.
  EXPECT_EQ(kept, 64);
  // Room again: the next report is queued.
  keyboard_->SendInput(Report(4, 64, 0xAA));
  EXPECT_EQ(ReadInto(*command, got, 0), HidIoStatus::Ok);
  EXPECT_EQ(got, Report(4, 64, 0xAA));
}

TEST_F(SimulatedHidTest, DiscardInputDropsPendingReports) {
  const auto command = Open(kCommandPath);
  keyboard_->SendInput(Report(4, 64, 1));
  keyboard_->SendInput(Report(4, 64, 2));
  command->DiscardInput();
  std::vector<uint8_t> got;
  EXPECT_EQ(ReadInto(*command, got, 0), HidIoStatus::TimedOut);
  keyboard_->SendInput(Report(4, 64, 3));
  // Reports that arrive after the discard are queued as usual.
  EXPECT_EQ(ReadInto(*command, got, 0), HidIoStatus::Ok);
  EXPECT_EQ(got, Report(4, 64, 3));
}

TEST_F(SimulatedHidTest, UnplugFailsWaitingAndLaterCalls) {
  const auto command = Open(kCommandPath);
  auto waiting = std::async(std::launch::async, [&] {
    std::vector<uint8_t> buffer;
    return ReadInto(*command, buffer, kHidWaitForever);
  });
  // Unplugging ends a read that would wait forever, with Failed and not Stopped.
  keyboard_->UnplugSelf();
  EXPECT_EQ(waiting.get(), HidIoStatus::Failed);
  EXPECT_FALSE(keyboard_->IsAttached());
  // With its only device gone the backend lists no paths.
  EXPECT_EQ(backend_.Enumerate(), std::vector<std::string>{});
  EXPECT_EQ(backend_.Open(kCommandPath, kReadWrite), nullptr);
  std::size_t written = 0;
  EXPECT_EQ(command->Write(Report(4, 64), written, 1000), HidIoStatus::Failed);

  // Plugged in again it is a new device to its old paths.
  backend_.Plug(keyboard_);
  EXPECT_TRUE(keyboard_->IsAttached());
  // Plugging the device in again allows new opens, but the connection from before the unplug keeps
  // failing.
  EXPECT_NE(backend_.Open(kCommandPath, kReadWrite), nullptr);
  std::vector<uint8_t> got;
  EXPECT_EQ(ReadInto(*command, got, 0), HidIoStatus::Failed);
}

TEST_F(SimulatedHidTest, DeviceMayAnswerAndUnplugFromInsideAWrite) {
  const auto command = Open(kCommandPath);
  // The responder runs inside Write, sends the request back as input and then unplugs the device.
  keyboard_->SetResponder([this](std::span<const uint8_t> request) {
    keyboard_->SendInput({request.begin(), request.end()});
    keyboard_->UnplugSelf();
    return ScriptedHidDevice::Reply{};
  });
  std::size_t written = 0;
  // The write itself succeeds, because the device accepted it before unplugging.
  EXPECT_EQ(command->Write(Report(4, 64), written, 1000), HidIoStatus::Ok);
  std::vector<uint8_t> got;
  // The echoed report goes with the unplug, so the read fails instead of returning it.
  EXPECT_EQ(ReadInto(*command, got, 1000), HidIoStatus::Failed);
  EXPECT_FALSE(keyboard_->IsAttached());
}

}  // namespace
}  // namespace mvk
