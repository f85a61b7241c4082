/*
 * Connects to an X display as a client of its own and turns the server's events into reports of
 * drawing into windows. The constructor watches the root window for its children's structure
 * events and sets up the damage extension. WaitForFirstFrame clears the tracked windows, records
 * the program's process ID, and feeds events through NextEvent and Handle until a shown window of
 * that process is drawn into. It then remembers that window in drawn_. CountFrames feeds events
 * through the same Handle but counts only drawings into drawn_, so it counts nothing until
 * WaitForFirstFrame has succeeded.
 */
#include "bench/screen/window_watcher.h"

#include <poll.h>
#include <xcb/damage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace mvk::bench {
namespace {

// Interned in the constructor; BelongsTo reads this property to compare a window's owning process
// ID with the watched program's.
constexpr std::string_view kPidProperty = "_NET_WM_PID";
// Watched only long enough to see the program's process end.
constexpr std::chrono::milliseconds kLongestPoll{50};

// XCB replies are allocated with malloc and must be released with free; this deleter lets
// unique_ptr do that on every return path.
template <typename Reply>
struct FreeReply {
  void operator()(Reply* reply) const { std::free(reply); }
};

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

}  // namespace

WindowWatcher::WindowWatcher(const std::string& display) {
  // xcb_connect returns a connection object even when it fails, so the error check below decides,
  // not a null test; the destructor disconnects it either way.
  connection_ = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection_)) return;
  // Only the first screen's root is watched.
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
  if (damage == nullptr || !damage->present) return;
  // Damage events are numbered from the extension's base event code, which Handle adds to
  // XCB_DAMAGE_NOTIFY to recognise them.
  damageEvent_ = damage->first_event;
  // The extension answers nothing else before its version is agreed on.
  ReplyPtr<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
      connection_,
      xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
      nullptr));
  ReplyPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, 0, static_cast<uint16_t>(kPidProperty.size()),
                      kPidProperty.data()),
      nullptr));
  // Any failure up to here leaves valid_ false and no events selected.
  if (!version || !atom) return;
  pidAtom_ = atom->atom;
  // Top-level windows are the root's children: their creation and mapping
  // are reported to whoever selects the root's structure events.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  // XCB buffers requests, so flushing makes the server start reporting before any program is
  // launched.
  xcb_flush(connection_);
  valid_ = true;
}

WindowWatcher::~WindowWatcher() { xcb_disconnect(connection_); }

std::optional<Clock::time_point> WindowWatcher::WaitForFirstFrame(ChildProcess& program,
                                                                  Clock::time_point deadline) {
  // Windows of an earlier run are dropped before the new process ID is taken, so a leftover window
  // cannot pass for this program's first frame.
  Forget();
  pid_ = program.Pid();
  while (Clock::now() < deadline && !program.Ended() && !xcb_connection_has_error(connection_)) {
    // Each wait is capped at 50 ms, or less near the deadline, so the loop rechecks whether the
    // program ended even when no event arrives; with the deadline 20 ms away the wait is 20 ms.
    xcb_generic_event_t* event = NextEvent(std::min(deadline, Clock::now() + kLongestPoll));
    if (event == nullptr) continue;
    // Taken as soon as the event is dequeued, before the property round trip that Handle may make.
    const auto seen = Clock::now();
    const std::optional<xcb_window_t> drawn = Handle(*event);
    std::free(event);
    if (drawn) {
      drawn_ = drawn;
      return seen;
    }
  }
  return std::nullopt;
}

int WindowWatcher::CountFrames(Clock::time_point until) {
  int frames = 0;
  while (Clock::now() < until && !xcb_connection_has_error(connection_)) {
    xcb_generic_event_t* event = NextEvent(until);
    if (event == nullptr) continue;
    // Drawings into any other shown window of the program are still handled, so their damage is
    // cleared, but they are not counted.
    if (const auto drawn = Handle(*event); drawn && drawn == drawn_) ++frames;
    std::free(event);
  }
  return frames;
}

std::optional<xcb_window_t> WindowWatcher::Handle(xcb_generic_event_t& event) {
  // The top bit marks events that another client sent with SendEvent; masking it treats those like
  // events from the server.
  const uint8_t type = event.response_type & 0x7F;
  if (type == XCB_CREATE_NOTIFY) {
    const auto& created = reinterpret_cast<xcb_create_notify_event_t&>(event);
    // Only direct children of the root that are not override-redirect are tracked, so windows that
    // bypass window management are left out.
    if (created.parent == root_ && !created.override_redirect) StartWatching(created.window);
    return std::nullopt;
  }
  if (type == XCB_MAP_NOTIFY) {
    const auto& mapped = reinterpret_cast<xcb_map_notify_event_t&>(event);
    if (const auto found = windows_.find(mapped.window); found != windows_.end()) {
      // Ownership is decided at map time; a window whose property is missing or names another
      // process stays not shown, and a later map checks it again.
      found->second.shown = BelongsTo(mapped.window, pid_);
    }
    return std::nullopt;
  }
  if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
    const xcb_window_t window = type == XCB_UNMAP_NOTIFY
                                    ? reinterpret_cast<xcb_unmap_notify_event_t&>(event).window
                                    : reinterpret_cast<xcb_destroy_notify_event_t&>(event).window;
    if (const auto found = windows_.find(window); found != windows_.end()) {
      found->second.shown = false;
      // Unmapping keeps the entry so a remap can show the window again; only destruction removes
      // it.
      if (type == XCB_DESTROY_NOTIFY) windows_.erase(found);
    }
    return std::nullopt;
  }
  if (type != damageEvent_ + XCB_DAMAGE_NOTIFY) return std::nullopt;
  const auto& damaged = reinterpret_cast<xcb_damage_notify_event_t&>(event);
  const auto found = windows_.find(damaged.drawable);
  if (found == windows_.end()) return std::nullopt;
  // Report again at the next drawing.
  xcb_damage_subtract(connection_, found->second.damage, XCB_NONE, XCB_NONE);
  xcb_flush(connection_);
  // Damage is cleared even for windows not yet shown, so the first report after a map comes from
  // drawing done after that map.
  if (!found->second.shown) return std::nullopt;
  return damaged.drawable;
}

xcb_generic_event_t* WindowWatcher::NextEvent(Clock::time_point deadline) {
  // Events XCB has already read are returned at once, because poll on the socket would not see
  // them.
  if (xcb_generic_event_t* queued = xcb_poll_for_event(connection_)) return queued;
  // Rounded up, so a deadline 0.3 ms away still polls for 1 ms instead of spinning with a zero
  // timeout.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return nullptr;
  pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
  // The result is not checked: a timeout or an interrupted call just yields nullptr from the
  // second check, and the callers' loops try again.
  poll(&readable, 1, static_cast<int>(left.count()));
  return xcb_poll_for_event(connection_);
}

// Watched from its creation on, so that no drawing can come before the
// damage report is set up.
void WindowWatcher::StartWatching(xcb_window_t window) {
  const uint32_t damage = xcb_generate_id(connection_);
  // At this level the server reports only when the damaged region goes from empty to non-empty,
  // which is why Handle clears it after each report.
  xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
  xcb_flush(connection_);
  // The window starts as not shown until a map event checks its owner.
  windows_[window] = Watched{damage, false};
}

bool WindowWatcher::BelongsTo(xcb_window_t window, pid_t pid) {
  // Asks for one 32-bit CARDINAL; waiting for the reply blocks this thread for a round trip while
  // other events queue.
  ReplyPtr<xcb_get_property_reply_t> property(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
      nullptr));
  // A missing property, one of another type or one of another length all count as not belonging;
  // the length is in bytes.
  if (!property || xcb_get_property_value_length(property.get()) != sizeof(uint32_t)) {
    return false;
  }
  uint32_t owner = 0;
  std::memcpy(&owner, xcb_get_property_value(property.get()), sizeof owner);
  return owner == static_cast<uint32_t>(pid);
}

// A new program starts with no window of its own yet; the damage reports of
// windows that went with the last one went with them.
void WindowWatcher::Forget() {
  windows_.clear();
  drawn_.reset();
}

}  // namespace mvk::bench
