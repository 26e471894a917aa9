// Start-up as a teacher feels it, against a plain ncursesw program (built
// beside the benchmarks) showing the same screen, both in tmux in the same
// run: the CPU the program uses until its first screen is up, and its
// resident memory at the main menu.
//
// Targets: CPU to the first screen at most 1.2 times the plain program's;
// resident memory at the main menu within 1 MB of it. Medians of three runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/tmux_session.h"

namespace quorvel {
namespace {

// The resident memory of process `pid` in MB (VmRSS).
double residentMb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// A screen as the plain program is to show it: the captured text, trailing
// blank lines dropped.
void writeScreen(const std::filesystem::path& file, std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::ofstream(file) << text << "\n";
}

struct Figures {
  double cpuMs = 0;       // to the first screen
  double residentMb = 0;  // at the screen shown
};

// The plain program showing `screenFile`, whose line `marker` shows it is up.
bool plainProgram(const std::filesystem::path& dir, const std::filesystem::path& screenFile,
                  const std::string& marker, Figures& figures) {
  TmuxSession session(std::string(QUORVEL_PLAIN_CURSES) + " " + screenFile.string(), dir.string(),
                      80, 25);
  if (!session.waitFor(marker)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int pid = session.programPid();
  figures = {processCpuSeconds(pid) * 1e3, residentMb(pid)};
  session.send("q");
  return true;
}

void BM_StartUpAgainstPlainCurses(benchmark::State& state) {
  if (!tmuxAvailable()) {
    state.SkipWithError("tmux is not installed");
    return;
  }
  const auto dir =
      std::filesystem::temp_directory_path() / ("quorvel-bench-start-" + std::to_string(getpid()));
  const std::string title = "<strike any key when ready>";
  const std::string menu = "TOUCH THE KEY OF YOUR CHOICE";
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Figures first, atMenu, plainFirst, plainMenu;
    {
      TmuxSession session(programToMeasure(), dir.string(), 80, 25);
      if (!session.waitFor(title)) {
        state.SkipWithError("the title screen did not come");
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const int pid = session.programPid();
      first = {processCpuSeconds(pid) * 1e3, residentMb(pid)};
      writeScreen(dir / "title.txt", session.capture());
      if (!session.reachMainMenu()) {
        state.SkipWithError("the main menu did not come");
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      atMenu = {processCpuSeconds(pid) * 1e3, residentMb(pid)};
      writeScreen(dir / "menu.txt", session.capture());
      session.send("Escape");
    }
    if (!plainProgram(dir, dir / "title.txt", title, plainFirst) ||
        !plainProgram(dir, dir / "menu.txt", menu, plainMenu)) {
      state.SkipWithError("the plain curses program did not show its screen");
      break;
    }
    state.counters["cpu_ms_to_first_screen"] = first.cpuMs;
    state.counters["plain_cpu_ms"] = plainFirst.cpuMs;
    state.counters["cpu_ratio"] = plainFirst.cpuMs > 0 ? first.cpuMs / plainFirst.cpuMs : 0;
    state.counters["rss_mb_at_menu"] = atMenu.residentMb;
    state.counters["plain_rss_mb"] = plainMenu.residentMb;
    state.counters["rss_mb_above_plain"] = atMenu.residentMb - plainMenu.residentMb;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartUpAgainstPlainCurses)
    ->Iterations(1)
    ->Repetitions(tmuxRepetitions())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
