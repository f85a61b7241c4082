/*
 * Builds the tray menu from a fixed table of command and text-key pairs and turns both menu
 * choices and clicks on the icon into one Command signal. Item texts are read again from the
 * language text each time the menu is about to show or Menu() is asked for, so a change of
 * language shows without rebuilding the menu. Icon changes go through Show, which skips repeats,
 * while SetTrayIcon keeps a remembered icon so that the alternate one can be undone.
 */
#include "ui/main/tray_icon.h"

#include <QAction>

#include <array>

#include "device/window_side.h"
#include "ui/main/window_messages.h"
#include "ui/skin/skin_picture_names.h"

namespace mvk {
namespace {

// Ties a command to the language key of its menu text; the text itself is looked up later, not
// stored.
struct TrayMenuItem {
  int command;
  std::string_view textKey;
};

// The firmware update is reached from here only: no other control sends it.
constexpr std::array<TrayMenuItem, 4> kTrayMenuItems = {{
    {kCommandOpen, "MENU_11"},
    {kCommandAbout, "MENU_22"},
    {kCommandFirmwareUpdate, "MENU_44"},
    {kCommandExit, "MENU_33"},
}};

}  // namespace

CTrayIcon::CTrayIcon(std::filesystem::path programFolder, TextOf text, QObject* parent)
    : QObject(parent), programFolder_(std::move(programFolder)), text_(std::move(text)) {
  for (const TrayMenuItem& item : kTrayMenuItems) {
    // Actions start with no text: NameMenuItems names them by position, so they must be added in
    // table order.
    QAction* action = menu_.addAction(QString());
    action->setData(item.command);
    // The command is captured by value, so each action emits its own command whatever happens to
    // the table entry afterwards.
    connect(action, &QAction::triggered, this, [this, command = item.command] {
      emit Command(command);
    });
  }
  // Named once here so the menu has texts before its first aboutToShow.
  NameMenuItems();
  connect(&menu_, &QMenu::aboutToShow, this, &CTrayIcon::NameMenuItems);
  connect(&icon_, &QSystemTrayIcon::activated, this, &CTrayIcon::OnActivated);
  icon_.setContextMenu(&menu_);
}

void CTrayIcon::Add(int iconId, const QString& tooltip) {
  icon_.setToolTip(tooltip);
  Show(iconId);
  // Remembered so that a later SetTrayIcon(0, 0) can bring this icon back.
  rememberedIcon_ = iconId;
  icon_.show();
  added_ = true;
}

void CTrayIcon::Remove() {
  icon_.hide();
  added_ = false;
}

void CTrayIcon::SetTrayIcon(int mode, int iconId) {
  if (mode == 1) {
    Show(kTrayIconAlternate);
    return;
  }
  // For example, SetTrayIcon(0, 141) shows and remembers 141; SetTrayIcon(1, x) shows the
  // alternate icon; SetTrayIcon(0, 0) then shows 141 again.
  if (iconId != 0) rememberedIcon_ = iconId;
  Show(rememberedIcon_);
}

void CTrayIcon::Show(int iconId) {
  // Skips the reload of the picture file when the icon is already shown.
  if (iconId == shownIcon_) return;
  shownIcon_ = iconId;
  icon_.setIcon(IconOf(iconId));
}

QIcon CTrayIcon::IconOf(int iconId) const {
  // An id not listed in kTrayIconNames gives an empty icon.
  for (const TrayIconName& name : kTrayIconNames) {
    if (name.resource == iconId) {
      return QIcon(QString::fromStdU16String((programFolder_ / name.file).u16string()));
    }
  }
  return QIcon();
}

QMenu& CTrayIcon::Menu() {
  NameMenuItems();
  return menu_;
}

void CTrayIcon::NameMenuItems() {
  const auto actions = menu_.actions();
  // Relies on the menu holding exactly the actions the constructor added, one per table entry and
  // in the same order.
  for (std::size_t i = 0; i < kTrayMenuItems.size(); ++i) {
    actions[static_cast<qsizetype>(i)]->setText(text_(kTrayMenuItems[i].textKey));
  }
}

// Desktops that follow the status-notifier conventions send a single click
// (Trigger) and never a double click, so both open the window.
void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
    emit Command(kCommandOpen);
  }
}

}  // namespace mvk
