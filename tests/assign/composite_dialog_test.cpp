// The assignment dialog opened as the main window opens it (exec()) and
// driven through its controls with key and mouse events.
#include "assign/dialog_fixture.h"

#include "ui/assign/composite_logic.h"

#include <QRadioButton>

namespace mvk::test {
namespace {

constexpr KeyIndex kKeyA = 0x01E;
constexpr KeyIndex kKeyB = 0x030;

TEST_F(AssignDialogTest, ACapturedKeyIsStoredOnOk) {
  OpenAndRun(kKeyA, [&] {
    // An opening on an unassigned key starts in default mode with the keyboard radio checked and
    // an empty box. Apply stays disabled until something is edited.
    EXPECT_EQ(dialog.Mode(), kAssignDefault);
    EXPECT_TRUE(Control<QRadioButton>("FUNC_KEY_RADIO_KB")->isChecked());
    EXPECT_TRUE(Control<QLineEdit>("FUNC_KEY_INPUT")->text().isEmpty());
    EXPECT_FALSE(Control<QAbstractButton>("CONTROL2_APPLY")->isEnabled());

    // The auto-repeated press of C arrives between B's press and release, and the captured code
    // must still be B afterwards.
    SendKey(QEvent::KeyPress, Qt::Key_B, 0, false);
    SendKey(QEvent::KeyPress, Qt::Key_C, 0, true);  // an auto-repeat captures nothing
    SendKey(QEvent::KeyRelease, Qt::Key_B, 0, false);
    EXPECT_EQ(dialog.CapturedCode(), kKeyB);
    EXPECT_EQ(Control<QLineEdit>("FUNC_KEY_INPUT")->text(), "B");
    EXPECT_TRUE(Control<QAbstractButton>("CONTROL2_APPLY")->isEnabled());
    Click("CONTROL_OK");
  });
  // OK closes the dialog, stores the slot, marks the main window as needing an apply, and
  // refreshes its key buttons exactly once.
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(Slot(kKeyA)->type, kAssignKey);
  EXPECT_EQ(Slot(kKeyA)->value, kKeyB);
  EXPECT_TRUE(mainWindow.applyPending);
  EXPECT_EQ(mainWindow.keyButtonRefreshes, 1);
}

// A request to open while the dialog runs (a second key click) is dropped:
// the running opening stays as it is and closing it leaves the dialog closed.
TEST_F(AssignDialogTest, ASecondOpeningWhileOpenIsRefused) {
  OpenAndRun(kKeyA, [&] {
    TypeKey(Qt::Key_B);
    // Neither kind of opening request is honoured while the dialog runs.
    dialog.OpenForKey(kKeyB, nullptr);
    dialog.OpenMacroOnly(0x208, nullptr);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Control<QLineEdit>("FUNC_KEY_INPUT")->text(), "B");
    Click("CONTROL_OK");
  });
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_EQ(Slot(kKeyA)->value, kKeyB);
  // Key B still holding the default shows that the refused opening stored nothing.
  EXPECT_EQ(Slot(kKeyB)->type, kAssignDefault);
}

// The box of the last opening is not shown again: what the box shows is
// what OK stores.
TEST_F(AssignDialogTest, EachOpeningStartsWithAnEmptyCapturedKeyBox) {
  OpenAndRun(kKeyA, [&] {
    TypeKey(Qt::Key_B);
    Click("CONTROL_CANCEL");
  });
  OpenAndRun(kKeyA, [&] {
    EXPECT_TRUE(Control<QLineEdit>("FUNC_KEY_INPUT")->text().isEmpty());
    // A captured code of 0 means nothing was captured, so OK stores the default.
    EXPECT_EQ(dialog.CapturedCode(), 0);
    Click("CONTROL_OK");
  });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignDefault);
}

TEST_F(AssignDialogTest, CapturingTheKeysOwnCodeOrNothingStoresTheDefault) {
  // Key A is pre-assigned to B, so the box shows "B" when the dialog opens.
  WriteAssignment(config, profile, kKeyA, kAssignKey, kKeyB);
  OpenAndRun(kKeyA, [&] {
    EXPECT_EQ(Control<QLineEdit>("FUNC_KEY_INPUT")->text(), "B");
    // Capturing the key's own code counts as no change and stores the default. A plain OK with
    // nothing captured, further down, does the same.
    TypeKey(Qt::Key_A);
    Click("CONTROL_OK");
  });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignDefault);

  OpenAndRun(kKeyA, [&] { Click("CONTROL_OK"); });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignDefault);
}

TEST_F(AssignDialogTest, PrintScreenIsCapturedFromItsReleaseAlone) {
  OpenAndRun(kKeyA, [&] {
    // Only a release with the native code is delivered, with no press before it, and that release
    // alone sets the captured code to 0x137.
    SendKey(QEvent::KeyRelease, Qt::Key_Print, kNativePrintScreen);
    EXPECT_EQ(dialog.CapturedCode(), 0x137);
    Click("CONTROL_OK");
  });
  EXPECT_EQ(Slot(kKeyA)->value, 0x137u);
}

TEST_F(AssignDialogTest, TheWindowsKeyIsCapturedWhateverTheRadio) {
  OpenAndRun(kKeyA, [&] {
    Click("FUNC_KEY_RADIO_MOU");
    // With the mouse radio checked, an ordinary key is swallowed and not captured.
    TypeKey(Qt::Key_B);  // swallowed, not captured with the mouse radio
    EXPECT_EQ(dialog.CapturedCode(), 0);

    // The left Meta key with its native code is still captured under the mouse radio. The test
    // switches back to the keyboard radio before OK, so the code is stored as a key assignment.
    SendKey(QEvent::KeyPress, Qt::Key_Meta, kNativeLeftMeta);
    EXPECT_EQ(dialog.CapturedCode(), 0x15B);
    Click("FUNC_KEY_RADIO_KB");
    Click("CONTROL_OK");
  });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignKey);
  EXPECT_EQ(Slot(kKeyA)->value, 0x15Bu);
}

TEST_F(AssignDialogTest, TheMouseRadioStoresTheLeftButtonUntouched) {
  OpenAndRun(kKeyA, [&] {
    Click("FUNC_KEY_RADIO_MOU");
    EXPECT_FALSE(Control<QLineEdit>("FUNC_KEY_INPUT")->isEnabled());
    EXPECT_TRUE(Control<QComboBox>("FUNC_KEY_COMBO_MOU")->isEnabled());
    // The mouse combo is never touched, so 0x171 is what its starting entry yields.
    Click("CONTROL_OK");
  });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignKey);
  EXPECT_EQ(Slot(kKeyA)->value, 0x171u);

  // Opening again shows the stored mouse action.
  WriteAssignment(config, profile, kKeyA, kAssignKey, 0x162);
  OpenAndRun(kKeyA, [&] {
    EXPECT_TRUE(Control<QRadioButton>("FUNC_KEY_RADIO_MOU")->isChecked());
    EXPECT_EQ(Control<QComboBox>("FUNC_KEY_COMBO_MOU")->currentIndex(), 4);
  });
}

TEST_F(AssignDialogTest, ClearOnAMacroKeyStoresTheDefault) {
  config.working.macros = {TestMacro(u"One", 3)};
  // Macro id 3 matches the test macro, so the dialog opens on the macro list rather than the key
  // box.
  WriteAssignment(config, profile, kKeyA, kAssignMacro, 3, 2);
  OpenAndRun(kKeyA, [&] {
    EXPECT_TRUE(Control<QComboBox>("FUNC_MACRO_LIST")->isVisible());
    EXPECT_FALSE(Control<QLineEdit>("FUNC_KEY_INPUT")->isVisible());

    // Clear switches the dialog to default mode, brings back the key box and enables Apply. The
    // macro itself stays in the working list.
    Click("CONTROL_CLEAR");
    EXPECT_EQ(dialog.Mode(), kAssignDefault);
    EXPECT_TRUE(Control<QLineEdit>("FUNC_KEY_INPUT")->isVisible());
    EXPECT_FALSE(Control<QComboBox>("FUNC_MACRO_LIST")->isVisible());
    EXPECT_TRUE(Control<QAbstractButton>("CONTROL2_APPLY")->isEnabled());
    Click("CONTROL_OK");
  });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignDefault);
  EXPECT_EQ(config.working.macros.size(), 1u);
}

TEST_F(AssignDialogTest, EnterAndEscapeAreCapturedOnTheKeyPageAndDroppedElsewhere) {
  OpenAndRun(kKeyA, [&] {
    // On the key page, Escape is captured as 0x001 instead of closing the dialog.
    TypeKey(Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.CapturedCode(), 0x001);

    Click("CONTROL_MEDIA");
    // On the media page, Return and Escape neither close the dialog nor change the captured code.
    TypeKey(Qt::Key_Return);
    TypeKey(Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.CapturedCode(), 0x001);
    Control<QComboBox>("FUNC_MEDIA_SELECT")->setCurrentIndex(6);
    Click("CONTROL_OK");
  });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignMultimedia);
  EXPECT_EQ(Slot(kKeyA)->value, 6u);
}

TEST_F(AssignDialogTest, UntouchedKeysOfOtherTypesKeepTheirSlot) {
  // A launch assignment the dialog did not touch survives OK with its type and value intact.
  WriteAssignment(config, profile, kKeyA, kAssignLaunch, 0x55);
  OpenAndRun(kKeyA, [&] { Click("CONTROL_OK"); });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignLaunch);
  EXPECT_EQ(Slot(kKeyA)->value, 0x55u);
}

TEST_F(AssignDialogTest, MacroOnlyModeStoresTheChosenMacroOnG9) {
  config.working.macros = {TestMacro(u"One", 4), TestMacro(u"Two", 9)};
  OpenAndRun(
      0x208,
      [&] {
        // In macro-only mode, every other page button and Clear are disabled.
        for (const char* frame : {"CONTROL_KEY", "CONTROL_MEDIA", "CONTROL_FUNCTION", "CONTROL_CLEAR"}) {
          EXPECT_FALSE(Control<QAbstractButton>(frame)->isEnabled()) << frame;
        }
        EXPECT_TRUE(Control<QComboBox>("FUNC_MACRO_LIST")->isVisible());
        // Index 1 is macro "Two" with id 9. It is stored as value 9 on the G9 slot, with extra 1
        // taken from TestMacro's cycles of 1.
        Control<QComboBox>("FUNC_MACRO_LIST")->setCurrentIndex(1);
        Click("CONTROL_OK");
      },
      true);
  const std::optional<KeySlot> g9 = Slot(kG9KeyIndex);
  EXPECT_EQ(g9->type, kAssignMacro);
  EXPECT_EQ(g9->value, 9u);
  EXPECT_EQ(g9->extra, 1u);
}

TEST_F(AssignDialogTest, ALoopCountOf300Becomes255AndIsStored) {
  config.working.macros = {TestMacro(u"One", 4)};
  OpenAndRun(kKeyA, [&] {
    Click("CONTROL_MACRO");
    LoopCountBox().selectAll();
    // The loop-count box holds 300 as 255.
    QTest::keyClicks(&LoopCountBox(), "300");
    EXPECT_EQ(LoopCountBox().text(), "255");
    LoopCountBox().clear();
    // A typed 0 becomes 1, so the count range is 1 to 255.
    QTest::keyClick(&LoopCountBox(), Qt::Key_0);
    EXPECT_EQ(LoopCountBox().text(), "1");
    LoopCountBox().selectAll();
    QTest::keyClicks(&LoopCountBox(), "300");
    // Apply stores 255 both as the slot's extra and as the macro's cycles, and leaves the dialog
    // open.
    Click("CONTROL2_APPLY");
    EXPECT_EQ(Slot(kKeyA)->type, kAssignMacro);
    EXPECT_EQ(Slot(kKeyA)->extra, 255u);
    EXPECT_EQ(config.working.macros[0].cycles, 255u);
    EXPECT_TRUE(dialog.IsOpen());
  });
}

TEST_F(AssignDialogTest, CloseIfOpenStoresNothingAndDropsMacroEdits) {
  config.working.macros = {TestMacro(u"One", 4)};
  OpenAndRun(kKeyA, [&] {
    TypeKey(Qt::Key_B);
    Click("CONTROL_MACRO");
    Click("FUNC_MACRO_ADD");
    // CloseIfOpen from inside the modal loop stores nothing. It discards the captured B and the
    // added macro, and sets no pending apply.
    dialog.CloseIfOpen();
    EXPECT_FALSE(dialog.IsOpen());
  });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignDefault);
  EXPECT_EQ(config.working.macros.size(), 1u);
  EXPECT_FALSE(mainWindow.applyPending);

  // The next opening captures keys again.
  OpenAndRun(kKeyA, [&] {
    TypeKey(Qt::Key_C);
    // The dialog captures again after a CloseIfOpen, here C as 0x02E.
    EXPECT_EQ(dialog.CapturedCode(), 0x02E);
    dialog.CloseIfOpen();
  });
}

}  // namespace
}  // namespace mvk::test
