/*
 * Drives the main window's keyboard view through WindowFixture and checks four things. It checks
 * button faces in switch mode and under hover. It checks tooltips and assigned looks after key
 * slots are written into the config. It checks where OnKeyButton sends each control number: to the
 * assignment dialog, to the per-key colour hook or to the switch marks. Pixel checks grab a button
 * and compare a small corner, clear of the label, with the same region of a skin picture prepared
 * at the window's size.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>

#include <mutex>

#include "model/key_map.h"
#include "ui/main/key_buttons.h"
#include "ui/main/keyboard_view.h"
#include "ui/main/window_messages.h"
#include "ui/skin/png_button.h"
#include "ui/skin/skin_image.h"
#include "ui/skin/state_picture.h"
#include "window_fixture.h"

namespace mvk {
namespace {

class KeyboardViewTest : public test::WindowFixture {
 protected:
  // The read result is dereferenced without a check, so a slot must exist for the given index in
  // the window's current key profile.
  KeySlot SlotOf(int keyIndex) {
    return *ReadAssignment(services_.Config(), window().KeyProfile(), keyIndex);
  }
  void Assign(int keyIndex, uint16_t type, uint32_t value) {
    ASSERT_TRUE(WriteAssignment(services_.Config(), window().KeyProfile(), keyIndex, type, value));
  }
  // The part of a full-window skin picture a button shows (its face lies one
  // pixel up and left of its position).
  QImage SkinUnder(const CPngButton& button, std::u16string_view file) {
    // The skin is prepared at the whole window's size, so a button's window coordinates index the
    // picture directly.
    const QImage picture =
        PrepareStatePicture(LoadSkinImage(services_.Paths().ResourceFolder, file), window().size());
    // For a button at origin (100, 40) sized 20x10, this copies the 20x10 block that starts at
    // (99, 39). Converting to RGB32 makes its pixels comparable with grabbed images.
    return picture.copy(QRect(button.Origin() - QPoint(1, 1), button.size())).convertToFormat(QImage::Format_RGB32);
  }
  static QImage Shown(CPngButton& button) {
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The top-left corner, clear of the key's label.
  static bool CornersMatch(const QImage& shown, const QImage& expected) {
    // Only the 4x4 block from (2, 2) to (5, 5) is compared, so both images must be at least 6
    // pixels wide and high.
    for (int y = 2; y < 6; ++y) {
      for (int x = 2; x < 6; ++x) {
        if (shown.pixel(x, y) != expected.pixel(x, y)) return false;
      }
    }
    return true;
  }
  void Hover(CPngButton& button) {
    // The enter event is sent straight to the button at local (3, 3), so the real pointer position
    // plays no part.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(&button, &enter);
  }
};

// The switch-mode pictures come after the first frame; switching before any
// frame was drawn must still show them.
TEST_F(KeyboardViewTest, SwitchModeRightAfterStartShowsTheMarkPicture) {
  Initialise();
  window().SetSwitchMode(true);
  CPngButton& button = window().KeyView().KeyButton(0);
  // The face is checked before the pixels, so a pixel mismatch cannot hide a wrong face.
  ASSERT_EQ(button.CurrentFace(), ButtonFace::kMarkOff);
  EXPECT_TRUE(CornersMatch(Shown(button), SkinUnder(button, u"Skins/main_color0.jpg")));
}

TEST_F(KeyboardViewTest, TheHoverPictureReachesTheButtonsOnceTheWindowIsShown) {
  Initialise();
  AttachAndWait();
  ASSERT_TRUE(window().isVisible());
  CPngButton& button = window().KeyView().KeyButton(0);
  Hover(button);
  ASSERT_EQ(button.CurrentFace(), ButtonFace::kHover);
  const QImage over = SkinUnder(button, u"Skins/main_over.jpg");
  // This guards against a false pass: if the two skins agreed at the corner, the wait below could
  // succeed without the hover picture.
  ASSERT_FALSE(CornersMatch(over, SkinUnder(button, u"Skins/main_normal.jpg")));
  // Repainting can come later than the face change, so this polls for up to 10000 ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return CornersMatch(Shown(button), over); }, 10000));
}

TEST_F(KeyboardViewTest, RefreshGivesAssignedKeysTheirLookAndPrompt) {
  Initialise();
  Assign(0x01E, kAssignKey, 0x030);  // A acts as B
  Assign(0x073, kAssignDisabled, 0);  // the hidden K56
  Assign(0x102, kAssignFunction, 0);  // G3
  // The buttons take their assigned looks and tooltips only after this refresh. The tooltip is
  // built from the key's name, the set prompt, the prompt for the kind of assignment, the target
  // and a closing parenthesis. An unassigned key shows its name alone.
  window().RefreshKeyButtons();

  CPngButton& a = window().KeyView().KeyButton(0);
  EXPECT_TRUE(a.IsAssigned());
  EXPECT_EQ(a.CurrentFace(), ButtonFace::kAssigned);
  EXPECT_EQ(a.TooltipText(), "A" + Text("KEY_PROMPT_SET") + Text("KEY_PROMPT_SINGLE") + "B)");
  EXPECT_TRUE(window().KeyView().KeyButton(105).IsAssigned());
  // A disabled assignment counts as assigned even though its button stays hidden.
  EXPECT_FALSE(window().KeyView().KeyButton(105).isVisible());
  CPngButton& g3 = window().KeyView().GButton(2);
  EXPECT_TRUE(g3.IsAssigned());
  EXPECT_EQ(g3.TooltipText(), "G3" + Text("KEY_PROMPT_SET") + Text("KEY_PROMPT_FUNCTION") +
                                  Text("FUNC_KEY_DESC1") + ")");
  CPngButton& b = window().KeyView().KeyButton(1);
  EXPECT_FALSE(b.IsAssigned());
  EXPECT_EQ(b.TooltipText(), "B");

  // ClearKeyButton takes the key index, not the button's position or control number.
  window().ClearKeyButton(0x01E);
  EXPECT_FALSE(a.IsAssigned());
}

TEST_F(KeyboardViewTest, ClicksOpenTheAssignmentDialogForTheirKey) {
  Initialise();
  // The six control numbers yield four openings, each recorded as a key index and a flag. 1007
  // opens the same 0x208 entry as G9 with the flag set. 4242 matches no key. Fn opens nothing
  // outside the per-key colour mode.
  window().OnKeyButton(1058);  // A
  window().OnKeyButton(1143);  // G9
  window().OnKeyButton(1007);  // the macro button
  window().OnKeyButton(1000);  // G1
  window().OnKeyButton(4242);  // no key
  window().OnKeyButton(1174);  // Fn, outside the per-key colour mode
  const std::vector<std::pair<int, bool>> expected = {
      {0x01E, false}, {0x208, true}, {0x208, true}, {0x200, false}};
  EXPECT_EQ(assignment_.opened, expected);
  // The highlight lasts while the dialog is open only.
  EXPECT_EQ(window().KeyView().KeyButton(0).CurrentFace(), ButtonFace::kNormal);
}

TEST_F(KeyboardViewTest, PerKeyColourModeTakesTheClicks) {
  std::vector<int> colourClicks;
  // The hooks are set before Initialise. Every click, Fn included, then goes to the colour hook
  // with its control number unchanged, and no dialog opens.
  window().Hooks().keyColourMode = [] { return true; };
  window().Hooks().keyColourClick = [&](int control) { colourClicks.push_back(control); };
  Initialise();
  window().OnKeyButton(1058);
  window().OnKeyButton(1174);
  EXPECT_EQ(colourClicks, (std::vector<int>{1058, 1174}));
  EXPECT_TRUE(assignment_.opened.empty());
}

TEST_F(KeyboardViewTest, SwitchModeClicksFlipMarksAndEnableApply) {
  Initialise();
  window().SetSwitchMode(true);
  // Apply is cleared first, so the check below shows that the click turned it on.
  window().EnableApply(false);
  // A real click goes through the button's clicked signal, while the later toggles call
  // OnKeyButton directly. Both flip the switchMark of the slot at key position 0.
  window().KeyView().KeyButton(0).click();  // A, position 0
  EXPECT_EQ(SlotOf(0).switchMark, 1u);
  EXPECT_EQ(window().KeyView().KeyButton(0).CurrentFace(), ButtonFace::kMarkOn);
  EXPECT_TRUE(window().ApplyPending());
  EXPECT_TRUE(assignment_.opened.empty());

  window().OnKeyButton(1000);  // G1 keeps its mark in its own slot
  EXPECT_EQ(SlotOf(0x100).switchMark, 1u);
  EXPECT_EQ(SlotOf(0).switchMark, 1u);
  // A second toggle of A puts its mark back to 0 and its face back to kMarkOff.
  window().OnKeyButton(1058);
  EXPECT_EQ(SlotOf(0).switchMark, 0u);
  EXPECT_EQ(window().KeyView().KeyButton(0).CurrentFace(), ButtonFace::kMarkOff);

  // Switching profiles ends switch mode and gives the G buttons their normal face again.
  window().SwitchToProfile(0);
  EXPECT_FALSE(window().SwitchMode());
  EXPECT_EQ(window().KeyView().GButton(0).CurrentFace(), ButtonFace::kNormal);
}

}  // namespace
}  // namespace mvk
