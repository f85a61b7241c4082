// How the tool's keyboard session tells a keyboard that is closed to the
// user from one that is not there.
#include "cli/keyboard_session.h"

#include <gtest/gtest.h>

#include <thread>

#include "cli/exit_codes.h"
#include "platform/simulated_hid.h"
#include "support/hid_descriptors.h"
#include "support/qt_application.h"
#include "support/recording_hid_backend.h"
#include "support/scripted_hid_device.h"

namespace mvk::cli {
namespace {

using namespace std::chrono_literals;

// Passed to Open as the text for a missing keyboard; the tests check when it is printed and when
// it is replaced.
constexpr const char* kNotFound = "The keyboard was not found.";

struct Outcome {
  int exitCode = -1;
  std::string err;
};

// SetUp plugs the scripted keyboard "kb" into the simulated backend; recording_ sits in front of
// sim_ and records each path opened.
class KeyboardSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    sim_.Plug(keyboard_);
  }

  // The session gets its own RecordingHidBackend wrapped around the fixture's recorder, so its
  // opens also show in recording_.Opened(). The grace is how long the session keeps trying a
  // keyboard it was refused, as the third test shows. Standard error is captured only around Open.
  Outcome OpenSession(std::chrono::milliseconds grace) {
    KeyboardSession session(std::make_unique<test::RecordingHidBackend>(static_cast<HidBackend&>(recording_)), grace);
    testing::internal::CaptureStderr();
    const int exitCode = session.Open(kNotFound);
    return {exitCode, testing::internal::GetCapturedStderr()};
  }

  std::shared_ptr<test::ScriptedHidDevice> keyboard_ =
      std::make_shared<test::ScriptedHidDevice>("kb", test::KeyboardCompositeDescriptor());
  SimulatedHidBackend sim_;
  test::RecordingHidBackend recording_{sim_};
};

// Access is denied with no grace, so the exit code matches that of a missing keyboard. The message
// must name the node "sim:kb" and the steps that grant access, and it must not also say the
// keyboard was not found.
TEST_F(KeyboardSessionTest, ANodeClosedToTheUserIsNamedWithWhatFixesIt) {
  sim_.SetAccessDenied(*keyboard_, true);
  const Outcome outcome = OpenSession(0ms);
  EXPECT_EQ(outcome.exitCode, kExitNoKeyboard);
  for (const char* part : {"sim:kb", "permission denied", "reading and writing", "udev rule",
                           "udevadm control --reload", "udevadm trigger", "plug the keyboard"}) {
    EXPECT_NE(outcome.err.find(part), std::string::npos) << part << " in " << outcome.err;
  }
  EXPECT_EQ(outcome.err.find(kNotFound), std::string::npos);
}

// Unplugged rather than denied, the plain not-found message is kept.
TEST_F(KeyboardSessionTest, NoKeyboardIsStillNotFound) {
  sim_.Unplug(*keyboard_);
  const Outcome outcome = OpenSession(0ms);
  EXPECT_EQ(outcome.exitCode, kExitNoKeyboard);
  EXPECT_NE(outcome.err.find(kNotFound), std::string::npos) << outcome.err;
}

// The thread grants access only after four opens have been recorded. With a 24 h grace the session
// must still be searching then, open the keyboard with kExitOk, and print no error prefixed with
// the tool's name. The jthread joins when the test ends.
TEST_F(KeyboardSessionTest, RightsThatArriveWithinTheGraceOpenTheKeyboard) {
  sim_.SetAccessDenied(*keyboard_, true);
  std::jthread rightsArrive([this] {
    test::WaitUntil([this] { return recording_.Opened().size() >= 4; });  // two searches
    sim_.SetAccessDenied(*keyboard_, false);
  });
  const Outcome outcome = OpenSession(24h);
  EXPECT_EQ(outcome.exitCode, kExitOk) << outcome.err;
  EXPECT_EQ(outcome.err.find("morvakinctl:"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace mvk::cli
