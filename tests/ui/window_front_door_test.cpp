// The main window driven as a person drives it: keys typed into the focused
// widget, clicks on its own buttons, the tray icon's clicks as the platform
// reports them, menus opened as the window opens them, and the keyboard's
// own reset reaching the window through the event listener.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <mutex>
#include <set>

#include "device/consumer_listener.h"
#include "model/settings_block.h"
#include "panels_fixture.h"
#include "storage/user_modes.h"
#include "support/test_macros.h"
#include "ui/main/key_buttons.h"
#include "ui/main/lighting_preview.h"
#include "ui/main/tray_icon.h"
#include "ui/main/window_messages.h"
#include "ui/profiles/profile_manager_dialog.h"
#include "ui/skin/png_button.h"

namespace mvk::test {
namespace {

namespace light = lighting_control;
// kCodeA is the key code whose working slot EditKeyA changes; kKeyA is the button that shows it.
constexpr int kKeyA = 1058;
constexpr KeyCode kCodeA = 0x01E;

class WindowFrontDoorTest : public WiredPanelsFixture {
 protected:
  WindowFrontDoorTest() {
    // Adds the consumer listener as a second device thread beside the monitor, so the window
    // starts and stops both.
    window().SetDeviceThreads({monitor_.Thread(), {[this](WindowSide&) { listener_.Start(); },
                                                   [this] { listener_.Stop(); }}});
  }
  // The listener is this class's own: it stops before it goes.
  ~WindowFrontDoorTest() override { window().Shutdown(); }

  // Attached, shown and active, as after the first attachment.
  void OpenWindow() {
    AttachInitialised();
    // Waits for the first attach's open request to show the window, then activates it so typed
    // keys reach its focused widget.
    ASSERT_TRUE(WaitUntil([&] { return window().isVisible(); }));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  // An assignment of the A key edited in the window and not yet applied.
  void EditKeyA() {
    {
      std::lock_guard lock(services_.Config().ConfigLock);
      services_.Config().working.image.profiles[0][kCodeA] = {kAssignDisabled, 0, 0, 0, 0};
    }
    window().EnableApply(true);
    // Redraws the key buttons so the A key shows the edit before any apply.
    window().RefreshKeyButtons();
  }
  KeySlot WorkingSlotOfA() {
    std::lock_guard lock(services_.Config().ConfigLock);
    return services_.Config().working.image.profiles[0][kCodeA];
  }

  void ExpectPendingAndShown() {
    // Checks the flag, the Apply button and the working slot together, proving the edit survived
    // whatever the test did.
    EXPECT_TRUE(window().ApplyPending());
    EXPECT_TRUE(window().Control(kControlApply)->isEnabled());
    EXPECT_EQ(WorkingSlotOfA().type, kAssignDisabled);
  }

  void TurnLightViewOn() {
    Lighting().Control(light::kLightSwitch)->setFocus();
    // Space on the focused switch toggles it as a keypress does, rather than calling the view
    // toggle directly.
    QTest::keyClick(Lighting().Control(light::kLightSwitch), Qt::Key_Space);
    ASSERT_TRUE(Lighting().LightViewOn());
  }

  // Moves the effect list to `code` with the arrow keys, as a person does.
  void ChooseEffectWithKeys(uint8_t code) {
    auto* effects = static_cast<QComboBox*>(Lighting().Control(light::kEffectList));
    const auto& codes = Lighting().EffectCodes();
    // Finds where `code` sits among the list's effect codes, then steps Down or Up until the combo
    // reaches it. The assert inside the loop stops a key that no longer moves the index from
    // looping forever. The last check confirms that the choice reached the decoded lighting.
    const auto target = std::find(codes.begin(), codes.end(), code);
    ASSERT_NE(target, codes.end());
    const int position = static_cast<int>(target - codes.begin());
    effects->setFocus();
    while (effects->currentIndex() != position) {
      const int before = effects->currentIndex();
      QTest::keyClick(effects, before < position ? Qt::Key_Down : Qt::Key_Up);
      ASSERT_NE(effects->currentIndex(), before);
    }
    ASSERT_EQ(services_.Lighting().decoded.effect, code);
  }

  QColor KeyColourShown(int control) { return window().Control(control)->ColourFrameColour(); }

  // A 10 ms search interval lets the listener find the keyboard quickly. As a member, the listener
  // is destroyed only after the destructor's Shutdown has run.
  ConsumerListener listener_{services_.Backend(), services_.DeviceState(), window().Side(),
                             ListenerCadence{.searchInterval = std::chrono::milliseconds(10)}};
};

TEST_F(WindowFrontDoorTest, EscapeNeitherEndsNorHidesTheWindowAndKeepsEditsPending) {
  OpenWindow();
  EditKeyA();
  QWidget* focused = QApplication::focusWidget();
  // Escape goes first to the focused widget, or to the window if nothing has focus, and then to
  // the window itself. The window must stay visible and listening, the monitor unjoined and the
  // edit pending.
  QTest::keyClick(focused ? focused : &window(), Qt::Key_Escape);
  QTest::keyClick(&window(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(window().IsListeningForRequests());
  EXPECT_FALSE(monitor_.Joined());
  ExpectPendingAndShown();
}

TEST_F(WindowFrontDoorTest, OkAppliesWhatIsPendingAndHidesToTheTray) {
  OpenWindow();
  EditKeyA();
  // Comparing the whole key maps before and after OK shows the edit was written. OK then hides the
  // window, but the window keeps listening and keeps its tray icon.
  const auto before = Memory().keyMaps;
  window().Control(kControlOk)->click();
  EXPECT_FALSE(window().ApplyPending());
  EXPECT_NE(Memory().keyMaps, before) << "the edit reached the keyboard";
  EXPECT_FALSE(window().isVisible());
  EXPECT_TRUE(window().IsListeningForRequests()) << "hidden, not ended";
  EXPECT_TRUE(window().TrayIcon().IsAdded());
}

TEST_F(WindowFrontDoorTest, OkWhoseApplyFailsKeepsTheWindowUpWithApplyEnabled) {
  OpenWindow();
  EditKeyA();
  // Refusing from the first packet makes the apply fail, so OK must leave the window up.
  keyboard_->InjectFault(sim::Fault::Refused, 0);
  window().Control(kControlOk)->click();
  keyboard_->ClearFault();
  EXPECT_TRUE(window().isVisible());
  ExpectPendingAndShown();
}

TEST_F(WindowFrontDoorTest, CancelHidesTheWindowAndKeepsEditsPendingForLater) {
  OpenWindow();
  EditKeyA();
  const auto before = Memory().keyMaps;
  window().Control(kControlCancel)->click();
  EXPECT_FALSE(window().isVisible());
  EXPECT_EQ(Memory().keyMaps, before);
  EXPECT_TRUE(window().IsListeningForRequests());

  // The tray icon's Trigger brings the window back with the edit still pending.
  emit window().TrayIcon().PlatformIcon().activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window().isVisible());
  ExpectPendingAndShown();
}

// Plasma and GNOME's status-notifier hosts send a single click (Trigger);
// other hosts a double click.
class TrayClickTest : public WindowFrontDoorTest,
                      public ::testing::WithParamInterface<QSystemTrayIcon::ActivationReason> {};

TEST_P(TrayClickTest, OpensTheHiddenWindow) {
  // Runs once for each activation reason in the instantiation below.
  OpenWindow();
  window().Control(kControlCancel)->click();
  ASSERT_FALSE(window().isVisible());
  emit window().TrayIcon().PlatformIcon().activated(GetParam());
  EXPECT_TRUE(window().isVisible());
}

TEST_P(TrayClickTest, RestoresTheMinimisedWindow) {
  OpenWindow();
  window().Control(kCommandMinimize)->click();
  // Minimising goes through the window system, so the test waits for the state instead of checking
  // it at once.
  ASSERT_TRUE(WaitUntil([&] { return window().isMinimized(); }));
  emit window().TrayIcon().PlatformIcon().activated(GetParam());
  EXPECT_TRUE(window().isVisible());
  EXPECT_FALSE(window().isMinimized());
}

INSTANTIATE_TEST_SUITE_P(Reasons, TrayClickTest,
                         ::testing::Values(QSystemTrayIcon::Trigger,
                                           QSystemTrayIcon::DoubleClick));

TEST_F(WindowFrontDoorTest, TrayContextClickAndMiddleClickDoNotOpen) {
  AttachInitialised();
  // Hidden directly rather than through Cancel. Context and middle clicks must leave the window
  // hidden.
  window().hide();
  for (auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}) {
    emit window().TrayIcon().PlatformIcon().activated(reason);
  }
  EXPECT_FALSE(window().isVisible());
}

// The keyboard was reset on the keyboard itself: the window shows what the
// keyboard holds now, asks nothing, and keeps nothing pending that a later
// "do not apply" could bring back.
TEST_F(WindowFrontDoorTest, KeyboardFactoryResetShowsTheFactoryMapsWithoutAsking) {
  // Sets up a state the reset must undo: an applied A-key edit and profile 2 active. Three No
  // answers are queued so any prompt is answered and recorded rather than blocking.
  OpenWindow();
  EditKeyA();
  window().Control(kControlApply)->click();
  ASSERT_FALSE(window().ApplyPending());
  ASSERT_TRUE(window().Control(kKeyA)->IsAssigned());
  window().Control(profile_control::kProfileButtons[2])->click();
  ASSERT_EQ(panels_->Profiles().CheckedProfile(), 2);
  prompts_.answers = {false, false, false};

  // The listener needs a moment to find the keyboard's event collection.
  ASSERT_TRUE(WaitUntil(
      [&] {
        // The reset is repeated on each try because the listener may not have found the keyboard
        // yet. Profile 0 becoming checked shows the window reacted.
        keyboard_->FactoryReset();
        QTest::qWait(20);
        return panels_->Profiles().CheckedProfile() == 0;
      },
      20000));
  QApplication::processEvents();

  EXPECT_TRUE(prompts_.questions.isEmpty()) << prompts_.questions.join(" | ").toStdString();
  EXPECT_FALSE(window().ApplyPending());
  EXPECT_EQ(WorkingSlotOfA().type, 0) << "the factory map, as the keyboard holds it";
  EXPECT_FALSE(window().Control(kKeyA)->IsAssigned());
  EXPECT_EQ(Memory().settings[settings::kActiveProfile], 0);
  // The decoded effect must match the keyboard's profile 0 byte, so the lighting panel was
  // reloaded as well.
  EXPECT_EQ(services_.Lighting().decoded.effect, LightingByte(0, lighting_field::kEffect));

  // A later switch has nothing to settle and keeps the factory maps.
  window().Control(profile_control::kProfileButtons[1])->click();
  EXPECT_TRUE(prompts_.questions.isEmpty());
  EXPECT_EQ(WorkingSlotOfA().type, 0);
}

TEST_F(WindowFrontDoorTest, ProfileMenuNoProfileItemStillSettlesUnappliedEdits) {
  OpenWindow();
  EditKeyA();
  // One No answer for the select prompt that settling the edit raises.
  prompts_.answers = {false};
  bool chosen = false;
  // Queued before the click, so it runs from the event loop while the menu is open. It selects the
  // item whose data is kCommandProfileMenuFirst and presses Return, and `chosen` proves it found
  // the menu.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->data().toInt() == kCommandProfileMenuFirst) menu->setActiveAction(action);
    }
    ASSERT_NE(menu->activeAction(), nullptr);
    chosen = true;
    QTest::keyClick(menu, Qt::Key_Return);
  });
  window().Control(profile_control::kProfileMenu)->click();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(prompts_.questions, QStringList{Text("PROFILE_SELECT_PROMPT")});
  EXPECT_FALSE(window().ApplyPending()) << "answered No: the edits are dropped";
  EXPECT_NE(WorkingSlotOfA().type, kAssignDisabled);
  EXPECT_FALSE(window().Control(kKeyA)->IsAssigned()) << "the key buttons are redrawn";
}

// The macro button is G9's second face: in the light view it paints the G
// keys' light, as a click on G9 does, and opens nothing.
TEST_F(WindowFrontDoorTest, MacroButtonInTheLightViewPaintsAsG9Does) {
  OpenWindow();
  TurnLightViewOn();
  ChooseEffectWithKeys(kUserLightingMode);
  const int profile = services_.Lighting().shownProfile;
  // The colour the user-mode settings paint with, which the macro button must send to the G-key
  // LED.
  const Colour painted = PaintedEntry(services_.UserModes().settings).colour;
  const int before = keyboard_->PacketCount();
  window().Control(kMacroButtonControl)->click();
  // Packets must go out, and the keyboard's G-key LED and the macro-only button must both take the
  // painted colour.
  EXPECT_GT(keyboard_->PacketCount(), before);
  EXPECT_EQ(KeyColourOnKeyboard(profile, kGKeyLedIndex), ColourBytes(painted));
  EXPECT_EQ(KeyColourShown(kMacroOnlyControl), QColourOf(painted));
  EXPECT_TRUE(assignment_.opened.empty()) << "no dialog in the light view";
}

TEST_F(WindowFrontDoorTest, StillEffectAfterAnAnimationGivesTheKeysThePlainLook) {
  OpenWindow();
  TurnLightViewOn();
  ChooseEffectWithKeys(4);  // the colour spectrum
  const QColor plain = QColourOf(preview::kPlainKeyColour);
  ASSERT_TRUE(WaitUntil([&] { return KeyColourShown(kKeyA) != plain; }));
  // Each still effect is reached from effect 4 after the wait has seen the animation leave the
  // plain colour. The plain look then comes from the switch, not from a key that never animated.
  for (uint8_t still : {7, 8, 9, 17}) {
    SCOPED_TRACE(int(still));
    ChooseEffectWithKeys(4);
    ASSERT_TRUE(WaitUntil([&] { return KeyColourShown(kKeyA) != plain; }));
    ChooseEffectWithKeys(still);
    EXPECT_TRUE(WaitUntil([&] { return KeyColourShown(kKeyA) == plain; }));
  }
}

TEST_F(WindowFrontDoorTest, TypingInTheMiddleOfAUserModeNameGivesTheTextTyped) {
  OpenWindow();
  TurnLightViewOn();
  ChooseEffectWithKeys(kUserLightingMode);
  auto* list = static_cast<QComboBox*>(Lighting().Control(light::kUserModeList));
  QLineEdit* edit = list->lineEdit();
  ASSERT_TRUE(edit->isVisible());
  const QString before = edit->text();
  // At least two characters are needed for the cursor to land inside the name.
  ASSERT_GE(before.size(), 2);
  QTest::mouseClick(edit, Qt::LeftButton);
  // Home and then two Right presses put the cursor after the second character, so a name such as
  // Mode becomes Moxyzde.
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClicks(edit, "xyz");
  const QString expected = before.left(2) + "xyz" + before.mid(2);
  EXPECT_EQ(edit->text(), expected);
  const int mode = services_.UserModes().mode;
  // Both the list item and the stored name of the current mode must carry the typed text.
  EXPECT_EQ(list->itemText(mode), expected);
  EXPECT_EQ(QString::fromStdU16String(services_.UserModes().names[mode]), expected);
}

// Tab visits every control of the panel that the effect shows; Space and
// Enter use the focused one.
TEST_F(WindowFrontDoorTest, TabReachesEveryPanelControlAndSpaceOrEnterUsesIt) {
  OpenWindow();
  TurnLightViewOn();
  ChooseEffectWithKeys(1);  // speed, direction, colour group B, presets
  std::set<QWidget*> reached;
  QWidget* start = Lighting().Control(light::kLightSwitch);
  start->setFocus();
  // Tabs at most 400 times and stops when focus returns to the switch. The limit only bounds a tab
  // chain that never loops back.
  for (int press = 0; press < 400; ++press) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    if (focused == start) break;
    reached.insert(focused);
  }
  const std::vector<int> shown = {
      light::kEffectList,   light::kBrightnessSlider, light::kSpeedSlider,
      light::kDirectionLeft, light::kDirectionRight, light::kColourButtonB,
      light::kMultiSwitchB, light::kRed,             light::kGreen,
      light::kBlue,         light::kFirstPreset,      light::kFirstPreset + 7};
  for (int control : shown) {
    QWidget* widget = Lighting().Control(control);
    ASSERT_TRUE(widget->isVisible()) << control;
    EXPECT_TRUE(reached.contains(widget)) << control;
  }

  // Space on the B multi-colour switch flips the decoded flag and writes the colour-mode byte: 1
  // if it was single, 0 if it was multi.
  const bool multi = services_.Lighting().decoded.multiColour;
  Lighting().Control(light::kMultiSwitchB)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_NE(services_.Lighting().decoded.multiColour, multi);
  EXPECT_EQ(LightingByte(services_.Lighting().shownProfile, lighting_field::kColourMode),
            multi ? 0 : 1);

  // Return on the third preset writes that preset's colour into the three effect-colour bytes.
  Lighting().Control(light::kFirstPreset + 2)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  const int profile = services_.Lighting().shownProfile;
  EXPECT_EQ(LightingByte(profile, lighting_field::kEffectColour), 0);
  EXPECT_EQ(LightingByte(profile, lighting_field::kEffectColour + 1), 126);
  EXPECT_EQ(LightingByte(profile, lighting_field::kEffectColour + 2), 255);

  Lighting().Control(light::kDirectionRight)->setFocus();
  // Enter on the right button sets direction byte 0, and Space on the left button sets
  // kDirectionForward. Both keys press the focused button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
  EXPECT_EQ(LightingByte(profile, lighting_field::kDirection), 0);
  Lighting().Control(light::kDirectionLeft)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(LightingByte(profile, lighting_field::kDirection), preview::kDirectionForward);
}

}  // namespace
}  // namespace mvk::test
