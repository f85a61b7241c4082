/*
 * Draws each picture control with QPainter according to its kind; a dotted accent frame is added
 * while the control has focus. The setters for kind, selection and fill only store the value and
 * schedule a repaint. Selection switches the line colours between accent and idle grey, and only
 * swatches use the fill. Enter and Return click the control the same way Space does.
 */
#include "ui/main/panel_picture.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace mvk {
namespace {

// Accent marks selected pictures and the focus frame, idle grey draws unselected lines and
// disabled text, and face fills button bodies.
const QColor kAccent(255, 130, 0);
const QColor kIdle(150, 150, 150);
const QColor kFace(40, 40, 44);

// Draws a filled triangle that points right, rotated by angle degrees about the box centre. Since
// Qt's y axis points down, 90 points down and -90 points up. The half-size is 30% of the shorter
// side, so a 20×30 box gives 6 and a triangle 12 wide. The save and restore calls keep the
// translate and rotate from leaking into later drawing.
void DrawArrow(QPainter& painter, const QRectF& box, qreal angle, const QColor& colour) {
  painter.save();
  painter.translate(box.center());
  painter.rotate(angle);
  const qreal size = std::min(box.width(), box.height()) * 0.3;
  QPainterPath arrow;
  arrow.moveTo(-size, -size);
  arrow.lineTo(size, 0);
  arrow.lineTo(-size, size);
  arrow.closeSubpath();
  painter.fillPath(arrow, colour);
  painter.restore();
}

}  // namespace

CPanelPicture::CPanelPicture(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
  setCursor(Qt::PointingHandCursor);
  // Reached with Tab and used with Space (the button's own) or Enter.
  setFocusPolicy(Qt::StrongFocus);
}

void CPanelPicture::keyPressEvent(QKeyEvent* event) {
  // Other keys go to the base class, which keeps Space working.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void CPanelPicture::SetKind(Kind kind) {
  kind_ = kind;
  update();
}

void CPanelPicture::SetSelected(bool selected) {
  selected_ = selected;
  update();
}

void CPanelPicture::SetFill(const QColor& fill) {
  fill_ = fill;
  update();
}

void CPanelPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawPicture(painter);
  // The frame is drawn over the picture and inset by half a pixel, so the 1-pixel line lies inside
  // the widget's edge.
  if (hasFocus()) {
    painter.setPen(QPen(kAccent, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

void CPanelPicture::DrawPicture(QPainter& painter) {
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  const QColor line = selected_ ? kAccent : kIdle;
  switch (kind_) {
    case Kind::kSwitch: {
      // The pill's radius is half its height, and the knob is 4 smaller than the height. With a
      // height of 20, the knob is 16 and sits 2 pixels from the right end when selected, or from
      // the left end otherwise.
      const qreal radius = box.height() / 2;
      painter.setPen(Qt::NoPen);
      painter.setBrush(selected_ ? kAccent : QColor(80, 80, 86));
      painter.drawRoundedRect(box, radius, radius);
      painter.setBrush(Qt::white);
      const qreal knob = box.height() - 4;
      const qreal x = selected_ ? box.right() - knob - 2 : box.left() + 2;
      painter.drawEllipse(QRectF(x, box.top() + 2, knob, knob));
      return;
    }
    case Kind::kSwatch:
      // A selected swatch gets a 2-pixel accent pen, and the extra 1-pixel inset keeps that
      // thicker frame inside the box.
      painter.setPen(QPen(selected_ ? kAccent : QColor(20, 20, 20), selected_ ? 2 : 1));
      painter.setBrush(fill_);
      painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
      return;
    case Kind::kTextButton:
      painter.setPen(QPen(line, 1));
      painter.setBrush(selected_ ? QColor(70, 45, 20) : kFace);
      painter.drawRoundedRect(box, 4, 4);
      // Disabled text is grey whatever the selection.
      painter.setPen(!isEnabled() ? kIdle : selected_ ? kAccent : Qt::white);
      painter.drawText(rect(), Qt::AlignCenter, text());
      return;
    default:
      break;
  }
  // The remaining kinds share a framed face with a symbol drawn on it.
  painter.setPen(QPen(line, 1));
  painter.setBrush(kFace);
  painter.drawRoundedRect(box, 4, 4);
  switch (kind_) {
    case Kind::kArrowLeft: DrawArrow(painter, box, 180, line); break;
    case Kind::kArrowRight: DrawArrow(painter, box, 0, line); break;
    case Kind::kArrowUp: DrawArrow(painter, box, -90, line); break;
    case Kind::kArrowDown: DrawArrow(painter, box, 90, line); break;
    case Kind::kCircleOut:
    case Kind::kCircleIn: {
      const qreal r = std::min(box.width(), box.height()) * 0.3;
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(line, 2));
      painter.drawEllipse(box.center(), r, r);
      // The inner dot's radius is half of dot. With r = 9, that gives 1.575 for kCircleOut and 3.6
      // for kCircleIn.
      const qreal dot = kind_ == Kind::kCircleOut ? r * 0.35 : r * 0.8;
      painter.setBrush(line);
      painter.drawEllipse(box.center(), dot * 0.5, dot * 0.5);
      break;
    }
    case Kind::kToolColour:
    case Kind::kToolMark: {
      const QPointF c = box.center();
      painter.setPen(QPen(line, 3, Qt::SolidLine, Qt::RoundCap));
      // The brush stroke uses fixed pixel offsets from the centre and does not scale with the
      // widget. The marking brush adds a small plus at its lower right.
      painter.drawLine(c + QPointF(-7, 7), c + QPointF(5, -5));
      if (kind_ == Kind::kToolMark) {
        painter.setPen(QPen(line, 2));
        painter.drawLine(c + QPointF(4, 6), c + QPointF(10, 6));
        painter.drawLine(c + QPointF(7, 3), c + QPointF(7, 9));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace mvk
