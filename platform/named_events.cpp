/*
 * Builds each user's event names and opens or removes the set. Create drops any held set, then
 * tries every number from 1 to kNamedEventCount and keeps only those that opened.
 */
#include "platform/named_events.h"

#include <fcntl.h>

#include <cstdio>

namespace mvk {

std::string NamedEventName(std::string_view prefix, int number, uid_t user) {
  char digits[16];
  // The "%02d" format pads 7 to "07" but leaves 212 as "212", so user 1000 gets names from
  // "Main_01.1000" to "Main_212.1000".
  std::snprintf(digits, sizeof digits, "%02d", number);
  return std::string(prefix) + "Main_" + digits + "." + std::to_string(user);
}

NamedEventSet::~NamedEventSet() { Close(); }

int NamedEventSet::Create(std::string_view prefix) {
  Close();
  for (int number = 1; number <= kNamedEventCount; ++number) {
    std::string name = NamedEventName(prefix, number);
    // Without O_EXCL a leftover of a copy that crashed is taken over.
    sem_t* handle = sem_open(name.c_str(), O_CREAT, 0600, 0);
    if (handle != SEM_FAILED) events_.push_back({std::move(name), handle});
  }
  return OpenCount();
}

void NamedEventSet::Close() {
  for (const Event& event : events_) {
    sem_close(event.handle);
    sem_unlink(event.name.c_str());
  }
  events_.clear();
}

}  // namespace mvk
