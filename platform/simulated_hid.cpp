/*
 * Keeps the HID devices of this process in a Hub that the backend shares with its connections.
 * Plug parses a device's descriptor and lists it. Enumerate gives one path per collection, and
 * TryOpen matches a path back to a device and creates a connection that registers itself in the
 * Hub. Input goes from SendInputReport through each connection's Deliver into a bounded queue that
 * Read takes from; writes call the device directly with no lock held. Unplug and the backend's
 * destructor clear present and wake every connection, so waiting reads end with Failed. One mutex
 * guards the Hub and every connection's queue, and each connection waits on its own condition
 * variable.
 */
#include "platform/simulated_hid.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <set>

#include "platform/hid_descriptor.h"
#include "platform/hid_path.h"

namespace mvk {
namespace {

// Like the kernel's per-open ring of input reports: when nobody reads, a
// report that finds the ring full is dropped, and the older ones stay.
constexpr std::size_t kInputQueueLimit = 64;

constexpr const char* kPathPrefix = "sim:";

struct PluggedDevice {
  std::shared_ptr<SimulatedHidDevice> device;
  std::string node;
  HidAttributes attributes;
  std::vector<uint8_t> descriptor;
  std::vector<HidCollection> collections;
  // Cleared on unplug; connections still hold this record and check the flag to fail their calls.
  bool present = true;  // guarded by Hub::mutex
};

class SimulatedConnection;

// What the backend and its connections share; connections keep it alive, so
// they may outlive the backend.
struct Hub {
  std::mutex mutex;
  std::vector<std::shared_ptr<PluggedDevice>> devices;
  // Raw pointers, added by the connection's constructor and removed by its destructor, both under
  // the mutex.
  std::vector<SimulatedConnection*> connections;
  // Keyed by object address rather than name, so a denial holds across unplugging and plugging the
  // same object again.
  std::set<const SimulatedHidDevice*> denied;
  bool enumerationFails = false;

  // Matches by object identity, not by name; nullptr when not plugged. The caller holds the mutex.
  std::shared_ptr<PluggedDevice> Find(const SimulatedHidDevice& device) const {
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&device](const auto& d) { return d->device.get() == &device; });
    return it == devices.end() ? nullptr : *it;
  }
};

class SimulatedConnection final : public HidConnection {
 public:
  SimulatedConnection(std::shared_ptr<Hub> hub, std::shared_ptr<PluggedDevice> device,
                      std::size_t collection, const HidOpenOptions& options)
      : hub_(std::move(hub)), device_(std::move(device)), collection_(collection),
        options_(options) {
    hub_->connections.push_back(this);  // the caller holds the hub's lock
  }

  // Takes the hub's lock, so a connection must not be destroyed while that lock is held.
  ~SimulatedConnection() override {
    std::lock_guard lock(hub_->mutex);
    std::erase(hub_->connections, this);
  }

  HidAttributes Attributes() const override { return device_->attributes; }
  std::vector<uint8_t> ReportDescriptor() const override { return device_->descriptor; }
  std::size_t CollectionIndex() const override { return collection_; }

  HidIoStatus Read(std::span<uint8_t> buffer, std::size_t& transferred,
                   uint32_t timeoutMs) override {
    transferred = 0;
    std::unique_lock lock(hub_->mutex);
    if (!options_.read) {
      return HidIoStatus::Failed;
    }
    const auto ready = [this] { return !device_->present || stopped_ || !input_.empty(); };
    if (timeoutMs == kHidWaitForever) {
      wake_.wait(lock, ready);
    } else {
      wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    // Unplug and stop win over queued input: a connection whose device is gone returns Failed even
    // with reports still queued.
    if (const auto ended = EndedWait()) {
      return *ended;
    }
    if (input_.empty()) {
      return HidIoStatus::TimedOut;
    }
    const std::vector<uint8_t>& report = input_.front();
    // A report longer than the buffer is cut, and the rest is lost: a 64-byte report read into 8
    // bytes gives 8.
    transferred = std::min(buffer.size(), report.size());
    std::copy_n(report.begin(), transferred, buffer.begin());
    input_.pop_front();
    return HidIoStatus::Ok;
  }

  HidIoStatus Write(std::span<const uint8_t> report, std::size_t& transferred,
                    uint32_t) override {
    transferred = 0;
    {
      std::lock_guard lock(hub_->mutex);
      // The checks run under the lock, but the device is called after the lock is released,
      // because it may call SendInputReport or Unplug, which take the same mutex.
      if (const auto ended = EndedWait()) {
        return *ended;
      }
      // The report must be non-empty, no longer than the collection's output length, and start
      // with a report id the collection owns.
      if (!options_.write || !FitsOutputReport(report)) {
        return HidIoStatus::Failed;
      }
    }
    // The device may send input or unplug itself from in here.
    if (!device_->device->HandleOutputReport(report)) {
      return HidIoStatus::Failed;
    }
    // The time-out is ignored, because the device handles the write before this returns.
    transferred = report.size();
    return HidIoStatus::Ok;
  }

  void Stop() override {
    std::lock_guard lock(hub_->mutex);
    stopped_ = true;
    wake_.notify_all();
  }

  void DiscardInput() override {
    std::lock_guard lock(hub_->mutex);
    input_.clear();
  }

  // Called with the hub's lock held.
  void Deliver(const PluggedDevice& device, std::span<const uint8_t> report) {
    // Takes only reports from this connection's device, opened for reading, whose id in byte 0
    // this collection owns; SendInputReport drops empty reports, so byte 0 exists.
    if (&device != device_.get() || !options_.read ||
        !device_->collections[collection_].OwnsReportId(report[0])) {
      return;
    }
    // When the queue is full, the newest report is dropped and the older ones stay.
    if (input_.size() == kInputQueueLimit) {
      return;
    }
    input_.emplace_back(report.begin(), report.end());
    wake_.notify_all();
  }

  // Called with the hub's lock held.
  void Wake() { wake_.notify_all(); }

 private:
  // Why a wait ends before any data is looked at.
  std::optional<HidIoStatus> EndedWait() const {
    if (!device_->present) {
      return HidIoStatus::Failed;
    }
    if (stopped_) {
      return HidIoStatus::Stopped;
    }
    return std::nullopt;
  }

  bool FitsOutputReport(std::span<const uint8_t> report) const {
    const HidCollection& collection = device_->collections[collection_];
    return !report.empty() && report.size() <= collection.ReportLength(HidReportKind::Output) &&
           collection.OwnsReportId(report[0]);
  }

  std::shared_ptr<Hub> hub_;
  std::shared_ptr<PluggedDevice> device_;
  std::size_t collection_;
  HidOpenOptions options_;
  // Guarded by the hub's lock.
  std::deque<std::vector<uint8_t>> input_;
  bool stopped_ = false;
  std::condition_variable wake_;
};

}  // namespace

// The backend's state is the Hub itself, so connections can share it and outlive the backend.
struct SimulatedHidBackend::State : Hub {};

SimulatedHidBackend::SimulatedHidBackend() : state_(std::make_shared<State>()) {}

// The devices are taken out, marked absent and their connections woken under the lock;
// Attach(nullptr) runs after the lock is released, since a device may call back into the host.
SimulatedHidBackend::~SimulatedHidBackend() {
  std::vector<std::shared_ptr<PluggedDevice>> devices;
  {
    std::lock_guard lock(state_->mutex);
    devices.swap(state_->devices);
    for (const auto& device : devices) {
      device->present = false;
    }
    for (SimulatedConnection* connection : state_->connections) {
      connection->Wake();
    }
  }
  for (const auto& device : devices) {
    device->device->Attach(nullptr);
  }
}

void SimulatedHidBackend::Plug(std::shared_ptr<SimulatedHidDevice> device) {
  if (!device) {
    return;
  }
  auto plugged = std::make_shared<PluggedDevice>();
  // For example, a device named "kbd" gets the node "sim:kbd".
  plugged->node = kPathPrefix + device->Name();
  plugged->attributes = device->Attributes();
  plugged->descriptor = device->ReportDescriptor();
  // A descriptor we cannot parse gives no collections, so no paths, as a
  // node the system could not describe.
  plugged->collections =
      ParseReportDescriptor(plugged->descriptor).value_or(std::vector<HidCollection>{});
  plugged->device = std::move(device);
  {
    std::lock_guard lock(state_->mutex);
    const bool taken = std::any_of(state_->devices.begin(), state_->devices.end(),
                                   [&](const auto& d) { return d->node == plugged->node; });
    // A device whose name is taken, or the same object plugged twice, is refused and never gets
    // Attach.
    if (taken || state_->Find(*plugged->device)) {
      return;  // names make the paths; a second device of one name is not plugged
    }
    state_->devices.push_back(plugged);
  }
  // Called outside the lock, since the device may send input from inside Attach.
  plugged->device->Attach(this);
}

void SimulatedHidBackend::Unplug(const SimulatedHidDevice& device) {
  std::shared_ptr<PluggedDevice> gone;
  {
    std::lock_guard lock(state_->mutex);
    gone = state_->Find(device);
    if (!gone) {
      return;
    }
    gone->present = false;
    // Removal hides the device from Enumerate and TryOpen; open connections keep the record and
    // see present false.
    std::erase(state_->devices, gone);
    for (SimulatedConnection* connection : state_->connections) {
      connection->Wake();
    }
  }
  gone->device->Attach(nullptr);
}

void SimulatedHidBackend::SendInputReport(const SimulatedHidDevice& device,
                                          std::span<const uint8_t> report) {
  // An empty report has no report id in byte 0 to route by.
  if (report.empty()) {
    return;
  }
  std::lock_guard lock(state_->mutex);
  const auto plugged = state_->Find(device);
  if (!plugged) {
    return;
  }
  for (SimulatedConnection* connection : state_->connections) {
    connection->Deliver(*plugged, report);
  }
}

void SimulatedHidBackend::SetEnumerationFails(bool fails) {
  std::lock_guard lock(state_->mutex);
  state_->enumerationFails = fails;
}

std::optional<std::vector<std::string>> SimulatedHidBackend::Enumerate() {
  std::lock_guard lock(state_->mutex);
  if (state_->enumerationFails) {
    return std::nullopt;
  }
  std::vector<std::string> paths;
  for (const auto& device : state_->devices) {
    for (std::size_t i = 0; i < device->collections.size(); ++i) {
      // A device with three collections gives paths for indices 0, 1 and 2.
      paths.push_back(HidCollectionPath(device->node, device->attributes, i));
    }
  }
  return paths;
}

void SimulatedHidBackend::SetAccessDenied(const SimulatedHidDevice& device, bool denied) {
  std::lock_guard lock(state_->mutex);
  if (denied) {
    state_->denied.insert(&device);
  } else {
    state_->denied.erase(&device);
  }
}

HidOpenResult SimulatedHidBackend::TryOpen(const std::string& path,
                                           const HidOpenOptions& options) {
  // A path that cannot be split names no device, so it is Absent.
  const auto parts = SplitHidCollectionPath(path);
  if (!parts) {
    return {nullptr, HidOpenError::Absent};
  }
  std::lock_guard lock(state_->mutex);
  for (const auto& device : state_->devices) {
    // The whole path must be rebuilt exactly, so a path with the right node but different
    // attributes is Absent.
    if (device->node == parts->node && parts->collectionIndex < device->collections.size() &&
        HidCollectionPath(device->node, device->attributes, parts->collectionIndex) == path) {
      // A presence check needs no rights on the node.
      if (state_->denied.contains(device->device.get()) && (options.read || options.write)) {
        return {nullptr, HidOpenError::Denied};
      }
      // Built under the hub's lock, as the connection's constructor requires.
      return {std::make_unique<SimulatedConnection>(state_, device, parts->collectionIndex,
                                                    options),
              HidOpenError::None};
    }
  }
  return {nullptr, HidOpenError::Absent};
}

}  // namespace mvk
