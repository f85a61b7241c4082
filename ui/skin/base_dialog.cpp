/*
 * A frameless QDialog that draws itself from the face picture named in the skin file's SCREEN
 * section, takes its shape from the outline of a mask picture, and can be dragged by its face. The
 * skin is loaded on the first showing through InitDialog, which calls the overridable OnInitDialog
 * once; done releases the pictures and clears initialised_, so each new showing loads them again.
 * Subclasses override OnInitDialog and call LoadSkin themselves.
 */
#include "ui/skin/base_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <optional>
#include <utility>

#include "platform/ini_file.h"
#include "ui/skin/missing_picture.h"
#include "ui/skin/outline.h"

namespace mvk {
namespace {

constexpr std::u16string_view kScreenSection = u"SCREEN";

struct ScreenPictureNames {
  std::u16string main;
  std::u16string mask;
};

ScreenPictureNames ReadScreenPictureNames(const CIniFile& skinFile) {
  ScreenPictureNames names;
  // A missing Main entry gives an empty name, which LoadPicture reports and refuses.
  names.main = skinFile.GetString(kScreenSection, u"Main", u"").value_or(u"");
  // An empty "Mask" counts as none: a window cannot do without an outline.
  names.mask = skinFile.GetString(kScreenSection, u"Mask", names.main).value_or(names.main);
  return names;
}

std::optional<QImage> LoadPicture(const std::filesystem::path& folder, std::u16string_view name) {
  const QString file = QString::fromStdU16String((folder / std::filesystem::path(name)).u16string());
  QImage picture;
  // An empty name is treated as a missing picture without trying to load the folder itself.
  if (name.empty() || !picture.load(file)) {
    ReportMissingSkinPicture(file);
    return std::nullopt;
  }
  return picture;
}

}  // namespace

CBaseDialog::CBaseDialog(QWidget* parent, std::filesystem::path skinFile,
                         std::filesystem::path skinFolder)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      skinFile_(std::move(skinFile)),
      skinFolder_(std::move(skinFolder)) {}

void CBaseDialog::InitDialog() {
  // Runs OnInitDialog once per showing.
  if (initialised_) return;
  initialised_ = true;
  OnInitDialog();
}

void CBaseDialog::OnInitDialog() { LoadSkin(); }

bool CBaseDialog::LoadSkin() {
  const ScreenPictureNames names = ReadScreenPictureNames(skinFile_);
  std::optional<QImage> face = LoadPicture(skinFolder_, names.main);
  if (!face) return false;
  std::optional<QImage> mask = LoadPicture(skinFolder_, names.mask);
  // Both pictures are loaded before anything changes, so a failure leaves the dialog's size, shape
  // and background as they were.
  if (!mask) return false;

  background_ = QPixmap::fromImage(*face);
  face_ = std::move(*face);
  faceFile_ = (skinFolder_ / std::filesystem::path(names.main)).lexically_normal();
  // The window takes the face picture's size before the shape is set from the mask.
  resize(background_.size());
  raise();
  setMask(OutlineFromPicture(*mask, kPureWhite));
  update();
  return true;
}

void CBaseDialog::ReleaseSkin() {
  background_ = QPixmap();
  face_ = QImage();
  faceFile_.clear();
}

void CBaseDialog::setVisible(bool visible) {
  // Set up before the window appears, so its size and shape are right on the first paint; exec
  // also arrives here.
  if (visible) InitDialog();
  QDialog::setVisible(visible);
}

void CBaseDialog::done(int result) {
  ReleaseSkin();
  // The next showing loads the skin again.
  initialised_ = false;
  dragging_ = false;
  QDialog::done(result);
}

void CBaseDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, background_);
}

// Presses that reach the dialog itself (not taken by a control) grab the
// face; the window system moves the window where it can, we do elsewhere.
void CBaseDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QDialog::mousePressEvent(event);
    return;
  }
  event->accept();
  // When the window system cannot move the window, the dialog moves itself from the offset kept
  // here.
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  // For example, a press at (500, 300) with the window at (400, 200) keeps the offset (100, 100);
  // moving the mouse to (520, 310) then moves the window to (420, 210).
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

void CBaseDialog::mouseMoveEvent(QMouseEvent* event) {
  // Only a drag that was started here, with the left button still held, moves the window.
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    QDialog::mouseMoveEvent(event);
    return;
  }
  move(event->globalPosition().toPoint() - dragOffset_);
}

void CBaseDialog::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}

}  // namespace mvk
