#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace mvk {

InstanceLock::InstanceLock(const std::filesystem::path& file) {
  if (file.empty()) return;
  // Close-on-exec: a started program must not inherit the lock and keep it
  // alive after this process ends.
  fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  int result;
  do {
    result = flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    state_ = State::Held;
  } else {
    state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    Release();
  }
}

InstanceLock::~InstanceLock() { Release(); }

void InstanceLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (state_ == State::Held) state_ = State::Unavailable;
}

// flock has no time-out, so the lock is tried every few milliseconds.
bool WaitForInstanceLockFree(const std::filesystem::path& file, std::chrono::milliseconds bound) {
  constexpr std::chrono::milliseconds kRetryPause{20};
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const InstanceLock probe(file);
    if (probe.state() != InstanceLock::State::HeldElsewhere) {
      return probe.state() == InstanceLock::State::Held;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace mvk
