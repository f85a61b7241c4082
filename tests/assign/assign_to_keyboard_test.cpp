// An assignment and a recorded macro made in the dialog, applied to the
// simulated keyboard and read back from its key matrix and macro memory.
#include "assign/dialog_fixture.h"

#include "model/apply.h"
#include "model/settings_block.h"
#include "sim/simulated_keyboard.h"
#include "support/emulator_channel.h"

namespace mvk::test {
namespace {

// kKeyA is used as a key index (the key that gets assigned), while kKeyB is used as a key code: it
// is the code expected for the typed Qt::Key_B, both in the key map and in the recorded macro
// events.
constexpr KeyIndex kKeyA = 0x01E;
constexpr KeyCode kKeyB = 0x030;
// kG1 is given to OpenAndRun as it stands, but the profile map read back is indexed through
// KeyIndexOf(kG1).
constexpr KeyCode kG1 = 0x200;

class AssignToKeyboard : public AssignDialogTest {
 protected:
  AssignToKeyboard() {
    // Marks the link as connected so the Kb* calls below go through the channel to the simulated
    // keyboard. The pause hook becomes a no-op, so no real time passes between commands.
    link.DeviceConnected = 1;
    link.pause = [](std::chrono::milliseconds) {};
  }

  // Members are built in declaration order, so keyboard must come before channel, and channel
  // before link. Each one takes a reference to the member above it.
  sim::SimulatedKeyboard keyboard;
  EmulatorChannel channel{keyboard};
  KeyboardLink link{channel};
  // KbReadDefaultMatrix fills this, and it then serves as the baseline for both ApplyKeyMaps and
  // ProfileFromKeyMatrix.
  KeyMatrix defaults{};
};

TEST_F(AssignToKeyboard, TheDialogsAssignmentAndRecordedMacroReachTheKeyboard) {
  ASSERT_EQ(ReadMacroCapacity(link), kResultOk);
  ASSERT_EQ(KbReadDefaultMatrix(link, defaults.data()), kResultOk);
  // Recorded events keep measured delays. The press below is followed 300 ticks later by the
  // release, which gives the expected {300, press} then {0, release}; the 500 ticks before the
  // press are not recorded.
  settings.SetText("PROFILES", "RecordDelays", u"1");

  OpenAndRun(kKeyA, [&] {
    TypeKey(Qt::Key_B);
    Click("CONTROL_OK");
  });

  OpenAndRun(kG1, [&] {
    Click("CONTROL_MACRO");
    Click("FUNC_MACRO_ADD");
    Click("FUNC_MACRO_RECORD");
    tick += 500;
    SendKey(QEvent::KeyPress, Qt::Key_B, 0);
    tick += 300;
    SendKey(QEvent::KeyRelease, Qt::Key_B, 0);
    // The second click on the record button stops recording.
    Click("FUNC_MACRO_RECORD");
    LoopCountBox().selectAll();
    QTest::keyClicks(&LoopCountBox(), "3");
    Click("CONTROL_OK");
  });

  // Writes the assignments and macros from the dialog's working configuration to the simulated
  // keyboard.
  ASSERT_EQ(ApplyKeyMaps(config, link, defaults, profile, false, questions), kResultOk);

  KeyMatrix matrix{};
  ASSERT_EQ(KbReadKeyMap(link, matrix.data(), profile), kResultOk);
  const ProfileKeyMap back = ProfileFromKeyMatrix(matrix, defaults, profile);
  EXPECT_EQ(back[kKeyA].type, kAssignKey);
  EXPECT_EQ(back[kKeyA].value, kKeyB);
  EXPECT_EQ(back[KeyIndexOf(kG1)].type, kAssignMacro);
  EXPECT_EQ(back[KeyIndexOf(kG1)].value, 1u);  // the first macro on the keyboard

  // A first 16-byte read gets the header. Bytes 2 and 3 hold the area length, low byte first; for
  // example, 0x40 and 0x01 give 320. The second read then fetches that many bytes.
  std::vector<uint8_t> area(16);
  ASSERT_EQ(KbReadMacroMemory(link, area.data(), area.size()), kResultOk);
  area.resize(static_cast<std::size_t>(area[2] | area[3] << 8));
  ASSERT_EQ(KbReadMacroMemory(link, area.data(), area.size()), kResultOk);
  MacroList macros;
  ASSERT_EQ(DecodeMacroArea(area, u"Macro ", macros), 1u);
  EXPECT_EQ(macros[0].Name(), u"Macro #1");
  // The loop count typed as "3" in the dialog arrives as the macro's cycles.
  EXPECT_EQ(macros[0].cycles, 3);
  const std::span<const MacroEvent> events = macros[0].UsedEvents();
  EXPECT_EQ(std::vector<MacroEvent>(events.begin(), events.end()),
            (std::vector<MacroEvent>{{300, kKeyB, kMacroPress}, {0, kKeyB, kMacroRelease}}));
}

}  // namespace
}  // namespace mvk::test
