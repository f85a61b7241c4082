// The platform plugin the program asks Qt for, by session.
#include "ui/desktop_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace mvk {
namespace {

// One row of the table: the name gtest uses for the case, the variables to set, and the string
// PreferredPlatformPlugin must return. An empty QString is expected for the X11 session, for the
// session with no session type, and for both cases where QT_QPA_PLATFORM is already set.
struct SessionCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> environment;
  QString expected;
};

class PreferredPlatformTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(PreferredPlatformTest, PrefersX11InWaylandSessionsUnlessTheUserChose) {
  QProcessEnvironment environment;
  // The environment starts empty instead of copying the test process's own, so the function sees
  // only the case's variables.
  for (const auto& [name, value] : GetParam().environment) environment.insert(name, value);
  EXPECT_EQ(PreferredPlatformPlugin(environment), GetParam().expected);
}

// The Wayland cases expect "xcb;wayland", a Qt platform list tried in order, so xcb comes first
// and wayland is the fallback. WAYLAND_DISPLAY alone is enough to get this list. Any
// QT_QPA_PLATFORM value, even offscreen, yields the empty string. The last argument names each
// instance after its name field, so every name must be unique.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PreferredPlatformTest,
    ::testing::Values(
        SessionCase{"X11Session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {}},
        SessionCase{"NoSessionType", {{"DISPLAY", ":0"}}, {}},
        SessionCase{"WaylandSession",
                    {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"},
                     {"DISPLAY", ":0"}},
                    "xcb;wayland"},
        SessionCase{"WaylandDisplayOnly", {{"WAYLAND_DISPLAY", "wayland-0"}}, "xcb;wayland"},
        SessionCase{"UserChoseWayland",
                    {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"},
                     {"QT_QPA_PLATFORM", "wayland"}},
                    {}},
        SessionCase{"UserChoseOffscreen",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "offscreen"}},
                    {}}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mvk
