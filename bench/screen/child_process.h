// Programs the screen benchmark starts and watches from outside: spawned
// with an environment of their own, sampled through /proc, and always ended
// and reaped before their object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mvk::bench {

using Clock = std::chrono::steady_clock;

class ChildProcess {
 public:
  // Starts `program` with `arguments`; the environment is this process's
  // with `environment` set on top. Valid() tells whether it started.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Valid() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The moment just before the program was started.
  Clock::time_point Started() const { return started_; }
  // Whether the process has ended (it is reaped then).
  bool Ended();
  // User and system time of the whole process (every thread), in seconds;
  // empty once it has ended.
  std::optional<double> CpuSeconds() const;
  // Asks the process to end, waits a little, then ends it for sure.
  void Stop();

 private:
  pid_t pid_ = -1;
  Clock::time_point started_;
};

}  // namespace mvk::bench
