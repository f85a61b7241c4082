/*
 * Creates one CPngButton per key and per G key on the main window, tags each with its control id
 * in a "controlId" property and forwards its clicks as Clicked(control). Each button is registered
 * with a KeyLightLayer under its LED. Assigned looks, tooltips and switch marks are read afresh,
 * under ConfigLock, from the current profile's key map in the working configuration whenever they
 * are redrawn. Colour changes go through the layer, which keeps the shown colour of each LED. A
 * batch of colours from the lighting preview is gathered and painted in one synchronous repaint.
 */
#include "ui/main/keyboard_view.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <mutex>

#include "ui/main/key_light_layer.h"
#include "ui/main/lighting_preview.h"
#include "ui/skin/base_dialog.h"
#include "ui/skin/png_button.h"

namespace mvk {
namespace {

constexpr std::u16string_view kButtonSection = u"BUTTONINFO";

QString ToQString(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

KeyboardView::KeyboardView(CBaseDialog& window, ConfigState& config,
                           std::function<int()> currentProfile, KeyTextLookup text)
    : QObject(&window),
      config_(config),
      currentProfile_(std::move(currentProfile)),
      text_(std::move(text)),
      lightLayer_(new KeyLightLayer(window)) {
  // Hidden until SetColourLook turns the colour look on.
  lightLayer_->hide();
  for (int led = 0; led < kLedCount; ++led) {
    // Every LED starts at the plain key colour, so ShownColour has a value to compare against from
    // the start.
    lightLayer_->SetColour(led, QColourOf(preview::kPlainKeyColour));
  }
  for (int k = 0; k < kKeyButtonCount; ++k) {
    keyButtons_[k] = MakeButton(window, kKeyButtons[k].control);
    // An LED index outside [0, kLedCount) keeps the button out of the colour look; see AddToLed.
    AddToLed(*keyButtons_[k], LedIndexOfKey(kKeyButtons[k].code));
  }
  for (int g = 0; g < kGButtonCount; ++g) {
    gButtons_[g] = MakeButton(window, kGButtonControls[g]);
    // All G buttons share one LED, so one colour reaches each of them.
    AddToLed(*gButtons_[g], kGKeyLedIndex);
  }
  // Right above the key buttons; the window's later controls stay above it.
  lightLayer_->raise();
}

void KeyboardView::AddToLed(CPngButton& button, int ledIndex) {
  // A button with no LED keeps drawing its own frame and is never coloured by the layer.
  if (ledIndex < 0 || ledIndex >= kLedCount) return;
  button.LeaveColourFrameToLayer();
  lightLayer_->AddButton(ledIndex, button);
}

void KeyboardView::SetFnButton(CPngButton& button) { AddToLed(button, kFnLedIndex); }

void KeyboardView::SetColourLook(bool on) {
  colourLook_ = on;
  for (int led = 0; led < kLedCount; ++led) {
    for (CPngButton* button : lightLayer_->ButtonsOf(led)) {
      // Each registered button gets its LED's shown colour together with the new look, both when
      // turning on and when turning off.
      button->SetColourFrame(lightLayer_->ShownColour(led), 100, on);
    }
  }
  lightLayer_->setVisible(on);
  // Leaving the colour look redraws the assigned looks and tooltips from the key map.
  if (!on) RefreshKeyButtons();
}

void KeyboardView::SetKeyColour(int ledIndex, Colour colour) {
  if (ledIndex < 0 || ledIndex >= kLedCount) return;
  const QColor shown = QColourOf(colour);
  // The layer makes the same check itself; checking here as well spares the buttons' updates when
  // the colour is unchanged.
  if (shown == lightLayer_->ShownColour(ledIndex)) return;
  lightLayer_->SetColour(ledIndex, shown);
  for (CPngButton* button : lightLayer_->ButtonsOf(ledIndex)) {
    button->SetColourFrame(shown, 100, colourLook_);
  }
}

// Drawn at once rather than through a posted update: an animation step
// then wakes the event loop once, for its timer.
void KeyboardView::SetKeyColours(const std::array<std::optional<Colour>, kLedCount>& colours) {
  // The base class's SetKeyColours sets the colours; while updates are held they only widen the
  // layer's dirty rectangle.
  lightLayer_->HoldUpdates(true);
  LightingKeyboardView::SetKeyColours(colours);
  lightLayer_->HoldUpdates(false);
  lightLayer_->RepaintChanged();
}

std::vector<KeyIndex> KeyboardView::ButtonKeys() const {
  std::vector<KeyIndex> keys;
  keys.reserve(kKeyButtons.size());
  // One entry per key button, in kKeyButtons order, so the positions match keyButtons_.
  for (const KeyButtonEntry& entry : kKeyButtons) keys.push_back(KeyIndexOf(entry.code));
  return keys;
}

CPngButton* KeyboardView::MakeButton(QWidget& window, int control) {
  auto* button = new CPngButton(&window);
  // ButtonOfControl reads this property back when it looks a button up.
  button->setProperty("controlId", control);
  // Clicks are reported by control id, not by button.
  connect(button, &QAbstractButton::clicked, this, [this, control] { emit Clicked(control); });
  return button;
}

void KeyboardView::Place(const std::filesystem::path& skinFile, const KeyViewPictures& pictures) {
  pictures_ = pictures;
  for (int k = 0; k < kKeyButtonCount; ++k) {
    PlaceSkinButton(*keyButtons_[k], skinFile, kButtonSection, KeyButtonSkinKey(k),
                    pictures.normal);
  }
  for (int g = 0; g < kGButtonCount; ++g) {
    PlaceSkinButton(*gButtons_[g], skinFile, kButtonSection, GButtonSkinKey(g), pictures.normal);
    // G buttons from kEnabledGButtons on are placed, but disabled.
    if (g >= kEnabledGButtons) gButtons_[g]->setEnabled(false);
  }
  // The dialog template creates K56 hidden; only its refreshes reach it.
  ButtonOfControl(kHiddenKeyButtonControl)->hide();
}

void KeyboardView::SetPictures(const KeyViewPictures& pictures) {
  pictures_ = pictures;
  auto hand = [&pictures](CPngButton* button) {
    // Each button keeps its placed origin; only its state pictures change.
    button->SetOriginAndPictures(button->Origin(), pictures.normal, true);
  };
  std::for_each(keyButtons_.begin(), keyButtons_.end(), hand);
  std::for_each(gButtons_.begin(), gButtons_.end(), hand);
  // Marks are redrawn with the markOff and markOn pictures just stored.
  RedrawSwitchMarks();
}

CPngButton* KeyboardView::ButtonOfControl(int control) {
  for (CPngButton* button : keyButtons_) {
    // Key buttons are searched before G buttons, and the first match wins; nullptr means no button
    // carries this id.
    if (button->property("controlId").toInt() == control) return button;
  }
  for (CPngButton* button : gButtons_) {
    if (button->property("controlId").toInt() == control) return button;
  }
  return nullptr;
}

// A prompt decides the assigned look as well, so a refresh and a rebuild of
// the prompts come to the same.
void KeyboardView::RefreshKeyButtons() { ApplyPrompts(); }

void KeyboardView::RebuildKeyPrompts() { ApplyPrompts(); }

void KeyboardView::ApplyPrompts() {
  const int profile = currentProfile_();
  // The lock is held for the whole pass, because the key map and the macros are read by reference
  // while the prompts are built.
  std::lock_guard lock(config_.ConfigLock);
  // at() throws for a profile index out of range.
  const ProfileKeyMap& map = config_.working.image.profiles.at(profile);
  const PromptSources sources{text_, &config_.working.macros};
  auto show = [](CPngButton& button, const KeyPrompt& prompt) {
    button.SetAssigned(prompt.assigned);
    button.SetTooltip(ToQString(prompt.text), true);
  };
  for (int g = 0; g < kGButtonCount; ++g) {
    // A G button finds its slot through GButtonKeyIndex, a key button through its key code.
    show(*gButtons_[g], BuildGPrompt(g, map[GButtonKeyIndex(g)], sources));
  }
  for (int k = 0; k < kKeyButtonCount; ++k) {
    const KeyCode code = kKeyButtons[k].code;
    show(*keyButtons_[k], BuildKeyPrompt(code, map[KeyIndexOf(code)], sources));
  }
}

void KeyboardView::ClearKeyButton(KeyIndex keyIndex) {
  for (int g = 0; g < kGButtonCount; ++g) {
    // Only the assigned look is cleared here; the tooltip stays as it was.
    if (GButtonKeyIndex(g) == keyIndex) gButtons_[g]->SetAssigned(false);
  }
  for (int k = 0; k < kKeyButtonCount; ++k) {
    if (KeyIndexOf(kKeyButtons[k].code) == keyIndex) keyButtons_[k]->SetAssigned(false);
  }
}

void KeyboardView::SetSwitchMode(bool on) {
  switchMode_ = on;
  RedrawSwitchMarks();
  // Emitted even when the mode did not change.
  emit SwitchModeChanged(on);
}

void KeyboardView::DrawMark(CPngButton& button, KeyIndex slot, const ProfileKeyMap& map) {
  // Any non-zero stored mark shows as on.
  const int mark = map[slot].switchMark == 0 ? 0 : 1;
  button.SetSwitchMode(pictures_.markOff, pictures_.markOn, switchMode_, mark);
}

void KeyboardView::RedrawSwitchMarks() {
  const int profile = currentProfile_();
  std::lock_guard lock(config_.ConfigLock);
  const ProfileKeyMap& map = config_.working.image.profiles.at(profile);
  for (int g = 0; g < kGButtonCount; ++g) DrawMark(*gButtons_[g], GButtonKeyIndex(g), map);
  for (int k = 0; k < kKeyButtonCount; ++k) {
    // A key button reads the slot at its own position k.
    DrawMark(*keyButtons_[k], static_cast<KeyIndex>(k), map);
  }
}

void KeyboardView::FlipSwitchMark(int control, const KeyButtonHit& hit) {
  // A click on the macro button flips the mark shown on the macro-only button.
  const int shown = control == kMacroButtonControl ? kMacroOnlyControl : control;
  CPngButton* button = ButtonOfControl(shown);
  const int profile = currentProfile_();
  std::lock_guard lock(config_.ConfigLock);
  ProfileKeyMap& map = config_.working.image.profiles.at(profile);
  // at() throws for a mark slot outside the map.
  KeySlot& slot = map.at(hit.markSlot);
  slot.switchMark = FlippedSwitchMark(slot.switchMark);
  // The mark is flipped even when no button shows this control; only the redraw is skipped then.
  if (button) DrawMark(*button, hit.markSlot, map);
}

void KeyboardView::SetHighlighted(int control, bool on) {
  CPngButton* button = ButtonOfControl(control);
  if (!button) return;
  // Switching back uses pictures_.normal, so it follows the latest SetPictures.
  button->SetOriginAndPictures(button->Origin(), on ? pictures_.highlighted : pictures_.normal,
                               true);
}

}  // namespace mvk
