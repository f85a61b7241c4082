/*
 * Spawns a program with this process's environment plus overrides, polls it without blocking,
 * reads its CPU time from /proc and ends it. A pid_ of -1 marks a child that never started or has
 * been reaped. Ended and Stop set it back to -1, so a child is reaped at most once, and the
 * destructor's Stop is then a no-op.
 */
#include "bench/screen/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace mvk::bench {
namespace {

// Stop waits up to 5 s and polls every 10 ms, which is about 500 polls before it sends SIGKILL.
constexpr std::chrono::seconds kStopGrace{5};
constexpr std::chrono::milliseconds kStopPoll{10};
// utime and stime: the 14th and 15th fields of /proc/PID/stat, the 12th and
// 13th after the command name, which may itself hold blanks.
constexpr int kFieldsAfterNameBeforeUtime = 11;

// Inherited entries whose name is overridden are dropped, then the overrides are appended. For
// example, DISPLAY=:0 with the override DISPLAY=:99 leaves only DISPLAY=:99.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    if (!overrides.contains(name)) merged.push_back(text);
  }
  for (const auto& [name, value] : overrides) merged.push_back(name + "=" + value);
  return merged;
}

// The pointers point into `texts`, so the strings must not be resized or freed before posix_spawn
// returns. The trailing null ends the list as posix_spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = MergedEnvironment(environment);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envpPointers = Pointers(envp);
  // Taken before the spawn, so the time to the first frame includes the spawn itself.
  started_ = Clock::now();
  pid_t pid = -1;
  // On failure pid_ stays -1, so Valid() is false and Stop does nothing.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argvPointers.data(),
                  envpPointers.data()) == 0) {
    pid_ = pid;
  }
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Ended() {
  if (pid_ <= 0) return true;
  int status = 0;
  // With WNOHANG, a child that is still running gives 0. Only a result equal to pid_ marks the
  // child as reaped.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

std::optional<double> ChildProcess::CpuSeconds() const {
  if (pid_ <= 0) return std::nullopt;
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Searches from the end because the command name inside the parentheses may itself contain ')'
  // or blanks.
  const auto nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(nameEnd + 1));
  std::string skipped;
  for (int i = 0; i < kFieldsAfterNameBeforeUtime; ++i) fields >> skipped;
  long long userTicks = 0;
  long long systemTicks = 0;
  if (!(fields >> userTicks >> systemTicks)) return std::nullopt;
  // Clock ticks become seconds: 250 ticks at 100 ticks per second gives 2.5 s.
  return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void ChildProcess::Stop() {
  if (Ended()) return;
  kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + kStopGrace;
  while (!Ended()) {
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      // This blocking wait reaps the child after SIGKILL, so no zombie is left behind.
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(kStopPoll);
  }
}

}  // namespace mvk::bench
