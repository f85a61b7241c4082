/*
 * Two things are tested: PathNumber, which reads the hex number that follows a key in a device
 * path, and OpenKeyboardCollection, which goes through an enumerated device list and keeps open
 * only the path whose collection has the wanted usage. The fixture plugs scripted devices into a
 * SimulatedHidBackend. A RecordingHidBackend in front of it records every open and can alias one
 * path to another, and CHidDevice enumerates through it. Find enumerates, tries to open, and frees
 * the list, in that order.
 */
#include "device/collection_match.h"

#include <gtest/gtest.h>

#include "platform/simulated_hid.h"
#include "support/hid_descriptors.h"
#include "support/recording_hid_backend.h"
#include "support/scripted_hid_device.h"

namespace mvk {
namespace {

using test::ScriptedHidDevice;

constexpr HidOpenOptions kReadWrite{true, true, true, false};

// The key matches in either case, and a path without the key gives 0, as does a key followed by no
// hex digits.
TEST(PathNumber, ReadsHexAfterTheKeyInAnyCase) {
  const struct {
    const char* path;
    const char* key;
    uint32_t number;
  } rows[] = {
      {"sim:kb&vid_320f&pid_505b&col02", "vid_", 0x320F},
      {"sim:kb&vid_320f&pid_505b&col02", "pid_", 0x505B},
      {"\\\\?\\HID#VID_320F&PID_505B&MI_01#7&1", "vid_", 0x320F},
      {"\\\\?\\HID#VID_320F&PID_505B&MI_01#7&1", "pid_", 0x505B},
      {"/dev/hidraw0", "vid_", 0},
      {"vid_&pid_505b", "vid_", 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PathNumber(row.path, row.key), row.number) << row.path << " " << row.key;
  }
}

class CollectionMatchTest : public testing::Test {
 protected:
  // The default attributes are the vendor and product ids that the paths of the matching keyboard
  // carry; tests pass other ids to plug devices that must not match.
  void Plug(const std::string& name, std::vector<uint8_t> descriptor,
            HidAttributes attributes = {0x320F, 0x505B, 1}) {
    sim_.Plug(std::make_shared<ScriptedHidDevice>(name, std::move(descriptor), attributes));
  }

  bool Find(HidUsageId wanted) {
    // Enumeration has to succeed before opening, and the list is freed whatever the result.
    EXPECT_TRUE(device_.EnumerateDevices());
    const bool found = OpenKeyboardCollection(device_, wanted, kReadWrite);
    device_.FreeDeviceList();
    return found;
  }

  SimulatedHidBackend sim_;
  test::RecordingHidBackend backend_{sim_};
  CHidDevice device_{backend_};
};

TEST_F(CollectionMatchTest, OpensTheWantedCollectionAndPassesOverTheOthers) {
  // This device has the same vendor id but product 0x505C.
  Plug("other", test::VendorCommandDescriptor(), {0x320F, 0x505C, 1});
  Plug("kb", test::KeyboardCompositeDescriptor());
  ASSERT_TRUE(Find(kCommandCollection));
  EXPECT_EQ(device_.DevicePath(), "sim:kb&vid_320f&pid_505b&col02");
  // The other product's path is never opened; the consumer collection is
  // opened, found wrong and closed.
  EXPECT_EQ(backend_.Opened(), (std::vector<std::string>{"sim:kb&vid_320f&pid_505b&col01",
                                                         "sim:kb&vid_320f&pid_505b&col02"}));
  ASSERT_TRUE(Find(kConsumerCollection));
  EXPECT_EQ(device_.DevicePath(), "sim:kb&vid_320f&pid_505b&col01");
}

// The enumerated path is in capitals and aliased to the lower-case node that exists. The match
// must ignore case, and the device keeps the path as enumerated.
TEST_F(CollectionMatchTest, MatchesPathsWrittenInCapitals) {
  Plug("kb", test::VendorCommandDescriptor());
  backend_.Alias("SIM:KB&VID_320F&PID_505B&COL01", "sim:kb&vid_320f&pid_505b&col01");
  ASSERT_TRUE(Find(kCommandCollection));
  EXPECT_EQ(device_.DevicePath(), "SIM:KB&VID_320F&PID_505B&COL01");
}

// The impostor's path claims the keyboard's vendor id, but its attributes say 0x1234, so it is
// opened and rejected. The boot keyboard does not match either, so two opens are made and neither
// is kept.
TEST_F(CollectionMatchTest, APathThatClaimsTheKeyboardIsCheckedOnceOpen) {
  Plug("impostor", test::VendorCommandDescriptor(), {0x1234, 0x505B, 1});
  backend_.Alias("sim:impostor&vid_320f&pid_505b&col01", "sim:impostor&vid_1234&pid_505b&col01");
  Plug("boot", test::BootKeyboardDescriptor());
  EXPECT_FALSE(Find(kCommandCollection));
  EXPECT_EQ(backend_.Opened().size(), 2u);
  EXPECT_FALSE(device_.IsOpen());
}

TEST_F(CollectionMatchTest, NamesEachKeyboardNodeClosedToTheUserOnce) {
  // Both devices are denied access. Only the one carrying the keyboard's ids and collections
  // should be reported; the readable "kb" is still found.
  const auto closed = std::make_shared<ScriptedHidDevice>("closed", test::KeyboardCompositeDescriptor());
  const auto foreign = std::make_shared<ScriptedHidDevice>("foreign", test::VendorCommandDescriptor(),
                                                           HidAttributes{0x1234, 0x5678, 1});
  sim_.Plug(closed);
  sim_.Plug(foreign);
  sim_.SetAccessDenied(*closed, true);
  sim_.SetAccessDenied(*foreign, true);
  Plug("kb", test::VendorCommandDescriptor());

  std::vector<std::string> denied;
  ASSERT_TRUE(device_.EnumerateDevices());
  EXPECT_TRUE(OpenKeyboardCollection(device_, kCommandCollection, kReadWrite, &denied));
  device_.FreeDeviceList();
  EXPECT_EQ(device_.DevicePath(), "sim:kb&vid_320f&pid_505b&col01");
  // Both collections of the closed keyboard node were refused; the other
  // product's node is none of ours.
  EXPECT_EQ(denied, std::vector<std::string>{"sim:closed"});
}

}  // namespace
}  // namespace mvk
