// The measures taken on a real (virtual) X server from outside the
// programs, printed after the benchmark table:
//  - start-up: from starting the program (simulated keyboard, first attach,
//    so the window comes up) to the first frame of its window, against a
//    bare Qt dialog that shows the same face picture; the median of several
//    starts of each, taken in turns;
//  - the processor share of the running program with its window shown, the
//    light view on and the simulated keyboard's animated factory effect,
//    from /proc over a stretch of wall time; the drawn frames per second
//    show that the animation ran.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "app/app_paths.h"
#include "bench/screen/child_process.h"
#include "bench/screen/window_watcher.h"
#include "bench/screen/x_server.h"
#include "platform/ini_file.h"
#include "storage/config_folder.h"
#include "storage/lighting_mode_store.h"

namespace mvk::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kDefaultStarts = 7;
constexpr double kDefaultSampleSeconds = 10;
constexpr std::chrono::seconds kFirstFrameLimit{30};
// The window's own start-up work (the attach, the first paints) is over
// before the processor time is sampled.
constexpr std::chrono::seconds kSettle{2};
constexpr double kStartupGoal = 2.0;
constexpr double kCpuGoalPercent = 1.0;

struct Options {
  int starts = kDefaultStarts;
  double sampleSeconds = kDefaultSampleSeconds;
};

const fs::path kBuildDir = MORVAKIN_BUILD_DIR;

// HOME and the per-user folders of one run of a program, fresh each time,
// so every start of ours is a first start with a first attach.
class ProgramHome {
 public:
  std::map<std::string, std::string> Environment(const std::string& display) const {
    const fs::path root = dir_.path().toStdString();
    return {{"HOME", root / "home"},
            {"XDG_CONFIG_HOME", root / "config"},
            {"XDG_DATA_HOME", root / "data"},
            {"XDG_RUNTIME_DIR", root / "run"},
            {"DISPLAY", display},
            {"QT_QPA_PLATFORM", "xcb"}};
  }
  bool Prepare() const {
    std::error_code error;
    for (const char* folder : {"home", "config", "data", "run"}) {
      const fs::path path = fs::path(dir_.path().toStdString()) / folder;
      fs::create_directories(path, error);
      fs::permissions(path, fs::perms::owner_all, error);
    }
    return dir_.isValid() && !error;
  }
  // The light view switched on, as a user left it at the last run.
  bool SwitchLightViewOn() const {
    const AppPaths paths = BuildAppPaths(kBuildDir / "morvakin");
    const LightingModeStore store(
        ConfigFolder{ConfigFolderIn(fs::path(dir_.path().toStdString()) / "data"),
                     UserModeTemplatePath(paths.UserColourBase)});
    return store.WriteLightView(true);
  }

 private:
  QTemporaryDir dir_;
};

std::optional<double> MillisecondsToFirstFrame(WindowWatcher& watcher, ChildProcess& program) {
  if (!program.Valid()) return std::nullopt;
  const auto frame = watcher.WaitForFirstFrame(program, program.Started() + kFirstFrameLimit);
  if (!frame) return std::nullopt;
  return std::chrono::duration<double, std::milli>(*frame - program.Started()).count();
}

std::optional<double> ProgramStartup(WindowWatcher& watcher, const std::string& display) {
  ProgramHome home;
  if (!home.Prepare()) return std::nullopt;
  ChildProcess program((kBuildDir / "morvakin").string(), {"--simulate"},
                       home.Environment(display));
  return MillisecondsToFirstFrame(watcher, program);
}

std::optional<double> DialogStartup(WindowWatcher& watcher, const std::string& display,
                                    const fs::path& face) {
  ProgramHome home;
  if (!home.Prepare()) return std::nullopt;
  ChildProcess dialog((kBuildDir / "bench/morvakin_face_dialog").string(), {face.string()},
                      home.Environment(display));
  return MillisecondsToFirstFrame(watcher, dialog);
}

// The face picture of the main window, as its skin file names it.
fs::path FacePicture() {
  const AppPaths paths = BuildAppPaths(kBuildDir / "morvakin");
  const auto name = CIniFile(paths.MainIni).GetString(u"SCREEN", u"Main", u"");
  return paths.SkinFolder / fs::path(name.value_or(u""));
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool MeasureStartup(WindowWatcher& watcher, const std::string& display, int starts) {
  const fs::path face = FacePicture();
  std::vector<double> program;
  std::vector<double> dialog;
  // In turns, so that a busy stretch of the machine falls on both.
  for (int run = 0; run < starts; ++run) {
    const auto programMs = ProgramStartup(watcher, display);
    const auto dialogMs = DialogStartup(watcher, display, face);
    if (!programMs || !dialogMs) {
      std::fprintf(stderr, "screen bench: the %s did not draw its window within %lld s\n",
                   programMs ? "bare dialog" : "program",
                   static_cast<long long>(kFirstFrameLimit.count()));
      return false;
    }
    program.push_back(*programMs);
    dialog.push_back(*dialogMs);
  }
  const double programMedian = Median(program);
  const double dialogMedian = Median(dialog);
  std::printf("Start-up to the first frame (median of %d): morvakin %.0f ms (%.0f to %.0f), "
              "bare dialog %.0f ms (%.0f to %.0f): %.2f x (goal at most %.0f x)\n",
              starts, programMedian, *std::ranges::min_element(program),
              *std::ranges::max_element(program), dialogMedian, *std::ranges::min_element(dialog),
              *std::ranges::max_element(dialog), programMedian / dialogMedian, kStartupGoal);
  return true;
}

bool MeasureAnimatedLightView(WindowWatcher& watcher, XServer& server, double sampleSeconds) {
  ProgramHome home;
  if (!home.Prepare() || !home.SwitchLightViewOn()) {
    std::fprintf(stderr, "screen bench: cannot prepare the program's home folder\n");
    return false;
  }
  ChildProcess program((kBuildDir / "morvakin").string(), {"--simulate"},
                       home.Environment(server.Display()));
  if (!MillisecondsToFirstFrame(watcher, program)) {
    std::fprintf(stderr, "screen bench: the program did not draw its window\n");
    return false;
  }
  watcher.CountFrames(Clock::now() + kSettle);
  const auto sample = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(sampleSeconds));
  const auto programStart = program.CpuSeconds();
  const auto serverStart = server.Process().CpuSeconds();
  const auto start = Clock::now();
  const int frames = watcher.CountFrames(start + sample);
  const auto programEnd = program.CpuSeconds();
  const auto serverEnd = server.Process().CpuSeconds();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  if (!programStart || !programEnd || !serverStart || !serverEnd) {
    std::fprintf(stderr, "screen bench: the program or the X server ended during the sample\n");
    return false;
  }
  std::printf("Window shown, light view on, effect 1 animating, over %.0f s: morvakin %.2f%% of "
              "one core (goal at most %.0f%%), the X server %.2f%%; %.1f frames/s\n",
              wall, 100 * (*programEnd - *programStart) / wall, kCpuGoalPercent,
              100 * (*serverEnd - *serverStart) / wall, frames / wall);
  return true;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help") {
      std::printf("usage: morvakin_screen_bench [--starts N] [--sample-seconds S]\n"
                  "Starts its own virtual X server and measures the program's start-up to\n"
                  "its first frame against a bare dialog, and its processor share while\n"
                  "the light view animates, from outside the programs.\n");
      std::exit(0);
    }
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (argument == "--starts") {
      options.starts = std::atoi(value.c_str());
    } else if (argument == "--sample-seconds") {
      options.sampleSeconds = std::atof(value.c_str());
    } else {
      return std::nullopt;
    }
  }
  if (options.starts < 1 || options.sampleSeconds <= 0) return std::nullopt;
  return options;
}

int Run(const Options& options) {
  XServer server;
  if (server.Display().empty()) {
    std::fprintf(stderr, "screen bench: the virtual X server (Xvfb) did not start\n");
    return 1;
  }
  WindowWatcher watcher(server.Display());
  if (!watcher.Valid()) {
    std::fprintf(stderr, "screen bench: cannot watch windows on %s (no damage extension?)\n",
                 server.Display().c_str());
    return 1;
  }
  if (!MeasureStartup(watcher, server.Display(), options.starts)) return 1;
  return MeasureAnimatedLightView(watcher, server, options.sampleSeconds) ? 0 : 1;
}

}  // namespace
}  // namespace mvk::bench

int main(int argc, char** argv) {
  const auto options = mvk::bench::ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "morvakin_screen_bench: bad arguments (see --help)\n");
    return 2;
  }
  return mvk::bench::Run(*options);
}
