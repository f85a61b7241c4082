// The single-instance lock: an advisory lock on a file of the user's runtime
// folder. The kernel drops the lock when its holder ends in any way, so a copy
// that crashed never blocks the next start.
#pragma once

#include <chrono>
#include <filesystem>

namespace mvk {

class InstanceLock {
 public:
  enum class State {
    Held,           // this object holds the lock
    HeldElsewhere,  // another open of the file holds it (normally another copy)
    Unavailable,    // the file could not be opened; nothing is held
  };

  // Tries to take the lock on `file` without waiting.
  explicit InstanceLock(const std::filesystem::path& file);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  // Gives the lock up early; the destructor does it otherwise.
  void Release();

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
};

// Waits until nobody holds the lock on `file`, at most `bound`: true once it
// is free (the holder has ended or given it up), false when it is still held
// after `bound` or the file cannot be opened.
bool WaitForInstanceLockFree(const std::filesystem::path& file, std::chrono::milliseconds bound);

}  // namespace mvk
