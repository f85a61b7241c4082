// The keyboard failing under the real main window, with its panels and the
// real profile manager: pulled out during Apply, the reload or a colour
// table write; silent or refusing during Apply, a profile switch or a
// report-rate write; too little macro memory at Apply. In every case the
// window goes on working, Apply stays enabled after a failed apply, the
// buttons show what the keyboard holds, and the user's files stay whole.
#include <QComboBox>

#include <mutex>
#include <string>
#include <vector>

#include "model/settings_block.h"
#include "panels_fixture.h"
#include "storage/config_file.h"
#include "support/test_macros.h"
#include "ui/main/key_buttons.h"
#include "ui/main/window_messages.h"
#include "ui/profiles/profile_manager_dialog.h"
#include "ui/skin/png_button.h"

namespace mvk::test {
namespace {

// Control id of the A key's button on the main window, passed to LedIndexOfControl and
// window().Control; it is not a key code.
constexpr int kKeyA = 1058;  // the A key's button
// Indexed by profile number: the tests click entry 1 and expect profile 1 to be active on the
// keyboard, and entry 2 for profile 2.
constexpr std::array<int, 3> kProfileButtons = profile_control::kProfileButtons;

// Builds a press-and-release macro with `events` events under `id`. The macro-memory test uses 200
// events against a capacity set to 1, so this macro cannot fit.
MacroRecord LongMacro(uint16_t id, uint16_t events) {
  return test::PressReleaseMacro(id, events, u"Macro that does not fit");
}

// Each test attaches the keyboard through the fixture, injects one fault into the simulated
// keyboard and drives the window through its controls or messages. It then checks the window, the
// keyboard's memory and the working file. Each test ends with ExpectWorkingThenShutDown, so it
// also proves that the window still reaches the keyboard and joins its threads.
class WindowFaultTest : public WiredPanelsFixture {
 protected:
  // The keyboard comes back after it was pulled out, through the window's
  // detach and attach.
  void Replug() {
    // The assert confirms that the fault really pulled the keyboard out. The detach runs first,
    // and it closes the device. The keyboard is then plugged back into the backend, so the
    // monitor's attach finds it again when it enumerates.
    ASSERT_FALSE(keyboard_->IsPlugged());
    DetachAndWait();
    services_.SimulatedBackend()->Plug(keyboard_);
    AttachAndWait();
  }

  // A key assignment edited in the window, not yet applied.
  void EditKeyAssignment(KeyCode code) {
    {
      // The inner scope releases the lock before EnableApply, so the window's call runs outside
      // the locked section.
      std::lock_guard lock(services_.Config().ConfigLock);
      services_.Config().working.image.profiles[0][code] = {kAssignDisabled, 0, 0, 0, 0};
    }
    // Disabled Qt buttons ignore click(), so ClickApply only acts after Apply has been enabled
    // here, as an edit in the window would enable it.
    window().EnableApply(true);
  }
  // Copies the working store under the lock. Later checks then compare against a snapshot taken
  // before the fault, not against whatever the window leaves behind.
  std::unique_ptr<ConfigStore> WorkingStore() {
    std::lock_guard lock(services_.Config().ConfigLock);
    return std::make_unique<ConfigStore>(services_.Config().working);
  }
  void ClickApply() { window().Control(kControlApply)->click(); }

  // A failed apply must leave both the pending flag and the Apply button on, so the user can try
  // again.
  void ExpectApplyStillPending() {
    EXPECT_TRUE(window().ApplyPending());
    EXPECT_TRUE(window().Control(kControlApply)->isEnabled());
  }

  // The working file validates and holds `expected`.
  void ExpectWorkingFileHolds(const ConfigStore& expected) {
    // The file is validated with scripted prompts, so any message the validator raises fails the
    // test. The loaded image and macros must then equal `expected`, which shows that the failed
    // operation left the file whole.
    const auto file = WorkingFilePath(services_.Folder());
    ScriptedFilePrompts filePrompts;
    ASSERT_EQ(ValidateConfigFile(file, filePrompts), kConfigFileValid);
    EXPECT_TRUE(filePrompts.messages.empty());
    auto loaded = std::make_unique<ConfigStore>();
    ASSERT_TRUE(LoadConfigFile(file, *loaded));
    EXPECT_EQ(loaded->image, expected.image);
    EXPECT_EQ(loaded->macros, expected.macros);
  }

  void ExpectNothingShown() {
    // The joined window messages are printed on failure, so an unexpected prompt names itself.
    // modelPrompts_ collects the model's messages separately.
    EXPECT_TRUE(prompts_.messages.isEmpty()) << prompts_.messages.join(" | ").toStdString();
    EXPECT_TRUE(modelPrompts_.shown.empty());
  }

  // A lighting change still reaches the keyboard, and the window ends
  // cleanly with its threads joined.
  void ExpectWorkingThenShutDown() {
    const int profile = window().ShownProfile();
    // Picks the brightness position that differs from the current one, so the write is a real
    // change. A brightness of 0 gives position 1; any other value gives 0. The keyboard's byte for
    // the shown profile must then hold that position.
    const int position = services_.Lighting().decoded.brightness == 0 ? 1 : 0;
    EXPECT_TRUE(window().HandleMessage(kSliderMessage, lighting_control::kBrightnessSlider,
                                       position));
    EXPECT_EQ(LightingByte(profile, lighting_field::kBrightness), position);
    // After Shutdown the monitor thread must be joined and the window hidden, and any later
    // command must return false.
    window().Shutdown();
    EXPECT_TRUE(monitor_.Joined());
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(window().OnCommand(kCommandOpen)) << "a shut window takes no commands";
  }

  // Reads the active-profile byte from the simulated keyboard's settings memory, not from the
  // window's idea of it.
  int ActiveProfileOnKeyboard() const { return Memory().settings[settings::kActiveProfile]; }
};

TEST_F(WindowFaultTest, UnplugDuringApplyKeepsApplyEnabledAndTheWorkingFile) {
  AttachInitialised();
  // Pulled out at the opening command, in the macro area and in the key map.
  for (const int after : {0, 2, 6}) {
    SCOPED_TRACE(after);
    // Each round starts from a fresh edit and its snapshot. Replug at the end of the round hands
    // the next round a plugged keyboard.
    EditKeyAssignment(0x020);
    const auto edited = WorkingStore();
    // The second argument sets how far into the apply the unplug strikes.
    keyboard_->InjectFault(sim::Fault::Unplug, after);
    ClickApply();
    EXPECT_FALSE(keyboard_->IsPlugged());
    ExpectApplyStillPending();
    ExpectWorkingFileHolds(*edited);
    Replug();
  }
  // With the keyboard back, the same edit must apply in full. The pending flag and the button both
  // turn off, and no round has shown any message.
  EditKeyAssignment(0x020);
  ClickApply();
  EXPECT_FALSE(window().ApplyPending());
  EXPECT_FALSE(window().Control(kControlApply)->isEnabled());
  ExpectNothingShown();
  ExpectWorkingThenShutDown();
}

TEST_F(WindowFaultTest, UnplugDuringTheReloadOnAttachKeepsTheWorkingFile) {
  AttachInitialised();
  EditKeyAssignment(0x020);
  ClickApply();
  ASSERT_FALSE(window().ApplyPending());
  // Snapshot of the applied state. After each cut-short reload, the file must still hold this
  // state.
  const auto applied = WorkingStore();
  // Pulled out at the settings read, in the key maps and in the macros.
  for (const int after : {0, 9, 23}) {
    SCOPED_TRACE(after);
    DetachAndWait();
    keyboard_->InjectFault(sim::Fault::Unplug, after);
    AttachAndWait();
    EXPECT_FALSE(keyboard_->IsPlugged());
    // A reload cut short leaves the working store at the default image rather than a half-read
    // one. Nothing becomes pending, and the file keeps the applied edit.
    EXPECT_EQ(WorkingStore()->image, DefaultConfigImage());
    EXPECT_FALSE(window().ApplyPending());
    ExpectWorkingFileHolds(*applied);
    Replug();
    // The applied edit is held by the keyboard, so the full reload after Replug brings slot 0x020
    // back as disabled.
    EXPECT_EQ(WorkingStore()->image.profiles[0][0x020].type, kAssignDisabled)
        << "the reload after the replug reads the keyboard again";
  }
  ExpectNothingShown();
  ExpectWorkingThenShutDown();
}

TEST_F(WindowFaultTest, UnplugDuringAColourTableWriteKeepsTheModeStore) {
  AttachInitialised();
  // Puts the view into the user lighting mode and stores a colour for the A key's LED in user mode
  // 3 of profile 0. The keyboard then drops out during the colour-table write that picking mode 3
  // starts.
  Lighting().ToggleLightView();
  Lighting().SelectEffect(kUserLightingMode);
  const int led = LedIndexOfControl(kKeyA);
  const Colour chosen = ColourOf(12, 34, 56);
  ASSERT_TRUE(services_.ModeStore().WriteKeyEntry(0, 3, led, {chosen, false}));
  auto* modes = static_cast<QComboBox*>(Lighting().Control(lighting_control::kUserModeList));
  // The list must hold every user mode, so index 3 exists.
  ASSERT_EQ(modes->count(), kUserModeCount);

  keyboard_->InjectFault(sim::Fault::Unplug, 2);
  // Emitting activated runs the list's pick handler as a user's choice would.
  emit modes->activated(3);
  EXPECT_FALSE(keyboard_->IsPlugged());
  // Even with the write cut off, the mode store records mode 3 as present and keeps the chosen
  // entry, and the on-screen A key shows that colour.
  EXPECT_EQ(services_.ModeStore().ReadPresentMode(0), 3);
  EXPECT_EQ(services_.ModeStore().ReadKeyEntry(0, 3, led), (KeyEntry{chosen, false}));
  EXPECT_EQ(window().Control(kKeyA)->ColourFrameColour(), QColourOf(chosen));

  Replug();
  EXPECT_EQ(KeyColourOnKeyboard(0, led), ColourBytes(chosen))
      << "the reload writes the chosen mode's table";
  // The light view stays on across the detach and reattach.
  EXPECT_TRUE(Lighting().LightViewOn());
  ExpectNothingShown();
  ExpectWorkingThenShutDown();
}

TEST_F(WindowFaultTest, RepliesThatNeverComeDuringApplyKeepApplyEnabled) {
  AttachInitialised();
  EditKeyAssignment(0x020);
  // Counts the packets that one full apply takes, so the silence can be placed halfway through the
  // next apply. For example, a 40-packet apply gets its fault at 20.
  const int before = keyboard_->PacketCount();
  ClickApply();
  ASSERT_FALSE(window().ApplyPending());
  const int packets = keyboard_->PacketCount() - before;

  EditKeyAssignment(0x021);
  const auto edited = WorkingStore();
  keyboard_->InjectFault(sim::Fault::NoReply, packets / 2);
  ClickApply();
  ExpectApplyStillPending();
  ExpectWorkingFileHolds(*edited);

  // Once the fault is cleared, the still-pending edit of 0x021 applies with a plain click.
  keyboard_->ClearFault();
  ClickApply();
  EXPECT_FALSE(window().ApplyPending());
  ExpectNothingShown();
  ExpectWorkingThenShutDown();
}

TEST_F(WindowFaultTest, RepliesThatNeverComeDuringAProfileSwitchLeaveTheActiveProfileShown) {
  AttachInitialised();
  // With every reply withheld, the click on profile 1 must leave profile 0 active on the keyboard
  // and its button checked.
  keyboard_->InjectFault(sim::Fault::NoReply);
  window().Control(kProfileButtons[1])->click();
  EXPECT_EQ(ActiveProfileOnKeyboard(), 0);
  EXPECT_EQ(panels_->Profiles().CheckedProfile(), 0)
      << "the button of a profile the keyboard never took";

  keyboard_->ClearFault();
  window().Control(kProfileButtons[1])->click();
  EXPECT_EQ(ActiveProfileOnKeyboard(), 1);
  EXPECT_EQ(panels_->Profiles().CheckedProfile(), 1);
  ExpectNothingShown();
  ExpectWorkingThenShutDown();
}

TEST_F(WindowFaultTest, RefusedProfileSwitchLeavesTheActiveProfilesButton) {
  AttachInitialised();
  // Counts the packets of a good switch to profile 1, so the loop can refuse from the start or
  // only at the last packet. A 5-packet switch, for example, runs the loop with 0 and 4.
  const int before = keyboard_->PacketCount();
  window().Control(kProfileButtons[1])->click();
  ASSERT_EQ(ActiveProfileOnKeyboard(), 1);
  const int packets = keyboard_->PacketCount() - before;

  // Every command refused, and only the closing settings write refused.
  for (const int after : {0, packets - 1}) {
    SCOPED_TRACE(after);
    keyboard_->InjectFault(sim::Fault::Refused, after);
    window().Control(kProfileButtons[2])->click();
    // The fault is cleared inside the loop, so each round starts fault-free and the final click
    // meets a willing keyboard.
    keyboard_->ClearFault();
    EXPECT_EQ(ActiveProfileOnKeyboard(), 1);
    EXPECT_EQ(panels_->Profiles().CheckedProfile(), 1);
  }
  window().Control(kProfileButtons[2])->click();
  EXPECT_EQ(ActiveProfileOnKeyboard(), 2);
  EXPECT_EQ(panels_->Profiles().CheckedProfile(), 2);
  ExpectNothingShown();
  ExpectWorkingThenShutDown();
}

TEST_F(WindowFaultTest, RefusedReportRateWriteShowsTheKeyboardsRate) {
  AttachInitialised();
  const uint8_t onKeyboard = LightingByte(0, lighting_field::kReportRate);
  const int shown = panels_->Profiles().CheckedReportRate();
  // Picks a rate code other than the shown one, so the click is always a change: shown 1 gives
  // code 2, and anything else gives 1.
  const int code = shown == 1 ? 2 : 1;

  keyboard_->InjectFault(sim::Fault::Refused);
  window().Control(profile_control::kReportButtons[code])->click();
  // The refusal leaves three values at their old setting: the keyboard's byte, the checked button
  // and the decoded rate.
  EXPECT_EQ(LightingByte(0, lighting_field::kReportRate), onKeyboard);
  EXPECT_EQ(panels_->Profiles().CheckedReportRate(), shown);
  EXPECT_EQ(services_.Lighting().decoded.reportRate, shown);

  keyboard_->ClearFault();
  window().Control(profile_control::kReportButtons[code])->click();
  EXPECT_EQ(LightingByte(0, lighting_field::kReportRate), code);
  EXPECT_EQ(panels_->Profiles().CheckedReportRate(), code);
  ExpectNothingShown();
  ExpectWorkingThenShutDown();
}

TEST_F(WindowFaultTest, MacrosTooLongForTheMacroMemorySendNothingAndSaySo) {
  // Capacity is set before attaching because the monitor reads the macro capacity during attach.
  keyboard_->SetMacroCapacity(1);
  AttachInitialised();
  {
    std::lock_guard lock(services_.Config().ConfigLock);
    ConfigStore& working = services_.Config().working;
    working.macros = {LongMacro(1, 200)};
    // Assigns macro 1 to key 0x01E in profile 0, so Apply has to send the macro.
    working.image.profiles[0][0x01E] = {kAssignMacro, 1, 1, 0, 0};
  }
  window().EnableApply(true);
  const auto edited = WorkingStore();
  const int before = keyboard_->PacketCount();

  ClickApply();
  // Apply must stop before sending a single packet. The only prompt is the too-long text, the
  // packet count is unchanged and the edits stay pending.
  EXPECT_EQ(modelPrompts_.shown, std::vector<std::string>{std::string(kMacroTooLongText)});
  EXPECT_EQ(keyboard_->PacketCount(), before);
  ExpectApplyStillPending();
  // Saving counts the macros into the file header; the edits themselves stay.
  const auto working = WorkingStore();
  EXPECT_EQ(working->macros, edited->macros);
  EXPECT_EQ(working->image.profiles, edited->image.profiles);
  ExpectWorkingFileHolds(*working);
  ExpectWorkingThenShutDown();
}

}  // namespace
}  // namespace mvk::test
