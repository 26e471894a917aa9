// Benchmarks of the console: how fast typed answers go through the line
// editor, and how much CPU the real program uses while it waits at the menu.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "console/headless.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

void BM_ReadItemKeys(benchmark::State& state) {
  const std::string line = "  SMITHERSON-WHITTAKER JONATHAN  \r";
  for (auto _ : state) {
    state.PauseTiming();
    HeadlessConsole h;
    for (int i = 0; i < 100; ++i) h.terminal.type(line);
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(h.con.keyboard.readItem("NAME ", true));
  }
  state.SetItemsProcessed(state.iterations() * 100 * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_ReadItemKeys)->Unit(benchmark::kMicrosecond);

// CPU seconds (user + system) the process has used so far.
double cpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Target: under 1% of one core while the program waits at the main menu.
void BM_IdleAtMainMenu(benchmark::State& state) {
  if (!tmuxAvailable()) {
    state.SkipWithError("tmux is not installed");
    return;
  }
  auto dir = std::filesystem::temp_directory_path() / "quorvel-bench-idle";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    TmuxSession session(QUORVEL_BINARY, dir.string(), 80, 25);
    session.waitFor("<strike any key when ready>");
    session.send("Enter");
    session.waitFor("TOUCH THE KEY");
    int pid = session.programPid();
    double before = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double used = cpuSeconds(pid) - before;
    state.counters["cpu_percent_of_one_core"] = used / 10 * 100;
    session.send("Escape");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IdleAtMainMenu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorvel
