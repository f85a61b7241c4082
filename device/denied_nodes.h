// Keyboard nodes that exist but that this user may not open. udev gives a
// node its access rights a moment after the kernel creates it, so a node
// counts as denied only once it has stayed so for a grace period; then it is
// told once, and again only after it has gone or become accessible.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace mvk {

inline constexpr std::chrono::milliseconds kDeniedNodeGrace{2000};

class DeniedNodeNotice {
 public:
  using Clock = std::chrono::steady_clock;

  explicit DeniedNodeNotice(std::chrono::milliseconds grace = kDeniedNodeGrace)
      : grace_(grace) {}

  // Takes the nodes that a search found denied at `now`; every node not
  // among them is forgotten. Returns the nodes to tell the user about now.
  std::vector<std::string> Update(const std::vector<std::string>& denied, Clock::time_point now);

 private:
  struct Seen {
    Clock::time_point since;
    bool told = false;
  };

  std::chrono::milliseconds grace_;
  std::map<std::string, Seen> nodes_;
};

}  // namespace mvk
