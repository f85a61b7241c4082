/*
 * Finds a running copy of a program and waits for processes to end, using a folder laid out like
 * /proc. The search lists the numeric entries in ascending order, skips the calling process and
 * every process whose real user differs, and then matches the name from "comm" or, failing that,
 * from the "exe" link, without regard to case. ProcessExists probes with signal 0.
 * WaitForProcessEnd polls a process descriptor, or checks ProcessExists every 20 ms where no
 * descriptor can be had.
 */
#include "platform/process_list.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace mvk {
namespace {

// The kernel keeps at most this many bytes of a program name in "comm".
constexpr std::size_t kCommLength = 15;
constexpr std::string_view kDeletedSuffix = " (deleted)";

std::optional<uint32_t> ParseNumber(std::string_view text) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only a name made wholly of decimal digits within uint32 range counts, so entries such as
  // "self" are skipped.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::vector<uint32_t> ProcessIds(const std::filesystem::path& procFolder) {
  std::vector<uint32_t> pids;
  std::error_code error;
  // Any error from the folder ends the walk with the numbers gathered so far; an unreadable folder
  // gives none, so the search returns 0.
  for (std::filesystem::directory_iterator it(procFolder, error), end; !error && it != end;
       it.increment(error)) {
    if (auto pid = ParseNumber(it->path().filename().native())) pids.push_back(*pid);
  }
  // Directory order is unspecified; sorting is what makes the result the lowest matching
  // identifier.
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::string ReadFirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The real user id from the "Uid:" line of the status file.
std::optional<uint32_t> ProcessUser(const std::filesystem::path& processFolder) {
  std::ifstream in(processFolder / "status");
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("Uid:")) continue;
    // The line holds real, effective, saved and filesystem ids; the first field is the real one,
    // e.g. "Uid:\t1000\t1001\t1001\t1001" gives 1000.
    std::istringstream fields(line.substr(4));
    std::string realUid;
    fields >> realUid;
    return ParseNumber(realUid);
  }
  return std::nullopt;
}

std::string ExecutableName(const std::filesystem::path& processFolder) {
  std::error_code error;
  std::string target = std::filesystem::read_symlink(processFolder / "exe", error).native();
  if (error) return {};
  // The link of a program whose file was removed or replaced ends in " (deleted)", which would
  // spoil the name comparison.
  if (target.ends_with(kDeletedSuffix)) target.resize(target.size() - kDeletedSuffix.size());
  return std::filesystem::path(target).filename().native();
}

bool SameImageName(std::string_view a, std::string_view b) {
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                      Qt::CaseInsensitive) == 0;
}

bool HasImageName(const std::filesystem::path& processFolder, std::string_view imageName) {
  // "comm" is cut to 15 bytes: a name of that length may be the head of a
  // longer one, so only the program file can confirm it.
  const std::string comm = ReadFirstLine(processFolder / "comm");
  if (comm.size() < kCommLength && SameImageName(comm, imageName)) return true;
  return SameImageName(ExecutableName(processFolder), imageName);
}

}  // namespace

uint32_t FindProgramInstanceIn(const std::filesystem::path& procFolder,
                               std::string_view imageName, uint32_t selfPid,
                               uint32_t userId) {
  if (imageName.empty()) return 0;
  for (uint32_t pid : ProcessIds(procFolder)) {
    if (pid == selfPid) continue;
    const auto processFolder = procFolder / std::to_string(pid);
    // A status file that cannot be read gives nullopt, which never equals userId, so that process
    // is skipped.
    if (ProcessUser(processFolder) != userId) continue;
    if (HasImageName(processFolder, imageName)) return pid;
  }
  return 0;
}

uint32_t FindProgramInstance(std::string_view imageName) {
  return FindProgramInstanceIn("/proc", imageName, static_cast<uint32_t>(getpid()),
                               static_cast<uint32_t>(getuid()));
}

bool ProcessExists(uint32_t pid) {
  // EPERM means the process exists but this user may not signal it.
  return pid != 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool WaitForProcessEnd(uint32_t pid, std::chrono::milliseconds bound) {
  // A process descriptor becomes readable when the process ends, whoever its
  // parent is; without one (an old kernel) the process is looked for again
  // every few milliseconds.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (pidfd >= 0) {
    pollfd entry{pidfd, POLLIN, 0};
    const QDeadlineTimer deadline(bound);
    int ready = 0;
    do {
      // The wait restarts after EINTR with only the time left on the deadline.
      ready = poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);
    close(pidfd);
    // Zero means the time ran out while the process still ran.
    return ready > 0;
  }
  // ESRCH here means there is no such process, which the caller counts as ended.
  if (errno == ESRCH) return true;
  constexpr unsigned long kPollPauseMs = 20;
  const QDeadlineTimer deadline(bound);
  while (ProcessExists(pid)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(kPollPauseMs);
  }
  return true;
}

}  // namespace mvk
