/*
 * Tests HidrawBackend against a fake sysfs tree and fake device nodes. The fixture writes a uevent
 * and a report_descriptor file for each node. It gives the backend an open function that records
 * each node and its flags and returns one end of a new socket pair. It also gives a write function
 * that can be held, to act like a device that takes no data. Tests play the kernel through peers_:
 * they send reports to every open of a node, receive what the backend wrote, or close the test
 * ends so that a node disappears.
 */
#include "platform/hidraw_backend.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <future>
#include <condition_variable>
#include <map>
#include <mutex>

#include "support/hid_descriptors.h"
#include "support/qt_application.h"

namespace mvk {
namespace {

namespace fs = std::filesystem;

// The first two flags choose read and write access, as the table in OpensWithTheAccessAskedFor
// shows; the last two stay as every test here passes them.
constexpr HidOpenOptions kReadWrite{true, true, true, false};
// A path joins the device node, the vendor and product ids taken from the node's HID_ID, and a
// collection number; col02 opens as CollectionIndex 1, so the number counts from one.
constexpr const char* kConsumerPath = "/dev/hidraw10&vid_320f&pid_505b&col01";
constexpr const char* kCommandPath = "/dev/hidraw10&vid_320f&pid_505b&col02";
constexpr const char* kBootPath = "/dev/hidraw2&vid_046d&pid_c31c&col01";

// A sysfs hidraw class in a temporary folder, and device nodes that are one
// end of a packet socket pair each: the test holds the other end and plays
// the kernel's part, which hands every open of a node every report.
class HidrawBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    // Writing to a node whose test end was closed must fail, not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(dir_.isValid());
    // hidraw10 has two collections, so it is listed twice, as col01 and col02.
    AddNode("hidraw10", "HID_NAME=Keyboard\nHID_ID=0003:0000320F:0000505B\n",
            test::KeyboardCompositeDescriptor());
    AddNode("hidraw2", "HID_ID=0003:0000046D:0000C31C\n", test::BootKeyboardDescriptor());
    AddNode("hidraw3", "HID_ID=0003:00001111:00002222\n", {0xA1, 0x01});  // unusable
    // This uevent has no HID_ID line, and Enumerate leaves the node out even though its descriptor
    // matches hidraw2's.
    AddNode("hidraw4", "DRIVER=hid-generic\n", test::BootKeyboardDescriptor());
  }

  void TearDown() override {
    // Nodes removed by DeviceLeaves are already erased from peers_, so no test end is closed
    // twice.
    for (const auto& [node, fds] : peers_) {
      for (int fd : fds) {
        ::close(fd);
      }
    }
  }

  fs::path Root() const { return fs::path(dir_.path().toStdString()) / "class"; }

  // The descriptor is written in binary so that zero bytes survive; the backend reads these two
  // files for each node.
  void AddNode(const std::string& name, const std::string& uevent,
               const std::vector<uint8_t>& descriptor) {
    const fs::path device = Root() / name / "device";
    fs::create_directories(device);
    std::ofstream(device / "uevent") << uevent;
    std::ofstream(device / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(descriptor.data()),
               static_cast<std::streamsize>(descriptor.size()));
  }

  HidrawBackend Backend() {
    // With "/dev" as the device folder, the node hidraw10 is opened as "/dev/hidraw10" through the
    // lambda below, never through the real filesystem.
    return HidrawBackend(
        Root(), "/dev",
        [this](const std::string& node, int flags) {
      // The open is recorded before the error check, so a denied open is still counted in opens_.
      opens_.emplace_back(node, flags);
      int pair[2];
      if (openErrno_ != 0) {
        errno = openErrno_;
        return -1;
      }
      // SOCK_SEQPACKET keeps message boundaries, so each send arrives as one whole report, just as
      // one hidraw read returns one report.
      if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) {
        return -1;
      }
      // Every open of the same node adds one test end here, which is how DeviceSends reaches each
      // connection.
      peers_[node].push_back(pair[1]);
      return pair[0];
        },
        [this](int fd, const uint8_t* data, std::size_t size) { return HeldWrite(fd, data, size); });
  }

  // The kernel's part in a write: while writes are held, a write blocks as a
  // USB write that the device does not take, until they are released.
  ssize_t HeldWrite(int fd, const uint8_t* data, std::size_t size) {
    std::unique_lock lock(holdLock_);
    // The count is raised and waiters are woken before blocking, so WaitForWritesEntered can tell
    // that a write is already stuck inside the kernel part.
    ++writesEntered_;
    holdChanged_.notify_all();
    holdChanged_.wait(lock, [this] { return !holdWrites_; });
    // The real write runs outside the lock, so it never blocks HoldWrites or other writers.
    lock.unlock();
    return ::write(fd, data, size);
  }

  void HoldWrites(bool hold) {
    std::lock_guard lock(holdLock_);
    holdWrites_ = hold;
    holdChanged_.notify_all();
  }

  bool WaitForWritesEntered(int count) {
    std::unique_lock lock(holdLock_);
    // Gives false if fewer than count writes have entered within 20 seconds, so a hang becomes a
    // failed assertion instead of a stuck test.
    return holdChanged_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return writesEntered_ >= count; });
  }

  std::vector<uint8_t> PeerReceives(const std::string& node) {
    std::vector<uint8_t> arrived(128);
    // This reads only the first open's test end and blocks until a message arrives; 128 bytes is
    // more than any report used here.
    const ssize_t n = ::recv(peers_[node][0], arrived.data(), arrived.size(), 0);
    // recv returns -1 on error; clamping it to 0 gives an empty vector rather than a huge resize.
    arrived.resize(std::max<ssize_t>(n, 0));
    return arrived;
  }

  // The kernel's side: a report arrives at every open of the node.
  void DeviceSends(const std::string& node, const std::vector<uint8_t>& report) {
    for (int fd : peers_[node]) {
      // An ASSERT inside a void helper returns only from the helper, not from the test.
      ASSERT_EQ(::send(fd, report.data(), report.size(), 0), ssize_t(report.size()));
    }
  }

  void DeviceLeaves(const std::string& node) {
    // Closing the test ends makes the backend's ends see their peer gone; erasing the entry keeps
    // TearDown from closing them again.
    for (int fd : peers_[node]) {
      ::close(fd);
    }
    peers_.erase(node);
  }

  static HidIoStatus ReadInto(HidConnection& connection, std::vector<uint8_t>& out,
                              uint32_t timeoutMs) {
    // Read fills a 128-byte buffer and puts the byte count in got; trimming to got means a
    // timed-out read leaves out empty, as the consumer case checks.
    out.assign(128, 0);
    std::size_t got = 0;
    const HidIoStatus status = connection.Read(out, got, timeoutMs);
    out.resize(got);
    return status;
  }

  QTemporaryDir dir_;
  std::vector<std::pair<std::string, int>> opens_;
  // Test ends per device path, one for each open, in order of opening.
  std::map<std::string, std::vector<int>> peers_;
  int openErrno_ = 0;  // when set, every open of a node fails with it
  std::mutex holdLock_;
  std::condition_variable holdChanged_;
  // holdWrites_ and writesEntered_ are only touched under holdLock_ and are signalled through
  // holdChanged_.
  bool holdWrites_ = false;
  int writesEntered_ = 0;
};

// Report(4, 64, 0x11) is the byte 4 followed by 63 bytes of 0x11; length must be at least one.
std::vector<uint8_t> Report(uint8_t id, std::size_t length, uint8_t fill = 0) {
  std::vector<uint8_t> report(length, fill);
  report[0] = id;
  return report;
}

TEST_F(HidrawBackendTest, ListsCollectionsOfDescribableNodesInNodeOrder) {
  HidrawBackend backend = Backend();
  const std::vector<std::string> expected = {kBootPath, kConsumerPath, kCommandPath};
  // hidraw2 comes before hidraw10, and hidraw3 and hidraw4 are missing.
  EXPECT_EQ(backend.Enumerate(), expected);

  // A missing root gives an empty list, but a root that is a file gives no value, so failing to
  // scan differs from finding nothing.
  EXPECT_EQ(HidrawBackend(Root() / "absent").Enumerate(), std::vector<std::string>{});
  EXPECT_FALSE(HidrawBackend(Root() / "hidraw2" / "device" / "uevent").Enumerate().has_value());
}

TEST_F(HidrawBackendTest, ANodeWithItemsTheKernelSkipsIsStillListed) {
  // The keyboard's collections after items the kernel passes over.
  std::vector<uint8_t> descriptor = {0x75, 0x08, 0x95, 0x01, 0x81, 0x02,  // outside any collection
                                     0x0C,                                // reserved item type
                                     0xD1, 0x05};                         // unknown main item
  const std::vector<uint8_t> keyboard = test::KeyboardCompositeDescriptor();
  descriptor.insert(descriptor.end(), keyboard.begin(), keyboard.end());
  AddNode("hidraw11", "HID_ID=0003:0000320F:0000505B\n", descriptor);
  HidrawBackend backend = Backend();
  const auto paths = backend.Enumerate();
  ASSERT_TRUE(paths.has_value());
  const std::string command = "/dev/hidraw11&vid_320f&pid_505b&col02";
  EXPECT_NE(std::find(paths->begin(), paths->end(), command), paths->end());
  EXPECT_NE(backend.Open(command, kReadWrite), nullptr);
}

TEST_F(HidrawBackendTest, OpensWithTheAccessAskedFor) {
  HidrawBackend backend = Backend();
  const struct {
    HidOpenOptions options;
    int accessFlags;
  } rows[] = {
      {{true, true, true, false}, O_RDWR},
      {{true, false, true, false}, O_RDONLY},
      {{false, true, true, false}, O_WRONLY},
      {{false, false, true, false}, O_PATH},
  };
  for (const auto& row : rows) {
    opens_.clear();
    const auto connection = backend.Open(kCommandPath, row.options);
    ASSERT_NE(connection, nullptr);
    ASSERT_EQ(opens_.size(), 1u);
    EXPECT_EQ(opens_[0].first, "/dev/hidraw10");
    // Masking with O_ACCMODE | O_PATH ignores any other flags the backend adds; asking for neither
    // read nor write opens with O_PATH.
    EXPECT_EQ(opens_[0].second & (O_ACCMODE | O_PATH), row.accessFlags);
    EXPECT_EQ(connection->CollectionIndex(), 1u);
    EXPECT_EQ(connection->Attributes().vendorId, 0x320F);
    EXPECT_EQ(connection->Attributes().productId, 0x505B);
    EXPECT_EQ(connection->ReportDescriptor(), test::KeyboardCompositeDescriptor());
  }

  // Rejected in turn: a bare node with no ids, a collection the descriptor lacks, a product id
  // that does not match HID_ID, the node with the unusable descriptor, and a folder other than
  // /dev.
  for (const char* path : {"/dev/hidraw10", "/dev/hidraw10&vid_320f&pid_505b&col03",
                           "/dev/hidraw10&vid_320f&pid_5050&col01",
                           "/dev/hidraw3&vid_1111&pid_2222&col01",
                           "/elsewhere/hidraw10&vid_320f&pid_505b&col01"}) {
    EXPECT_EQ(backend.Open(path, kReadWrite), nullptr) << path;
  }
}

TEST_F(HidrawBackendTest, ANodeClosedToTheUserIsDeniedNotAbsent) {
  HidrawBackend backend = Backend();
  const struct {
    int openErrno;
    HidOpenError error;
  } rows[] = {
      {EACCES, HidOpenError::Denied},
      {EPERM, HidOpenError::Denied},
      {ENOENT, HidOpenError::Absent},
      {ENODEV, HidOpenError::Absent},
  };
  for (const auto& row : rows) {
    openErrno_ = row.openErrno;
    const HidOpenResult opened = backend.TryOpen(kCommandPath, kReadWrite);
    EXPECT_EQ(opened.connection, nullptr) << row.openErrno;
    EXPECT_EQ(opened.error, row.error) << row.openErrno;
  }
  // A path that names no node is absent whatever the system would say.
  openErrno_ = EACCES;
  // col03 names no collection, so Absent wins over the EACCES an open would give.
  EXPECT_EQ(backend.TryOpen("/dev/hidraw10&vid_320f&pid_505b&col03", kReadWrite).error,
            HidOpenError::Absent);
}

TEST_F(HidrawBackendTest, EachCollectionReadsOnlyItsOwnReports) {
  HidrawBackend backend = Backend();
  const auto consumer = backend.Open(kConsumerPath, kReadWrite);
  const auto command = backend.Open(kCommandPath, kReadWrite);
  ASSERT_TRUE(consumer && command);
  // Both connections get both reports on their own sockets, so only the backend can keep id 4 from
  // the consumer collection and id 3 from the command one.
  DeviceSends("/dev/hidraw10", Report(4, 64, 0x11));
  DeviceSends("/dev/hidraw10", {3, 0x02, 0x04, 0, 0});

  std::vector<uint8_t> got;
  EXPECT_EQ(ReadInto(*consumer, got, 1000), HidIoStatus::Ok);
  EXPECT_EQ(got, (std::vector<uint8_t>{3, 0x02, 0x04, 0, 0}));
  // A zero timeout only polls: it gives TimedOut at once when nothing is left for this collection.
  EXPECT_EQ(ReadInto(*consumer, got, 0), HidIoStatus::TimedOut);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(ReadInto(*command, got, 1000), HidIoStatus::Ok);
  EXPECT_EQ(got, Report(4, 64, 0x11));
  EXPECT_EQ(ReadInto(*command, got, 0), HidIoStatus::TimedOut);
}

TEST_F(HidrawBackendTest, UnnumberedReportsGainAZeroIdByte) {
  HidrawBackend backend = Backend();
  const auto keyboard = backend.Open(kBootPath, kReadWrite);
  ASSERT_NE(keyboard, nullptr);
  DeviceSends("/dev/hidraw2", {0x02, 0x00, 0x04, 0, 0, 0, 0, 0});
  std::vector<uint8_t> got;
  EXPECT_EQ(ReadInto(*keyboard, got, 1000), HidIoStatus::Ok);
  // The boot keyboard's reports carry no id, so Read puts a 0 in front: 8 bytes sent, 9 read.
  EXPECT_EQ(got, (std::vector<uint8_t>{0x00, 0x02, 0x00, 0x04, 0, 0, 0, 0, 0}));
}

TEST_F(HidrawBackendTest, WritesWholeReports) {
  HidrawBackend backend = Backend();
  const auto command = backend.Open(kCommandPath, kReadWrite);
  ASSERT_NE(command, nullptr);
  const std::vector<uint8_t> request = Report(4, 64, 0x77);
  std::size_t written = 0;
  EXPECT_EQ(command->Write(request, written, 1000), HidIoStatus::Ok);
  // The id byte counts, so all 64 bytes are reported written and arrive unchanged.
  EXPECT_EQ(written, 64u);
  std::vector<uint8_t> arrived(128);
  const ssize_t n = ::recv(peers_["/dev/hidraw10"][0], arrived.data(), arrived.size(), 0);
  arrived.resize(std::max<ssize_t>(n, 0));
  EXPECT_EQ(arrived, request);

  const auto readOnly = backend.Open(kCommandPath, {true, false, true, false});
  // A connection opened without write access fails Write, and one opened with O_PATH fails even a
  // zero-timeout Read.
  EXPECT_EQ(readOnly->Write(request, written, 1000), HidIoStatus::Failed);
  const auto presenceOnly = backend.Open(kCommandPath, {false, false, true, false});
  std::vector<uint8_t> got;
  EXPECT_EQ(ReadInto(*presenceOnly, got, 0), HidIoStatus::Failed);
}

TEST_F(HidrawBackendTest, StopEndsEveryWaitingAndLaterCall) {
  HidrawBackend backend = Backend();
  const auto command = backend.Open(kCommandPath, kReadWrite);
  ASSERT_NE(command, nullptr);
  const auto waitForever = [&command] {
    std::vector<uint8_t> buffer;
    return ReadInto(*command, buffer, kHidWaitForever);
  };
  auto first = std::async(std::launch::async, waitForever);
  auto second = std::async(std::launch::async, waitForever);
  // Stop wakes both blocked reads with Stopped; a later read stays Stopped even with a report
  // waiting.
  command->Stop();
  EXPECT_EQ(first.get(), HidIoStatus::Stopped);
  EXPECT_EQ(second.get(), HidIoStatus::Stopped);

  std::vector<uint8_t> got;
  DeviceSends("/dev/hidraw10", Report(4, 64, 1));
  EXPECT_EQ(ReadInto(*command, got, kHidWaitForever), HidIoStatus::Stopped);
}

TEST_F(HidrawBackendTest, DiscardInputDrainsWithoutWaiting) {
  HidrawBackend backend = Backend();
  const auto command = backend.Open(kCommandPath, kReadWrite);
  ASSERT_NE(command, nullptr);
  // DiscardInput drops queued reports without blocking, and reports that arrive later are read as
  // usual.
  command->DiscardInput();  // nothing pending: returns at once
  DeviceSends("/dev/hidraw10", Report(4, 64, 1));
  DeviceSends("/dev/hidraw10", Report(4, 64, 2));
  command->DiscardInput();
  std::vector<uint8_t> got;
  EXPECT_EQ(ReadInto(*command, got, 0), HidIoStatus::TimedOut);
  DeviceSends("/dev/hidraw10", Report(4, 64, 3));
  EXPECT_EQ(ReadInto(*command, got, 1000), HidIoStatus::Ok);
  EXPECT_EQ(got, Report(4, 64, 3));
}

TEST_F(HidrawBackendTest, ANodeThatLeftFailsInsteadOfTimingOut) {
  HidrawBackend backend = Backend();
  const auto command = backend.Open(kCommandPath, kReadWrite);
  ASSERT_NE(command, nullptr);
  auto waiting = std::async(std::launch::async, [&] {
    std::vector<uint8_t> buffer;
    return ReadInto(*command, buffer, kHidWaitForever);
  });
  // Closing the test ends wakes the blocked read with Failed instead of leaving it to wait
  // forever; later reads and writes fail too.
  DeviceLeaves("/dev/hidraw10");
  EXPECT_EQ(waiting.get(), HidIoStatus::Failed);
  std::vector<uint8_t> got;
  EXPECT_EQ(ReadInto(*command, got, 1000), HidIoStatus::Failed);
  std::size_t written = 0;
  EXPECT_EQ(command->Write(Report(4, 64), written, 1000), HidIoStatus::Failed);
}

TEST_F(HidrawBackendTest, AWriteTheKernelHoldsEndsAtItsTimeOutAndBarsTheNext) {
  HidrawBackend backend = Backend();
  const auto command = backend.Open(kCommandPath, kReadWrite);
  ASSERT_NE(command, nullptr);
  HoldWrites(true);
  // written starts at 9 to show that a timed-out write sets it to 0.
  std::size_t written = 9;
  EXPECT_EQ(command->Write(Report(4, 64, 1), written, 20), HidIoStatus::TimedOut);
  EXPECT_EQ(written, 0u);
  // While the kernel holds that write, the next one fails without waiting.
  EXPECT_EQ(command->Write(Report(4, 64, 2), written, kHidWaitForever), HidIoStatus::Failed);

  HoldWrites(false);
  EXPECT_EQ(PeerReceives("/dev/hidraw10"), Report(4, 64, 1));
  // A retry loop, since the next write can still fail until the backend has seen the held write
  // end.
  ASSERT_TRUE(test::WaitUntil([&] {
    return command->Write(Report(4, 64, 3), written, 1000) == HidIoStatus::Ok;
  }));
  EXPECT_EQ(PeerReceives("/dev/hidraw10"), Report(4, 64, 3));
}

TEST_F(HidrawBackendTest, StopAndCloseNeverWaitForAWriteTheKernelHolds) {
  HidrawBackend backend = Backend();
  auto command = backend.Open(kCommandPath, kReadWrite);
  ASSERT_NE(command, nullptr);
  HoldWrites(true);
  auto waiting = std::async(std::launch::async, [&command] {
    std::size_t written = 0;
    return command->Write(Report(4, 64, 1), written, kHidWaitForever);
  });
  // Waiting here makes Stop meet a write already stuck in the kernel part, not one still queued.
  ASSERT_TRUE(WaitForWritesEntered(1));
  command->Stop();
  EXPECT_EQ(waiting.get(), HidIoStatus::Stopped);
  // Closing leaves the held write to the backend instead of waiting for it.
  command.reset();
  // HeldWriters counts writes that are still blocked after their connection is gone.
  EXPECT_EQ(backend.HeldWriters(), 1u);

  HoldWrites(false);
  EXPECT_TRUE(test::WaitUntil([&backend] { return backend.HeldWriters() == 0; }));
}

}  // namespace
}  // namespace mvk
