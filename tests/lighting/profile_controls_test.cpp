/*
 * Exercises the main window's profile controls against a simulated keyboard: report-rate and
 * profile buttons, Apply, Restore Defaults, import, export, profile menu commands and
 * synchronisation with the keyboard's active profile. The fixture builds the controls from a
 * context that gives them the panel's link, lighting state, store, working configuration, scripted
 * prompts and a selection callback. That callback records every profile it is asked for and can be
 * told to refuse. Each test drives one control, then checks the recorded writes and commands, the
 * simulated keyboard memory, the checked buttons and the prompts that were shown.
 */
#include "ui/main/profile_controls.h"

#include <fstream>

#include "model/config_store.h"
#include "panel_fixture.h"
#include "storage/config_file.h"
#include "support/fake_windows.h"
#include "support/scripted_file_prompts.h"
#include "support/scripted_model_prompts.h"
#include "ui/main/busy_indicator.h"
#include "ui/skin/png_button.h"

namespace mvk::test {
namespace {

namespace id = profile_control;

// Command bytes looked for in the recorded command stream; the tests only ask whether a settings
// write or a key-map write went out, not what it carried.
constexpr uint8_t kWriteSettings = 4;
constexpr uint8_t kWriteKeyMap = 8;

class ProfileControlsTest : public PanelFixture {
 protected:
  // Builds everything the controls can reach before building the controls, because the context's
  // button lookup uses at(), which throws std::out_of_range for an id that is not in buttons_. The
  // working file is saved only when it does not exist yet. Clearing the tap at the end keeps
  // construction traffic out of every test's expectations.
  ProfileControlsTest() {
    // 64 * 128 gives 8192 bytes of macro capacity.
    link_.MacroCapacityBytes = 64 * 128;
    EXPECT_TRUE(EnsureConfigFolder(folder_));
    EXPECT_TRUE(std::filesystem::exists(WorkingFilePath(folder_)) ||
                SaveConfigFile(config_, WorkingFilePath(folder_)));
    for (int control : {1135, 1136, 1137, 1147, 1168, 1169, 1170, 1006, 1138, 1139, 1009}) {
      buttons_[control] = new CPngButton(&window_);
    }
    controls_ = std::make_unique<CProfileControls>(window_, ProfileContext());
    tap_.written.clear();
  }

  // Tests read the controls' effects back from these same fixture members, as the checks on
  // lighting_, link_ and config_ below show.
  ProfileControlsContext ProfileContext() {
    return {.window = mainWindow_,
            .button = [this](int control) { return buttons_.at(control); },
            .link = link_,
            .lighting = lighting_,
            .userModes = userModes_,
            .store = store_,
            .config = config_,
            .folder = folder_,
            .keyboard = view_,
            .panel = *panel_,
            .modelPrompts = modelPrompts_,
            .filePrompts = filePrompts_,
            .skinFile = BuildDir() / "Skins/Main.ini",
            .programFolder = BuildDir(),
            .text = PanelContext().text,
            .defaultMatrix = [] { return BuiltInDefaultMatrix(); },
            .selectProfile =
                [this](int profile) {
                  // The request is recorded before the refusal check, so a refused selection still
                  // appears in selections_. When refused, the link's active profile is left alone
                  // and false is returned.
                  selections_.push_back(profile);
                  if (!allowSelection_) return false;
                  SetActiveProfile(link_, profile);
                  return true;
                },
            .rebuildProfileMenu = [](QMenu&) {}};
  }

  // Looks for the byte anywhere in Commands(); order and repeats do not matter.
  bool AnyCommand(uint8_t command) const {
    const auto commands = Commands();
    return std::find(commands.begin(), commands.end(), command) != commands.end();
  }

  // Declared before config_ because members are built in declaration order and config_ takes both
  // locks when it is constructed.
  std::recursive_mutex configLock_;
  std::recursive_mutex macroLock_;
  ConfigState config_{configLock_, macroLock_};
  ConfigFolder folder_{Dir() / "config", Dir() / "none.userd"};
  ScriptedModelPrompts modelPrompts_;
  ScriptedFilePrompts filePrompts_;
  FakeMainWindow mainWindow_;
  // Filled in the constructor and read through the context's button callback.
  std::map<int, CPngButton*> buttons_;
  std::unique_ptr<CProfileControls> controls_;
};

TEST_F(ProfileControlsTest, ReportRateWritesOneByteOfTheShownProfile) {
  controls_->ShowProfile(2);
  // Drops the traffic of the profile switch so only the click's writes are compared.
  tap_.written.clear();
  // Index 2 is the button for rate 2, as the single written byte and CheckedReportRate both show.
  static_cast<QAbstractButton*>(controls_->Control(id::kReportButtons[2]))->click();
  EXPECT_EQ(MemoryWrites(), (std::vector<MemoryWrite>{{99, {2}}}));
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{kBeginUpdate, kWriteMemory, kEndUpdate}));
  EXPECT_EQ(controls_->CheckedReportRate(), 2);
  EXPECT_EQ(LightingByte(2, lighting_field::kReportRate), 2);
}

TEST_F(ProfileControlsTest, ReportRateButtonsFollowEveryRefresh) {
  // The decoded rate is set directly, with no click, so the checked button can only come from the
  // refresh.
  lighting_.decoded.reportRate = 3;
  panel_->RefreshLightingPanel();
  EXPECT_EQ(controls_->CheckedReportRate(), 3);
}

TEST_F(ProfileControlsTest, ShowingAnotherProfileSelectsItAndChecksItsButton) {
  // Light view starts on so the test can see the profile switch turn it off.
  lighting_.lightView = true;
  controls_->ShowProfile(1);
  EXPECT_EQ(lighting_.shownProfile, 1);
  EXPECT_EQ(selections_, (std::vector<int>{1}));
  EXPECT_EQ(controls_->CheckedProfile(), 1);
  EXPECT_EQ(mainWindow_.keyButtonRefreshes, 1);
  EXPECT_EQ(view_.switchModeClears, 1);
  EXPECT_FALSE(panel_->LightViewOn());
  // The settings byte changes because the selection callback calls SetActiveProfile.
  EXPECT_EQ(keyboard_.Memory().settings[settings::kActiveProfile], 1);
}

TEST_F(ProfileControlsTest, TheActiveProfilesOwnButtonRereadsWithoutSelecting) {
  // Zeroed so that a fresh read of profile 0's record, which holds brightness 5, shows up.
  lighting_.decoded.brightness = 0;
  controls_->ShowProfile(0);
  // Profile 0 is already the active one, so no selection is requested and no settings write goes
  // out.
  EXPECT_TRUE(selections_.empty());
  EXPECT_FALSE(AnyCommand(kWriteSettings));
  EXPECT_EQ(lighting_.decoded.brightness, 5) << "the record was read again";
}

TEST_F(ProfileControlsTest, RefusedSelectionLeavesTheButtons) {
  controls_->ShowProfileButton(0);
  // With selection refused, the lighting still switches to profile 2, but the checked button and
  // the key buttons keep their earlier state.
  allowSelection_ = false;
  controls_->ShowProfile(2);
  EXPECT_EQ(controls_->CheckedProfile(), 0);
  EXPECT_EQ(lighting_.shownProfile, 2) << "the other profile's lighting is shown";
  EXPECT_EQ(mainWindow_.keyButtonRefreshes, 0);
}

TEST_F(ProfileControlsTest, ApplyWithNothingPendingOnlyTurnsTheBusyPicture) {
  controls_->ApplyChanges();
  EXPECT_TRUE(tap_.written.empty());
  EXPECT_EQ(controls_->Busy().TimesShown(), 1);
  EXPECT_TRUE(controls_->Busy().isVisibleTo(&window_));
  // The busy picture hides itself later, so the test polls for that instead of checking straight
  // away.
  EXPECT_TRUE(WaitUntil([&] { return !controls_->Busy().isVisibleTo(&window_); }));
}

TEST_F(ProfileControlsTest, ApplyWritesThePendingKeyMapsAndClearsApply) {
  // Marks an Apply as pending so ApplyChanges has key maps to write.
  controls_->EnableApply(true);
  controls_->ApplyChanges();
  EXPECT_TRUE(AnyCommand(kWriteKeyMap));
  EXPECT_FALSE(controls_->ApplyPending());
}

// The assignment dialog could not store its edit for an unknown profile;
// Apply must not then write the shown profile's old map as if it had.
TEST_F(ProfileControlsTest, ApplyWithoutAKnownActiveProfileTellsAndChangesNothing) {
  // The working file's bytes before Apply, compared at the end to show nothing was saved.
  const std::string savedBefore = [&] {
    std::ifstream in(WorkingFilePath(folder_), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // A change that would cause a key-map write if Apply went ahead.
  config_.working.image.profiles[0][0x1E] = {kAssignDisabled, 0, 0, 0, 0};
  // -1 marks the active profile as unknown, and the refused fault keeps the controls from reading
  // it again.
  link_.ActiveProfileCache = -1;
  keyboard_.InjectFault(sim::Fault::Refused);
  controls_->EnableApply(true);
  controls_->ApplyChanges();
  // No key-map write goes out, Apply stays pending and exactly one prompt is shown.
  EXPECT_FALSE(AnyCommand(kWriteKeyMap));
  EXPECT_TRUE(controls_->ApplyPending());
  EXPECT_EQ(modelPrompts_.shown, std::vector<std::string>{"MAIN_NO_DEVICE_PROMPT"});
  std::ifstream in(WorkingFilePath(folder_), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), savedBefore);

  // Once the keyboard answers again, the same Apply goes through.
  keyboard_.ClearFault();
  // The pending flag set earlier is still in place, so the same call now writes the key maps.
  controls_->ApplyChanges();
  EXPECT_TRUE(AnyCommand(kWriteKeyMap));
  EXPECT_FALSE(controls_->ApplyPending());
}

TEST_F(ProfileControlsTest, RestoreDefaultsAnsweredNoChangesNothing) {
  // The report rate is changed first so a restore that went ahead would have something to undo.
  controls_->SetReportRate(3);
  tap_.written.clear();
  const auto before = keyboard_.Memory();
  controls_->RestoreDefaults();
  EXPECT_EQ(modelPrompts_.shown, (std::vector<std::string>{"MAIN_PROMPT_DEFAULT"}));
  EXPECT_TRUE(tap_.written.empty());
  EXPECT_EQ(keyboard_.Memory(), before);
}

TEST_F(ProfileControlsTest, RestoreDefaultsAnsweredYesResetsAllThreeProfiles) {
  // Switching shownProfile before each change makes the panel and the controls act on every
  // profile in turn.
  for (int profile = 0; profile < kProfileCount; ++profile) {
    lighting_.shownProfile = profile;
    panel_->SelectEffect(4);
    controls_->SetReportRate(3);
  }
  lighting_.shownProfile = 0;
  // A user-mode name that the reset should replace with the template's "0".
  ASSERT_TRUE(store_.WriteModeName(1, 2, u"Painted"));
  // Answers yes to the restore confirmation.
  modelPrompts_.answerYes = true;
  controls_->RestoreDefaults();
  for (int profile = 0; profile < kProfileCount; ++profile) {
    EXPECT_EQ(LightingByte(profile, lighting_field::kEffect), 1) << profile;
    EXPECT_EQ(LightingByte(profile, lighting_field::kReportRate), 0) << profile;
  }
  EXPECT_EQ(store_.ReadModeName(1, 2), u"0") << "user modes from the template";
  EXPECT_EQ(lighting_.decoded.effect, 1);
  EXPECT_EQ(lighting_.decoded.brightness, 5);
  EXPECT_EQ(controls_->CheckedReportRate(), 0);
  EXPECT_EQ(lighting_.shownProfile, 0);
  // The restore also sends the reset key maps, so nothing is left pending.
  EXPECT_FALSE(controls_->ApplyPending()) << "the reset key maps were applied";
  EXPECT_FALSE(view_.colourLook) << "the light view stays off";
}

TEST_F(ProfileControlsTest, ImportingABadFileChangesNothing) {
  const auto path = Dir() / "bad.mvk";
  // Any file that is not a configuration will do; the import must refuse it.
  std::ofstream(path) << "not a configuration";
  filePrompts_.chosenFile = path;
  const auto before = keyboard_.Memory();
  const auto working = config_.working.image;
  controls_->RunCommand(kImportCommand);
  // The import shows one message and leaves the keyboard memory, the working image and the wire
  // untouched.
  EXPECT_EQ(filePrompts_.messages, (std::vector<std::string>{"MAIN_PROMPT_INPORT"}));
  EXPECT_EQ(keyboard_.Memory(), before);
  EXPECT_TRUE(config_.working.image == working);
  EXPECT_TRUE(tap_.written.empty());
}

TEST_F(ProfileControlsTest, ExportSavesTheWorkingConfiguration) {
  filePrompts_.chosenFile = Dir() / "out.mvk";
  controls_->RunCommand(kExportCommand);
  EXPECT_TRUE(std::filesystem::exists(Dir() / "out.mvk"));
}

TEST_F(ProfileControlsTest, ProfileMenuCommandsSelectByIndex) {
  // The no-profile command asks for profile -1 and index 1 asks for profile 1, both through the
  // selection callback.
  controls_->RunCommand(kNoProfileCommand);
  controls_->RunCommand(kFirstProfileCommand + 1);
  // 9000 selects no profile, yet still goes through the selection.
  EXPECT_EQ(selections_, (std::vector<int>{-1, 1}));
}

TEST_F(ProfileControlsTest, SynchronisationShowsTheKeyboardsActiveProfile) {
  // The keyboard's active profile becomes 2 while the controls still show profile 0, with the
  // light view on and a stale mode name stored.
  SetActiveProfile(link_, 2);
  lighting_.lightView = true;
  ASSERT_TRUE(store_.WriteModeName(0, 1, u"Old"));
  tap_.written.clear();
  // Shows and checks profile 2, turns the light view off and reloads the mode names from the
  // template, without sending key colours.
  controls_->SynchroniseShownProfile();
  EXPECT_EQ(lighting_.shownProfile, 2);
  EXPECT_EQ(controls_->CheckedProfile(), 2);
  EXPECT_FALSE(panel_->LightViewOn());
  EXPECT_EQ(store_.ReadModeName(0, 1), u"0");
  EXPECT_FALSE(AnyCommand(kWriteKeyColours)) << "the user modes are not sent";
}

}  // namespace
}  // namespace mvk::test
