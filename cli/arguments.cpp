/*
 * Splits command-line words into flags, valued options, positional words and the simulate setting.
 * ParseArguments walks the words once. Forms of --simulate go to ParseCommandLine, known flags go
 * into flags, and known value options take the text after '=' or the word that follows. A word not
 * starting with "--", or a bare "--", becomes a positional word. Value and Given read the result
 * afterwards, and ParseNumber checks numeric option text against a range.
 */
#include "cli/arguments.h"

#include <QStringList>

#include <charconv>

namespace mvk::cli {
namespace {

// Options that need a value; a name in neither set is rejected as unknown.
const std::set<std::string> kValueOptions = {
    "profile", "effect",      "brightness", "speed", "direction", "colour",
    "multi",   "report-rate", "key",        "send",  "mouse",     "macro",
    "loops",   "media",       "function",   "name",  "events",
};
// Written as --name=x a flag falls through to the value check and is rejected as an unknown
// option.
const std::set<std::string> kFlagOptions = {"help", "version", "trace", "json",
                                            "yes",  "default", "disable"};

bool IsSimulate(const std::string& argument) {
  return argument == "--simulate" || argument.starts_with("--simulate=");
}

}  // namespace

std::optional<std::string> Arguments::Value(const std::string& option) const {
  const auto found = values.find(option);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

std::set<std::string> Arguments::Given() const {
  std::set<std::string> given = flags;
  for (const auto& entry : values) given.insert(entry.first);
  if (simulate.enabled) given.insert("simulate");
  return given;
}

std::optional<Arguments> ParseArguments(const std::vector<std::string>& arguments,
                                        std::string& error) {
  Arguments result;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (IsSimulate(argument)) {
      // The program's own reading of the option, so that both agree.
      result.simulate = ParseCommandLine({QString::fromStdString(argument)}).simulate;
      continue;
    }
    if (argument == "-h") {
      result.flags.insert("help");
      continue;
    }
    // A bare "--" and single-dash words such as "-5" are kept as positional words.
    if (!argument.starts_with("--") || argument.size() == 2) {
      result.words.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    // For "--speed=3", equals is 7 and the name is the 5 characters from index 2, "speed"; with no
    // '=', npos takes the rest of the word.
    const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
    if (kFlagOptions.contains(name) && equals == std::string::npos) {
      result.flags.insert(name);
      continue;
    }
    if (!kValueOptions.contains(name)) {
      error = "unknown option " + argument;
      return std::nullopt;
    }
    // A repeated value option is an error rather than letting the later one win.
    if (result.values.contains(name)) {
      error = "option --" + name + " given twice";
      return std::nullopt;
    }
    if (equals != std::string::npos) {
      result.values[name] = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
      result.values[name] = arguments[++i];
    } else {
      error = "option --" + name + " needs a value";
      return std::nullopt;
    }
  }
  return result;
}

std::optional<int> ParseNumber(const std::string& text, int low, int high) {
  int number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, number);
  // from_chars skips no whitespace and takes no '+', and stop != end rejects trailing text, so
  // "12a" and " 12" fail; a value too large for int sets failure.
  if (text.empty() || failure != std::errc() || stop != end || number < low || number > high) {
    return std::nullopt;
  }
  return number;
}

}  // namespace mvk::cli
