/*
 * Tests DeniedNodeNotice::Update, which takes the nodes found denied at a given time and returns
 * those to report. Each row replays its searches against a new notice. A node is told once when it
 * has stayed denied for two seconds (1999 ms stays silent, 2000 ms tells) and is not told again
 * while it stays denied. Once it drops out and comes back, it starts a new grace: in the third row
 * it is seen again at 3000 ms and told at 5000 ms.
 */
#include "device/denied_nodes.h"

#include <gtest/gtest.h>

namespace mvk {
namespace {

using namespace std::chrono_literals;
using Nodes = std::vector<std::string>;

// One search after another, at the times given, with what each found denied.
struct Step {
  // Offset from the common start, not an absolute time.
  std::chrono::milliseconds at;
  Nodes denied;
  Nodes told;
};

TEST(DeniedNodeNotice, TellsANodeOnceWhenItStaysClosedPastTheGrace) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      {"rights arrive within the grace",
       {{0ms, {"/dev/hidraw3"}, {}}, {1999ms, {"/dev/hidraw3"}, {}}, {2100ms, {}, {}}}},
      {"told once, not again while it stays closed",
       {{0ms, {"/dev/hidraw3"}, {}},
        {2000ms, {"/dev/hidraw3"}, {"/dev/hidraw3"}},
        {3000ms, {"/dev/hidraw3"}, {}},
        {9000ms, {"/dev/hidraw3"}, {}}}},
      {"told again after it went away and came back",
       {{0ms, {"/dev/hidraw3"}, {}},
        {2000ms, {"/dev/hidraw3"}, {"/dev/hidraw3"}},
        {2500ms, {}, {}},
        {3000ms, {"/dev/hidraw3"}, {}},
        {5000ms, {"/dev/hidraw3"}, {"/dev/hidraw3"}}}},
      {"each node on its own clock",
       {{0ms, {"/dev/hidraw3"}, {}},
        {1000ms, {"/dev/hidraw3", "/dev/hidraw4"}, {}},
        {2000ms, {"/dev/hidraw3", "/dev/hidraw4"}, {"/dev/hidraw3"}},
        {3000ms, {"/dev/hidraw3", "/dev/hidraw4"}, {"/dev/hidraw4"}}}},
  };
  // Times are built from a fixed point rather than read from the clock, so each step falls exactly
  // at its offset.
  const auto start = DeniedNodeNotice::Clock::time_point{} + 1h;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new notice per row keeps one row's clocks out of the next.
    DeniedNodeNotice notice;
    for (const Step& step : row.steps) {
      // The streamed count names the step that failed.
      EXPECT_EQ(notice.Update(step.denied, start + step.at), step.told) << step.at.count();
    }
  }
}

}  // namespace
}  // namespace mvk
