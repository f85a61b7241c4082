// The real assignment dialog behind the main window's key buttons, with
// clicks that go through the window system as a person's do: while the
// dialog is open the main window takes none.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/scripted_model_prompts.h"
#include "ui/assign/composite_dialog.h"
#include "ui/assign/program_assign_context.h"
#include "ui/main/profile_controls.h"
#include "ui/skin/png_button.h"
#include "window_fixture.h"

namespace mvk::test {
namespace {

constexpr int kKeyAControl = 1058;
constexpr int kKeyBControl = 1075;

class AssignmentModalityTest : public WindowFixture {
 protected:
  AssignmentModalityTest() { window().SetDialogs({&dialog_, &profiles_, &update_}); }

  ScriptedModelPrompts questions_;
  AssignContext context_ = ProgramAssignContext(services_, prompts_, questions_, window());
  Morvakin_DlgComposite dialog_{context_, &window()};
};

TEST_F(AssignmentModalityTest, WhileTheDialogIsOpenTheMainWindowTakesNoClicks) {
  Initialise();
  AttachAndWait();
  ASSERT_TRUE(WaitUntil([&] { return window().isVisible(); }));
  CPngButton* keyA = window().Control(kKeyAControl);
  CPngButton* keyB = window().Control(kKeyBControl);
  CPngButton* fileMenu = window().Control(profile_control::kFileMenu);
  ASSERT_TRUE(keyA && keyB && fileMenu);
  QSignalSpy keyBClicks(keyB, &QAbstractButton::clicked);
  QSignalSpy fileMenuClicks(fileMenu, &QAbstractButton::clicked);

  bool ran = false;
  QTimer::singleShot(0, &window(), [&] {
    ran = true;
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog_);
    ClickThroughWindow(*keyB);
    ClickThroughWindow(*fileMenu);  // the import and export menu
    EXPECT_EQ(keyBClicks.count(), 0);
    EXPECT_EQ(fileMenuClicks.count(), 0);
    EXPECT_TRUE(dialog_.isVisible());
    dialog_.reject();
  });
  ClickThroughWindow(*keyA);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(dialog_.IsOpen());
  EXPECT_TRUE(prompts_.messages.isEmpty());
}

}  // namespace
}  // namespace mvk::test
