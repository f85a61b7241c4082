/*
 * Lists Linux hidraw nodes under a sysfs class folder and opens one top-level collection of a node
 * as a connection. Enumerate walks the class entries in node-number order, gathers each node's
 * uevent ids, report descriptor and USB release number into a NodeInfo, parses the descriptor and
 * yields one path per top-level collection. TryOpen gathers the same info again, accepts the path
 * only if rebuilding it from that info gives the same text, then opens the node non-blocking and
 * creates an eventfd as stop event. HidrawConnection waits with poll on both descriptors, puts a 0
 * id byte in front of unnumbered reports and skips reports of other collections. Writes go to a
 * ReportWriter that shares both descriptors.
 */
#include "platform/hidraw_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/hid_descriptor.h"
#include "platform/hid_path.h"
#include "platform/report_writer.h"

namespace mvk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The kernel's limit for report descriptors.
constexpr std::size_t kMaxDescriptorBytes = 4096;

// A bounded drain: a device that streams reports must not keep
// DiscardInput busy for ever. The kernel keeps 64 reports per open.
constexpr int kMaxDiscardedReports = 256;

// What sysfs tells about one hidraw node.
struct NodeInfo {
  std::string node;  // device node path
  HidAttributes attributes;
  std::vector<uint8_t> descriptor;
  std::vector<HidCollection> collections;
};

std::optional<std::string> ReadTextFile(const fs::path& path) {
  std::ifstream in(path);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::vector<uint8_t>> ReadDescriptorFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  // One byte beyond the limit is requested, so a longer descriptor shows as a gcount above the
  // limit and is refused instead of being cut short. A short file sets eof and fail but not bad,
  // so only bad() counts as a read error.
  std::vector<uint8_t> bytes(kMaxDescriptorBytes + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad() || static_cast<std::size_t>(in.gcount()) > kMaxDescriptorBytes) {
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// "HID_ID=0003:0000320F:0000505B": bus, vendor, product.
std::optional<HidAttributes> ParseUevent(const std::string& uevent) {
  // sscanf reads three hex numbers after the key, e.g. "HID_ID=0003:0000320F:0000505B" gives bus
  // 3, vendor 0x320F, product 0x505B. The bus is not kept, and the version is filled in by the
  // caller.
  const std::size_t at = uevent.find("HID_ID=");
  unsigned bus = 0;
  unsigned vendor = 0;
  unsigned product = 0;
  if (at == std::string::npos ||
      std::sscanf(uevent.c_str() + at, "HID_ID=%x:%x:%x", &bus, &vendor, &product) != 3) {
    return std::nullopt;
  }
  return HidAttributes{static_cast<uint16_t>(vendor), static_cast<uint16_t>(product), 0};
}

// The USB device's release number, two levels above the HID device; absent
// for other buses.
uint16_t ReadVersion(const fs::path& hidDevice) {
  // bcdDevice holds hex text, so "0110" reads as 0x0110. A missing or unreadable file gives 0.
  const auto text = ReadTextFile(hidDevice / ".." / ".." / "bcdDevice");
  unsigned version = 0;
  if (!text || std::sscanf(text->c_str(), "%x", &version) != 1) {
    return 0;
  }
  return static_cast<uint16_t>(version);
}

std::optional<NodeInfo> ReadNodeInfo(const fs::path& classEntry, const fs::path& deviceFolder) {
  // classEntry is an entry such as /sys/class/hidraw/hidraw3; its "device" link leads to the HID
  // device. If any file is missing or the descriptor does not parse, the whole node counts as
  // absent.
  const fs::path device = classEntry / "device";
  const auto uevent = ReadTextFile(device / "uevent");
  const auto attributes = uevent ? ParseUevent(*uevent) : std::nullopt;
  const auto descriptor = ReadDescriptorFile(device / "report_descriptor");
  if (!attributes || !descriptor) {
    return std::nullopt;
  }
  auto collections = ParseReportDescriptor(*descriptor);
  if (!collections) {
    return std::nullopt;
  }
  NodeInfo info{(deviceFolder / classEntry.filename()).string(), *attributes, *descriptor,
                std::move(*collections)};
  info.attributes.version = ReadVersion(device);
  return info;
}

// hidraw0, hidraw1, …, hidraw10 in number order.
std::optional<unsigned> NodeNumber(const std::string& name) {
  constexpr std::string_view kPrefix = "hidraw";
  if (!name.starts_with(kPrefix)) {
    return std::nullopt;
  }
  unsigned number = 0;
  const char* last = name.data() + name.size();
  // from_chars must consume everything after the prefix, so "hidraw" alone or "hidraw3x" is
  // refused. The number is used so that hidraw10 sorts after hidraw2.
  const auto [end, error] = std::from_chars(name.data() + kPrefix.size(), last, number);
  if (error != std::errc{} || end != last) {
    return std::nullopt;
  }
  return number;
}

int AccessFlags(const HidOpenOptions& options) {
  if (options.read && options.write) {
    return O_RDWR;
  }
  if (options.read) {
    return O_RDONLY;
  }
  // With neither read nor write requested, O_PATH opens only a reference to the node, which is
  // enough to check presence.
  return options.write ? O_WRONLY : O_PATH;
}

enum class WaitResult { Ready, Stopped, TimedOut, Failed };

class HidrawConnection final : public HidConnection {
 public:
  // The order of the member declarations matters: writer_ is declared last, so fd_ and stopFd_
  // read node and stop before these are moved into the writer.
  HidrawConnection(std::shared_ptr<SharedFd> node, std::shared_ptr<SharedFd> stop, NodeInfo info,
                   std::size_t collection, const HidOpenOptions& options,
                   const ReportWriteFunction& write, std::shared_ptr<RetiredWriters> retired)
      : node_(node), stop_(stop), fd_(node->Get()), stopFd_(stop->Get()), info_(std::move(info)),
        collection_(collection), options_(options),
        writer_(std::move(node), std::move(stop), write, std::move(retired)) {}

  HidAttributes Attributes() const override { return info_.attributes; }
  std::vector<uint8_t> ReportDescriptor() const override { return info_.descriptor; }
  std::size_t CollectionIndex() const override { return collection_; }

  // The wait and the read are one call: when the time-out ends the wait,
  // nothing stays queued with the system that could later complete into the
  // caller's buffer.
  HidIoStatus Read(std::span<uint8_t> buffer, std::size_t& transferred,
                   uint32_t timeoutMs) override {
    transferred = 0;
    if (!options_.read) {
      return HidIoStatus::Failed;
    }
    // The deadline is fixed once, so reports skipped for other collections do not extend the total
    // wait.
    const auto deadline = Deadline(timeoutMs);
    std::vector<uint8_t> report(kHidMaxReportBytes);
    for (;;) {
      const WaitResult waited = Wait(POLLIN, deadline);
      if (waited != WaitResult::Ready) {
        return StatusOf(waited);
      }
      const auto got = ReadReport(report);
      if (!got) {
        return HidIoStatus::Failed;
      }
      // A count of 0 means poll signalled readiness but the read found nothing pending.
      if (*got == 0 || !Collection().OwnsReportId(report[0])) {
        continue;  // nothing after all, or another collection's report
      }
      // A caller buffer shorter than the report receives only its first bytes; transferred gives
      // the number copied.
      transferred = std::min(buffer.size(), *got);
      std::copy_n(report.begin(), transferred, buffer.begin());
      return HidIoStatus::Ok;
    }
  }

  // hidraw takes the report id in byte 0, also the 0 of unnumbered reports.
  HidIoStatus Write(std::span<const uint8_t> report, std::size_t& transferred,
                    uint32_t timeoutMs) override {
    transferred = 0;
    if (!options_.write || report.empty()) {
      return HidIoStatus::Failed;
    }
    return writer_.Write(report, transferred, timeoutMs);
  }

  // The eventfd counter is never read back, so it stays readable and every later Wait returns
  // Stopped. The result of the write is ignored.
  void Stop() override {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    writer_.Stop();
  }

  // The descriptor is non-blocking, so the loop ends at the first empty read (EAGAIN), at a
  // failure, or after kMaxDiscardedReports reports. Reports of every collection are dropped alike.
  void DiscardInput() override {
    if (!options_.read) {
      return;
    }
    std::vector<uint8_t> report(kHidMaxReportBytes);
    for (int i = 0; i < kMaxDiscardedReports; ++i) {
      const auto got = ReadReport(report);
      if (!got || *got == 0) {
        return;
      }
    }
  }

 private:
  const HidCollection& Collection() const { return info_.collections[collection_]; }

  static std::optional<Clock::time_point> Deadline(uint32_t timeoutMs) {
    // No deadline makes PollTimeout pass -1, which lets poll block until an event arrives.
    if (timeoutMs == kHidWaitForever) {
      return std::nullopt;
    }
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
  }

  static HidIoStatus StatusOf(WaitResult waited) {
    switch (waited) {
      case WaitResult::Stopped:
        return HidIoStatus::Stopped;
      case WaitResult::TimedOut:
        return HidIoStatus::TimedOut;
      default:
        return HidIoStatus::Failed;
    }
  }

  static int PollTimeout(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) {
      return -1;
    }
    // The remaining time is rounded up, so a deadline 0.4 ms away polls for 1 ms instead of
    // returning at once. A deadline already past gives 0, so poll only checks readiness.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
  }

  // Waits until the node is ready for `events`, the stop event is signalled,
  // the node goes away or the deadline passes.
  WaitResult Wait(short events, const std::optional<Clock::time_point>& deadline) {
    for (;;) {
      pollfd fds[2] = {{stopFd_, POLLIN, 0}, {fd_, events, 0}};
      const int ready = ::poll(fds, 2, PollTimeout(deadline));
      // After EINTR the loop polls again, and PollTimeout recomputes the time left from the
      // deadline.
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      if (ready < 0) {
        return WaitResult::Failed;
      }
      if (ready == 0) {
        return WaitResult::TimedOut;
      }
      // Stop is checked first, so it wins when both descriptors are ready at once.
      if (fds[0].revents & POLLIN) {
        return WaitResult::Stopped;  // never consumed: it ends every wait
      }
      if (fds[1].revents & events) {
        return WaitResult::Ready;
      }
      // poll reported an event, but neither stop nor the requested events are set.
      return WaitResult::Failed;  // hang-up or error without data: the device left
    }
  }

  // Reads one report in the Windows form (report id first, 0 when the
  // descriptor has none). 0 bytes when none is pending; nullopt when the
  // device failed or went away.
  std::optional<std::size_t> ReadReport(std::vector<uint8_t>& report) {
    const bool numbered = Collection().numbered;
    // For an unnumbered descriptor the read starts at byte 1, and byte 0 is then set to 0, so a
    // 7-byte read returns 8.
    uint8_t* into = numbered ? report.data() : report.data() + 1;
    const std::size_t room = numbered ? report.size() : report.size() - 1;
    for (;;) {
      const ssize_t n = ::read(fd_, into, room);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      // EAGAIN can only occur because the node was opened non-blocking; it means nothing is
      // queued.
      if (n < 0 && errno == EAGAIN) {
        return 0;
      }
      if (n <= 0) {
        return std::nullopt;  // an error, or end of file on a node that left
      }
      if (!numbered) {
        report[0] = 0;
      }
      return static_cast<std::size_t>(n) + (numbered ? 0 : 1);
    }
  }

  // These two keep the shared descriptors alive for the connection's life; fd_ and stopFd_ hold
  // their raw numbers for poll and read.
  const std::shared_ptr<SharedFd> node_;
  const std::shared_ptr<SharedFd> stop_;
  const int fd_;
  const int stopFd_;
  const NodeInfo info_;
  const std::size_t collection_;
  const HidOpenOptions options_;
  ReportWriter writer_;
};

}  // namespace

int HidrawBackend::OpenDeviceNode(const std::string& node, int flags) {
  return ::open(node.c_str(), flags);
}

ssize_t HidrawBackend::WriteDeviceNode(int fd, const uint8_t* data, std::size_t size) {
  return ::write(fd, data, size);
}

HidrawBackend::HidrawBackend(fs::path sysfsRoot, fs::path deviceFolder, NodeOpener opener,
                             ReportWriteFunction writer)
    : sysfsRoot_(std::move(sysfsRoot)), deviceFolder_(std::move(deviceFolder)),
      opener_(std::move(opener)), writer_(std::move(writer)),
      retired_(std::make_shared<RetiredWriters>()) {}

std::size_t HidrawBackend::HeldWriters() { return retired_->Count(); }

std::optional<std::vector<std::string>> HidrawBackend::Enumerate() {
  std::error_code error;
  // Only a clean "does not exist" gives an empty list; an error during the check is not taken as
  // absence.
  if (!fs::exists(sysfsRoot_, error) && !error) {
    return std::vector<std::string>{};  // the class appears with the first device
  }
  std::vector<std::pair<unsigned, fs::path>> entries;
  for (fs::directory_iterator it(sysfsRoot_, error), end; !error && it != end;
       it.increment(error)) {
    if (const auto number = NodeNumber(it->path().filename().string())) {
      entries.emplace_back(*number, it->path());
    }
  }
  if (error) {
    return std::nullopt;
  }
  // The pairs sort by node number first.
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> paths;
  for (const auto& [number, entry] : entries) {
    // A node that vanished or cannot be described is passed over.
    if (const auto info = ReadNodeInfo(entry, deviceFolder_)) {
      // The collection index in each path is the collection's position in the parsed list.
      for (std::size_t i = 0; i < info->collections.size(); ++i) {
        paths.push_back(HidCollectionPath(info->node, info->attributes, i));
      }
    }
  }
  return paths;
}

HidOpenResult HidrawBackend::TryOpen(const std::string& path, const HidOpenOptions& options) {
  const auto parts = SplitHidCollectionPath(path);
  if (!parts) {
    return {nullptr, HidOpenError::Absent};
  }
  const std::string name = fs::path(parts->node).filename().string();
  // Only the file name of the path's node is used, and only if it is a hidraw name. If the rebuilt
  // path differs from the given one, the node now describes something else and Absent is returned.
  auto info = NodeNumber(name) ? ReadNodeInfo(sysfsRoot_ / name, deviceFolder_) : std::nullopt;
  if (!info || parts->collectionIndex >= info->collections.size() ||
      HidCollectionPath(info->node, info->attributes, parts->collectionIndex) != path) {
    return {nullptr, HidOpenError::Absent};
  }
  const int accessFlags = AccessFlags(options);
  // O_CLOEXEC keeps the descriptor out of child processes. errno is read right after the call, as
  // the opener's contract sets it on -1.
  const int fd = opener_(info->node, accessFlags | O_CLOEXEC);
  if (fd < 0) {
    const bool denied = errno == EACCES || errno == EPERM;
    return {nullptr, denied ? HidOpenError::Denied : HidOpenError::Absent};
  }
  // Waits happen in poll(); the descriptor itself never blocks.
  if (accessFlags != O_PATH) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  auto node = std::make_shared<SharedFd>(fd);
  auto stop = std::make_shared<SharedFd>(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  // Failing to create the stop event is reported as Absent.
  if (stop->Get() < 0) {
    return {nullptr, HidOpenError::Absent};
  }
  return {std::make_unique<HidrawConnection>(std::move(node), std::move(stop), std::move(*info),
                                             parts->collectionIndex, options, writer_, retired_),
          HidOpenError::None};
}

}  // namespace mvk
