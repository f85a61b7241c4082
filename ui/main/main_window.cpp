/*
 * Builds and runs the main window. The constructor makes the keyboard view, the picture buttons,
 * the arrows, the tray icon and the two window timers, and starts listening for requests from
 * other copies. RunModal calls InitDialog, which reaches OnInitDialog; that starts the device
 * threads, creates the working configuration under its lock, loads the pictures, places the
 * controls and queues the init message. Shutdown releases all of this in an order that stops the
 * threads before anything they reach goes, and ends the loop through done(0). Once shutDown_ is
 * set, RunModal, OnInitDialog and Shutdown return at once.
 */
#include "ui/main/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>

#include <mutex>

#include "app/program_services.h"
#include "storage/config_file.h"
#include "ui/main/about_box.h"
#include "ui/main/key_buttons.h"
#include "ui/main/keyboard_view.h"
#include "ui/main/main_controls.h"
#include "ui/main/tray_icon.h"
#include "ui/main/window_messages.h"
#include "ui/prompts.h"
#include "ui/skin/png_button.h"

namespace mvk {
namespace {

QString FromU16(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

CMorvakinDlg::CMorvakinDlg(ProgramServices& services, Prompts& prompts,
                           MainWindowOptions options, QWidget* parent)
    : CBaseDialog(parent, services.Paths().MainIni, services.Paths().SkinFolder),
      services_(services),
      prompts_(prompts),
      options_(std::move(options)) {
  setProperty(kMarkerProperty, kMainWindowMarker);
  // No taskbar entry while it lives hidden; OpenWindow gives it one.
  setWindowFlag(Qt::Tool, true);
  // The view reads the key profile through KeyProfile, so it follows ActiveProfileCache as the
  // device side updates it; its texts come straight from the services, not through Text and the
  // languageText option.
  keyView_ = new KeyboardView(*this, services_.Config(), [this] { return KeyProfile(); },
                              [this](std::string_view key) { return services_.Text(key); });
  connect(keyView_, &KeyboardView::Clicked, this, &CMorvakinDlg::OnKeyButton);
  connect(keyView_, &KeyboardView::SwitchModeChanged, this, &CMorvakinDlg::ShowSwitchCaption);
  // Every entry of kMainControls gets a picture button, pushed into pictureButtons_ in table order
  // so PlaceControls can pair them by index; the version entry is kept out of controls_ and gets
  // no click handler.
  for (const MainControl& entry : kMainControls) {
    auto* button = new CPngButton(this);
    if (entry.control != kControlVersion) {
      controls_[entry.control] = button;
      connect(button, &QAbstractButton::clicked, this,
              [this, id = entry.control] { OnControlClicked(id); });
    }
    pictureButtons_.push_back(button);
  }
  // controls_.at throws when the table has no Fn entry.
  keyView_->SetFnButton(*controls_.at(kFnButtonControl));
  for (CPngButton*& arrow : arrows_) arrow = new CPngButton(this);
  tray_ = std::make_unique<CTrayIcon>(services_.Paths().ResourceFolder,
                                      [this](std::string_view key) { return Text(key); });
  connect(tray_.get(), &CTrayIcon::Command, this, [this](int command) { OnCommand(command); });
  // Only these two timer ids get a QTimer; each timeout reaches OnTimer with its id.
  for (int id : {kTimerLightingChanged, kTimerKeyboardReset}) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    timers_[id] = timer;
  }
  connect(&requestServer_, &InstanceRequestServer::RequestReceived, this,
          &CMorvakinDlg::OnInstanceRequest);
  requestServer_.Listen(InstanceChannelPath(), services_.App().OwnsInstanceLock());
}

CMorvakinDlg::~CMorvakinDlg() {
  // Threads call into the window: they go before anything they may reach.
  StopDeviceThreads();
}

QString CMorvakinDlg::Text(std::string_view key) const {
  if (options_.languageText) return options_.languageText(key);
  return FromU16(services_.Text(key));
}

bool CMorvakinDlg::KeyboardConnected() const {
  return services_.Link().DeviceConnected.load() != 0;
}

// A local event loop stands in for QDialog::exec; it ends with the code passed to done, which
// Shutdown makes 0. A shutdown during InitDialog returns the dialog's result without entering the
// loop.
int CMorvakinDlg::RunModal() {
  if (shutDown_) return result();
  InitDialog();
  if (shutDown_) return result();
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::exit);
  return loop.exec();
}

void CMorvakinDlg::OnInitDialog() {
  if (shutDown_) return;
  // The early pictures start decoding before the skin loads; if LoadSkin fails, the futures in
  // decoding still join their threads when it goes out of scope.
  PictureDecoding decoding = StartDecodingWindowPictures();
  if (!LoadSkin()) return;
  setWindowIcon(QIcon(QString::fromStdU16String(
      (services_.Paths().ResourceFolder / "Skins/tray128.png").u16string())));
  initialised_ = false;
  // -1 makes KeyProfile fall back to profile 0 until the device side stores a real profile.
  services_.Link().ActiveProfileCache = -1;
  // The threads are already running when the default configuration is made, which is why that step
  // takes ConfigLock.
  StartDeviceThreads();
  {
    std::lock_guard lock(services_.Config().ConfigLock);
    CreateDefaultConfig(services_.Config().working);
  }
  EnableApply(false);
  if (!LoadWindowPictures(std::move(decoding))) return;
  // The skin's SCREEN/Link entry sets the web link; an absent or empty entry falls back to
  // kMakerWebSite.
  webLink_ = QUrl(FromU16(SkinFile()
                              .GetString(u"SCREEN", u"Link", u"")
                              .value_or(std::u16string())));
  if (webLink_.isEmpty()) webLink_ = QUrl(QString::fromLatin1(kMakerWebSite));
  PlaceControls();
  setWindowTitle(Text("MAIN_CAPTION"));
  namedEvents_.Create(options_.namedEventPrefix);
  SetSwitchMode(false);
  AddTrayIcon();
  // The init message is queued, so it runs only once the event loop is going; the language message
  // is handled at once, so the texts are in place before then.
  QMetaObject::invokeMethod(
      this, [this] { HandleMessage(kInitMessage, kInitTag, 0); }, Qt::QueuedConnection);
  HandleMessage(kLanguageMessage, kLanguageTag, services_.LanguageIndex());
}

void CMorvakinDlg::StartDeviceThreads() {
  // threadsRunning_ makes starting and stopping happen once each; threads start in vector order.
  if (threadsRunning_) return;
  threadsRunning_ = true;
  for (DeviceThread& thread : threads_) thread.start(windowSide_);
}

void CMorvakinDlg::StopDeviceThreads() {
  if (!threadsRunning_) return;
  threadsRunning_ = false;
  // Stopped in reverse order, and each stop returns only after its thread has ended.
  for (auto thread = threads_.rbegin(); thread != threads_.rend(); ++thread) thread->stop();
}

void CMorvakinDlg::AddTrayIcon() {
  tray_->Add(kTrayIconNoKeyboard, Text("KEYBOARD_TRAY_DESC"));
}

void CMorvakinDlg::OpenWindow() {
  if (!KeyboardConnected()) {
    prompts_.ShowMessage(this, Text("MAIN_NO_DEVICE_PROMPT"));
    return;
  }
  // Clearing Qt::Tool gives the window a taskbar entry; changing a window flag hides a widget, so
  // show follows. The minimised state is also cleared.
  setWindowFlag(Qt::Tool, false);
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void CMorvakinDlg::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  hide();
  // The threads stop right after the hide, before the dialogs, the tray and the configuration they
  // may reach are released.
  StopDeviceThreads();
  if (aboutBox_) aboutBox_->close();
  if (dialogs_.profiles) dialogs_.profiles->CloseIfOpen();
  if (dialogs_.assignment) dialogs_.assignment->CloseIfOpen();
  prompts_.CloseAll();
  // The socket goes before the lock, so that the next holder of the lock
  // never meets a socket that is still in use.
  requestServer_.Close();
  services_.App().CloseInstanceMutex();
  namedEvents_.Close();
  tray_->Remove();
  EnableApply(false);
  for (auto& [id, timer] : timers_) timer->stop();
  ConfigState& config = services_.Config();
  {
    // Each lock is held only while its own part is released: ConfigLock for the working
    // configuration, MacroLock for the snapshot and its strings.
    std::lock_guard configLock(config.ConfigLock);
    config.working.Release();
  }
  {
    std::lock_guard macroLock(config.MacroLock);
    config.snapshot.Release();
    config.snapshotStrings.clear();
  }
  services_.KeyboardDevice().Close();
  // done(0) emits finished, which ends the loop of RunModal with 0.
  done(0);
}

// Closing the window ends the program rather than hiding it.
void CMorvakinDlg::closeEvent(QCloseEvent* event) {
  event->accept();
  Shutdown();
}

// Esc reaches a dialog as a reject: the main window neither ends nor hides
// on it, and whatever is pending stays pending.
void CMorvakinDlg::reject() {}

// Requests from another copy go through the same tagged messages as local ones.
void CMorvakinDlg::OnInstanceRequest(InstanceRequest request) {
  switch (request) {
    case InstanceRequest::Open:
      HandleMessage(kOpenMessage, kOpenTag, 0);
      break;
    case InstanceRequest::Quit:
      HandleMessage(kKillMessage, kKillTag, 0);
      break;
  }
}

// applyPending_ is set even when no Apply button exists yet; ApplyAndHide reads it to learn
// whether the apply went through.
void CMorvakinDlg::EnableApply(bool enable) {
  applyPending_ = enable;
  if (CPngButton* apply = Control(kControlApply)) apply->setEnabled(enable);
}

void CMorvakinDlg::ApplyChanges() {
  // Without the hook nothing is applied and applyPending_ keeps its value.
  if (hooks_.applyChanges) hooks_.applyChanges();
}

void CMorvakinDlg::ApplyAndHide() {
  ApplyChanges();
  // A failed apply keeps the window up with Apply still enabled, so that the
  // user sees that nothing was stored.
  if (!applyPending_) hide();
}

void CMorvakinDlg::SetProfilesButton(const QString& caption, const QString& tooltip) {
  if (CPngButton* profiles = Control(kControlProfiles)) {
    profiles->setText(caption);
    profiles->SetTooltip(tooltip, true);
  }
}

CPngButton* CMorvakinDlg::Control(int control) const {
  // Window controls are looked up first; the keyboard view answers any id not in controls_.
  if (const auto found = controls_.find(control); found != controls_.end()) return found->second;
  return keyView_->ButtonOfControl(control);
}

void CMorvakinDlg::SetTrayIcon(int mode, int iconId) { tray_->SetTrayIcon(mode, iconId); }

void CMorvakinDlg::ShowLanguageMessage(std::string_view key) {
  prompts_.ShowMessage(this, Text(key));
}

int CMorvakinDlg::ShownProfile() const { return services_.Lighting().shownProfile; }

void CMorvakinDlg::ShowProfile(int profile) {
  // Profiles outside 0 to kProfileCount - 1 are ignored; the three profile buttons have
  // consecutive ids from kControlProfile1.
  if (profile < 0 || profile >= kProfileCount) return;
  services_.Lighting().shownProfile = profile;
  const std::array buttons = {
      Control(kControlProfile1), Control(kControlProfile1 + 1), Control(kControlProfile1 + 2)};
  ShowOnlyAssigned(buttons, profile);
}

void CMorvakinDlg::SwitchToProfile(int profile) {
  // The hook, when set, runs the whole switch; otherwise only the view changes: the profile is
  // shown, switch mode is left and the key buttons are redrawn.
  if (hooks_.switchProfile) {
    hooks_.switchProfile(profile);
    return;
  }
  ShowProfile(profile);
  SetSwitchMode(false);
  RefreshKeyButtons();
}

int CMorvakinDlg::KeyProfile() const {
  const int cached = services_.Link().ActiveProfileCache.load();
  // -1, meaning not yet known, or any value out of range gives profile 0.
  return cached >= 0 && cached < kProfileCount ? cached : 0;
}

}  // namespace mvk
