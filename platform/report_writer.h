// Output reports written on a thread of the connection's own. hidraw ignores
// O_NONBLOCK for writes and always reports POLLOUT, and a USB interrupt
// write can block for seconds when the device does not take the report; so
// the caller waits here, with its time-out and its stop, never in the kernel.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/hid.h"

namespace mvk {

// A file descriptor closed by its last owner: a write the kernel still holds
// keeps its descriptor, so the number cannot be reused under it.
class SharedFd {
 public:
  explicit SharedFd(int fd) : fd_(fd) {}
  ~SharedFd();
  SharedFd(const SharedFd&) = delete;
  SharedFd& operator=(const SharedFd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Writes `size` bytes to `fd` once, as write(2) does.
using ReportWriteFunction = std::function<ssize_t(int fd, const uint8_t* data, std::size_t size)>;

// Writer threads whose write was still held by the kernel when their
// connection closed. Each ends once its write returns (the kernel bounds
// it, and an unplug ends it); the last owner of this list joins them.
class RetiredWriters {
 public:
  RetiredWriters() = default;
  ~RetiredWriters();
  RetiredWriters(const RetiredWriters&) = delete;
  RetiredWriters& operator=(const RetiredWriters&) = delete;

  void Add(std::thread thread, std::shared_ptr<const std::atomic<bool>> ended);
  // How many have not been joined yet.
  std::size_t Count();

 private:
  struct Retired {
    std::thread thread;
    std::shared_ptr<const std::atomic<bool>> ended;
  };
  void JoinEnded();  // with mutex_ held

  std::mutex mutex_;
  std::vector<Retired> retired_;
};

class ReportWriter {
 public:
  // `stop` is the connection's stop event, readable once stopped; a write
  // that finds the node full waits on it as well.
  ReportWriter(std::shared_ptr<SharedFd> node, std::shared_ptr<SharedFd> stop,
               ReportWriteFunction write, std::shared_ptr<RetiredWriters> retired);
  // Never waits for a write the kernel holds: its thread is retired instead.
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Fails at once while an earlier write has not returned from the kernel.
  HidIoStatus Write(std::span<const uint8_t> report, std::size_t& transferred,
                    uint32_t timeoutMs);
  // Ends the waiting Write and fails later ones.
  void Stop();

 private:
  struct Shared;
  static void Run(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::shared_ptr<RetiredWriters> retired_;
  std::thread thread_;
};

}  // namespace mvk
