// Watches a program's windows from outside, as an X client of its own: a
// window counts as drawn when the program has drawn into it after it was
// mapped (the X server's damage reports), which is the first frame a person
// sees. Nothing in the watched program takes part.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <map>
#include <optional>
#include <string>

#include "bench/screen/child_process.h"

namespace mvk::bench {

class WindowWatcher {
 public:
  explicit WindowWatcher(const std::string& display);
  ~WindowWatcher();
  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;

  // False when the server cannot be reached or lacks the damage extension.
  bool Valid() const { return valid_; }

  // Waits until a top-level window of `program` has been mapped and drawn
  // into; the moment of that first drawing, or empty when the program ended
  // or the deadline passed first.
  std::optional<Clock::time_point> WaitForFirstFrame(ChildProcess& program,
                                                     Clock::time_point deadline);
  // The times the drawn window was drawn into again until `until`. Both
  // give up early when the X server went away.
  int CountFrames(Clock::time_point until);

 private:
  struct Watched {
    uint32_t damage = 0;
    bool shown = false;
  };

  // Handles one event; the window when it was a drawing into a shown
  // window of the watched program.
  std::optional<xcb_window_t> Handle(xcb_generic_event_t& event);
  // Waits for the next event until the deadline.
  xcb_generic_event_t* NextEvent(Clock::time_point deadline);
  void StartWatching(xcb_window_t window);
  bool BelongsTo(xcb_window_t window, pid_t pid);
  void Forget();

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = 0;
  uint8_t damageEvent_ = 0;
  pid_t pid_ = 0;
  bool valid_ = false;
  std::map<xcb_window_t, Watched> windows_;
  std::optional<xcb_window_t> drawn_;
};

}  // namespace mvk::bench
