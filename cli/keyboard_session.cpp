/*
 * Builds the tool's route to the keyboard and turns keyboard failures into exit statuses. The
 * route runs from a backend (simulated when asked), through the program's device object and a
 * channel that records whether the last exchange went unanswered, to the command link. Members are
 * built in declaration order, so each layer refers to the one built before it. Open searches
 * repeatedly and retries while nodes are denied. When a later operation fails, Failure uses its
 * result code, or the channel's record when it has none.
 */
#include "cli/keyboard_session.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "app/program_services.h"
#include "cli/exit_codes.h"
#include "device/collection_match.h"
#include "device/denied_nodes.h"
#include "protocol/commands.h"
#include "sim/simulated_keyboard.h"

namespace mvk::cli {
namespace {

// Fills in the default memory file only when simulation is on and no file was named. A disabled
// choice with an empty file passes through unchanged, and no folder is made for it.
SimulateChoice WithMemoryFile(SimulateChoice simulate) {
  if (simulate.enabled && simulate.memoryFile.empty()) {
    simulate.memoryFile = DefaultSimulatedKeyboardFile();
  }
  // The emulator keeps its memory only where its folder exists.
  if (!simulate.memoryFile.empty() && simulate.memoryFile.has_parent_path()) {
    std::error_code error;
    // The error_code overload does not throw. A folder that cannot be made is ignored here, and
    // the session carries on.
    std::filesystem::create_directories(simulate.memoryFile.parent_path(), error);
  }
  return simulate;
}

// Any code not listed falls to the default text, which carries its number. Code 7, for example,
// gives "the keyboard refused (result 7)".
std::string ResultText(int resultCode) {
  switch (resultCode) {
    case kResultNoReply: return "the keyboard did not answer";
    case kResultWriteFailed: return "the keyboard could not be written to";
    case kResultRefused: return "the keyboard refused (status 0xFF)";
    case kResultFailed: return "the keyboard reported a failure (status 0xFE)";
    default: return "the keyboard refused (result " + std::to_string(resultCode) + ")";
  }
}

}  // namespace

bool WatchedChannel::Write(std::span<const uint8_t> data, std::size_t* transferred,
                           uint32_t timeoutMs) {
  // Each call overwrites the flag, so it describes only the latest write or read. A failed write
  // followed by a successful read leaves it false.
  unanswered_ = !inner_.Write(data, transferred, timeoutMs);
  return !unanswered_;
}

bool WatchedChannel::Read(std::span<uint8_t> buffer, std::size_t* transferred, uint32_t timeoutMs) {
  unanswered_ = !inner_.Read(buffer, transferred, timeoutMs);
  return !unanswered_;
}

std::string DeniedNodeMessage(const std::string& node) {
  return node +
         ": permission denied: this user may not open the keyboard's node for reading and "
         "writing. Install the udev rule described in the README (\"Access to the keyboard\", "
         "packaging/70-morvakin.rules), then run \"sudo udevadm control --reload\" and \"sudo "
         "udevadm trigger\", or plug the keyboard in again.";
}

// When tracing is off, trace_ is null, so link_.trace is null too. trace_ owns the trace for the
// session's lifetime, and the link only borrows the pointer.
KeyboardSession::KeyboardSession(const SimulateChoice& simulate, bool trace)
    : deniedGrace_(kDeniedNodeGrace),
      keyboard_(MakeSimulatedKeyboard(WithMemoryFile(simulate))),
      backend_(MakeHidBackend(keyboard_)),
      trace_(trace ? PacketTrace::ToStandardError() : nullptr),
      device_(*backend_),
      channel_(device_),
      link_(channel_) {
  link_.trace = trace_.get();
}

// keyboard_ and trace_ stay empty here, and link_.trace is not set by this constructor.
KeyboardSession::KeyboardSession(std::unique_ptr<HidBackend> backend,
                                 std::chrono::milliseconds deniedGrace)
    : deniedGrace_(deniedGrace),
      backend_(std::move(backend)),
      device_(*backend_),
      channel_(device_),
      link_(channel_) {}

// Closing first releases the keyboard before the members are destroyed in reverse order, which
// takes link_, channel_ and device_ before backend_.
KeyboardSession::~KeyboardSession() { device_.Close(); }

int KeyboardSession::Open(std::string_view notFoundMessage) {
  // Rights are looked for again at this pace while a node refuses us.
  constexpr std::chrono::milliseconds kRetryInterval{100};
  // The notice is new on each call, so the grace is counted from this Open. With a 2000 ms grace
  // and 100 ms retries, a node that stays denied is searched for about twenty times before its
  // message is given.
  DeniedNodeNotice notice(deniedGrace_);
  for (;;) {
    std::vector<std::string> deniedNodes;
    if (Search(deniedNodes)) {
      link_.DeviceConnected = 1;
      return kExitOk;
    }
    // No denied nodes means nothing can change by waiting, so a plain absence fails at once
    // without a retry.
    if (deniedNodes.empty()) {
      return Fail(kExitNoKeyboard, notFoundMessage);
    }
    const auto tell = notice.Update(deniedNodes, DeniedNodeNotice::Clock::now());
    if (!tell.empty()) {
      return Fail(kExitNoKeyboard, DeniedNodeMessage(tell.front()));
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
}

// Each search enumerates afresh and frees the list whether or not it found the collection. A found
// collection stays open in device_.
bool KeyboardSession::Search(std::vector<std::string>& deniedNodes) {
  device_.EnumerateDevices();
  const bool found = OpenKeyboardCollection(device_, kCommandCollection,
                                            {.read = true, .write = true}, &deniedNodes);
  device_.FreeDeviceList();
  return found;
}

// No reply and a failed write both mean the keyboard was not reached, so they map to the
// no-keyboard status. Every other code counts as a refusal.
int KeyboardSession::Failure(int resultCode, std::string_view what) const {
  const bool silent = resultCode == kResultNoReply || resultCode == kResultWriteFailed;
  return Fail(silent ? kExitNoKeyboard : kExitRefused,
              std::string(what) + ": " + ResultText(resultCode));
}

// This relies only on the channel's most recent exchange. Calling it after an unrelated later
// exchange would report that exchange instead.
int KeyboardSession::Failure(std::string_view what) const {
  if (channel_.LastExchangeUnanswered()) {
    return Failure(kResultNoReply, what);
  }
  return Fail(kExitRefused, std::string(what) + ": the keyboard refused");
}

KeyMatrix KeyboardSession::ReadDefaultMatrix(std::string_view fallbackNotice) {
  KeyMatrix matrix{};
  // On any result other than ok, whatever the read left in matrix is discarded, and the built-in
  // matrix is returned instead.
  if (KbReadDefaultMatrix(link_, matrix.data()) != kResultOk) {
    Notice(fallbackNotice);
    return BuiltInDefaultMatrix();
  }
  return matrix;
}

}  // namespace mvk::cli
