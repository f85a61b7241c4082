/*
 * Takes the main window from initialisation to shutdown. Along the way it covers the channel a
 * second copy uses to ask it to open or quit, the tray icon and its menu, window commands, tagged
 * messages, keyboard attach and detach, timers and named semaphores. Requests are sent from
 * another thread through std::async while the test thread serves Qt events, because the window
 * answers them from that loop. After shutdown the window is expected to stop listening, remove the
 * channel file, close its semaphores, tray icon and device, and return 0 from RunModal at once.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <future>

#include "app/instance_request.h"
#include "device/window_side.h"
#include "ui/main/about_box.h"
#include "ui/main/main_controls.h"
#include "ui/main/tray_icon.h"
#include "ui/main/window_messages.h"
#include "ui/skin/png_button.h"
#include "window_fixture.h"

namespace mvk {
namespace {

using test::WaitUntil;

class MainWindowTest : public test::WindowFixture {
 protected:
  // Sends a request as a second copy would, serving this thread's events
  // until it has been answered.
  bool Send(InstanceRequest request) {
    // The request is addressed by this process's id, since the window runs inside the test
    // process.
    return Serve([request] { return SendInstanceRequest(getpid(), request); });
  }
  bool SendRaw(uint32_t message, uint32_t tag) {
    // This skips the request type, so any pair of message and tag can be sent over the channel
    // path.
    return Serve([=] { return SendInstanceMessage(InstanceChannelPath(), message, tag); });
  }

  template <typename Send>
  static bool Serve(Send send) {
    // std::launch::async forces a separate thread. A deferred task would not run until get, so the
    // wait below would never see it ready.
    auto result = std::async(std::launch::async, send);
    // wait_for with zero time only polls, and WaitUntil serves events between polls. If the wait
    // times out, the failure is recorded, but get still blocks until the send ends.
    EXPECT_TRUE(WaitUntil([&] {
      return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    return result.get();
  }

  void TriggerTrayItem(int command) {
    for (QAction* action : window().TrayIcon().Menu().actions()) {
      // Every action whose data matches the command is triggered, not just the first.
      if (action->data().toInt() == command) action->trigger();
    }
  }
};

TEST_F(MainWindowTest, StartsHiddenMarkedAndListening) {
  Initialise();
  EXPECT_FALSE(window().isVisible());
  // The window starts with Qt::Tool set. The open request with a keyboard clears it.
  EXPECT_TRUE(window().windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(window().property(CMorvakinDlg::kMarkerProperty).toUInt(), kMainWindowMarker);
  EXPECT_TRUE(window().IsListeningForRequests());
  EXPECT_TRUE(std::filesystem::exists(InstanceChannelPath()));
  EXPECT_TRUE(window().Initialised());
  EXPECT_EQ(window().windowTitle(), Text("MAIN_CAPTION"));
  EXPECT_EQ(window().TrayIcon().ShownIcon(), kTrayIconNoKeyboard);
}

TEST_F(MainWindowTest, OpenRequestShowsTheWindowOnlyWithAKeyboard) {
  Initialise();
  ASSERT_TRUE(Send(InstanceRequest::Open));
  // Without a connected device, the open request brings up a prompt instead of the window. The
  // prompt comes from the event loop, so it is waited for.
  ASSERT_TRUE(WaitUntil([&] { return !prompts_.messages.empty(); }));
  EXPECT_EQ(prompts_.messages, QStringList{Text("MAIN_NO_DEVICE_PROMPT")});
  EXPECT_FALSE(window().isVisible());

  // DeviceConnected is set directly on the link. The second request shows the window, clears the
  // Tool flag and adds no prompt.
  services_.Link().DeviceConnected = 1;
  ASSERT_TRUE(Send(InstanceRequest::Open));
  ASSERT_TRUE(WaitUntil([&] { return window().isVisible(); }));
  EXPECT_FALSE(window().windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(prompts_.messages.size(), 1);
}

TEST_F(MainWindowTest, QuitRequestEndsTheWindowAndFreesTheChannel) {
  Initialise();
  // Quit is sent while RunModal runs the loop. RunModal returns 0 once the request ends it, and
  // only then is the sender's result read.
  auto sent = std::async(std::launch::async,
                         [] { return SendInstanceRequest(getpid(), InstanceRequest::Quit); });
  EXPECT_EQ(window().RunModal(), 0);
  EXPECT_TRUE(sent.get());
  EXPECT_FALSE(window().isVisible());
  EXPECT_EQ(prompts_.closeAllCalls, 1);
  EXPECT_FALSE(window().IsListeningForRequests());
  EXPECT_FALSE(std::filesystem::exists(InstanceChannelPath()));
  // Once shut down, running again returns at once.
  EXPECT_EQ(window().RunModal(), 0);
}

TEST_F(MainWindowTest, OtherTagsChangeNothing) {
  Initialise();
  services_.Link().DeviceConnected = 1;
  // Each request message is sent with the other request's tag. Both are answered false, and
  // listening goes on without a prompt.
  EXPECT_FALSE(SendRaw(kOpenRequestMessage, kQuitRequestTag));
  EXPECT_FALSE(SendRaw(kQuitRequestMessage, kOpenRequestTag));
  QApplication::processEvents();
  EXPECT_FALSE(window().isVisible());
  EXPECT_TRUE(window().IsListeningForRequests());
  EXPECT_TRUE(prompts_.messages.isEmpty());
}

TEST_F(MainWindowTest, MessagesWithAnotherTagAreIgnored) {
  Initialise();
  AttachAndWait();
  window().EnableApply(true);
  // Each message is paired with a tag other than its own. kDetachTag + 1 tries a tag that misses
  // by one.
  const struct {
    uint32_t message;
    uint32_t wrongTag;
  } kCases[] = {
      {kProfilesMessage, kOpenTag},     {kProfilesMessage, 0},
      {kOpenMessage, kProfilesTag},     {kKillMessage, kOpenTag},
      {kInitMessage, kKillTag},         {kDetachMessage, kDetachTag + 1},
      {kLanguageMessage, kProfilesTag},
  };
  for (const auto& c : kCases) {
    EXPECT_FALSE(window().HandleMessage(c.message, c.wrongTag, 0)) << std::hex << c.message;
  }
  QApplication::processEvents();
  // No reload (which clears Apply), no shutdown, no closing of dialogs.
  EXPECT_TRUE(window().ApplyPending());
  EXPECT_TRUE(window().IsListeningForRequests());
  EXPECT_EQ(assignment_.closeCalls, 0);
  // With the right tag, the profiles message does reload, and the reload clears Apply.
  EXPECT_TRUE(window().HandleMessage(kProfilesMessage, kProfilesTag, 0));
  EXPECT_FALSE(window().ApplyPending());
}

TEST_F(MainWindowTest, FirstAttachShowsTheWindowDetachHidesItAndAttachAgainDoesNot) {
  Initialise();
  AttachAndWait();
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(window().TrayIcon().ShownIcon(), kTrayIconAttached);

  // Detach hides the window and closes the assignment and profile dialogs once each.
  DetachAndWait();
  EXPECT_FALSE(window().isVisible());
  EXPECT_EQ(window().TrayIcon().ShownIcon(), kTrayIconNoKeyboard);
  EXPECT_EQ(assignment_.closeCalls, 1);
  EXPECT_EQ(profiles_.closeCalls, 1);

  // Only the first attach shows the window. Later attaches change just the tray icon.
  AttachAndWait();
  EXPECT_FALSE(window().isVisible());
  EXPECT_EQ(window().TrayIcon().ShownIcon(), kTrayIconAttached);
}

TEST_F(MainWindowTest, ReloadOnAttachReadsTheKeyboardAndClearsApply) {
  Initialise();
  window().EnableApply(true);
  AttachAndWait();
  EXPECT_FALSE(window().ApplyPending());
  EXPECT_EQ(window().ShownProfile(), 0);
  EXPECT_TRUE(window().Control(1135)->IsAssigned());
  EXPECT_FALSE(window().Control(1136)->IsAssigned());
  // A nonzero macro capacity shows that the lighting settings were read from the keyboard.
  EXPECT_NE(services_.Lighting().settings.macroCapacity, 0);
  // The key tooltips are filled in by the reload, so an unreloaded window shows them empty.
  EXPECT_EQ(window().KeyView().KeyButton(0).TooltipText(), QStringLiteral("A"));
}

class StartHiddenTest : public test::WindowFixture {
 protected:
  // The window is started with the /Start argument, under which attaching leaves it hidden until
  // the tray's open item is used.
  StartHiddenTest() : WindowFixture({"morvakin", "/Start"}) {}
};

TEST_F(StartHiddenTest, AttachLeavesTheWindowHiddenAndTrayOpenShowsIt) {
  Initialise();
  AttachAndWait();
  EXPECT_FALSE(window().isVisible());
  for (QAction* action : window().TrayIcon().Menu().actions()) {
    if (action->data().toInt() == kCommandOpen) action->trigger();
  }
  EXPECT_TRUE(window().isVisible());
  EXPECT_FALSE(window().windowFlags().testFlag(Qt::Tool));
}

TEST_F(MainWindowTest, TrayMenuNamesItsItemsAndRunsTheirCommands) {
  Initialise();
  QStringList texts;
  for (QAction* action : window().TrayIcon().Menu().actions()) texts << action->text();
  // The texts are compared in order, so the menu's order is part of what is tested.
  EXPECT_EQ(texts, (QStringList{Text("MENU_11"), Text("MENU_22"), Text("MENU_44"),
                                Text("MENU_33")}));

  TriggerTrayItem(kCommandAbout);
  ASSERT_NE(window().AboutBox(), nullptr);
  CAboutDlg* about = window().AboutBox();
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->Description(), Text("GUANYU_JIESHAO"));
  // A second About trigger reuses the same box instead of making a new one.
  TriggerTrayItem(kCommandAbout);
  EXPECT_EQ(window().AboutBox(), about);

  TriggerTrayItem(kCommandFirmwareUpdate);
  EXPECT_EQ(update_.runs, 1);

  // With no device, the tray's open item gives the same prompt as the open request.
  TriggerTrayItem(kCommandOpen);
  EXPECT_EQ(prompts_.messages, QStringList{Text("MAIN_NO_DEVICE_PROMPT")});

  // Exit shuts the window down: listening stops and the tray icon is removed.
  TriggerTrayItem(kCommandExit);
  EXPECT_FALSE(window().IsListeningForRequests());
  EXPECT_FALSE(window().TrayIcon().IsAdded());
}

TEST_F(MainWindowTest, WindowCommandsReachTheirTargets) {
  Initialise();
  ASSERT_TRUE(window().OnCommand(kCommandHelp));
  ASSERT_TRUE(window().OnCommand(kCommandLink));
  ASSERT_TRUE(window().OnCommand(kCommandWebSite));
  ASSERT_EQ(openedUrls_.size(), 3u);
  EXPECT_TRUE(openedUrls_[0].isLocalFile());
  EXPECT_TRUE(openedUrls_[0].toLocalFile().endsWith("Help/index.html"));
  EXPECT_EQ(openedUrls_[1], QUrl("https://keldora.example/"));
  EXPECT_EQ(openedUrls_[2], openedUrls_[1]);

  // From the recorded selections, commands 9000 to 9200 arrive as the command minus 9001, so 9000
  // gives -1 and 9200 gives 199. 9201 is out of range and returns false.
  for (int command : {9000, 9001, 9003, 9200}) EXPECT_TRUE(window().OnCommand(command));
  // 9000 selects no profile, yet still goes through the selection.
  EXPECT_EQ(profiles_.selected, (std::vector<int>{-1, 0, 2, 199}));
  EXPECT_FALSE(window().OnCommand(9201));

  // The quiet command also shuts the window down, so listening stops.
  EXPECT_TRUE(window().OnCommand(kCommandQuiet));
  EXPECT_FALSE(window().IsListeningForRequests());
}

TEST_F(MainWindowTest, TestButtonSendsTheTestCommand) {
  Initialise();
  AttachAndWait();
  const int before = keyboard_->PacketCount();
  EXPECT_TRUE(window().OnCommand(kCommandKeyboardTest));
  // The test command sends exactly one packet to the keyboard.
  EXPECT_EQ(keyboard_->PacketCount(), before + 1);
}

TEST_F(MainWindowTest, KeyboardResetTimerReadsTheKeyMapsBackAndChecksTheFirstProfile) {
  Initialise();
  AttachAndWait();
  // Showing profile 2 with Apply pending sets up a state that the reset timer must undo.
  window().ShowProfile(2);
  window().EnableApply(true);
  window().StartWindowTimer(kTimerKeyboardReset, 0);
  ASSERT_TRUE(WaitUntil([&] { return !window().TimerActive(kTimerKeyboardReset); }));
  EXPECT_FALSE(window().ApplyPending()) << "the maps shown are the keyboard's";
  EXPECT_TRUE(window().Control(1135)->IsAssigned());
  EXPECT_FALSE(window().Control(1137)->IsAssigned());
  EXPECT_EQ(window().ShownProfile(), 0);
}

TEST_F(MainWindowTest, LightingChangedTimerReadsLightingAndRefreshesThePanel) {
  int refreshes = 0;
  // The hook is set before Initialise. Attaching already refreshes the panel, so the count after
  // attach is the baseline.
  window().Hooks().refreshLightingPanel = [&] { ++refreshes; };
  Initialise();
  AttachAndWait();
  const int afterAttach = refreshes;
  const int packets = keyboard_->PacketCount();
  window().StartWindowTimer(kTimerLightingChanged, 0);
  ASSERT_TRUE(WaitUntil([&] { return refreshes > afterAttach; }));
  EXPECT_FALSE(window().TimerActive(kTimerLightingChanged));
  EXPECT_GT(keyboard_->PacketCount(), packets);
}

TEST_F(MainWindowTest, ShutdownJoinsAThreadWaitingOnTheWindow) {
  Initialise();
  // The window does not serve its events while the thread waits on it.
  monitor_.Attach();
  // The thread must be blocked inside its send to the window before Shutdown, which must then free
  // and join it.
  ASSERT_TRUE(monitor_.WaitUntilInSend());
  window().Shutdown();
  EXPECT_TRUE(monitor_.Joined());
  EXPECT_EQ(window().OpenNamedEvents(), 0);
  EXPECT_FALSE(window().TrayIcon().IsAdded());
  EXPECT_FALSE(services_.KeyboardDevice().IsOpen());
  EXPECT_EQ(window().RunModal(), 0);
  // What the thread asked for is dropped once it has given up: no reload
  // (which would give the keys their prompts), no window coming up.
  QApplication::processEvents();
  // An empty tooltip shows that the dropped request did not reload the keys.
  EXPECT_TRUE(window().KeyView().KeyButton(0).TooltipText().isEmpty());
  EXPECT_FALSE(window().isVisible());
}

TEST_F(MainWindowTest, NamedEventsLiveFromInitialisationToShutdown) {
  // The process id in the prefix keeps runs in different processes from sharing semaphore names.
  const std::string prefix = "/MorvakinTest_" + std::to_string(getpid()) + "_";
  // A leftover of a copy that crashed is taken over.
  sem_t* leftover = sem_open(NamedEventName(prefix, 7).c_str(), O_CREAT, 0600, 0);
  ASSERT_NE(leftover, SEM_FAILED);
  sem_close(leftover);
  Initialise();
  EXPECT_EQ(window().OpenNamedEvents(), kNamedEventCount);
  // Numbers from 1 to 212 are sampled, and each must open without O_CREAT, so each exists.
  for (int number : {1, 7, 99, 100, 212}) {
    sem_t* event = sem_open(NamedEventName(prefix, number).c_str(), 0);
    EXPECT_NE(event, SEM_FAILED) << number;
    if (event != SEM_FAILED) sem_close(event);
  }
  window().Shutdown();
  for (int number : {1, 7, 212}) {
    // Opening without O_CREAT fails after Shutdown, so the names have been removed, the leftover
    // number 7 among them.
    EXPECT_EQ(sem_open(NamedEventName(prefix, number).c_str(), 0), SEM_FAILED) << number;
  }
}

TEST_F(MainWindowTest, SwitchButtonFlipsTheModeAndItsText) {
  Initialise();
  CPngButton* button = window().Control(kControlSwitch);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), Text("MAIN_SWITCH_FUNCTION_TEXT"));
  button->click();
  EXPECT_TRUE(window().SwitchMode());
  EXPECT_EQ(button->text(), Text("MAIN_SWITCH_COLOR_TEXT"));
  // Switching profiles ends switch mode and puts the button's function text back.
  window().SwitchToProfile(1);
  EXPECT_FALSE(window().SwitchMode());
  EXPECT_EQ(button->text(), Text("MAIN_SWITCH_FUNCTION_TEXT"));
}

}  // namespace
}  // namespace mvk
