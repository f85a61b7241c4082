// SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C, the end of the session) run the
// program's normal shutdown on the UI thread, so that its threads are joined
// and its socket, lock and named events are removed, as after Exit.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace mvk {

class ShutdownSignals : public QObject {
 public:
  // `shutdown` runs on this object's thread when one of the signals comes.
  // One object at a time; it gives the signals their default action back
  // when it goes.
  explicit ShutdownSignals(std::function<void()> shutdown, QObject* parent = nullptr);
  ~ShutdownSignals() override;
  ShutdownSignals(const ShutdownSignals&) = delete;
  ShutdownSignals& operator=(const ShutdownSignals&) = delete;

  // False when the signals could not be caught (they keep their default).
  bool Catching() const { return notifier_ != nullptr; }

 private:
  void OnSignal();

  std::function<void()> shutdown_;
  int readEnd_ = -1;
  int writeEnd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace mvk
