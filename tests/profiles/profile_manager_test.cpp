/*
 * Tests the profile manager dialog and its profile switching. The dialog lists profile rows: three
 * rows for the keyboard's profiles, all naming the working file, and then files added or loaded.
 * Add, Load and Delete edit the rows. Checking a row picks the active profile, and Apply records
 * the rows in the PROFILES settings and switches the keyboard. SelectProfile switches the profile
 * from outside the dialog and first asks about edits that have not been applied. The fixture pairs
 * a simulated program and keyboard with a fake main window, a fake assignment dialog and scripted
 * prompts that record every message, question and file dialog.
 */
#include "ui/profiles/profile_manager_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "model/key_map.h"
#include "model/settings_block.h"
#include "platform/registry.h"
#include "storage/config_file.h"
#include "support/fake_windows.h"
#include "support/qt_application.h"
#include "support/scripted_file_prompts.h"
#include "support/scripted_prompts.h"
#include "support/simulated_program.h"

namespace mvk {
namespace {

class ProfileManagerTest : public ::testing::Test {
 protected:
  // The dialog looks at the assignment dialog to refuse profile switches while it is open.
  ProfileManagerTest() { dialog_.SetAssignmentDialog(&assignment_); }

  ProgramServices& Services() { return program_.Services(); }
  std::filesystem::path ConfigFolderPath() { return Services().Folder().folder; }
  std::filesystem::path WorkingFile() { return WorkingFilePath(Services().Folder()); }
  // Program text for a key, converted so it compares with Qt strings.
  QString Text(std::string_view key) { return QString::fromStdU16String(Services().Text(key)); }
  // The active profile as stored in the simulated keyboard's settings memory.
  int KeyboardProfile() { return program_.Keyboard().Memory().settings[settings::kActiveProfile]; }

  // Makes `profile` active on the keyboard, as another program could have.
  void ActivateOnKeyboard(int profile) {
    SetActiveProfile(Services().Link(), profile);
    ForgetActiveProfile(Services().Link());
  }

  void Click(const char* skinKey) {
    auto* button = dialog_.findChild<QAbstractButton*>(skinKey);
    ASSERT_NE(button, nullptr) << skinKey;
    // Buttons are found by their object name, which is their skin key.
    button->click();
  }
  bool ApplyEnabled() { return dialog_.findChild<QAbstractButton*>("CONTROL2_APPLY")->isEnabled(); }

  // Opens the dialog as the main window does (exec()) and runs `whileOpen`
  // inside its modal loop; a dialog still open afterwards is cancelled.
  void OpenAndRun(const std::function<void()>& whileOpen) {
    bool ran = false;
    // A zero-delay timer fires only once exec() has entered its modal loop, since Open does not
    // return until the dialog closes.
    QTimer::singleShot(0, &dialog_, [&] {
      ran = true;
      EXPECT_EQ(QApplication::activeModalWidget(), &dialog_);
      whileOpen();
      // Cancelling ends the modal loop, so Open can return.
      if (dialog_.isVisible()) Click("CONTROL_CANCEL");
    });
    dialog_.Open();
    // A callback that never ran would mean Open returned without entering its loop.
    EXPECT_TRUE(ran);
  }

  // An edit of the working configuration that is not on the keyboard.
  void EditWorkingConfiguration() {
    // The edit and WorkingImage's copy both hold ConfigLock.
    std::lock_guard lock(Services().Config().ConfigLock);
    Services().Config().working.image.profiles[0][0x1E].type = kAssignDisabled;
  }
  ConfigImage WorkingImage() {
    std::lock_guard lock(Services().Config().ConfigLock);
    return Services().Config().working.image;
  }

  // Members are built in declaration order: the application, then the program whose services the
  // dialog takes, and the dialog last, since it refers to all the fakes.
  QApplication& application_ = test::Application();
  test::SimulatedProgram program_{MORVAKIN_BUILD_DIR};
  test::FakeMainWindow window_;
  test::FakeAssignmentDialog assignment_;
  test::ScriptedPrompts prompts_;
  test::ScriptedFilePrompts files_;
  CMorvakin_DlgProfile dialog_{Services(), window_, prompts_, files_};
};

TEST_F(ProfileManagerTest, EveryOpeningShowsThreeWorkingFileRowsWithTheActiveProfileChecked) {
  ActivateOnKeyboard(2);
  const ProfileRow working = ProfileRowOf(WorkingFile());
  // Two openings check that closing the dialog leaves nothing behind for the next opening.
  for (int opening = 0; opening < 2; ++opening) {
    dialog_.show();
    EXPECT_TRUE(dialog_.IsOpen());
    EXPECT_EQ(dialog_.Rows(), std::vector<ProfileRow>(3, working));
    // The checked row follows the keyboard's active profile, 2 here.
    EXPECT_EQ(dialog_.CheckedRow(), 2);
    EXPECT_FALSE(dialog_.IsChanged());
    EXPECT_FALSE(ApplyEnabled());
    dialog_.CloseIfOpen();
    EXPECT_FALSE(dialog_.IsOpen());
    EXPECT_FALSE(dialog_.isVisible());
  }
  EXPECT_EQ(dialog_.List().horizontalHeaderItem(0)->text(), "激活");
  EXPECT_EQ(dialog_.List().horizontalHeaderItem(2)->text(), "路径");
}

TEST_F(ProfileManagerTest, AddWritesADefaultFileAndApplyRecordsFourRows) {
  dialog_.show();
  const auto added = ConfigFolderPath() / "Racing.mvk";
  files_.chosenFile = added;
  Click("FUNC_ADD");

  ASSERT_EQ(files_.dialogs.size(), 1u);
  EXPECT_EQ(files_.dialogs[0].defaultExtension, u"mvk");
  // The initial name is the config folder joined to the default name with a forward slash.
  EXPECT_EQ(files_.dialogs[0].initialName, ConfigFolderPath().u16string() + u"/New profile");
  EXPECT_TRUE(files_.dialogs[0].overwritePrompt);
  // Add writes a valid default configuration file at the chosen path.
  EXPECT_EQ(ValidateConfigFile(added, files_), kConfigFileValid);
  EXPECT_EQ(dialog_.Rows().back(), ProfileRowOf(added));
  EXPECT_TRUE(ApplyEnabled());

  Click("CONTROL2_APPLY");
  RegistryStore& settings = program_.App().SettingsKey();
  // PROFILE00 holds the row count as text: 4 after one Add. PROFILE01 holds the first working row
  // with a .mvk suffix, and PROFILE04 the added file.
  EXPECT_EQ(settings.GetText("PROFILES", "PROFILE00"), u"4");
  EXPECT_EQ(settings.GetText("PROFILES", "PROFILE01"), WorkingFile().u16string() + u".mvk");
  EXPECT_EQ(settings.GetText("PROFILES", "PROFILE04"), added.u16string());
  EXPECT_FALSE(dialog_.IsChanged());
  EXPECT_FALSE(ApplyEnabled());
  // Apply leaves the main window's apply state off.
  EXPECT_FALSE(window_.applyStates.back());
}

TEST_F(ProfileManagerTest, AddThatCannotWriteTheFileSaysSoAndAddsNoRow) {
  // A plain file where a folder is needed makes writing the new profile fail.
  const auto blocker = program_.Folders().Root() / "plain-file";
  std::ofstream(blocker) << "not a folder";
  dialog_.show();
  files_.chosenFile = blocker / "Racing.mvk";
  Click("FUNC_ADD");

  EXPECT_EQ(files_.messages, std::vector<std::string>{"PROFILE_NEW_FAILED"});
  // The failure message gets the chosen path as its argument.
  EXPECT_EQ(files_.arguments.back(), files_.chosenFile->u16string());
  EXPECT_EQ(dialog_.Rows().size(), 3u);
  EXPECT_FALSE(dialog_.IsChanged());
}

TEST_F(ProfileManagerTest, LoadListsTheChosenFileWithoutTouchingIt) {
  dialog_.show();
  const auto chosen = program_.Folders().Root() / "elsewhere" / "Shooter.mvk";
  files_.chosenFile = chosen;
  Click("FUNC_LOAD");

  // Load starts in the config folder, with a *.mvk pattern as the name.
  EXPECT_EQ(files_.dialogs.at(0).initialName, (ConfigFolderPath() / "*.mvk").u16string());
  // Load only lists the file; it neither creates nor reads it.
  EXPECT_FALSE(std::filesystem::exists(chosen));
  EXPECT_EQ(dialog_.Rows().back(), ProfileRowOf(chosen));
  EXPECT_TRUE(dialog_.IsChanged());
}

TEST_F(ProfileManagerTest, CancelledFileDialogsAndDeleteWithoutSelectionChangeNothing) {
  dialog_.show();
  // No file is chosen, as when a file dialog is cancelled.
  files_.chosenFile.reset();
  for (const char* button : {"FUNC_ADD", "FUNC_LOAD", "FUNC_DELETE"}) {
    // With no row selected, Delete has nothing to remove.
    dialog_.List().clearSelection();
    Click(button);
    EXPECT_EQ(dialog_.Rows().size(), 3u) << button;
    EXPECT_FALSE(dialog_.IsChanged()) << button;
    EXPECT_FALSE(ApplyEnabled()) << button;
  }
}

TEST_F(ProfileManagerTest, DeleteRemovesTheSelectedRow) {
  dialog_.show();
  dialog_.List().selectRow(1);
  Click("FUNC_DELETE");
  EXPECT_EQ(dialog_.Rows().size(), 2u);
  EXPECT_TRUE(ApplyEnabled());
}

TEST_F(ProfileManagerTest, CheckingARowClearsTheOthersAndApplyMakesItsProfileActive) {
  dialog_.show();
  ASSERT_EQ(dialog_.CheckedRow(), 0);
  // Checking row 1 unchecks row 0, so only one row is ever checked.
  dialog_.List().item(1, 0)->setCheckState(Qt::Checked);
  EXPECT_EQ(dialog_.List().item(0, 0)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(dialog_.IsChanged());

  // The edit is made in the working configuration only, not on the keyboard.
  EditWorkingConfiguration();
  const int refreshes = window_.keyButtonRefreshes;
  Click("CONTROL2_APPLY");

  EXPECT_EQ(KeyboardProfile(), 1);
  // Switching reloads the working configuration from the keyboard, so the edited key goes back to
  // the new-profile default.
  EXPECT_EQ(WorkingImage().profiles[0][0x1E], NewProfileKeyMap(0)[0x1E])
      << "read again from the keyboard";
  EXPECT_GT(window_.keyButtonRefreshes, refreshes);
  EXPECT_EQ(dialog_.CheckedRow(), 1);

  const auto actions = dialog_.ProfileMenu().actions();
  // The profile menu holds the default-profile item, a separator and one item per keyboard
  // profile, so profile p is item p + 2.
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->text(), Text("DEFAULT_PROFILE_NAME"));
  EXPECT_TRUE(actions[1]->isSeparator());
  for (int item = 2; item < 5; ++item) {
    EXPECT_EQ(actions[item]->text(), QString::fromStdU16String(WorkingFile().stem().u16string()));
    EXPECT_EQ(actions[item]->isChecked(), item == 3);
  }
  // Caption and tooltip name the active profile's item.
  EXPECT_EQ(window_.caption, actions[3]->text());
  EXPECT_EQ(window_.tooltip, Text("PROFILE_TIP") + actions[3]->text());
}

TEST_F(ProfileManagerTest, CheckOnAnAddedFileLeavesTheKeyboardProfileAndGoesBackToIt) {
  ActivateOnKeyboard(2);
  dialog_.show();
  files_.chosenFile = program_.Folders().Root() / "Shooter.mvk";
  Click("FUNC_LOAD");
  // Row 3 is the loaded file, not a keyboard profile.
  dialog_.List().item(3, 0)->setCheckState(Qt::Checked);
  Click("CONTROL_OK");

  // OK still records the rows, but the keyboard stays on profile 2.
  EXPECT_EQ(KeyboardProfile(), 2);
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(program_.App().SettingsKey().GetText("PROFILES", "PROFILE00"), u"4");
}

TEST_F(ProfileManagerTest, SelectionIsRefusedWhileTheAssignmentDialogIsOpen) {
  assignment_.open = true;
  // Refused before anything changes: only the message is shown, with no switch and no refresh.
  EXPECT_FALSE(dialog_.SelectProfile(1));
  EXPECT_EQ(prompts_.messages, QStringList{Text("PROFILE_SEELCT_PROMPT2")});
  EXPECT_EQ(KeyboardProfile(), 0);
  EXPECT_EQ(window_.keyButtonRefreshes, 0);
}

TEST_F(ProfileManagerTest, SelectionWithoutChangesSwitchesAndMarksTheRowOfAnOpenManager) {
  struct Case {
    int index;
    int keyboardProfile;
  };
  // 3 and above mean the first profile; a negative index selects none.
  const Case cases[] = {{1, 1}, {5, 0}, {-1, 0}, {2, 2}};
  dialog_.show();
  for (const Case& c : cases) {
    EXPECT_TRUE(dialog_.SelectProfile(c.index)) << c.index;
    EXPECT_EQ(KeyboardProfile(), c.keyboardProfile) << c.index;
    EXPECT_EQ(dialog_.CheckedRow(), c.keyboardProfile) << c.index;
    EXPECT_FALSE(dialog_.IsChanged()) << c.index;
    EXPECT_EQ(dialog_.ProfileMenu().actions().at(c.keyboardProfile + 2)->isChecked(), true);
  }
  // With nothing pending to apply, no question is asked.
  EXPECT_TRUE(prompts_.questions.isEmpty());
  EXPECT_EQ(window_.keyButtonRefreshes, 4);
}

TEST_F(ProfileManagerTest, UnappliedEditsAnsweredNoAreDroppedBeforeTheSwitch) {
  // Saving first gives the working file the applied state that the answer No goes back to.
  ASSERT_TRUE(SaveConfigFile(Services().Config(), WorkingFile()));
  const ConfigImage applied = WorkingImage();
  EditWorkingConfiguration();
  window_.applyPending = true;
  int profileWhileAsking = -1;
  prompts_.whileAsking = [&] { profileWhileAsking = KeyboardProfile(); };
  prompts_.answers = {false};

  EXPECT_TRUE(dialog_.SelectProfile(1));

  EXPECT_EQ(prompts_.questions, QStringList{Text("PROFILE_SELECT_PROMPT")});
  // The question comes before the switch: while asking, the keyboard is still on 0.
  EXPECT_EQ(profileWhileAsking, 0);
  // The answer No drops the edit, so the working image equals the one taken before it.
  EXPECT_EQ(WorkingImage(), applied);
  EXPECT_EQ(KeyboardProfile(), 1);
  EXPECT_FALSE(window_.ApplyPending());
  // The answer No applies nothing and clears the pending state.
  EXPECT_EQ(window_.applies, 0);
}

TEST_F(ProfileManagerTest, UnappliedEditsAnsweredYesAreAppliedBeforeTheSwitch) {
  EditWorkingConfiguration();
  const ConfigImage edited = WorkingImage();
  window_.applyPending = true;
  int profileWhileApplying = -1;
  window_.onApply = [&] { profileWhileApplying = KeyboardProfile(); };
  prompts_.answers = {true};

  EXPECT_TRUE(dialog_.SelectProfile(2));

  EXPECT_EQ(window_.applies, 1);
  // The answer Yes applies the edits while the keyboard is still on 0, and switches only
  // afterwards.
  EXPECT_EQ(profileWhileApplying, 0);
  EXPECT_EQ(WorkingImage(), edited);
  EXPECT_EQ(KeyboardProfile(), 2);
}

TEST_F(ProfileManagerTest, ASelectionDuringTheQuestionDoesNotAskAgain) {
  window_.applyPending = true;
  // The nested call switches to 2 without asking again. The outer call then finishes and leaves
  // the keyboard on 1.
  prompts_.whileAsking = [&] { EXPECT_TRUE(dialog_.SelectProfile(2)); };
  prompts_.answers = {true};
  EXPECT_TRUE(dialog_.SelectProfile(1));
  EXPECT_EQ(prompts_.questions.size(), 1);
  EXPECT_EQ(KeyboardProfile(), 1);
}

TEST_F(ProfileManagerTest, F1OpensTheHelpPage) {
  std::vector<QUrl> opened;
  dialog_.SetUrlOpener([&](const QUrl& url) { opened.push_back(url); });
  OpenAndRun([&] {
    QWidget* focus = QApplication::focusWidget();
    // F1 goes to the focused widget, or to the dialog when nothing has focus.
    QTest::keyClick(focus ? focus : &dialog_, Qt::Key_F1);
  });
  const auto page = Services().Paths().HelpFolder / "index.html";
  // The help page is opened as a local file URL.
  EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(page.string()))});
}

// The keyboard can be unplugged (or the program end) while a file dialog of
// Add or Load is up: the manager is closed under it, and the file chosen
// afterwards must neither be written nor listed in a later opening.
TEST_F(ProfileManagerTest, AFileChosenAfterTheManagerClosedChangesNothing) {
  for (const char* button : {"FUNC_ADD", "FUNC_LOAD"}) {
    SCOPED_TRACE(button);
    const auto chosen = ConfigFolderPath() / "Chosen.mvk";
    files_.chosenFile = chosen;
    // The dialog is closed while the file dialog is up.
    files_.whileAsking = [&] { dialog_.CloseIfOpen(); };
    OpenAndRun([&] {
      Click(button);
      EXPECT_FALSE(dialog_.IsOpen());
    });
    files_.whileAsking = nullptr;
    // The file chosen after the close is not written, whether Add or Load was pressed.
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_FALSE(dialog_.IsChanged());
    OpenAndRun([&] {
      // The next opening shows only the three working rows, with nothing to apply.
      EXPECT_EQ(dialog_.Rows().size(), 3u);
      EXPECT_FALSE(ApplyEnabled());
    });
  }
}

}  // namespace
}  // namespace mvk
