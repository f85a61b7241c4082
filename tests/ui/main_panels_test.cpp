// The lighting panel and the profile controls inside the real main window,
// over the simulated keyboard: clicks on the window's own buttons and keys
// reach the keyboard.
#include "ui/main/main_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "model/settings_block.h"
#include "panels_fixture.h"
#include "ui/main/key_buttons.h"
#include "ui/main/window_messages.h"
#include "ui/skin/png_button.h"

namespace mvk::test {
namespace {

// This is a control number, not a key index. A's key index is 0x01E.
constexpr int kKeyA = 1058;  // the A key's button

class MainPanelsTest : public PanelsFixture {
 protected:
  MainPanelsTest() {
    // What the profile manager does on a selection, minus its questions.
    profiles_.onSelect = [this](int profile) {
      // The active profile is written through the link first, and then the key buttons are
      // refreshed so they show that profile's assignments.
      SetActiveProfile(services_.Link(), profile);
      window().RefreshKeyButtons();
      return true;
    };
    // The panels are built in the constructor, so every test starts with them wired to profiles_.
    BuildPanels(profiles_);
  }

  void PaintWithUserMode() {
    // The light view must be on before the effect is chosen. The assert stops the test if toggling
    // left it off.
    Lighting().ToggleLightView();
    ASSERT_TRUE(Lighting().LightViewOn());
    Lighting().SelectEffect(kUserLightingMode);
  }
};

TEST(LedIndexOfControl, KeysGKeysAndFnHaveTheirLedsOtherControlsNone) {
  // Keys map to their own LEDs. Every G button and the macro-only control share kGKeyLedIndex, and
  // Fn has kFnLedIndex.
  EXPECT_EQ(LedIndexOfControl(kKeyA), LedIndexOfKey(0x01E));
  EXPECT_NE(LedIndexOfControl(kKeyA), kNoLedIndex);
  EXPECT_EQ(LedIndexOfControl(kGButtonControls[0]), kGKeyLedIndex);
  EXPECT_EQ(LedIndexOfControl(kMacroOnlyControl), kGKeyLedIndex);
  EXPECT_EQ(LedIndexOfControl(kFnButtonControl), kFnLedIndex);
  EXPECT_EQ(LedIndexOfControl(kMacroButtonControl), kNoLedIndex) << "the macro button paints nothing";
  EXPECT_EQ(LedIndexOfControl(kControlApply), kNoLedIndex);
}

TEST_F(MainPanelsTest, KeyClicksGoToTheAssignmentDialogUntilTheLightViewIsOn) {
  AttachInitialised();
  // With the light view off, the first click opens the dialog. After painting is set up, the count
  // must stay at 1.
  window().OnKeyButton(kKeyA);
  EXPECT_EQ(assignment_.opened.size(), 1u);
  PaintWithUserMode();
  const int led = LedIndexOfControl(kKeyA);
  const Colour painted = ColourOf(200, 40, 90);
  // The colour is read from the user-mode settings when the click happens, so it is set just
  // before the click.
  services_.UserModes().settings.color = painted;
  window().OnKeyButton(kKeyA);
  EXPECT_EQ(assignment_.opened.size(), 1u) << "the click painted instead";
  // The colour is read from the simulated keyboard's memory, where each LED takes 3 bytes at
  // profile * 512 + led * 3. LED 5 of profile 0, for example, uses bytes 15 to 17.
  const auto rgb = ColourBytes(painted);
  EXPECT_EQ(KeyColourOnKeyboard(0, led), rgb);
  CPngButton* button = window().Control(kKeyA);
  EXPECT_TRUE(button->ColourFrameOn());
  EXPECT_EQ(button->ColourFrameColour(), QColourOf(painted));
}

TEST_F(MainPanelsTest, GKeysAndFnPaintTheirSharedLeds) {
  AttachInitialised();
  PaintWithUserMode();
  services_.UserModes().settings.tool = 1;  // the marking brush paints jcolor
  services_.UserModes().settings.jcolor = ColourOf(10, 20, 30);
  // One G key is painted through OnKeyButton and Fn through a real button click, so both paths are
  // covered.
  window().OnKeyButton(kGButtonControls[2]);
  window().Control(kFnButtonControl)->click();
  EXPECT_EQ(KeyColourOnKeyboard(0, kGKeyLedIndex), (std::array<uint8_t, 3>{10, 20, 30}));
  EXPECT_EQ(KeyColourOnKeyboard(0, kFnLedIndex), (std::array<uint8_t, 3>{10, 20, 30}));
  // All G keys share one LED, so painting one of them gives every G button the new frame colour.
  for (int control : kGButtonControls) {
    EXPECT_EQ(window().Control(control)->ColourFrameColour(), QColor(10, 20, 30)) << control;
  }
}

TEST_F(MainPanelsTest, LightViewOffGivesTheKeysTheirAssignedLookBack) {
  AttachInitialised();
  // Turning the light view on gives the buttons colour frames. Turning it off again must remove
  // them and stop the preview.
  Lighting().ToggleLightView();
  EXPECT_TRUE(window().KeyView().ColourLook());
  EXPECT_TRUE(window().Control(kKeyA)->ColourFrameOn());
  Lighting().ToggleLightView();
  EXPECT_FALSE(window().KeyView().ColourLook());
  EXPECT_FALSE(window().Control(kKeyA)->ColourFrameOn());
  EXPECT_FALSE(Lighting().PreviewRunning());
}

// The colours are drawn over the buttons in one layer: what the window
// shows must still be each key's colour in a band around its button with
// the face inside, and the buttons must still be what the pointer meets.
TEST_F(MainPanelsTest, TheLightViewShowsEachKeysColourAroundItsButton) {
  AttachInitialised();
  // The window must be visible before grab shows what is on screen.
  ASSERT_TRUE(WaitUntil([&] { return window().isVisible(); }));
  CPngButton* key = window().Control(kKeyA);
  const QRect area = key->geometry();
  // This image is taken with the light view off, for the final comparison.
  const QImage before = window().grab().toImage();
  PaintWithUserMode();
  const Colour painted = ColourOf(200, 40, 90);
  services_.UserModes().settings.color = painted;
  ClickThroughWindow(*key);  // through the layer above it
  const QImage shown = window().grab().toImage();

  // The four corners and the pixels one step in from them must all show the painted colour, so the
  // band is at least two pixels wide. The pixel at (2, 2) must not.
  for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(),
                              area.bottomRight(), area.topLeft() + QPoint(1, 1),
                              area.bottomRight() - QPoint(1, 1)}) {
    EXPECT_EQ(shown.pixelColor(corner), QColourOf(painted)) << corner.x() << "," << corner.y();
  }
  const QPoint inside = area.topLeft() + QPoint(2, 2);
  EXPECT_NE(shown.pixelColor(inside), QColourOf(painted));
  // The centre shows the window's background picture at that spot, not the painted colour.
  EXPECT_EQ(shown.pixelColor(area.center()),
            window().Background().toImage().pixelColor(area.center()))
      << "the window's face inside the frame";
  // childAt still finds the key at both its centre and its corner, so the colour layer takes no
  // pointer input there.
  EXPECT_EQ(window().childAt(area.center()), key);
  EXPECT_EQ(window().childAt(area.topLeft()), key);

  // Moving the pointer away first keeps a hover face out of the comparison with the image taken
  // before.
  QTest::mouseMove(window().windowHandle(), QPoint(0, 0));  // the pointer leaves the key
  Lighting().ToggleLightView();
  EXPECT_EQ(window().grab().toImage().pixelColor(area.topLeft()), before.pixelColor(area.topLeft()))
      << "off again, the button's own look is back";
}

TEST_F(MainPanelsTest, ProfileButtonsOfTheWindowSwitchTheKeyboardsProfile) {
  AttachInitialised();
  // Clicking 1137 makes profile 2 active on the keyboard and shown in the window. The 1135 button
  // then loses its assigned look.
  window().Control(1137)->click();
  EXPECT_EQ(Memory().settings[settings::kActiveProfile], 2);
  EXPECT_EQ(window().ShownProfile(), 2);
  EXPECT_TRUE(window().Control(1137)->IsAssigned());
  EXPECT_FALSE(window().Control(1135)->IsAssigned());
  profiles_.selected.clear();
  // A second click on the active profile's button must not reach onSelect.
  window().Control(1137)->click();
  EXPECT_TRUE(profiles_.selected.empty()) << "the active profile's own button selects nothing";
}

TEST_F(MainPanelsTest, ReportRateButtonWritesTheShownProfilesRecord) {
  AttachInitialised();
  window().Control(1137)->click();
  // 1169 is clicked after 1137, so the value 2 lands at kReportRate in profile 2's lighting
  // record. 1169 then shows assigned and 1147 does not.
  window().Control(1169)->click();
  EXPECT_EQ(LightingByte(2, lighting_field::kReportRate), 2);
  EXPECT_TRUE(window().Control(1169)->IsAssigned());
  EXPECT_FALSE(window().Control(1147)->IsAssigned());
}

TEST_F(MainPanelsTest, ApplyButtonWritesPendingKeyMapsAndClearsApply) {
  AttachInitialised();
  window().EnableApply(true);
  // PacketCount counts traffic to the simulated keyboard, so any increase shows that Apply wrote
  // something.
  const int before = keyboard_->PacketCount();
  window().Control(kControlApply)->click();
  EXPECT_GT(keyboard_->PacketCount(), before);
  EXPECT_FALSE(window().ApplyPending());
  EXPECT_FALSE(window().Control(kControlApply)->isEnabled());
}

TEST_F(MainPanelsTest, ApplyWithNothingPendingSendsNothing) {
  AttachInitialised();
  const int before = keyboard_->PacketCount();
  // Calling ApplyChanges directly with nothing pending must not send a single packet.
  window().ApplyChanges();
  EXPECT_EQ(keyboard_->PacketCount(), before);
}

TEST_F(MainPanelsTest, SliderMessageOfTheWindowWritesTheBrightness) {
  AttachInitialised();
  const uint8_t brightness = services_.Lighting().decoded.brightness;
  // The position picked differs from the current brightness (1 if it is 0, otherwise 0), so the
  // write can be seen in profile 0's record.
  const int position = brightness == 0 ? 1 : 0;
  EXPECT_TRUE(window().HandleMessage(kSliderMessage, lighting_control::kBrightnessSlider,
                                     position));
  EXPECT_EQ(LightingByte(0, lighting_field::kBrightness), position);
}

TEST_F(MainPanelsTest, StoredLightViewComesBackOnAtTheReload) {
  // The light view is stored before Initialise, so the reload on attach reads it back.
  ASSERT_TRUE(services_.ModeStore().WriteLightView(true));
  AttachInitialised();
  EXPECT_TRUE(Lighting().LightViewOn());
  EXPECT_TRUE(window().KeyView().ColourLook());
  EXPECT_TRUE(Lighting().PreviewRunning());
  EXPECT_TRUE(Lighting().Control(lighting_control::kEffectList)->isVisibleTo(&window()));
}

TEST_F(MainPanelsTest, LanguageMessageRelabelsThePanel) {
  AttachInitialised();
  auto* label = static_cast<QLabel*>(Lighting().Control(lighting_control::kBrightnessLabel));
  // The label is cleared first, so any text after the message shows that the panel was relabelled.
  label->clear();
  window().HandleMessage(kLanguageMessage, kLanguageTag, services_.LanguageIndex());
  EXPECT_FALSE(label->text().isEmpty());
}

TEST_F(MainPanelsTest, KeyboardResetShowsTheFirstProfileWithTheLightViewOff) {
  AttachInitialised();
  // 1136 shows another profile and the light view is turned on. The keyboard is then set to
  // profile 0 underneath the window. The reset timer, started with a delay of 0, must bring back
  // profile 0 with the light view off and nothing pending.
  window().Control(1136)->click();
  Lighting().ToggleLightView();
  SetActiveProfile(services_.Link(), 0);
  window().StartWindowTimer(kTimerKeyboardReset, 0);
  // The timer fires from the event loop, and WaitUntil serves events until the timer is no longer
  // active.
  ASSERT_TRUE(WaitUntil([&] { return !window().TimerActive(kTimerKeyboardReset); }));
  EXPECT_EQ(window().ShownProfile(), 0);
  EXPECT_TRUE(window().Control(1135)->IsAssigned());
  EXPECT_FALSE(Lighting().LightViewOn());
  EXPECT_FALSE(window().ApplyPending());
}

TEST_F(MainPanelsTest, ScreenshotWithTheLightViewOn) {
  AttachInitialised();
  ASSERT_TRUE(WaitUntil([&] { return window().isVisible(); }));
  Lighting().ToggleLightView();
  // Effect 1 and eight preview ticks give the preview some frames before the screenshot. The PNG
  // is written into the build folder.
  Lighting().SelectEffect(1);
  for (int step = 0; step < 8; ++step) Lighting().PreviewTick();
  QApplication::processEvents();
  const auto file = std::filesystem::path(MORVAKIN_BUILD_DIR) / "main_window_lighting.png";
  ASSERT_TRUE(window().grab().save(QString::fromStdString(file.string())));
}

}  // namespace
}  // namespace mvk::test
