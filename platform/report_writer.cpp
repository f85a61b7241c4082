/*
 * Runs each output-report write on a thread of its own, so the caller waits with its own time-out
 * and stop instead of waiting inside the kernel. Write places one job in the Shared state under
 * its mutex, starts the thread on first use and waits until the done counter reaches its ticket.
 * Run takes the job, writes with the lock released and posts the result. busy stays set until the
 * kernel returns, so a second Write fails at once in the meantime. The destructor joins an idle
 * thread but hands a busy one to RetiredWriters, and the thread's own copy of the shared pointer
 * keeps Shared alive until it ends.
 */
#include "platform/report_writer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <optional>

namespace mvk {

// A negative descriptor means none is held, so nothing is closed.
SharedFd::~SharedFd() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

// Joins every thread still listed, including one still inside a kernel write, so this can block
// until those writes return.
RetiredWriters::~RetiredWriters() {
  for (Retired& retired : retired_) {
    retired.thread.join();
  }
}

// Finished threads are joined first, so the list only holds threads that are still running.
void RetiredWriters::Add(std::thread thread, std::shared_ptr<const std::atomic<bool>> ended) {
  std::lock_guard lock(mutex_);
  JoinEnded();
  retired_.push_back({std::move(thread), std::move(ended)});
}

std::size_t RetiredWriters::Count() {
  std::lock_guard lock(mutex_);
  JoinEnded();
  return retired_.size();
}

// Only threads whose flag is set are joined; Run sets the flag as its last step, so such a join
// waits at most for Run to return.
void RetiredWriters::JoinEnded() {
  std::erase_if(retired_, [](Retired& retired) {
    if (!*retired.ended) {
      return false;
    }
    retired.thread.join();
    return true;
  });
}

struct ReportWriter::Shared {
  std::shared_ptr<SharedFd> node;
  std::shared_ptr<SharedFd> stop;
  ReportWriteFunction writeReport;

  std::mutex mutex;
  std::condition_variable wake;
  // Guarded by mutex.
  std::optional<std::vector<uint8_t>> job;
  bool busy = false;     // a job is taken and its write has not returned
  bool stopped = false;  // callers no longer wait
  bool quit = false;     // the thread ends once idle
  // issued counts the jobs handed out and done counts the writes that returned; a Write's ticket
  // is the issued value, and its write has finished once done equals it. result holds the return
  // value of the latest write.
  uint64_t issued = 0;
  uint64_t done = 0;
  ssize_t result = 0;

  // Set outside the mutex and read by RetiredWriters through an aliasing pointer, hence atomic.
  std::atomic<bool> ended = false;

  // Waits for room when the node is full, unless stopped meanwhile.
  ssize_t WriteOnce(const std::vector<uint8_t>& report) {
    for (;;) {
      // EINTR retries at once. EAGAIN waits for the node to become writable or the stop event to
      // become readable, with no time limit. Any other error is returned with errno left for the
      // caller.
      const ssize_t n = writeReport(node->Get(), report.data(), report.size());
      if (n >= 0 || (errno != EAGAIN && errno != EINTR)) {
        return n;
      }
      if (errno == EAGAIN) {
        pollfd fds[2] = {{stop->Get(), POLLIN, 0}, {node->Get(), POLLOUT, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
          return -1;
        }
        // Stop wins even when the node is also writable.
        if (fds[0].revents & POLLIN) {
          return -1;
        }
      }
    }
  }
};

ReportWriter::ReportWriter(std::shared_ptr<SharedFd> node, std::shared_ptr<SharedFd> stop,
                           ReportWriteFunction write, std::shared_ptr<RetiredWriters> retired)
    : shared_(std::make_shared<Shared>()), retired_(std::move(retired)) {
  shared_->node = std::move(node);
  shared_->stop = std::move(stop);
  shared_->writeReport = std::move(write);
}

// Sets quit and stopped together, so a waiting Write returns Stopped and a job still queued is
// dropped by Run. busy is read under the same lock to decide between join and retire.
ReportWriter::~ReportWriter() {
  bool busy = false;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->quit = true;
    shared_->stopped = true;
    busy = shared_->busy;
    shared_->wake.notify_all();
  }
  // No thread exists when Write was never called.
  if (!thread_.joinable()) {
    return;
  }
  if (!busy) {
    thread_.join();  // idle: it sees the quit at once
    return;
  }
  // The aliasing pointer points at ended but keeps the whole Shared alive, so the flag outlives
  // this writer.
  retired_->Add(std::move(thread_),
                std::shared_ptr<const std::atomic<bool>>(shared_, &shared_->ended));
}

void ReportWriter::Run(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.wake.wait(lock, [&s] { return s.job.has_value() || s.quit; });
    // Quit ends the loop only when no job is pending; a pending job is handled first.
    if (!s.job) {
      break;
    }
    const std::vector<uint8_t> report = std::move(*s.job);
    s.job.reset();
    // A job queued before Stop is dropped without a write, and done is not advanced; the waiting
    // Write sees stopped instead.
    if (s.stopped) {
      s.busy = false;  // nobody waits for it any more: it is not sent
      continue;
    }
    // Releasing the lock lets a timed-out Write, Stop or the destructor proceed while the kernel
    // holds the write.
    lock.unlock();
    const ssize_t result = s.WriteOnce(report);
    lock.lock();
    s.result = result;
    s.busy = false;
    ++s.done;
    s.wake.notify_all();
  }
  s.ended = true;
}

HidIoStatus ReportWriter::Write(std::span<const uint8_t> report, std::size_t& transferred,
                                uint32_t timeoutMs) {
  transferred = 0;
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  if (s.stopped) {
    return HidIoStatus::Stopped;
  }
  if (s.busy) {
    return HidIoStatus::Failed;  // the kernel still holds an earlier write
  }
  if (!thread_.joinable()) {
    thread_ = std::thread(Run, shared_);
  }
  s.job.emplace(report.begin(), report.end());
  s.busy = true;
  // For example, the first Write gets ticket 1, and Run moves done from 0 to 1 when the write
  // returns.
  const uint64_t ticket = ++s.issued;
  s.wake.notify_all();
  const auto finished = [&s, ticket] { return s.done == ticket || s.stopped; };
  if (timeoutMs == kHidWaitForever) {
    s.wake.wait(lock, finished);
  } else {
    s.wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished);
  }
  // After a time-out, busy stays true, so later Writes fail until the held write returns.
  if (s.done != ticket) {
    return s.stopped ? HidIoStatus::Stopped : HidIoStatus::TimedOut;
  }
  if (s.result < 0) {
    return HidIoStatus::Failed;
  }
  transferred = static_cast<std::size_t>(s.result);
  // A short write counts as Failed, though transferred still reports the bytes sent.
  return transferred == report.size() ? HidIoStatus::Ok : HidIoStatus::Failed;
}

void ReportWriter::Stop() {
  std::lock_guard lock(shared_->mutex);
  shared_->stopped = true;
  shared_->wake.notify_all();
}

}  // namespace mvk
