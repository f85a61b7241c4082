/*
 * Checks the uhid tool's control-line parser. Each known command and its arguments must decode to
 * the right action and fields, and malformed lines must fail with a message. The command-line
 * fault option must accept an optional count after a colon.
 */
#include <gtest/gtest.h>

#include "tools/uhid/control_commands.h"

namespace mvk::uhid {
namespace {

TEST(UhidControlCommands, ParsesEachCommand) {
  struct Case {
    const char* line;
    Action action;
    uint16_t usage = 0;
    sim::Fault fault = sim::Fault::None;
    int after = 0;
    int interval = 0;
  };
  // Fields left out keep their defaults, so "typing 0" expects the same values as a bare Typing
  // case. Event codes are read as hex with or without 0x, and leading spaces and a trailing
  // carriage return are ignored.
  const Case cases[] = {
      {"plug", Action::Plug},
      {"  unplug\r", Action::Unplug},
      {"replug", Action::Replug},
      {"reset", Action::Reset},
      {"quit", Action::Quit},
      {"event 0401", Action::Event, 0x0401},
      {"event 0x1811", Action::Event, 0x1811},
      {"fault late-reply", Action::Fault, 0, sim::Fault::LateReply},
      {"fault unplug 12", Action::Fault, 0, sim::Fault::Unplug, 12},
      {"fault none", Action::Fault, 0, sim::Fault::None},
      {"typing 25", Action::Typing, 0, sim::Fault::None, 0, 25},
      {"typing 0", Action::Typing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    const auto command = ParseCommand(c.line, error);
    ASSERT_TRUE(command) << error;
    EXPECT_EQ(command->action, c.action);
    EXPECT_EQ(command->usage, c.usage);
    EXPECT_EQ(command->fault, c.fault);
    EXPECT_EQ(command->after, c.after);
    EXPECT_EQ(command->intervalMs, c.interval);
  }
}

TEST(UhidControlCommands, RefusesWhatItDoesNotKnow) {
  // Covers extra words, missing arguments, an event code over four hex digits, bad hex, negative
  // or non-numeric counts, and a typing interval over 60000.
  for (const char* line : {"", "   ", "plugs", "plug now", "event", "event 10000", "event 0xZZ",
                           "event 12 13", "fault", "fault melt", "fault refused -1",
                           "fault refused 1x", "typing", "typing -5", "typing 60001"}) {
    SCOPED_TRACE(line);
    std::string error;
    EXPECT_FALSE(ParseCommand(line, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(UhidControlCommands, FaultOptionTakesAnOptionalCount) {
  const auto plain = ParseFaultOption("garbage");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->fault, sim::Fault::Garbage);
  EXPECT_EQ(plain->after, 0);
  const auto later = ParseFaultOption("write-fails:3");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->fault, sim::Fault::WriteFails);
  EXPECT_EQ(later->after, 3);
  // A colon with no count after it is refused rather than read as zero.
  EXPECT_FALSE(ParseFaultOption("write-fails:"));
  EXPECT_FALSE(ParseFaultOption("nothing"));
}

}  // namespace
}  // namespace mvk::uhid
