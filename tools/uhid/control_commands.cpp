#include "tools/uhid/control_commands.h"

#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace mvk::uhid {
namespace {

constexpr int kMaxAfter = 1'000'000;
constexpr int kMaxIntervalMs = 60'000;

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) {
      break;
    }
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

std::optional<uint16_t> ParseUsage(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

std::optional<Command> Simple(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, Action>, 5> kSimple{{
      {"plug", Action::Plug},
      {"unplug", Action::Unplug},
      {"replug", Action::Replug},
      {"reset", Action::Reset},
      {"quit", Action::Quit},
  }};
  for (const auto& [name, action] : kSimple) {
    if (word == name) {
      return Command{.action = action};
    }
  }
  return std::nullopt;
}

// A fault by name, after the count of packets given (none: at once).
std::optional<Command> FaultCommand(std::string_view name, std::optional<std::string_view> after) {
  const auto fault = FaultByName(name);
  const auto count = after ? ParseCount(*after, kMaxAfter) : std::optional(0);
  if (!fault || !count) {
    return std::nullopt;
  }
  return Command{.action = Action::Fault, .fault = *fault, .after = *count};
}

std::optional<Command> WithArguments(const std::vector<std::string_view>& words) {
  const std::string_view verb = words[0];
  if (verb == "event" && words.size() == 2) {
    const auto usage = ParseUsage(words[1]);
    return usage ? std::optional(Command{.action = Action::Event, .usage = *usage}) : std::nullopt;
  }
  if (verb == "typing" && words.size() == 2) {
    const auto interval = ParseCount(words[1], kMaxIntervalMs);
    return interval ? std::optional(Command{.action = Action::Typing, .intervalMs = *interval})
                    : std::nullopt;
  }
  if (verb == "fault" && (words.size() == 2 || words.size() == 3)) {
    return FaultCommand(words[1], words.size() == 3 ? std::optional(words[2]) : std::nullopt);
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseCount(std::string_view text, int max) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > max) {
    return std::nullopt;
  }
  return value;
}

std::optional<sim::Fault> FaultByName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, sim::Fault>, 8> kFaults{{
      {"none", sim::Fault::None},
      {"no-reply", sim::Fault::NoReply},
      {"late-reply", sim::Fault::LateReply},
      {"refused", sim::Fault::Refused},
      {"failed", sim::Fault::Failed},
      {"write-fails", sim::Fault::WriteFails},
      {"unplug", sim::Fault::Unplug},
      {"garbage", sim::Fault::Garbage},
  }};
  for (const auto& [known, fault] : kFaults) {
    if (name == known) {
      return fault;
    }
  }
  return std::nullopt;
}

std::optional<Command> ParseFaultOption(std::string_view value) {
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) {
    return FaultCommand(value, std::nullopt);
  }
  return FaultCommand(value.substr(0, colon), value.substr(colon + 1));
}

std::optional<Command> ParseCommand(std::string_view line, std::string& error) {
  const std::vector<std::string_view> words = Words(line);
  if (words.empty()) {
    error = "empty command";
    return std::nullopt;
  }
  auto command = words.size() == 1 ? Simple(words[0]) : std::nullopt;
  if (!command) {
    command = WithArguments(words);
  }
  if (!command) {
    error = "unknown command or bad argument: " + std::string(line);
  }
  return command;
}

}  // namespace mvk::uhid
