// The main window's commands, the routing of key clicks, and the placing of
// its controls from the skin.
#include <QDesktopServices>

#include <array>
#include <future>
#include <mutex>

#include "app/program_services.h"
#include "protocol/commands.h"
#include "ui/main/about_box.h"
#include "ui/main/key_buttons.h"
#include "ui/main/keyboard_view.h"
#include "ui/main/main_controls.h"
#include "ui/main/main_window.h"
#include "ui/main/tray_icon.h"
#include "ui/main/window_messages.h"
#include "ui/skin/missing_picture.h"
#include "ui/skin/png_button.h"
#include "ui/skin/skin_image.h"
#include "ui/skin/state_picture.h"

namespace mvk {
namespace {

// The section of the skin file that holds the buttons' entries; the arrows read their origins from
// the second section.
constexpr std::u16string_view kButtonSection = u"BUTTONINFO";
constexpr std::u16string_view kOriginSection = u"BUTTONINFO2";
constexpr const char* kFacebookPage = "https://www.facebook.com/keldora.example";
constexpr const char* kTwitterPage = "https://twitter.com/keldora_example";

// Skin picture paths relative to the resource folder. Early and Late split them by when they are
// needed, and their orders are matched by index in LoadWindowPictures and TakeLatePictures; the
// normal picture belongs to neither and is loaded apart.
struct WindowPictureFiles {
  std::u16string_view normal = u"Skins/main_normal.jpg";
  std::u16string_view over = u"Skins/main_over.jpg";
  std::u16string_view down = u"Skins/main_down.jpg";
  std::u16string_view disable = u"Skins/main_disable.jpg";
  std::u16string_view arrow = u"Skins/Arrow.jpg";
  std::u16string_view markOff = u"Skins/main_color0.jpg";
  std::u16string_view markOn = u"Skins/main_color1.jpg";
  // What the first frame shows besides the face: disabled controls and the
  // arrows.
  std::array<std::u16string_view, 2> Early() const { return {disable, arrow}; }
  // What only a pointer over a button or the switch mode shows.
  std::array<std::u16string_view, 4> Late() const { return {over, down, markOff, markOn}; }
};

}  // namespace

bool CMorvakinDlg::OnCommand(int command) {
  if (shutDown_) return false;
  // Every command of the profile menu range counts as handled, even when no profile manager is
  // set.
  if (command >= kCommandProfileMenuFirst && command <= kCommandProfileMenuLast) {
    // 9000 stands before the first profile file: it selects no profile, but
    // still settles unapplied edits, redraws and rebuilds the menu.
    if (dialogs_.profiles) dialogs_.profiles->SelectProfile(command - kCommandProfileMenuBase);
    return true;
  }
  switch (command) {
    case kCommandOpen:
      OpenWindow();
      return true;
    case kCommandAbout:
    case kCommandSystemAbout:
      ShowAboutBox();
      return true;
    case kCommandExit:
    case kCommandClose:
    case kCommandQuiet:
      Shutdown();
      return true;
    case kCommandMinimize:
      MinimiseWindow();
      return true;
    case kControlOk:
      ApplyAndHide();
      return true;
    case kControlCancel:
      // Unapplied edits stay pending: Apply keeps them for later.
      hide();
      return true;
    case kCommandHelp:
      OpenLink(QUrl::fromLocalFile(
          QString::fromStdU16String((services_.Paths().HelpFolder / "index.html").u16string())));
      return true;
    case kCommandLink:
    case kCommandWebSite:
      OpenLink(webLink_);
      return true;
    case kCommandFacebook:
      OpenLink(QUrl(QString::fromLatin1(kFacebookPage)));
      return true;
    case kCommandTwitter:
      OpenLink(QUrl(QString::fromLatin1(kTwitterPage)));
      return true;
    // Runs the keyboard test against the device link.
    case kCommandKeyboardTest:
      KbTest(services_.Link());
      return true;
    case kCommandFirmwareUpdate:
      if (dialogs_.update) dialogs_.update->RunModal();
      return true;
    // Ids nobody handles return false.
    default:
      return false;
  }
}

// Window button clicks: the macro and Fn buttons act as key buttons, the switch button flips
// switch mode, 1005 opens the profile manager, and any other id is run as a command.
void CMorvakinDlg::OnControlClicked(int control) {
  switch (control) {
    case kMacroButtonControl:
    case kFnButtonControl:
      OnKeyButton(control);
      return;
    case kControlSwitch:
      SetSwitchMode(!SwitchMode());
      return;
    case 1005:
      if (dialogs_.profiles) dialogs_.profiles->Open();
      return;
    default:
      OnCommand(control);
  }
}

void CMorvakinDlg::OpenLink(const QUrl& url) {
  // The openUrl option replaces QDesktopServices; the result of either is ignored.
  if (options_.openUrl) {
    options_.openUrl(url);
  } else {
    QDesktopServices::openUrl(url);
  }
}

void CMorvakinDlg::MinimiseWindow() {
  // Queued, so the window minimises after the current command has returned.
  QMetaObject::invokeMethod(this, [this] { showMinimized(); }, Qt::QueuedConnection);
}

CAboutDlg* CMorvakinDlg::AboutBox() const { return aboutBox_.data(); }

void CMorvakinDlg::ShowAboutBox() {
  // QPointer clears aboutBox_ when the box is deleted, so a new one is made on the next call;
  // otherwise the same box is brought up.
  if (!aboutBox_) {
    aboutBox_ = new CAboutDlg([this](std::string_view key) { return Text(key); }, this);
  }
  aboutBox_->show();
  aboutBox_->raise();
}

void CMorvakinDlg::OnKeyButton(int control) {
  // The macro button is G9's second face, in the light view as well.
  if (control == kMacroButtonControl) control = kMacroOnlyControl;
  // While the lighting panel's per-key colour mode is on, a click only goes to that hook, even in
  // switch mode.
  if (hooks_.keyColourMode && hooks_.keyColourMode()) {
    if (hooks_.keyColourClick) hooks_.keyColourClick(control);
    return;
  }
  const std::optional<KeyButtonHit> hit = HitOfControl(control);
  // Controls with no key behind them are ignored.
  if (!hit) return;
  // In switch mode a click flips the key's mark and enables Apply; no dialog opens.
  if (SwitchMode()) {
    keyView_->FlipSwitchMark(control, *hit);
    EnableApply(true);
    return;
  }
  if (!dialogs_.assignment) return;
  // The late pictures are taken before the dialog opens, waiting for their decoding if it is still
  // running.
  TakeLatePictures();
  QWidget* button = Control(control);
  // The button stays highlighted for as long as the Open call runs, and is cleared once it
  // returns.
  keyView_->SetHighlighted(control, true);
  if (hit->macroOnly) {
    dialogs_.assignment->OpenMacroOnly(KeyCodeOf(hit->keyIndex), button);
  } else {
    dialogs_.assignment->OpenForKey(KeyCodeOf(hit->keyIndex), button);
  }
  keyView_->SetHighlighted(control, false);
}

void CMorvakinDlg::RefreshKeyButtons() {
  keyView_->RefreshKeyButtons();
  // In switch mode the marks are redrawn over the refreshed buttons.
  if (SwitchMode()) keyView_->RedrawSwitchMarks();
}

void CMorvakinDlg::RebuildKeyPrompts() { keyView_->RebuildKeyPrompts(); }

void CMorvakinDlg::ClearKeyButton(int keyIndex) {
  keyView_->ClearKeyButton(static_cast<KeyIndex>(keyIndex));
}

void CMorvakinDlg::RedrawSwitchMarks() { keyView_->RedrawSwitchMarks(); }

bool CMorvakinDlg::SwitchMode() const { return keyView_->SwitchMode(); }

void CMorvakinDlg::SetSwitchMode(bool on) {
  // Turning the mode on needs the mark pictures, so the late pictures are taken first; turning it
  // off does not.
  if (on) TakeLatePictures();
  keyView_->SetSwitchMode(on);
}

// Connected to the view's SwitchModeChanged, so the caption follows the mode however it was
// changed.
void CMorvakinDlg::ShowSwitchCaption(bool on) {
  if (CPngButton* button = Control(kControlSwitch)) {
    button->setText(Text(on ? "MAIN_SWITCH_COLOR_TEXT" : "MAIN_SWITCH_FUNCTION_TEXT"));
    button->SetText(true, 9, QStringLiteral("Arial Unicode MS"), kLanguageTextColours);
  }
}

CMorvakinDlg::PictureDecoding CMorvakinDlg::StartDecodingWindowPictures() const {
  const std::filesystem::path folder = services_.Paths().ResourceFolder;
  PictureDecoding decoding;
  // Each early picture decodes on its own thread; the futures keep the order of Early, disable
  // then arrow.
  for (std::u16string_view name : WindowPictureFiles().Early()) {
    decoding.push_back(
        std::async(std::launch::async, [folder, name] { return LoadSkinImage(folder, name); }));
  }
  return decoding;
}

bool CMorvakinDlg::LoadWindowPictures(PictureDecoding decoding) {
  const WindowPictureFiles files;
  const auto& folder = services_.Paths().ResourceFolder;
  // The face is decoded already; it is the normal state picture too.
  std::vector<QImage> loaded;
  // The face is reused when its normalised path equals the normal picture's; otherwise the normal
  // picture is loaded here.
  loaded.push_back((folder / files.normal).lexically_normal() == FaceFile()
                       ? FacePicture()
                       : LoadSkinImage(folder, files.normal));
  // get blocks on each future, so every worker thread has ended before any check below can return.
  for (std::future<QImage>& picture : decoding) loaded.push_back(picture.get());
  if (loaded[0].isNull()) return ReportMissingWindowPicture(files.normal);
  // An absent late picture stops the start as an early one does; one that
  // is there but does not decode is reported when it is decoded.
  for (std::u16string_view name : files.Late()) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / name, error)) {
      return ReportMissingWindowPicture(name);
    }
  }
  const auto names = files.Early();
  // loaded is Early shifted by one, since loaded[0] is the normal picture: loaded[1] is disable
  // and loaded[2] the arrow.
  for (std::size_t i = 1; i < loaded.size(); ++i) {
    if (loaded[i].isNull()) return ReportMissingWindowPicture(names[i - 1]);
  }
  // The state pictures are prepared at the window's size; the arrow is kept as decoded.
  const QImage normal = PrepareStatePicture(loaded[0], size());
  const QImage disable = PrepareStatePicture(loaded[1], size());
  // Until the late pictures are taken, a pointer over a button shows it
  // as it is.
  pictures_.normal = {normal, normal, normal, normal, disable};
  pictures_.highlighted = pictures_.normal;
  arrowPicture_ = loaded[2];
  return true;
}

bool CMorvakinDlg::ReportMissingWindowPicture(std::u16string_view name) const {
  ReportMissingSkinPicture(
      QString::fromStdU16String((services_.Paths().ResourceFolder / name).u16string()));
  return false;
}

void CMorvakinDlg::StartDecodingLatePictures() {
  // Starts at most once: a valid future or pictures already taken mean it has run.
  if (latePictures_.valid() || latePicturesTaken_) return;
  const std::filesystem::path folder = services_.Paths().ResourceFolder;
  // When decoding is done the worker queues TakeLatePictures on the window's thread, so the
  // buttons get the pictures even when nothing asked for them.
  latePictures_ = std::async(std::launch::async, [this, folder] {
    LatePictures pictures;
    const auto names = WindowPictureFiles().Late();
    for (std::size_t i = 0; i < names.size(); ++i) pictures[i] = LoadSkinImage(folder, names[i]);
    QMetaObject::invokeMethod(this, [this] { TakeLatePictures(); }, Qt::QueuedConnection);
    return pictures;
  });
}

void CMorvakinDlg::TakeLatePictures() {
  // The first call blocks on the future if decoding is still running; later calls return at once.
  if (latePicturesTaken_) return;
  StartDecodingLatePictures();
  // A future can be read only once; setting latePicturesTaken_ right after keeps later calls away
  // from it.
  const LatePictures loaded = latePictures_.get();
  latePicturesTaken_ = true;
  const auto names = WindowPictureFiles().Late();
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    // A picture that did not decode is reported and the buttons keep the early pictures; the flag
    // is already set, so it is not retried.
    if (loaded[i].isNull()) {
      ReportMissingWindowPicture(names[i]);
      return;
    }
  }
  const QImage normal = pictures_.normal.normal;
  const QImage over = PrepareStatePicture(loaded[0], size());
  const QImage down = PrepareStatePicture(loaded[1], size());
  // The fourth state keeps the normal picture and the fifth the disabled one; highlighted buttons
  // show over in place of normal and disabled.
  pictures_.normal = {normal, over, down, normal, pictures_.normal.disabled};
  pictures_.highlighted = {over, over, down, normal, over};
  pictures_.markOff = PrepareStatePicture(loaded[2], size());
  pictures_.markOn = PrepareStatePicture(loaded[3], size());
  keyView_->SetPictures(pictures_);
  // Each picture button keeps its origin and gets the full set.
  for (CPngButton* button : pictureButtons_) {
    button->SetOriginAndPictures(button->Origin(), pictures_.normal, true);
  }
}

void CMorvakinDlg::paintEvent(QPaintEvent* event) {
  CBaseDialog::paintEvent(event);
  // After the first frame is out, not before it.
  if (!latePictures_.valid() && !latePicturesTaken_) {
    QMetaObject::invokeMethod(this, [this] { StartDecodingLatePictures(); },
                              Qt::QueuedConnection);
  }
}

void CMorvakinDlg::PlaceControls() {
  const auto& skin = services_.Paths().MainIni;
  keyView_->Place(skin, pictures_);
  // pictureButtons_ is indexed like kMainControls, since the constructor pushed one button per
  // entry.
  for (std::size_t i = 0; i < kMainControls.size(); ++i) {
    PlaceSkinButton(*pictureButtons_[i], skin, kButtonSection, kMainControls[i].skinKey,
                    pictures_.normal);
    // The version button keeps its place but shows no text and takes no clicks.
    if (kMainControls[i].skinKey == kVersionSkinKey) {
      pictureButtons_[i]->setText(QString());
      pictureButtons_[i]->setEnabled(false);
    }
  }
  PlaceArrows();
}

void CMorvakinDlg::PlaceArrows() {
  // The PROFILES/Flip setting, 0 when absent, picks the up or down origins for both arrows.
  const bool flipped =
      services_.App().SettingsKey().GetNumber("PROFILES", "Flip").value_or(0) != 0;
  const auto& origins = flipped ? kArrowUpOrigins : kArrowDownOrigins;
  for (std::size_t i = 0; i < arrows_.size(); ++i) {
    PlaceImageControl(*arrows_[i], services_.Paths().MainIni, kButtonSection, kArrowKeys[i],
                      kOriginSection, origins[i], arrowPicture_);
    arrows_[i]->setEnabled(true);
  }
}

}  // namespace mvk
