// morvakin_soak [CYCLES]: pulls the simulated keyboard and plugs it in again
// CYCLES times (1000 by default) while the device threads run as in the
// program, then prints the open descriptors, threads and resident memory
// before and after. Exit status 1 when a cycle was not seen through.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/soak/soak_rig.h"

namespace {

void PrintFigures(const char* when, const mvk::soak::ProcessFigures& figures) {
  std::printf("%-7s fds %zu  threads %zu  rss %zu kB\n", when, figures.openFds, figures.threads,
              figures.residentKb);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  const long cycles = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  if (cycles <= 0) {
    std::fprintf(stderr, "usage: morvakin_soak [CYCLES]\n");
    return 2;
  }
  mvk::soak::SoakRig rig;
  if (!rig.Started(20s)) {
    std::fprintf(stderr, "morvakin_soak: the keyboard was never attached\n");
    return 1;
  }
  // One cycle first, so that what a first unplug sets up once is not
  // counted as growth.
  if (!rig.Cycle(20s)) {
    std::fprintf(stderr, "morvakin_soak: the first cycle was not seen through\n");
    return 1;
  }
  const mvk::soak::ProcessFigures before = mvk::soak::MeasureProcess();
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < cycles; ++i) {
    if (!rig.Cycle(20s)) {
      std::fprintf(stderr, "morvakin_soak: cycle %ld was not seen through\n", i + 1);
      return 1;
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const mvk::soak::ProcessFigures after = mvk::soak::MeasureProcess();
  std::printf("%ld unplug/replug cycles in %.1f s\n", cycles,
              std::chrono::duration<double>(elapsed).count());
  PrintFigures("before", before);
  PrintFigures("after", after);
  return 0;
}
