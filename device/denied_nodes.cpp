/*
 * Update first forgets every node missing from this search, which clears its timer and its told
 * flag. It then records new nodes at now, and returns each node denied for at least the grace and
 * not yet told.
 */
#include "device/denied_nodes.h"

#include <algorithm>

namespace mvk {

std::vector<std::string> DeniedNodeNotice::Update(const std::vector<std::string>& denied,
                                                  Clock::time_point now) {
  std::erase_if(nodes_, [&denied](const auto& entry) {
    return std::find(denied.begin(), denied.end(), entry.first) == denied.end();
  });
  std::vector<std::string> tell;
  for (const std::string& node : denied) {
    Seen& seen = nodes_.try_emplace(node, Seen{now}).first->second;
    // With a 2000 ms grace, a node first seen at t=0 is returned at the first Update at or after
    // t=2000, and never again while it stays denied.
    if (!seen.told && now - seen.since >= grace_) {
      seen.told = true;
      tell.push_back(node);
    }
  }
  return tell;
}

}  // namespace mvk
