#include "app/morvakin_app.h"

#include "app/instance_request.h"
#include "platform/process_list.h"
#include "platform/shell.h"
#include "platform/user_folders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mvk {
namespace {

// How long "/Kill" waits for the running copy to finish its shutdown.
constexpr std::chrono::seconds kKillWaitBound{10};

}  // namespace

std::filesystem::path SettingsFilePath() {
  const auto home = ConfigHome();
  if (home.empty()) return {};
  return home / kSettingsFolderName / kSettingsFileName;
}

CMorvakinApp::CMorvakinApp(QStringList arguments, std::filesystem::path moduleFile,
                           MainWindowRunner runMainWindow)
    : arguments_(std::move(arguments)),
      moduleFile_(std::move(moduleFile)),
      runMainWindow_(std::move(runMainWindow)) {}

int CMorvakinApp::InitInstance() {
  paths_ = BuildAppPaths(moduleFile_);
  settingsKey_ = RegistryStore(SettingsFilePath());
  const CommandLine commandLine = ParseCommandLine(arguments_.mid(1));
  if (!commandLine.unknownOption.isEmpty()) {
    std::fputs(UnknownOptionMessage(commandLine.unknownOption).c_str(), stderr);
    return 1;
  }
  simulate_ = commandLine.simulate;
  switch (CheckSingleInstance(commandLine)) {
    case StartDecision::Exit: return 0;
    case StartDecision::ExitFailed: return 1;
    case StartDecision::Run: break;
  }
  // Opened only by the copy that runs, so that a second start never empties
  // the file that the running copy writes its trace to.
  if (!OpenTrace(commandLine.trace)) return 1;

  // The companion is optional: a missing one is no reason not to start.
  StartProgram(paths_.DaemonExe);
  const int exitCode = runMainWindow_(*this);
  CloseInstanceMutex();
  return exitCode;
}

// Only one copy runs per user. "/Kill" and a start while another copy holds
// the lock both end this copy, whether or not the other copy could be
// reached: the lock cannot outlive its holder, so a held lock means a copy
// runs, and "/Kill" never means "start".
CMorvakinApp::StartDecision CMorvakinApp::CheckSingleInstance(const CommandLine& commandLine) {
  deviceState_.FirstShowDone = commandLine.startHidden ? 1 : 0;
  if (commandLine.kill) return EndRunningCopy();

  const auto folder = RuntimeFolder();
  instanceMutex_ = std::make_unique<InstanceLock>(
      folder.empty() ? folder : folder / kInstanceLockName);
  if (instanceMutex_->state() == InstanceLock::State::HeldElsewhere) {
    if (const uint32_t pid = FindProgramInstance(paths_.ExeName)) {
      SendInstanceRequest(pid, InstanceRequest::Open);
    }
    return StartDecision::Exit;
  }
  return StartDecision::Run;
}

bool CMorvakinApp::OpenTrace(const TraceChoice& choice) {
  if (!choice.enabled) {
    trace_ = PacketTrace::FromEnvironment();
    return true;
  }
  if (choice.file.empty()) {
    trace_ = PacketTrace::ToStandardError();
    return true;
  }
  trace_ = PacketTrace::ToFile(choice.file);
  if (trace_ == nullptr) {
    std::fprintf(stderr, "morvakin: cannot write the trace to %s: %s\n", choice.file.c_str(),
                 std::strerror(errno));
    return false;
  }
  return true;
}

// "/Kill" returns only once the running copy has ended, so that a start
// right after it finds no copy to hand over to. The copy gives up the
// single-instance lock as the last step of its shutdown; without a runtime
// folder for the lock, its process is watched instead. A copy that does not
// end in time is reported rather than passed over in silence.
CMorvakinApp::StartDecision CMorvakinApp::EndRunningCopy() {
  const uint32_t pid = FindProgramInstance(paths_.ExeName);
  if (pid == 0) return StartDecision::Exit;
  SendInstanceRequest(pid, InstanceRequest::Quit);
  const auto folder = RuntimeFolder();
  const bool ended = folder.empty()
                         ? WaitForProcessEnd(pid, kKillWaitBound)
                         : WaitForInstanceLockFree(folder / kInstanceLockName, kKillWaitBound);
  if (ended) return StartDecision::Exit;
  std::fprintf(stderr, "morvakin: the running copy (process %u) did not end within %lld s\n", pid,
               static_cast<long long>(kKillWaitBound.count()));
  return StartDecision::ExitFailed;
}

bool CMorvakinApp::OwnsInstanceLock() const {
  return instanceMutex_ != nullptr && instanceMutex_->state() == InstanceLock::State::Held;
}

void CMorvakinApp::CloseInstanceMutex() { instanceMutex_.reset(); }

}  // namespace mvk
