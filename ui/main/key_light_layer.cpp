#include "ui/main/key_light_layer.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include "ui/skin/base_dialog.h"
#include "ui/skin/png_button.h"

namespace mvk {

KeyLightLayer::KeyLightLayer(CBaseDialog& window) : QWidget(&window), window_(window) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(window.rect());
  // It follows the window's size as the skin sets it.
  window.installEventFilter(this);
}

void KeyLightLayer::AddButton(int ledIndex, CPngButton& button) {
  buttons_.at(ledIndex).push_back(&button);
}

void KeyLightLayer::SetColour(int ledIndex, const QColor& colour) {
  QColor& shown = colours_.at(ledIndex);
  if (shown == colour) return;
  shown = colour;
  for (const CPngButton* button : buttons_[ledIndex]) UpdateFrame(*button);
}

void KeyLightLayer::UpdateFrame(const CPngButton& button) {
  if (button.isHidden() || isHidden()) return;
  changed_ |= button.geometry();
  update(changed_);
}

void KeyLightLayer::DrawFrame(QPainter& painter, const QRect& area, const QColor& colour) const {
  constexpr int band = kColourFrameWidth;
  const int innerHeight = area.height() - 2 * band;
  painter.fillRect(QRect(area.left(), area.top(), area.width(), band), colour);
  painter.fillRect(QRect(area.left(), area.bottom() + 1 - band, area.width(), band), colour);
  painter.fillRect(QRect(area.left(), area.top() + band, band, innerHeight), colour);
  painter.fillRect(QRect(area.right() + 1 - band, area.top() + band, band, innerHeight), colour);
}

void KeyLightLayer::paintEvent(QPaintEvent* event) {
  changed_ = QRect();
  const QRect dirty = event->rect();
  QPainter painter(this);
  painter.drawPixmap(dirty, window_.Background(), dirty);
  for (int led = 0; led < kLedCount; ++led) {
    for (const CPngButton* button : buttons_[led]) {
      const QRect area = button->geometry();
      if (!button->isHidden() && area.intersects(dirty)) DrawFrame(painter, area, colours_[led]);
    }
  }
}

bool KeyLightLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mvk
