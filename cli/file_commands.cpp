// Configuration files and the keyboard: reading the keyboard into a file,
// applying a file to it, and checking a file.
#include <QJsonObject>
#include <QString>

#include <memory>
#include <mutex>
#include <system_error>

#include "cli/commands.h"
#include "cli/config_files.h"
#include "cli/exit_codes.h"
#include "cli/output.h"
#include "model/apply.h"
#include "model/settings_block.h"
#include "storage/keyboard_reload.h"

namespace mvk::cli {
namespace {

namespace fs = std::filesystem;

// A path with no folder part, such as "out.json", is checked against the current directory; an
// error from the check counts as no folder.
bool FolderExists(const fs::path& file) {
  std::error_code error;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  return fs::is_directory(folder, error);
}

std::string DefaultMatrixNotice(const Tool& tool) {
  return tool.Names().Text("MAIN_DEFAULT_MATRIX_PROMPT");
}

}  // namespace

// The folder is checked before the keyboard is opened, so a bad path fails with kExitBadFile
// without touching the device.
int RunRead(Tool& tool) {
  const fs::path path = tool.Positional(0);
  if (!FolderExists(path)) {
    return Fail(kExitBadFile, path.string() + ": its folder does not exist");
  }
  int status = kExitOk;
  KeyboardSession* keyboard = tool.Keyboard(status);
  // Keyboard sets status when it cannot provide a session, and that status is returned unchanged.
  if (!keyboard) return status;
  const KeyMatrix defaults = keyboard->ReadDefaultMatrix(DefaultMatrixNotice(tool));
  KeyboardSource source{
      keyboard->Link(), defaults,
      QString::fromStdString(tool.Names().Text("MACRO_NEW_PREFIX")).toStdU16String()};
  if (!ReadKeyboardToFile(path, source)) {
    return keyboard->Failure("the keyboard's key maps and macros could not be read into " +
                             path.string());
  }
  return kExitOk;
}

// The file is loaded and checked first, so a bad file returns its status before any keyboard
// access.
int RunApply(Tool& tool) {
  const fs::path path = tool.Positional(0);
  auto config = std::make_unique<ToolConfig>();
  if (const int status = LoadConfig(path, tool.Names(), config->state.working)) return status;

  int status = kExitOk;
  KeyboardSession* keyboard = tool.Keyboard(status);
  if (!keyboard) return status;
  KeyboardLink& link = keyboard->Link();
  const KeyMatrix defaults = keyboard->ReadDefaultMatrix(DefaultMatrixNotice(tool));
  // A failed read of the macro memory size stops the apply before anything is written.
  if (const int result = ReadMacroCapacity(link); result != kResultOk) {
    return keyboard->Failure(result, "the keyboard's macro memory size could not be read");
  }
  StandardErrorPrompts prompts(tool.Names());
  const int result = ApplyKeyMaps(config->state, link, defaults, 0, true, prompts);
  // Macros that do not fit count as a fault of the file, so this returns kExitBadFile without
  // going through the keyboard's Failure.
  if (result == kResultNoMacroSpace) {
    return kExitBadFile;
  }
  if (result != kResultOk) {
    return keyboard->Failure(result, "the configuration was not fully written to the keyboard");
  }
  return kExitOk;
}

// In JSON mode a verdict is printed for valid and invalid files alike; in text mode only a valid
// file prints to standard output.
int RunValidate(Tool& tool) {
  const fs::path path = tool.Positional(0);
  const auto problem = ConfigFileProblem(path, tool.Names());
  if (tool.Json()) {
    QJsonObject verdict{{"file", QString::fromStdString(path.string())}, {"valid", !problem}};
    if (problem) verdict["reason"] = QString::fromStdString(*problem);
    PrintJson(verdict);
  } else if (!problem) {
    PrintLine(path.string() + ": valid");
  }
  // A bad file is a failure like any other: its reason goes to standard error.
  return problem ? Fail(kExitBadFile, path.string() + ": invalid: " + *problem) : kExitOk;
}

}  // namespace mvk::cli
