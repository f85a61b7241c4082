/*
 * Builds the keyboard access and the long-lived services the windows use. The simulate choice
 * decides whether a simulated keyboard exists; MakeHidBackend then picks hidraw or a simulated
 * backend with that keyboard plugged in. The constructor wires the device, the link, the
 * configuration, the folder and the mode store in member order. The default matrix is copied in
 * and out only under its own mutex.
 */
#include "app/program_services.h"

#include "platform/hidraw_backend.h"
#include "platform/user_folders.h"
#include "sim/simulated_keyboard.h"

namespace mvk {

// An empty memoryFile falls back to the default file, which is itself empty when there is no data
// home.
std::shared_ptr<sim::SimulatedKeyboard> MakeSimulatedKeyboard(const SimulateChoice& choice) {
  if (!choice.enabled) {
    return nullptr;
  }
  const auto file =
      choice.memoryFile.empty() ? DefaultSimulatedKeyboardFile() : choice.memoryFile;
  return std::make_shared<sim::SimulatedKeyboard>("keyboard", file);
}

// The keyboard is plugged in before the backend is handed out, so callers never see an empty
// simulated backend.
std::unique_ptr<HidBackend> MakeHidBackend(const std::shared_ptr<sim::SimulatedKeyboard>& keyboard) {
  if (!keyboard) {
    return std::make_unique<HidrawBackend>();
  }
  auto backend = std::make_unique<SimulatedHidBackend>();
  backend->Plug(keyboard);
  return backend;
}

ConfigFolder ProgramConfigFolder(const AppPaths& paths) {
  return {ConfigFolderIn(DataHome()), UserModeTemplatePath(paths.UserColourBase)};
}

// Outside the configuration folder: creating the file's folder must never
// create that folder before it has been seeded with the user mode files.
std::filesystem::path DefaultSimulatedKeyboardFile() {
  const auto dataHome = DataHome();
  if (dataHome.empty()) {
    return {};
  }
  return dataHome / "morvakin" / "simulated-keyboard.bin";
}

// Passes a null backend so that the second constructor builds one from the keyboard.
ProgramServices::ProgramServices(CMorvakinApp& app)
    : ProgramServices(app, nullptr, MakeSimulatedKeyboard(app.Simulate())) {}

// Members initialise in declaration order. backend_ comes before keyboard_, so MakeHidBackend
// still sees the keyboard before it is moved. keyboardDevice_ binds to *backend_, so the backend
// must already exist.
ProgramServices::ProgramServices(CMorvakinApp& app, std::unique_ptr<HidBackend> backend,
                                 std::shared_ptr<sim::SimulatedKeyboard> keyboard)
    : app_(app),
      backend_(backend ? std::move(backend) : MakeHidBackend(keyboard)),
      keyboard_(std::move(keyboard)),
      keyboardDevice_(*backend_),
      link_(keyboardDevice_),
      config_(app.ConfigLock, app.MacroLock),
      defaultMatrix_(BuiltInDefaultMatrix()),
      folder_(ProgramConfigFolder(app.Paths())),
      modeStore_(folder_),
      texts_(app.Paths().ResourceFolder) {
  link_.trace = app.Trace();
}

// The device is closed while the backend, which is declared earlier and so destroyed later, is
// still alive.
ProgramServices::~ProgramServices() { keyboardDevice_.Close(); }

// Gives nullptr for hidraw or any other backend that is not simulated.
SimulatedHidBackend* ProgramServices::SimulatedBackend() {
  return dynamic_cast<SimulatedHidBackend*>(backend_.get());
}

// Returns a copy so that no reference escapes the lock.
KeyMatrix ProgramServices::DefaultMatrix() const {
  std::lock_guard lock(defaultMatrixLock_);
  return defaultMatrix_;
}

void ProgramServices::SetDefaultMatrix(const KeyMatrix& matrix) {
  std::lock_guard lock(defaultMatrixLock_);
  defaultMatrix_ = matrix;
}

// Reads the settings again on every call, so a changed language applies without a restart.
int ProgramServices::LanguageIndex() { return mvk::LanguageIndex(app_.SettingsKey()); }

std::u16string ProgramServices::Text(std::string_view key) {
  return texts_.GetLangText(key, LanguageIndex());
}

}  // namespace mvk
