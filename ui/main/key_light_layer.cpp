/*
 * Keeps canvas_ as an RGB32 copy of the window's background with every LED's frames written
 * straight into its pixels. SetColour flags the LED in changedLeds_ and grows one dirty rectangle
 * over its buttons. paintEvent first brings the canvas up to date and then copies only the exposed
 * part. The canvas is rebuilt from the background when the background pixmap's cache key changes
 * or the layer is shown again, and every LED's frames are then redrawn; otherwise only the flagged
 * LEDs are. An event filter on the window keeps the layer's geometry equal to the window's rect.
 */
#include "ui/main/key_light_layer.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

#include "ui/skin/base_dialog.h"
#include "ui/skin/png_button.h"

namespace mvk {

KeyLightLayer::KeyLightLayer(CBaseDialog& window) : QWidget(&window), window_(window) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Every pixel it paints is copied from the canvas, so Qt need not paint what lies behind it
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(window.rect());
  // It follows the window's size as the skin sets it.
  window.installEventFilter(this);
}

void KeyLightLayer::AddButton(int ledIndex, CPngButton& button) {
  // at() throws for an LED index outside [0, kLedCount).
  buttons_.at(ledIndex).push_back(&button);
}

void KeyLightLayer::SetColour(int ledIndex, const QColor& colour) {
  QColor& shown = colours_.at(ledIndex);
  // An unchanged colour neither flags the LED nor schedules a repaint.
  if (shown == colour) return;
  shown = colour;
  // The flag makes BringCanvasUpToDate redraw this LED's frames at the next paint.
  changedLeds_.set(static_cast<size_t>(ledIndex));
  // The index was already range-checked by at() above.
  for (const CPngButton* button : buttons_[ledIndex]) UpdateFrame(*button);
}

void KeyLightLayer::UpdateFrame(const CPngButton& button) {
  // Nothing is gathered while hidden; showEvent drops the canvas, so the next paint redraws
  // everything anyway.
  if (button.isHidden() || isHidden()) return;
  const QRect area = button.geometry();
  // The dirty rectangle is the bounding box of all changed buttons; an area already inside it
  // schedules nothing new.
  if (changed_.contains(area)) return;
  changed_ |= area;
  // While updates are held the rectangle only grows, and Qt is first asked to paint it in
  // RepaintChanged.
  if (!holdUpdates_) update(changed_);
}

void KeyLightLayer::RepaintChanged() {
  // repaint paints at once, unlike update; a hidden layer or an empty rectangle paints nothing.
  if (!changed_.isEmpty() && isVisible()) repaint(changed_);
}

// Written into the canvas's rows directly: the painter's general fill
// costs more than the few pixels of a frame.
void KeyLightLayer::DrawFrames(int ledIndex) {
  const QRgb colour = colours_[ledIndex].rgb();
  uchar* const pixels = canvas_.bits();
  const qsizetype stride = canvas_.bytesPerLine();
  for (const CPngButton* button : buttons_[ledIndex]) {
    if (button->isHidden()) continue;
    const QRect area = button->geometry();
    // The frame is the button's area minus this inner rectangle, kColourFrameWidth pixels thick on
    // each side.
    const QRect inner = area.adjusted(kColourFrameWidth, kColourFrameWidth, -kColourFrameWidth,
                                      -kColourFrameWidth);
    const QRect visible = area.intersected(canvas_.rect());
    // Columns [from, to) of a row, kept inside the canvas.
    auto fill = [&](QRgb* row, int from, int to) {
      from = std::max(from, visible.left());
      to = std::min(to, visible.right() + 1);
      if (from < to) std::fill(row + from, row + to, colour);
    };
    // Only when both side bands lie inside the canvas can they be written unclipped; a
    // 40-pixel-wide button at x = -3 takes the clipped path below.
    const bool columnsInside = area.left() >= 0 && area.right() < canvas_.width();
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(pixels + y * stride);
      // Rows of the top and bottom bands are filled across the whole width, and so is every row
      // when the button is at most four pixels wide or high, because inner is then empty.
      if (y < inner.top() || y > inner.bottom() || inner.isEmpty()) {
        fill(row, area.left(), area.right() + 1);
      } else if (columnsInside) {
        // Most rows of a frame are its two side bands, a few pixels each.
        for (int i = 0; i < kColourFrameWidth; ++i) {
          row[area.left() + i] = colour;
          row[area.right() - i] = colour;
        }
      } else {
        fill(row, area.left(), inner.left());
        fill(row, inner.right() + 1, area.right() + 1);
      }
    }
  }
}

void KeyLightLayer::BringCanvasUpToDate() {
  const QPixmap& face = window_.Background();
  // A null canvas, after the first paint or showEvent, or a background pixmap with a different
  // cacheKey means everything is redrawn.
  const bool fresh = canvas_.isNull() || canvasFace_ != face.cacheKey();
  if (fresh) {
    canvas_ = face.toImage().convertToFormat(QImage::Format_RGB32);
    canvasFace_ = face.cacheKey();
  }
  for (int led = 0; led < kLedCount; ++led) {
    if (fresh || changedLeds_.test(static_cast<size_t>(led))) DrawFrames(led);
  }
  // All flags are cleared, whether the redraw was full or partial.
  changedLeds_.reset();
}

void KeyLightLayer::paintEvent(QPaintEvent* event) {
  // Cleared before drawing, so changes made from now on start a new rectangle.
  changed_ = QRect();
  BringCanvasUpToDate();
  const QRect dirty = event->rect();
  // Only the event's rectangle is copied, from the same place in the canvas.
  QPainter(this).drawImage(dirty.topLeft(), canvas_, dirty);
}

// Buttons are placed and hidden while the layer is away: it starts afresh.
void KeyLightLayer::showEvent(QShowEvent* event) {
  canvas_ = QImage();
  QWidget::showEvent(event);
}

bool KeyLightLayer::eventFilter(QObject* watched, QEvent* event) {
  // Only the window's resizes matter; the event still passes on to the window.
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mvk
