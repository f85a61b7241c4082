#include "bench/screen/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>

namespace mvk::bench {
namespace {

constexpr int kReadyLimitMs = 10000;
// True colour, as on a desktop; the server's default depth of 8 would have
// the programs paint through a palette.
constexpr const char* kScreen = "1280x1024x24";

// The display number the server writes once it is ready, or empty.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd ready{fd, POLLIN, 0};
  std::array<char, 16> buffer{};
  while (poll(&ready, 1, kReadyLimitMs) == 1) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    number.append(buffer.data(), static_cast<size_t>(got));
    if (number.find('\n') != std::string::npos) break;
  }
  const auto end = number.find('\n');
  return end == std::string::npos ? std::string() : number.substr(0, end);
}

}  // namespace

XServer::XServer() {
  std::array<int, 2> pipeEnds{};
  if (pipe(pipeEnds.data()) != 0) return;
  // Only the server keeps the writing end, so a server that dies ends the read.
  fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
  process_ = std::make_unique<ChildProcess>(
      "/usr/bin/Xvfb",
      std::vector<std::string>{"-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", kScreen,
                               "-nolisten", "tcp", "-noreset"},
      std::map<std::string, std::string>{});
  close(pipeEnds[1]);
  const std::string number = process_->Valid() ? ReadDisplayNumber(pipeEnds[0]) : std::string();
  close(pipeEnds[0]);
  if (!number.empty()) display_ = ":" + number;
}

}  // namespace mvk::bench
