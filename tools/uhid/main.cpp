// morvakin-uhid: the simulated keyboard presented to the kernel through
// /dev/uhid, so that every program on the machine sees a keyboard plugged in.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "sim/simulated_keyboard.h"
#include "tools/uhid/control_commands.h"
#include "tools/uhid/keyboard_reports.h"
#include "tools/uhid/uhid_keyboard.h"

namespace {

using mvk::uhid::Action;
using mvk::uhid::Command;
using mvk::uhid::Interface;
using mvk::uhid::UhidKeyboard;

constexpr std::string_view kUsage = R"(Usage: morvakin-uhid [OPTION]...
Presents the simulated keyboard (vendor 320f, product 505b) to the kernel
through /dev/uhid as two HID interfaces, a boot keyboard and a composite one
carrying the command collection, until ended with Ctrl+C or SIGTERM.
Needs root or write access to /dev/uhid.

  --state=FILE       keep the keyboard's memory in FILE between runs
  --fault=KIND[:N]   inject a fault into every command after the first N:
                     no-reply, late-reply, refused, failed, write-fails,
                     unplug (once), garbage
  --late-delay=MS    how late a late reply comes (default 1000)
  --typing=MS        type a key (F13 to F24) on both interfaces, a consumer
                     usage and a system-control report every MS milliseconds
  --control=FIFO     read commands from FIFO (made when missing) instead of
                     standard input
  --uhid=PATH        the uhid device (default /dev/uhid)
  --print-descriptor=boot|composite
                     write that interface's report descriptor to standard
                     output (binary) and exit
  --help             show this help and exit

Commands, one a line: plug, unplug, replug, event USAGE (hexadecimal, e.g.
0401), reset (factory contents), fault KIND [N], typing MS, quit.
SIGUSR1 unplugs the keyboard and SIGUSR2 plugs it in again.
)";

struct Options {
  std::filesystem::path state;
  std::optional<Command> fault;
  int lateDelayMs = 1000;
  int typingMs = 0;
  std::string control;
  std::string uhid = "/dev/uhid";
};

bool Fail(const std::string& message) {
  std::cerr << "morvakin-uhid: " << message << '\n';
  return false;
}

bool ParseOption(std::string_view arg, Options& options) {
  const auto value = [arg](std::string_view name) -> std::optional<std::string_view> {
    if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
      return arg.substr(name.size() + 1);
    }
    return std::nullopt;
  };
  constexpr int kMaxMs = 60'000;
  if (auto v = value("--state"); v && !v->empty()) {
    options.state = std::string(*v);
  } else if (auto f = value("--fault")) {
    options.fault = mvk::uhid::ParseFaultOption(*f);
    return options.fault ? true : Fail("unknown fault: " + std::string(*f));
  } else if (auto d = value("--late-delay")) {
    const auto ms = mvk::uhid::ParseCount(*d, kMaxMs);
    options.lateDelayMs = ms.value_or(0);
    return ms ? true : Fail("bad --late-delay: " + std::string(*d));
  } else if (auto t = value("--typing")) {
    const auto ms = mvk::uhid::ParseCount(*t, kMaxMs);
    options.typingMs = ms.value_or(0);
    return ms ? true : Fail("bad --typing: " + std::string(*t));
  } else if (auto c = value("--control"); c && !c->empty()) {
    options.control = std::string(*c);
  } else if (auto u = value("--uhid"); u && !u->empty()) {
    options.uhid = std::string(*u);
  } else {
    return Fail("unknown option: " + std::string(arg) + " (see --help)");
  }
  return true;
}

// A fifo opened for reading and writing never reports end of file, so
// writers may come and go.
int OpenControl(const std::string& path) {
  if (path.empty()) {
    return STDIN_FILENO;
  }
  if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
    return -1;
  }
  return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

int BlockedSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2}) {
    sigaddset(&signals, s);
  }
  // Blocked before any thread starts, so that only the descriptor sees them.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return ::signalfd(-1, &signals, SFD_CLOEXEC);
}

class Session {
 public:
  Session(mvk::sim::SimulatedKeyboard& keyboard, UhidKeyboard& device, int typingMs)
      : keyboard_(keyboard), device_(device), typingMs_(typingMs) {}

  // Runs until a signal or command ends it; false when plugging in failed.
  bool Run(int controlFd, int signalFd);

 private:
  void Apply(const Command& command);
  bool Plug();
  void ReadControl(int& controlFd);
  void ReadSignal(int signalFd);
  void ReportPlugState();
  int TypingWait() const;
  void TypeWhenDue();

  mvk::sim::SimulatedKeyboard& keyboard_;
  UhidKeyboard& device_;
  int typingMs_;
  uint8_t nextKey_ = 0;
  std::chrono::steady_clock::time_point nextKeyAt_ = std::chrono::steady_clock::now();
  bool running_ = true;
  bool reportedPlugged_ = false;
  std::string pending_;
};

bool Session::Plug() {
  std::string error;
  return device_.Plug(error) || Fail("the kernel refused the device: " + error);
}

void Session::ReportPlugState() {
  const bool plugged = device_.IsPlugged();
  if (plugged != reportedPlugged_) {
    std::cout << (plugged ? "plugged" : "unplugged") << std::endl;
    reportedPlugged_ = plugged;
  }
}

void Session::Apply(const Command& command) {
  switch (command.action) {
    case Action::Plug:
      Plug();
      break;
    case Action::Unplug:
      device_.Unplug();
      break;
    case Action::Replug:
      device_.Unplug();
      Plug();
      break;
    case Action::Event:
      keyboard_.SendEvent(command.usage);
      break;
    case Action::Reset:
      keyboard_.FactoryReset();
      break;
    case Action::Fault:
      keyboard_.InjectFault(command.fault, command.after);
      break;
    case Action::Typing:
      typingMs_ = command.intervalMs;
      break;
    case Action::Quit:
      running_ = false;
      break;
  }
}

void Session::ReadControl(int& controlFd) {
  std::array<char, 512> buffer{};
  const ssize_t got = ::read(controlFd, buffer.data(), buffer.size());
  if (got <= 0) {
    controlFd = -1;  // standard input ended: no more commands
    return;
  }
  pending_.append(buffer.data(), static_cast<std::size_t>(got));
  std::size_t end;
  while ((end = pending_.find('\n')) != std::string::npos) {
    const std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    std::string error;
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      continue;
    }
    if (const auto command = mvk::uhid::ParseCommand(line, error)) {
      Apply(*command);
    } else {
      Fail(error);
    }
  }
}

void Session::ReadSignal(int signalFd) {
  signalfd_siginfo info{};
  if (::read(signalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
    return;
  }
  if (info.ssi_signo == SIGUSR1) {
    device_.Unplug();
  } else if (info.ssi_signo == SIGUSR2) {
    Plug();
  } else {
    running_ = false;
  }
}

// Milliseconds poll may wait before the next key is due; -1 without typing.
int Session::TypingWait() const {
  if (typingMs_ <= 0) {
    return -1;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      nextKeyAt_ - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, typingMs_));
}

// Types when a key is due, so that busy descriptors do not hold the noise up.
void Session::TypeWhenDue() {
  constexpr uint8_t kFirstKey = 0x68;  // F13
  constexpr uint8_t kKeys = 12;        // up to F24
  const auto now = std::chrono::steady_clock::now();
  if (typingMs_ <= 0 || now < nextKeyAt_) {
    return;
  }
  device_.TypeNoise(static_cast<uint8_t>(kFirstKey + nextKey_));
  nextKey_ = static_cast<uint8_t>((nextKey_ + 1) % kKeys);
  nextKeyAt_ = now + std::chrono::milliseconds(typingMs_);
}

bool Session::Run(int controlFd, int signalFd) {
  if (!Plug()) {
    return false;
  }
  while (running_) {
    ReportPlugState();
    std::array<pollfd, 4> fds{{{device_.Descriptor(Interface::Boot), POLLIN, 0},
                               {device_.Descriptor(Interface::Composite), POLLIN, 0},
                               {signalFd, POLLIN, 0},
                               {controlFd, POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), TypingWait()) < 0 && errno != EINTR) {
      return Fail(std::string("poll: ") + std::strerror(errno));
    }
    TypeWhenDue();
    if (fds[0].revents & POLLIN) device_.HandleKernelEvent(Interface::Boot);
    if (fds[1].revents & POLLIN) device_.HandleKernelEvent(Interface::Composite);
    if (fds[2].revents & POLLIN) ReadSignal(signalFd);
    if (fds[3].revents & (POLLIN | POLLHUP)) ReadControl(controlFd);
  }
  return true;
}

int PrintDescriptor(std::string_view which) {
  if (which != "boot" && which != "composite") {
    Fail("--print-descriptor takes boot or composite");
    return 1;
  }
  const std::vector<uint8_t> descriptor = which == "boot"
                                              ? mvk::uhid::BootInterfaceDescriptor()
                                              : mvk::uhid::CompositeInterfaceDescriptor();
  std::cout.write(reinterpret_cast<const char*>(descriptor.data()),
                  static_cast<std::streamsize>(descriptor.size()));
  return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg.starts_with("--print-descriptor=")) {
      return PrintDescriptor(arg.substr(std::string_view("--print-descriptor=").size()));
    }
    if (!ParseOption(arg, options)) {
      return 1;
    }
  }
  const int signalFd = BlockedSignals();
  if (signalFd < 0) {
    Fail(std::string("cannot watch signals: ") + std::strerror(errno));
    return 1;
  }
  const int bootFd = ::open(options.uhid.c_str(), O_RDWR | O_CLOEXEC);
  const int compositeFd = bootFd < 0 ? -1 : ::open(options.uhid.c_str(), O_RDWR | O_CLOEXEC);
  if (compositeFd < 0) {
    Fail("cannot open " + options.uhid + ": " + std::strerror(errno) +
         " (run as root, or with write access to it)");
    return 1;
  }
  const int controlFd = OpenControl(options.control);
  if (controlFd < 0) {
    Fail("cannot open " + options.control + ": " + std::strerror(errno));
    return 1;
  }
  mvk::sim::SimulatedKeyboard keyboard("uhid", options.state);
  keyboard.SetLateReplyDelay(std::chrono::milliseconds(options.lateDelayMs));
  if (options.fault) {
    keyboard.InjectFault(options.fault->fault, options.fault->after);
  }
  bool ran = false;
  {
    UhidKeyboard device(keyboard, bootFd, compositeFd);
    Session session(keyboard, device, options.typingMs);
    ran = session.Run(controlFd, signalFd);
  }
  if (ran) {
    std::cout << "unplugged" << std::endl;
  }
  return ran ? 0 : 1;
}
