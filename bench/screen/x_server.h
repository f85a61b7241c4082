// A virtual X server of the benchmark's own, so that no other program's
// windows and no window manager take part in what is measured.
#pragma once

#include <memory>
#include <string>

#include "bench/screen/child_process.h"

namespace mvk::bench {

class XServer {
 public:
  // Starts the server on a free display and waits until it takes clients;
  // Display() is empty when it did not come up.
  XServer();
  const std::string& Display() const { return display_; }
  ChildProcess& Process() { return *process_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
};

}  // namespace mvk::bench
