// The commands that steer morvakin-uhid while it runs, one a line on its
// control input, and the names of the faults it injects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/simulated_keyboard.h"

namespace mvk::uhid {

enum class Action { Plug, Unplug, Replug, Event, Reset, Fault, Typing, Quit };

struct Command {
  Action action = Action::Quit;
  uint16_t usage = 0;  // Event
  sim::Fault fault = sim::Fault::None;  // Fault
  int after = 0;        // Fault: packets that pass before it starts
  int intervalMs = 0;   // Typing: 0 stops it
};

// Nullopt for an unknown command or a bad argument; `error` says which.
std::optional<Command> ParseCommand(std::string_view line, std::string& error);

// "none", "no-reply", "late-reply", "refused", "failed", "write-fails",
// "unplug", "garbage".
std::optional<sim::Fault> FaultByName(std::string_view name);

// "KIND" or "KIND:AFTER", as --fault takes it.
std::optional<Command> ParseFaultOption(std::string_view value);

// A whole decimal number within [0, max]; nullopt otherwise.
std::optional<int> ParseCount(std::string_view text, int max);

}  // namespace mvk::uhid
