#include "ui/shutdown_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace mvk {
namespace {

constexpr std::array kShutdownSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler may only do what is safe in a signal handler: it writes the
// signal's number to a pipe that the UI thread's loop watches.
volatile sig_atomic_t gWriteEnd = -1;

extern "C" void OnShutdownSignal(int number) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(number);
  if (gWriteEnd >= 0) (void)!write(gWriteEnd, &byte, 1);
  errno = savedErrno;
}

void SetAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kShutdownSignals) sigaction(number, &action, nullptr);
}

}  // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> shutdown, QObject* parent)
    : QObject(parent), shutdown_(std::move(shutdown)) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  gWriteEnd = writeEnd_;
  notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::OnSignal);
  SetAction(OnShutdownSignal);
}

ShutdownSignals::~ShutdownSignals() {
  SetAction(SIG_DFL);
  gWriteEnd = -1;
  delete notifier_;
  if (readEnd_ >= 0) close(readEnd_);
  if (writeEnd_ >= 0) close(writeEnd_);
}

void ShutdownSignals::OnSignal() {
  unsigned char drained[16];
  while (read(readEnd_, drained, sizeof drained) > 0) {
  }
  // A second signal while the shutdown hangs ends the program at once.
  SetAction(SIG_DFL);
  notifier_->setEnabled(false);
  if (shutdown_) shutdown_();
}

}  // namespace mvk
