/*
 * Tests CHidDevice over a SimulatedHidBackend wrapped in a RecordingHidBackend, with a scripted
 * composite keyboard that has a consumer and a command collection. EnumerateDevices fills a list
 * that NextDevicePath walks one path at a time. FreeDeviceList or a failed enumeration empties
 * that list. Open fills the attributes, capabilities and input data items that UnpackReport later
 * writes into. The tests also check what a failed open clears, how reads and writes move whole
 * reports, and that closing or reopening releases reads blocked on the device.
 */
#include "device/hid_device.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/simulated_hid.h"
#include "support/hid_descriptors.h"
#include "support/recording_hid_backend.h"
#include "support/scripted_hid_device.h"

namespace mvk {
namespace {

using test::ScriptedHidDevice;

constexpr HidOpenOptions kReadWrite{true, true, true, false};
// The simulator builds a path from the device name, vendor and product ids and collection number,
// as the pad path checked in the walk test shows.
constexpr const char* kConsumerPath = "sim:kb&vid_320f&pid_505b&col01";
constexpr const char* kCommandPath = "sim:kb&vid_320f&pid_505b&col02";

// A small gamepad: report 1 holds four buttons, padding, then X and Y as
// signed bytes.
std::vector<uint8_t> GamepadDescriptor() {
  return {
      0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x85, 0x01,  // Gamepad, report 1
      0x05, 0x09, 0x19, 0x01, 0x29, 0x04, 0x15, 0x00, 0x25, 0x01,
      0x75, 0x01, 0x95, 0x04, 0x81, 0x02,              // buttons 1 to 4
      0x95, 0x04, 0x81, 0x01,                          // padding
      0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F,
      0x75, 0x08, 0x95, 0x02, 0x81, 0x02,              // X, Y
      0xC0,
  };
}

class HidDeviceTest : public testing::Test {
 protected:
  // Plugged before each test, so the keyboard's two collections always head the enumeration.
  void SetUp() override { sim_.Plug(keyboard_); }

  std::shared_ptr<ScriptedHidDevice> keyboard_ =
      std::make_shared<ScriptedHidDevice>("kb", test::KeyboardCompositeDescriptor());
  SimulatedHidBackend sim_;
  test::RecordingHidBackend backend_{sim_};
  // Built on the recording layer so that tests can count the calls the device makes.
  CHidDevice device_{backend_};
};

TEST_F(HidDeviceTest, WalksTheListOfPathsInOrder) {
  for (int i = 0; i < 10; ++i) {
    sim_.Plug(std::make_shared<ScriptedHidDevice>("pad" + std::to_string(i), GamepadDescriptor(),
                                                  HidAttributes{0x1111, 0x2222, 1}));
  }
  ASSERT_TRUE(device_.EnumerateDevices());
  std::vector<std::string> walked;
  while (const auto path = device_.NextDevicePath()) {
    walked.push_back(*path);
  }
  // Two keyboard collections plus one for each of the ten pads; the keyboard comes first because
  // SetUp plugged it first.
  ASSERT_EQ(walked.size(), 12u);
  EXPECT_EQ(walked[0], kConsumerPath);
  EXPECT_EQ(walked[1], kCommandPath);
  EXPECT_EQ(walked[11], "sim:pad9&vid_1111&pid_2222&col01");

  ASSERT_TRUE(device_.EnumerateDevices());  // starts again from the first
  EXPECT_EQ(device_.NextDevicePath(), kConsumerPath);
  device_.FreeDeviceList();
  // Freeing the list ends the walk even though paths remained.
  EXPECT_FALSE(device_.NextDevicePath().has_value());

  sim_.SetEnumerationFails(true);
  EXPECT_FALSE(device_.EnumerateDevices());
  // A failed enumeration leaves no list behind from the success before it.
  EXPECT_FALSE(device_.NextDevicePath().has_value());
}

TEST_F(HidDeviceTest, NoDevicesGiveAnEmptyList) {
  keyboard_->UnplugSelf();
  // No devices is still a successful enumeration, unlike the failure above.
  EXPECT_TRUE(device_.EnumerateDevices());
  EXPECT_FALSE(device_.NextDevicePath().has_value());
}

TEST_F(HidDeviceTest, OpenDescribesTheCollection) {
  ASSERT_TRUE(device_.Open(kCommandPath, kReadWrite));
  EXPECT_TRUE(device_.IsOpen());
  EXPECT_EQ(device_.DevicePath(), kCommandPath);
  EXPECT_EQ(device_.Attributes().vendorId, 0x320F);
  const HidCaps caps = device_.Capabilities();
  EXPECT_EQ(caps.usagePage, 0xFF1C);
  EXPECT_EQ(caps.usage, 0x92);
  EXPECT_EQ(caps.inputReportByteLength, 64);
  EXPECT_EQ(caps.outputReportByteLength, 64);
  EXPECT_EQ(caps.featureReportByteLength, 0);
  EXPECT_EQ(caps.numberInputValueCaps, 1);
  EXPECT_EQ(caps.numberInputButtonCaps, 0);
  // The input buffer is sized to the collection's input report length, 64 here.
  EXPECT_EQ(device_.InputReportBuffer().size(), 64u);
  ASSERT_EQ(device_.InputDataItems().size(), 1u);
  EXPECT_FALSE(device_.InputDataItems()[0].isButtonData);
  EXPECT_EQ(device_.InputDataItems()[0].reportId, 4u);

  // Re-opening describes the new collection.
  ASSERT_TRUE(device_.Open(kConsumerPath, {true, false, true, false}));
  EXPECT_EQ(device_.Capabilities().usagePage, 0x0C);
  ASSERT_EQ(device_.InputDataItems().size(), 1u);
  const HidDataItem& item = device_.InputDataItems()[0];
  EXPECT_TRUE(item.isButtonData);
  EXPECT_EQ(item.maxUsageLength, 2u);
  // Usages are sized to maxUsageLength and zero-filled until a report is unpacked.
  EXPECT_EQ(item.usages, (std::vector<uint16_t>{0, 0}));
  EXPECT_EQ(item.status, kHidpStatusSuccess);
}

TEST_F(HidDeviceTest, FailedOpenLeavesTheDeviceClosed) {
  ASSERT_TRUE(device_.Open(kCommandPath, kReadWrite));
  // Failing on a new path also closes the collection that was open, so every getter below reads as
  // empty.
  EXPECT_FALSE(device_.Open("sim:none&vid_320f&pid_505b&col01", kReadWrite));
  EXPECT_FALSE(device_.IsOpen());
  EXPECT_EQ(device_.Capabilities().usagePage, 0);
  EXPECT_TRUE(device_.InputDataItems().empty());
  std::vector<uint8_t> buffer(64);
  std::size_t got = 7;
  EXPECT_FALSE(device_.Read(buffer, &got, 0));
  // The count is zeroed even when the read fails, replacing the 7 put there before.
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(device_.Close());
}

TEST_F(HidDeviceTest, PathsOfAnyLengthAreAccepted) {
  const std::string name(300, 'k');
  sim_.Plug(std::make_shared<ScriptedHidDevice>(name, test::VendorCommandDescriptor()));
  EXPECT_TRUE(device_.Open("sim:" + name + "&vid_320f&pid_505b&col01", kReadWrite));
  // This name was never plugged, so the open fails for want of a device, not because of the path's
  // length.
  EXPECT_FALSE(device_.Open("sim:" + std::string(400, 'x') + "&vid_320f&pid_505b&col01",
                            kReadWrite));
}

TEST_F(HidDeviceTest, ReadsAndWritesReports) {
  // The echo responder queues each written report for the next read.
  keyboard_->SetResponder(test::EchoReply);
  ASSERT_TRUE(device_.Open(kCommandPath, kReadWrite));
  std::vector<uint8_t> request(64, 0x21);
  request[0] = 4;
  std::size_t sent = 0;
  EXPECT_TRUE(device_.Write(request, &sent, 1000));
  EXPECT_EQ(sent, 64u);
  std::vector<uint8_t> reply(64);
  // A null count pointer is accepted when the caller needs only the data.
  EXPECT_TRUE(device_.Read(reply, nullptr, 1000));
  EXPECT_EQ(reply, request);
  std::size_t got = 9;
  EXPECT_FALSE(device_.Read(reply, &got, 0));  // nothing more: time-out
  EXPECT_EQ(got, 0u);
}

TEST_F(HidDeviceTest, CloseOrReopenEndsEveryWaitingReadAtOnce) {
  for (const bool reopen : {false, true}) {
    ASSERT_TRUE(device_.Open(kCommandPath, kReadWrite));
    const auto waitForever = [this] {
      std::vector<uint8_t> reply(64);
      return device_.Read(reply, nullptr, kHidWaitForever);
    };
    auto first = std::async(std::launch::async, waitForever);
    auto second = std::async(std::launch::async, waitForever);
    // The recorded call count grows over the whole fixture, so the second pass waits for four
    // calls: two from each pass's pair of reads.
    ASSERT_TRUE(backend_.WaitForCalls(reopen ? 4 : 2, std::chrono::seconds(30)));
    if (reopen) {
      EXPECT_TRUE(device_.Open(kConsumerPath, kReadWrite));
    } else {
      EXPECT_TRUE(device_.Close());
    }
    // Each blocked read must return false once the device is closed or replaced.
    EXPECT_FALSE(first.get()) << "reopen " << reopen;
    EXPECT_FALSE(second.get()) << "reopen " << reopen;
  }
}

TEST_F(HidDeviceTest, UnpacksButtonUsagesOfTheReportsId) {
  ASSERT_TRUE(device_.Open(kConsumerPath, {true, false, true, false}));
  // UnpackReport writes into the items, so the test works on a copy.
  std::vector<HidDataItem> items(device_.InputDataItems().begin(),
                                 device_.InputDataItems().end());
  const HidCollection& description = device_.Description();

  EXPECT_TRUE(CHidDevice::UnpackReport(std::vector<uint8_t>{4, 0x01, 0x04, 0, 0},
                                       HidReportKind::Input, items, description));
  // The report's first byte, 4, differs from this item's report id, so the call succeeds without
  // setting anything.
  EXPECT_FALSE(items[0].isDataSet);  // another report id: untouched

  const struct {
    std::vector<uint8_t> report;
    std::vector<uint16_t> usages;
  } rows[] = {
      {{3, 0x11, 0x18, 0x00, 0x00}, {0x1811, 0}},
      {{3, 0x01, 0x04, 0x02, 0x04}, {0x0401, 0x0402}},
      {{3, 0x00, 0x00, 0x00, 0x00}, {0, 0}},  // nothing pressed after a press
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(CHidDevice::UnpackReport(row.report, HidReportKind::Input, items, description));
    EXPECT_TRUE(items[0].isDataSet);
    EXPECT_EQ(items[0].usages, row.usages);
    EXPECT_EQ(items[0].status, kHidpStatusSuccess);
  }
}

TEST_F(HidDeviceTest, UnpacksSignedValuesAndStopsAtOneItCannotHave) {
  sim_.Plug(std::make_shared<ScriptedHidDevice>("pad", GamepadDescriptor(),
                                                HidAttributes{0x1111, 0x2222, 1}));
  ASSERT_TRUE(device_.Open("sim:pad&vid_1111&pid_2222&col01", {true, false, true, false}));
  std::vector<HidDataItem> items(device_.InputDataItems().begin(),
                                 device_.InputDataItems().end());
  ASSERT_EQ(items.size(), 3u);  // the buttons, X, Y
  EXPECT_EQ(items[1].usage, 0x30);
  EXPECT_EQ(items[2].usage, 0x31);
  const HidCollection& description = device_.Description();

  ASSERT_TRUE(CHidDevice::UnpackReport(std::vector<uint8_t>{1, 0x05, 0xFF, 0x10},
                                       HidReportKind::Input, items, description));
  // 0x05 has bits 0 and 2 set, so buttons 1 and 3 are reported, and the unused slots stay 0.
  EXPECT_EQ(items[0].usages, (std::vector<uint16_t>{1, 3, 0, 0}));
  EXPECT_EQ(items[1].value, 0xFFu);
  // The raw byte 0xFF is read as the signed value -1.
  EXPECT_EQ(items[1].scaledValue, -1);
  EXPECT_EQ(items[2].scaledValue, 16);

  // 0x80 lies outside -127..127: the raw value is had, the logical one is not.
  ASSERT_TRUE(CHidDevice::UnpackReport(std::vector<uint8_t>{1, 0x00, 0x80, 0x10},
                                       HidReportKind::Input, items, description));
  EXPECT_EQ(items[1].value, 0x80u);
  EXPECT_EQ(items[1].status, kHidpStatusNull);

  // Y lies past the end of a short report: X keeps what it got.
  for (HidDataItem& item : items) {
    // Cleared first, so the checks below see only what this short report sets.
    item.isDataSet = false;
  }
  // The call returns false because Y cannot be had, but X and the buttons are still filled in from
  // the bytes present.
  EXPECT_FALSE(CHidDevice::UnpackReport(std::vector<uint8_t>{1, 0x02, 0x05},
                                        HidReportKind::Input, items, description));
  EXPECT_EQ(items[0].usages, (std::vector<uint16_t>{2, 0, 0, 0}));
  EXPECT_EQ(items[1].scaledValue, 5);
  EXPECT_TRUE(items[1].isDataSet);
  EXPECT_EQ(items[2].status, kHidpStatusUsageNotFound);
  EXPECT_FALSE(items[2].isDataSet);
}

}  // namespace
}  // namespace mvk
