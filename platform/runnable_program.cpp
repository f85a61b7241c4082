/*
 * Decides whether a file can be started as a program: it must be a regular file this process may
 * execute, beginning either with the ELF magic or with a "#!" line whose first word is an absolute
 * path to another file that passes the same execute check. The interpreter is checked one level
 * deep only.
 */
#include "platform/runnable_program.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <string>
#include <string_view>

namespace mvk {
namespace {

// The kernel reads at most this much of a "#!" line.
constexpr std::size_t kMaxInterpreterLine = 256;

bool MayExecute(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code overload makes a missing or unreadable file give false instead of throwing.
  return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

// The interpreter named by a "#!" line: its first word.
std::filesystem::path InterpreterOf(std::string_view line) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t start = line.find_first_not_of(kBlanks);
  // A blank line yields an empty path, which is not absolute, so the caller returns false.
  if (start == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(kBlanks, start);
  return std::filesystem::path(line.substr(start, end - start));
}

}  // namespace

bool IsRunnableProgram(const std::filesystem::path& program) {
  if (!MayExecute(program)) return false;
  std::ifstream file(program, std::ios::binary);
  std::array<char, 4> magic{};
  // A file shorter than four bytes fails here.
  if (!file.read(magic.data(), magic.size())) return false;
  if (std::string_view(magic.data(), magic.size()) == "\x7f" "ELF") return true;
  if (magic[0] != '#' || magic[1] != '!') return false;
  // The line is read again from byte 2, so it starts right after "#!".
  file.seekg(2);
  std::string line;
  std::getline(file, line);
  if (line.size() > kMaxInterpreterLine) return false;
  const std::filesystem::path interpreter = InterpreterOf(line);
  // A relative interpreter such as "sh" is rejected, even if one would be found on a search path.
  return interpreter.is_absolute() && MayExecute(interpreter);
}

}  // namespace mvk
