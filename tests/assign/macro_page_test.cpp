// The macro page driven through its controls in a dialog opened with
// exec(): adding and deleting macros, in-place delay edits, the
// record-delays flag, recording, and questions that outlive the dialog.
#include "assign/dialog_fixture.h"

#include <QCheckBox>
#include <QLabel>

namespace mvk::test {
namespace {

constexpr KeyIndex kKeyA = 0x01E;
constexpr KeyIndex kKeyB = 0x030;

class MacroPageTest : public AssignDialogTest {
 protected:
  // Opens the dialog for key A, turns to the macro page and runs `body`.
  void OnMacroPage(const std::function<void()>& body) {
    // Every macro-page test opens on key A, which has no assignment unless the test writes one.
    OpenAndRun(kKeyA, [&] {
      Click("CONTROL_MACRO");
      body();
    });
  }
  // The combo is editable; its lineEdit is typed into directly.
  QComboBox& Combo() { return *Control<QComboBox>("FUNC_MACRO_LIST"); }
  QStringList ComboTexts() {
    QStringList texts;
    for (int i = 0; i < Combo().count(); ++i) texts << Combo().itemText(i);
    return texts;
  }
  // The click lands at the cell's centre on the viewport, as a user's click would. TypeDelay then
  // expects the editor this opens, named ActionEditor, under the viewport.
  void ClickCell(int row, int column) {
    Actions().selectRow(row);
    const QRect cell = Actions().visualRect(Actions().model()->index(row, column));
    QTest::mouseClick(Actions().viewport(), Qt::LeftButton, {}, cell.center());
  }
  void TypeDelay(const char* digits) {
    auto* editor = Actions().viewport()->findChild<QLineEdit*>("ActionEditor");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, digits);
    // Return commits the typed delay.
    QTest::keyClick(editor, Qt::Key_Return);
    // Flushes deferred deletions so the closed editor is really gone. Otherwise a later findChild
    // could return the stale editor instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Reads the committed working configuration, not the page, so it shows only what OK or Apply
  // stored.
  std::vector<MacroEvent> StoredEvents(std::size_t macro) {
    const std::span<const MacroEvent> stored = config.working.macros[macro].UsedEvents();
    return {stored.begin(), stored.end()};
  }
};

TEST_F(MacroPageTest, NewNamesCountUpAndStartAgainOnAnEmptyCombo) {
  // With one macro present, Add yields "Macro #2" with id 2. The number in "macro #10" does not
  // drive the count.
  config.working.macros = {TestMacro(u"macro #10", 1)};
  OnMacroPage([&] {
    Click("FUNC_MACRO_ADD");
    EXPECT_EQ(ComboTexts(), QStringList({"macro #10", "Macro #2"}));
    // The added macro becomes current and is flagged isNew = 1.
    EXPECT_EQ(Page().CurrentMacroIndex(), 1);
    EXPECT_EQ(Page().Macros()[1].id, 2);
    EXPECT_EQ(Page().Macros()[1].isNew, 1);

    questions.answerYes = true;
    // A macro still flagged new is deleted without any question.
    Click("FUNC_MACRO_DELETE");  // the new macro goes without a question
    EXPECT_TRUE(questions.shown.empty());
    Click("FUNC_MACRO_DELETE");
    EXPECT_EQ(Page().MacroCount(), 0);
    // After the list is emptied, naming restarts at "Macro #1".
    Click("FUNC_MACRO_ADD");
    EXPECT_EQ(ComboTexts(), QStringList({"Macro #1"}));
  });
}

TEST_F(MacroPageTest, TypingInAnEmptyComboCreatesAMacroWithTheNameCut) {
  OnMacroPage([&] {
    QLineEdit* nameField = Combo().lineEdit();
    // Typing into the empty combo creates a macro with id 1. The 300 characters are cut to
    // kMaxMacroNameLength, and Record becomes enabled.
    QTest::keyClicks(nameField, QString(300, QChar(u'x')));
    ASSERT_EQ(Page().MacroCount(), 1);
    EXPECT_EQ(Page().Macros()[0].Name(), std::u16string(kMaxMacroNameLength, u'x'));
    EXPECT_EQ(Page().Macros()[0].id, 1);
    EXPECT_TRUE(Control<QAbstractButton>("FUNC_MACRO_RECORD")->isEnabled());

    // Renaming goes through the same field. On OK the name is stored and isNew is cleared to 0.
    nameField->selectAll();
    QTest::keyClicks(nameField, "Copy");
    Click("CONTROL_OK");
  });
  ASSERT_EQ(config.working.macros.size(), 1u);
  EXPECT_EQ(config.working.macros[0].Name(), u"Copy");
  EXPECT_EQ(config.working.macros[0].isNew, 0);
}

// Picking another macro is an edit: OK or Apply then store it as the key's.
TEST_F(MacroPageTest, ChoosingAnotherMacroEnablesApply) {
  config.working.macros = {TestMacro(u"One", 3), TestMacro(u"Two", 5)};
  // Key A plays macro id 3, so the page opens on index 0 with Apply disabled.
  WriteAssignment(config, profile, kKeyA, kAssignMacro, 3, 1);
  OpenAndRun(kKeyA, [&] {
    ASSERT_EQ(Page().CurrentMacroIndex(), 0);
    EXPECT_FALSE(Control<QAbstractButton>("CONTROL2_APPLY")->isEnabled());
    Combo().setFocus();
    // Moving to "Two" (id 5) counts as an edit, and Apply stores 5 as the key's macro.
    QTest::keyClick(&Combo(), Qt::Key_Down);
    EXPECT_EQ(Page().CurrentMacroIndex(), 1);
    EXPECT_TRUE(Control<QAbstractButton>("CONTROL2_APPLY")->isEnabled());
    Click("CONTROL2_APPLY");
  });
  EXPECT_EQ(Slot(kKeyA)->type, kAssignMacro);
  EXPECT_EQ(Slot(kKeyA)->value, 5u);
}

TEST_F(MacroPageTest, ActionButtonsDeleteClearAndMoveTheSelectedRow) {
  config.working.macros = {TestMacro(
      u"One", 3, {{10, 0x01E, kMacroPress}, {20, 0x030, kMacroPress}, {30, 0x02E, kMacroPress}})};
  OnMacroPage([&] {
    Actions().selectRow(2);
    // Moving row 2 to the top puts delay 30 first, both in the rows and in column 2 of the table,
    // and the selection follows it to row 0.
    Click("FUNC_MACRO_UP_TOP");
    EXPECT_EQ(Page().Rows()[0], (MacroEvent{30, 0x02E, kMacroPress}));
    EXPECT_EQ(Actions().item(0, 2)->text(), "30");
    EXPECT_EQ(Actions().currentRow(), 0);

    // Deletes the selected row, now the one with delay 30.
    Click("FUNC_MACRO_DELETE2");
    EXPECT_EQ(Page().Rows(),
              (std::vector<MacroEvent>{{10, 0x01E, kMacroPress}, {20, 0x030, kMacroPress}}));

    // The first Clear asks a question, and with no "yes" scripted both rows stay.
    Click("FUNC_MACRO_CLEAR");
    EXPECT_EQ(questions.shown, std::vector<std::string>{"MACRO_ACTION_CLEAR_CONFIRM"});
    EXPECT_EQ(Actions().rowCount(), 2);
    questions.answerYes = true;
    Click("FUNC_MACRO_CLEAR");
    EXPECT_TRUE(Page().Rows().empty());
    EXPECT_EQ(Actions().rowCount(), 0);
    // Cancel discards every row edit, so the stored macro keeps its 3 events.
    Click("CONTROL_CANCEL");
  });
  EXPECT_EQ(config.working.macros[0].eventCount, 3);
}

TEST_F(MacroPageTest, TheHundredAndFirstMacroIsRefused) {
  // Fills the list with ids 1 to kMaxMacros before the page opens.
  for (uint16_t id = 1; id <= kMaxMacros; ++id) {
    config.working.macros.push_back(TestMacro(u"M", id));
  }
  OnMacroPage([&] {
    Click("FUNC_MACRO_ADD");
    // Add is refused with a message, and the count stays at 100.
    EXPECT_EQ(prompts.messages,
              QStringList{"There can be at most 100 macros. Delete one before adding another."});
    EXPECT_EQ(Page().MacroCount(), 100);
  });
}

TEST_F(MacroPageTest, DeletingAMacroThatKeysUseAsksFirst) {
  config.working.macros = {TestMacro(u"One", 3), TestMacro(u"Two", 5)};
  // Key B plays macro 3, so deleting that macro first asks MACRO_DELETE_CONFIRM_OF_KEYS. Without a
  // "yes", nothing is deleted.
  WriteAssignment(config, profile, kKeyB, kAssignMacro, 3, 1);
  OnMacroPage([&] {
    ASSERT_EQ(Page().CurrentMacroIndex(), 0);
    Click("FUNC_MACRO_DELETE");
    EXPECT_EQ(questions.shown, std::vector<std::string>{"MACRO_DELETE_CONFIRM_OF_KEYS"});
    EXPECT_EQ(Page().MacroCount(), 2);

    questions.answerYes = true;
    Click("FUNC_MACRO_DELETE");
    EXPECT_EQ(ComboTexts(), QStringList{"Two"});
    Click("CONTROL_OK");
  });
  // The key that played the deleted macro falls back to its own function.
  EXPECT_EQ(Slot(kKeyB)->type, kAssignDefault);
  // Only macro id 5 remains after OK.
  ASSERT_EQ(config.working.macros.size(), 1u);
  EXPECT_EQ(config.working.macros[0].id, 5);
}

TEST_F(MacroPageTest, TypedDelaysAreCutToTensAndToTheLimit) {
  config.working.macros = {
      TestMacro(u"One", 3, {{0, 0x01E, kMacroPress}, {0, 0x01E, kMacroRelease}})};
  OnMacroPage([&] {
    ASSERT_EQ(Actions().rowCount(), 2);
    ClickCell(0, 2);
    // 12345 drops its units digit and becomes 12340, with no message.
    TypeDelay("12345");
    EXPECT_EQ(Page().Rows()[0].delay, 12340u);
    EXPECT_EQ(Actions().item(0, 2)->text(), "12340");
    EXPECT_TRUE(prompts.messages.isEmpty());

    ClickCell(1, 2);
    // 50000 is over the limit, so it is set to 40000 and a message is shown.
    TypeDelay("50000");
    EXPECT_EQ(Page().Rows()[1].delay, 40000u);
    EXPECT_EQ(prompts.messages,
              QStringList{"A delay can be at most 40000 ms; the longest delay was set instead."});
    Click("CONTROL_OK");
  });
  EXPECT_EQ(config.working.macros[0].events[0].delay, 12340u);
  EXPECT_EQ(config.working.macros[0].events[1].delay, 40000u);
}

TEST_F(MacroPageTest, TheRecordDelaysFlagIsKeptInTheSettings) {
  // An opening of the page rewrites the stored "7" as "0" and shows the box unchecked; clicking
  // the box writes "1".
  settings.SetText("PROFILES", "RecordDelays", u"7");
  OnMacroPage([&] {
    EXPECT_EQ(settings.GetText("PROFILES", "RecordDelays"), u"0");
    auto* box = Control<QCheckBox>("FUNC_MACRO_RECORD_DELAY");
    EXPECT_FALSE(box->isChecked());
    Click("FUNC_MACRO_RECORD_DELAY");
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(settings.GetText("PROFILES", "RecordDelays"), u"1");
  });
}

TEST_F(MacroPageTest, RecordingKeepsPressesAndReleasesWithMeasuredOrFixedDelays) {
  const struct {
    const char16_t* flag;
    std::vector<uint32_t> delays;
  } cases[] = {{u"1", {300, 120, 0, 30, 10, 0}}, {u"0", {50, 50, 50, 50, 50, 0}}};
  for (const auto& c : cases) {
    settings.SetText("PROFILES", "RecordDelays", c.flag);
    config.working.macros = {TestMacro(u"One", 4)};
    const std::vector<MacroEvent> expected = {
        {c.delays[0], 0x01E, kMacroPress}, {c.delays[1], 0x01E, kMacroRelease},
        {c.delays[2], 0x172, kMacroPress}, {c.delays[3], 0x172, kMacroRelease},
        {c.delays[4], 0x15B, kMacroPress}, {c.delays[5], 0x15B, kMacroRelease}};
    OnMacroPage([&] {
      Click("FUNC_MACRO_RECORD");
      ASSERT_TRUE(Page().Recording());
      // The combo is disabled while recording, so the current macro cannot change underneath.
      EXPECT_FALSE(Combo().isEnabled());

      // The 40 ticks before the first press are not part of any delay.
      tick += 40;
      SendKey(QEvent::KeyPress, Qt::Key_A, 0);
      tick += 100;
      // The auto-repeat release/press pair between the real press and release is not recorded.
      SendKey(QEvent::KeyRelease, Qt::Key_A, 0, true);  // auto-repeat pairs
      SendKey(QEvent::KeyPress, Qt::Key_A, 0, true);
      tick += 200;
      SendKey(QEvent::KeyRelease, Qt::Key_A, 0);
      tick += 120;
      // A right click on the label is recorded, as 0x172 press and release at the same tick.
      QTest::mouseClick(Control<QLabel>("MARCO_NAME_SETTING"), Qt::RightButton);
      tick += 30;
      SendKey(QEvent::KeyPress, Qt::Key_Meta, kNativeLeftMeta);
      tick += 10;
      SendKey(QEvent::KeyRelease, Qt::Key_Meta, kNativeLeftMeta);
      tick += 10;
      Click("FUNC_MACRO_RECORD");  // the click that stops is not recorded
      EXPECT_FALSE(Page().Recording());
      EXPECT_EQ(Page().Rows(), expected);
      Click("CONTROL_OK");
    });
    EXPECT_EQ(StoredEvents(0), expected);
  }
}

// Qt delivers a double click as press, release, double click, release: the
// double click stands for the second press.
TEST_F(MacroPageTest, ADoubleClickRecordsTwoFullClicks) {
  settings.SetText("PROFILES", "RecordDelays", u"0");
  config.working.macros = {TestMacro(u"One", 4)};
  OnMacroPage([&] {
    Click("FUNC_MACRO_RECORD");
    auto* label = Control<QLabel>("MARCO_NAME_SETTING");
    QTest::mousePress(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton);
    // The double click adds the second press, so four events are recorded, with the fixed 50 on
    // all but the last.
    QTest::mouseDClick(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton);
    Click("FUNC_MACRO_RECORD");
    Click("CONTROL_OK");
  });
  EXPECT_EQ(StoredEvents(0), (std::vector<MacroEvent>{{50, 0x171, kMacroPress},
                                                      {50, 0x171, kMacroRelease},
                                                      {50, 0x171, kMacroPress},
                                                      {0, 0x171, kMacroRelease}}));
}

// The keyboard can be unplugged (or the program end) while the page waits
// for an answer: the dialog is closed under the question, and the answer
// must not act on what closing has already dropped.
TEST_F(MacroPageTest, AnAnswerAfterTheDialogClosedChangesNothing) {
  const std::vector<MacroEvent> events = {{0, 0x01E, kMacroPress}, {0, 0x01E, kMacroRelease}};
  const struct {
    const char* name;
    std::function<void()> ask;
  } cases[] = {
      {"delete a macro that a key uses", [this] { Click("FUNC_MACRO_DELETE"); }},
      {"clear the actions", [this] { Click("FUNC_MACRO_CLEAR"); }},
      {"a delay over the limit",
       [this] {
         ClickCell(1, 2);
         TypeDelay("50000");
       }},
      {"OK over a delay edit over the limit",
       [this] {
         ClickCell(1, 2);
         auto* editor = Actions().viewport()->findChild<QLineEdit*>("ActionEditor");
         ASSERT_NE(editor, nullptr);
         editor->selectAll();
         QTest::keyClicks(editor, "50000");
         Click("CONTROL_OK");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config.working.macros = {TestMacro(u"One", 3, events), TestMacro(u"Two", 5)};
    WriteAssignment(config, profile, kKeyB, kAssignMacro, 3, 1);
    questions.answerYes = true;
    // Both hooks close the dialog while a question or message is still up. This makes the answer
    // arrive after the page has already been emptied.
    questions.whileAsking = [&] { dialog.CloseIfOpen(); };
    prompts.whileShowing = [&] { dialog.CloseIfOpen(); };
    OnMacroPage([&] {
      c.ask();
      EXPECT_FALSE(dialog.IsOpen());
      // Closing empties the page: no macros, no current index, no rows.
      EXPECT_EQ(Page().MacroCount(), 0);
      EXPECT_EQ(Page().CurrentMacroIndex(), -1);
      EXPECT_TRUE(Page().Rows().empty());
    });
    // The hooks are cleared before reopening, or the next OnMacroPage would be closed on its first
    // question.
    questions.whileAsking = nullptr;
    prompts.whileShowing = nullptr;
    // Nothing reaches the configuration: two macros, unchanged events, and key B still playing
    // macro 3.
    EXPECT_GT(prompts.closeAllCalls, 0) << "the question goes with the dialog";
    EXPECT_FALSE(mainWindow.applyPending);
    ASSERT_EQ(config.working.macros.size(), 2u);
    EXPECT_EQ(StoredEvents(0), events);
    EXPECT_EQ(Slot(kKeyB)->type, kAssignMacro);

    // The next opening shows the macros as they are.
    OnMacroPage([&] {
      EXPECT_EQ(Page().MacroCount(), 2);
      EXPECT_EQ(Page().CurrentMacroIndex(), 0);
      EXPECT_EQ(Page().Rows(), events);
    });
  }
}

}  // namespace
}  // namespace mvk::test
