// The light view's colours over the key buttons. One opaque widget above
// them keeps a picture of the window's face with the coloured frame of
// every key, draws only the frames whose colour changed into it and shows
// the changed part in one copy, instead of each button (and the face
// behind it) repainting on every step of an animation. In the colour look
// the buttons show nothing but their frame, so nothing of theirs is
// hidden. It takes no input: clicks, hover, tooltips and focus stay with
// the buttons beneath.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <bitset>
#include <vector>

#include "model/lighting.h"

namespace mvk {

class CBaseDialog;
class CPngButton;

// The frame's band inside the edge of a button of that size, as the
// buttons draw it themselves.
inline constexpr int kColourFrameWidth = 2;

class KeyLightLayer : public QWidget {
 public:
  // Covers the whole of `window`, the parent of the key buttons.
  explicit KeyLightLayer(CBaseDialog& window);

  // The buttons that show the colour of an LED.
  void AddButton(int ledIndex, CPngButton& button);
  const std::vector<CPngButton*>& ButtonsOf(int ledIndex) const { return buttons_.at(ledIndex); }
  // Repaints the frames of the LED when its colour changed.
  void SetColour(int ledIndex, const QColor& colour);
  const QColor& ShownColour(int ledIndex) const { return colours_.at(ledIndex); }
  // While held, changes are only gathered; RepaintChanged draws them now.
  void HoldUpdates(bool hold) { holdUpdates_ = hold; }
  void RepaintChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateFrame(const CPngButton& button);
  // The face again with every frame, when the face or the buttons may
  // have changed; otherwise only the frames of the changed LEDs.
  void BringCanvasUpToDate();
  void DrawFrames(int ledIndex);

  CBaseDialog& window_;
  QImage canvas_;
  qint64 canvasFace_ = 0;
  std::bitset<kLedCount> changedLeds_;
  // What changed since the last paint, as one rectangle: a region of a
  // hundred frames costs more to build and clip to than it saves.
  QRect changed_;
  bool holdUpdates_ = false;
  std::array<std::vector<CPngButton*>, kLedCount> buttons_;
  std::array<QColor, kLedCount> colours_;
};

}  // namespace mvk
