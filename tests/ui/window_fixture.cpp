#include "window_fixture.h"

#include <QTest>
#include <QWindow>
#include <unistd.h>

#include "model/settings_block.h"
#include "platform/simulated_hid.h"

namespace mvk::test {
namespace {

std::unique_ptr<ProgramServices> StartServices(CMorvakinApp& app,
                                               std::shared_ptr<sim::SimulatedKeyboard> keyboard) {
  // The keyboard is plugged into the backend before the services take ownership, so the first
  // enumeration finds it.
  app.InitInstance();
  auto backend = std::make_unique<SimulatedHidBackend>();
  backend->Plug(keyboard);
  return std::make_unique<ProgramServices>(app, std::move(backend), std::move(keyboard));
}

}  // namespace

std::filesystem::path BuildProgramFile() {
  return std::filesystem::path(MORVAKIN_BUILD_DIR) / "morvakin";
}

void StandInMonitor::Start(WindowSide& side) {
  side_ = &side;
  // Resets joined_, so a restart after Stop reports the new thread's state. The jthread passes its
  // stop token to Run.
  joined_ = false;
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void StandInMonitor::Stop() {
  // Stop before Start, or a second Stop, returns here because the thread is not joinable. joined_
  // is set only after join, so Joined() is never true while the thread runs.
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
  joined_ = true;
}

void StandInMonitor::Queue(Event event) {
  std::lock_guard lock(mutex_);
  events_.push_back(event);
  wake_.notify_all();
}

void StandInMonitor::Run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    Event event;
    {
      std::unique_lock lock(mutex_);
      // The stop-token overload returns false when a stop arrives while the queue is empty, so
      // Stop ends the thread even with no pending event.
      if (!wake_.wait(lock, stop, [&] { return !events_.empty(); })) return;
      event = events_.front();
      events_.pop_front();
    }
    if (event == Event::Attach) {
      OnAttach(stop);
    } else {
      OnDetach(stop);
    }
    // handled_ rises only after the handler returns, and this is what AttachAndWait and
    // DetachAndWait wait on.
    ++handled_;
  }
}

void StandInMonitor::SetInSend(bool inSend) {
  std::lock_guard lock(mutex_);
  // inSend_ brackets the synchronous calls into the window, so a test can tell that the thread is
  // inside one.
  inSend_ = inSend;
  sendChanged_.notify_all();
}

bool StandInMonitor::WaitUntilInSend() {
  std::unique_lock lock(mutex_);
  return sendChanged_.wait_for(lock, std::chrono::seconds(20), [&] { return inSend_; });
}

void StandInMonitor::OnAttach(std::stop_token stop) {
  const auto paths = services_.Backend().Enumerate();
  // With nothing enumerated, the attach does nothing: the connected flag, tray icon and handlers
  // stay untouched.
  if (!paths || paths->empty()) return;
  services_.KeyboardDevice().Open(paths->front(), {.read = true, .write = true});
  services_.Link().DeviceConnected = 1;
  ReadMacroCapacity(services_.Link());
  side_->SetTrayIcon(0, kTrayIconAttached);
  SetInSend(true);
  side_->SendProfilesNotice(stop);
  SetInSend(false);
  // exchange(1) returns the old value, so only the first attach posts an open request.
  if (services_.DeviceState().FirstShowDone.exchange(1) == 0) side_->PostOpenRequest();
}

void StandInMonitor::OnDetach(std::stop_token stop) {
  services_.Link().DeviceConnected = 0;
  services_.Link().ActiveProfileCache = -1;
  SetInSend(true);
  side_->SendDetachNotice(stop);
  SetInSend(false);
  side_->HideWindow();
  side_->SetTrayIcon(0, kTrayIconNoKeyboard);
  services_.KeyboardDevice().Close();
}

// keyboard_ is declared before services_holder_, so its initialiser has already run when
// StartServices receives it here.
WindowFixture::WindowFixture(QStringList arguments)
    : app_(std::move(arguments), BuildProgramFile(), [](CMorvakinApp&) { return 0; }),
      services_holder_(StartServices(app_, keyboard_)),
      services_(*services_holder_) {
  MainWindowOptions options;
  // The process id in the prefix keeps the named events of parallel test runs apart.
  options.namedEventPrefix = "/MorvakinTest_" + std::to_string(getpid()) + "_";
  // URLs the window asks to open are only recorded and reported as opened.
  options.openUrl = [this](const QUrl& url) {
    openedUrls_.push_back(url);
    return true;
  };
  window_holder_ = std::make_unique<CMorvakinDlg>(services_, prompts_, std::move(options));
  window_holder_->SetDialogs({&assignment_, &profiles_, &update_});
  window_holder_->SetDeviceThreads({monitor_.Thread()});
  // Missing skin pictures are collected so Initialise can fail on any of them. The destructor
  // restores the earlier handler.
  previousHandler_ = SetMissingSkinPictureHandler(
      [this](const QString& file) { missingPictures_.append(file); });
}

WindowFixture::~WindowFixture() { SetMissingSkinPictureHandler(previousHandler_); }

void WindowFixture::ClickThroughWindow(QWidget& widget) {
  QWindow* window = widget.window()->windowHandle();
  ASSERT_NE(window, nullptr);
  // Maps the widget's centre into its top-level window's coordinates and clicks there. Whatever
  // lies on top at that point receives the click.
  const QPoint at = window->mapFromGlobal(widget.mapToGlobal(widget.rect().center()));
  QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

void WindowFixture::Initialise() {
  window().InitDialog();
  ASSERT_TRUE(missingPictures_.isEmpty()) << missingPictures_.join(", ").toStdString();
  QApplication::processEvents();
}

void WindowFixture::AttachAndWait() {
  const int before = monitor_.Handled();
  monitor_.Attach();
  ASSERT_TRUE(WaitUntil([&] { return monitor_.Handled() > before; }));
  QApplication::processEvents();
}

void WindowFixture::DetachAndWait() {
  const int before = monitor_.Handled();
  monitor_.Detach();
  ASSERT_TRUE(WaitUntil([&] { return monitor_.Handled() > before; }));
  QApplication::processEvents();
}

}  // namespace mvk::test
