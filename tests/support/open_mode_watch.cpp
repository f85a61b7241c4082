#include "support/open_mode_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace mvk::test {

OpenModeWatch::OpenModeWatch(const std::filesystem::path& file)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ >= 0 && inotify_add_watch(fd_, file.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
    close(fd_);
    fd_ = -1;
  }
}

OpenModeWatch::~OpenModeWatch() {
  if (fd_ >= 0) close(fd_);
}

// The events are queued when the file is closed, so everything the code
// under test did is there once it has returned.
OpenModeWatch::Opens OpenModeWatch::Take() {
  Opens opens;
  if (fd_ < 0) return opens;
  alignas(inotify_event) std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t length = read(fd_, buffer.data(), buffer.size());
    if (length <= 0) return opens;
    for (ssize_t at = 0; at < length;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      if (event.mask & IN_CLOSE_WRITE) ++opens.withWriteAccess;
      if (event.mask & IN_CLOSE_NOWRITE) ++opens.readOnly;
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
}

}  // namespace mvk::test
