/*
 * Simulates the keyboard as a HID device: each output report comes in through HandleOutputReport,
 * which counts the packet, applies any injected fault, runs the command against the keyboard's
 * memory and sends the reply back through the attached host, either at once or later from a worker
 * thread. Two mutexes split the state: mutex_ guards the memory, the fault and the timing
 * settings, while hostMutex_ guards the host pointer and is held for each report sent. On every
 * path here mutex_ is released before hostMutex_ is taken. Memory is loaded from the state file at
 * construction when one is given, and saved back after each change. Late replies wait in a
 * time-ordered queue owned by LateReplies, whose worker is created on first use and joined before
 * the keyboard is destroyed.
 */
#include "sim/simulated_keyboard.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <random>
#include <stop_token>
#include <thread>

namespace mvk::sim {
namespace {

constexpr uint16_t kDeviceVersion = 0x0100;

// Noise that differs from packet to packet but is the same on every run.
Report NoiseReply(int packetIndex) {
  std::minstd_rand noise(static_cast<std::minstd_rand::result_type>(packetIndex + 1));
  Report reply{};
  // Byte 0 keeps the command report id, so the reply passes an id check and only the bytes after
  // it are noise.
  reply[0] = kCommandReportId;
  for (std::size_t i = 1; i < reply.size(); ++i) {
    reply[i] = static_cast<uint8_t>(noise());
  }
  return reply;
}

}  // namespace

std::vector<uint8_t> KeyboardReportDescriptor() {
  return {
      0x06, 0x1C, 0xFF,  // Usage Page (vendor 0xFF1C)
      0x09, 0x92,        // Usage (0x92)
      0xA1, 0x01,        // Collection (Application)
      0x85, 0x04,        //   Report ID (4)
      0x15, 0x00,        //   Logical Minimum (0)
      0x26, 0xFF, 0x00,  //   Logical Maximum (255)
      0x75, 0x08,        //   Report Size (8)
      0x95, 0x3F,        //   Report Count (63)
      0x09, 0x01,        //   Usage (1)
      0x81, 0x02,        //   Input (Data, Variable, Absolute)
      0x09, 0x02,        //   Usage (2)
      0x91, 0x02,        //   Output (Data, Variable, Absolute)
      0xC0,              // End Collection
      0x05, 0x0C,        // Usage Page (Consumer)
      0x09, 0x01,        // Usage (Consumer Control)
      0xA1, 0x01,        // Collection (Application)
      0x85, 0x03,        //   Report ID (3)
      0x15, 0x00,        //   Logical Minimum (0)
      0x26, 0xFF, 0x1F,  //   Logical Maximum (0x1FFF)
      0x19, 0x00,        //   Usage Minimum (0)
      0x2A, 0xFF, 0x1F,  //   Usage Maximum (0x1FFF)
      0x75, 0x10,        //   Report Size (16)
      0x95, 0x02,        //   Report Count (2)
      0x81, 0x00,        //   Input (Data, Array, Absolute)
      0xC0,              // End Collection
  };
}

// Replies held back by the late-reply fault, sent from one worker thread
// that is stopped and joined when the keyboard goes.
class SimulatedKeyboard::LateReplies {
 public:
  using Clock = std::chrono::steady_clock;

  // thread_ is declared last, so the worker starts only after deliver_, the mutex, the condition
  // variable and the queue exist.
  explicit LateReplies(std::function<void(const Report&)> deliver)
      : deliver_(std::move(deliver)), thread_([this](std::stop_token stop) { Run(stop); }) {}

  // The lock is dropped before notifying, so the woken worker can take it at once; entries with
  // equal due times keep the order they were scheduled in.
  void Schedule(const Report& reply, Clock::time_point due) {
    {
      std::lock_guard lock(mutex_);
      queue_.emplace(due, reply);
    }
    wake_.notify_all();
  }

 private:
  // Holds mutex_ except while delivering; the stop token passed to each wait ends the wait when
  // the keyboard is destroyed, and any replies still queued then are dropped.
  void Run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
      if (queue_.empty()) {
        wake_.wait(lock, stop, [this] { return !queue_.empty(); });
        continue;
      }
      const auto due = queue_.begin()->first;
      if (Clock::now() < due) {
        // Wakes early only for a new entry due before the current head; otherwise it times out at
        // `due`, and the loop comes back, finds the head due and sends it.
        wake_.wait_until(lock, stop, due, [this, due] {
          return !queue_.empty() && queue_.begin()->first < due;
        });
        continue;
      }
      const Report reply = queue_.begin()->second;
      queue_.erase(queue_.begin());
      // Delivered without the queue lock, so Schedule is not blocked while the host handles the
      // report.
      lock.unlock();
      deliver_(reply);
      lock.lock();
    }
  }

  std::function<void(const Report&)> deliver_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::multimap<Clock::time_point, Report> queue_;
  std::jthread thread_;  // last: stopped and joined before the rest goes
};

SimulatedKeyboard::SimulatedKeyboard(std::string name, std::filesystem::path stateFile)
    : name_(std::move(name)), stateFile_(std::move(stateFile)) {
  std::optional<KeyboardMemory> kept;
  // An empty path means no state file: the keyboard starts from factory memory and SaveIfKept
  // never writes.
  if (!stateFile_.empty()) {
    kept = LoadMemory(stateFile_);
  }
  memory_ = kept ? std::move(*kept) : FactoryMemory();
}

// Joins the late-reply worker in the destructor body, before any member is destroyed, so no queued
// reply can reach Deliver while the keyboard is being torn down.
SimulatedKeyboard::~SimulatedKeyboard() { lateReplies_.reset(); }

std::string SimulatedKeyboard::Name() const { return name_; }

HidAttributes SimulatedKeyboard::Attributes() const {
  return {.vendorId = kVendorId, .productId = kProductId, .version = kDeviceVersion};
}

std::vector<uint8_t> SimulatedKeyboard::ReportDescriptor() const {
  return KeyboardReportDescriptor();
}

void SimulatedKeyboard::Attach(SimulatedHidHost* host) {
  std::lock_guard lock(hostMutex_);
  host_ = host;
}

bool SimulatedKeyboard::IsPlugged() const {
  std::lock_guard lock(hostMutex_);
  return host_ != nullptr;
}

void SimulatedKeyboard::Unplug() {
  SimulatedHidHost* host = nullptr;
  {
    std::lock_guard lock(hostMutex_);
    host = host_;
  }
  // Not under the lock: the host answers with Attach(nullptr).
  if (host != nullptr) {
    host->Unplug(*this);
  }
}

void SimulatedKeyboard::Deliver(const Report& reply) {
  std::lock_guard lock(hostMutex_);
  if (host_ != nullptr) {
    host_->SendInputReport(*this, reply);
  }
}

// The usage goes out low byte first, followed by a zero second usage: 0x0402 gives {3, 0x02, 0x04,
// 0, 0}.
std::array<uint8_t, 5> ConsumerReport(uint16_t usage) {
  return {kConsumerReportId, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8),
          0, 0};
}

void SimulatedKeyboard::SendEvent(uint16_t usage) {
  const auto press = ConsumerReport(usage);
  const auto release = ConsumerReport(0);
  // One hold of hostMutex_ covers both reports, so no other delivery can fall between the press
  // and the release.
  std::lock_guard lock(hostMutex_);
  if (host_ != nullptr) {
    host_->SendInputReport(*this, press);
    host_->SendInputReport(*this, release);
  }
}

void SimulatedKeyboard::FactoryReset() {
  {
    std::lock_guard lock(mutex_);
    // The current capacity byte is passed in, so the reset keeps the size of the macro area.
    memory_ = FactoryMemory(memory_.settings[kSettingsMacroCapacity]);
    SaveIfKept();
  }
  // Sent after mutex_ is released, once the reset memory is in place and saved.
  SendEvent(kEventFactoryReset);
}

void SimulatedKeyboard::InjectFault(Fault fault, int afterPackets) {
  std::lock_guard lock(mutex_);
  fault_ = fault;
  // Counted from the packets already seen: with 5 handled and afterPackets 2, packets 5 and 6 pass
  // and every packet from index 7 on meets the fault.
  faultFrom_ = packetCount_ + afterPackets;
}

void SimulatedKeyboard::ClearFault() { InjectFault(Fault::None); }

void SimulatedKeyboard::SetLateReplyDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  lateDelay_ = delay;
}

void SimulatedKeyboard::SetReportLatency(std::chrono::microseconds latency) {
  std::lock_guard lock(mutex_);
  latency_ = latency;
}

void SimulatedKeyboard::SetMacroCapacity(uint8_t units) {
  std::lock_guard lock(mutex_);
  // The factory macro area for the new capacity replaces the old one, so the macros are emptied
  // while the rest of memory stays.
  const KeyboardMemory empty = FactoryMemory(units);
  memory_.settings[kSettingsMacroCapacity] = units;
  memory_.macros = empty.macros;
  SaveIfKept();
}

KeyboardMemory SimulatedKeyboard::Memory() const {
  std::lock_guard lock(mutex_);
  return memory_;
}

int SimulatedKeyboard::PacketCount() const {
  std::lock_guard lock(mutex_);
  return packetCount_;
}

// Called with mutex_ held. Only Unplug clears itself when met, so it hits a single packet; every
// other fault stays until ClearFault.
Fault SimulatedKeyboard::FaultFor(int packetIndex) {
  if (packetIndex < faultFrom_) {
    return Fault::None;
  }
  const Fault fault = fault_;
  if (fault == Fault::Unplug) {
    fault_ = Fault::None;
  }
  return fault;
}

void SimulatedKeyboard::SaveIfKept() {
  // A file that cannot be written leaves the keyboard working from memory,
  // as a keyboard whose flash has worn out would.
  if (!stateFile_.empty()) {
    SaveMemory(memory_, stateFile_);
  }
}

void SimulatedKeyboard::WaitReportLatency() const {
  std::chrono::microseconds latency;
  {
    std::lock_guard lock(mutex_);
    latency = latency_;
  }
  if (latency.count() > 0) {
    std::this_thread::sleep_for(latency);
  }
}

bool SimulatedKeyboard::HandleOutputReport(std::span<const uint8_t> report) {
  WaitReportLatency();
  std::unique_lock lock(mutex_);
  // Every packet is counted, rejected ones included, before its fault is chosen; this is the count
  // that afterPackets is measured against.
  const int packetIndex = packetCount_++;
  const Fault fault = FaultFor(packetIndex);
  if (report.size() != kReportSize || report[0] != kCommandReportId ||
      fault == Fault::WriteFails) {
    return false;
  }
  if (fault == Fault::Unplug) {
    // mutex_ is dropped first, because Unplug takes hostMutex_ and calls into the host.
    lock.unlock();
    Unplug();
    return false;
  }
  if (fault == Fault::NoReply) {
    // The write succeeds but the request is dropped: memory is not touched and no reply is sent.
    return true;
  }
  Report request{};
  std::ranges::copy(report, request.begin());
  // These three faults never run the command, so memory stays as it was; the reply is built under
  // mutex_ and sent after the lock is released.
  if (fault == Fault::Refused || fault == Fault::Failed || fault == Fault::Garbage) {
    const Report reply =
        fault == Fault::Garbage
            ? NoiseReply(packetIndex)
            : StatusReply(request, fault == Fault::Refused ? kStatusRefused : kStatusFailed);
    lock.unlock();
    Deliver(reply);
    return true;
  }
  Answer(lock, request, fault == Fault::LateReply);
  return true;
}

void SimulatedKeyboard::Answer(std::unique_lock<std::mutex>& lock, const Report& request,
                               bool late) {
  const CommandOutcome outcome = RunCommand(memory_, request);
  if (outcome.memoryChanged) {
    SaveIfKept();
  }
  // The worker is created on the first late reply and kept until the destructor, so the raw
  // pointer taken below stays valid after the unlock.
  if (late && !lateReplies_) {
    lateReplies_ = std::make_unique<LateReplies>([this](const Report& r) { Deliver(r); });
  }
  LateReplies* lateReplies = late ? lateReplies_.get() : nullptr;
  // The due time is fixed now from lateDelay_, so a delay set later does not move replies that
  // were already answered.
  const auto due = LateReplies::Clock::now() + lateDelay_;
  lock.unlock();
  // Entering boot mode leaves the host instead of replying, even when a late reply was asked for.
  if (outcome.enterBootMode) {
    Unplug();
  } else if (lateReplies != nullptr) {
    lateReplies->Schedule(outcome.reply, due);
  } else {
    Deliver(outcome.reply);
  }
}

}  // namespace mvk::sim
