// Benchmarks of the console: how fast typed answers go through the line
// editor, and how much CPU the real program uses while it waits at the menu
// and for every key typed, against cat echoing the same keys in the same run.
// With QUORVEL_BENCH_SHORT set (as CI runs them) the tmux benchmarks type
// fewer keys and wait less. QUORVEL_BENCH_BINARY names another build of the
// program to measure instead (a baseline).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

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

bool shortMode() { return std::getenv("QUORVEL_BENCH_SHORT") != nullptr; }

double cpuSeconds(int pid) { return processCpuSeconds(pid); }

// cat in raw mode: it reads and echoes every key, the least a program that
// answers a key can do.
double catCpuPerKey(const std::filesystem::path& dir, const std::vector<std::string>& keys) {
  TmuxSession cat("sh -c 'stty raw -echo; exec cat'", dir.string(), 80, 25);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return cpuPerKey(cat, keys, 2);
}

// At the student-number prompt of a new class: letters typed (which are
// echoed) or arrows (which are decoded and ignored), µs of CPU per key for
// the program and for cat, in an 80 x 25 window or a large one. Target: a
// letter at most 1.5 times cat. Medians of three runs.
void BM_CpuPerTypedKey(benchmark::State& state) {
  if (!tmuxAvailable()) {
    state.SkipWithError("tmux is not installed");
    return;
  }
  const bool arrows = state.range(0) == 1;
  const bool large = state.range(1) == 1;
  const int columns = large ? 240 : 80;
  const int rows = large ? 70 : 25;
  const int count = shortMode() ? 60 : 240;
  std::vector<std::string> keys;
  keys.reserve(count);
  for (int i = 0; i < count; ++i) keys.push_back(arrows ? (i % 2 ? "Down" : "Up") : "-l x");
  auto dir =
      std::filesystem::temp_directory_path() / ("quorvel-bench-keys-" + std::to_string(getpid()));
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    double program = 0;
    {
      TmuxSession session(programToMeasure(), dir.string(), columns, rows);
      if (!session.startNewClass(1) || !session.waitFor("STUDENT # ?")) {
        std::fprintf(stderr, "%s\n", session.capture().c_str());
        state.SkipWithError("the student-number prompt did not come");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      program = cpuPerKey(session, keys, 2);
    }
    const double cat = catCpuPerKey(dir, keys);
    state.counters["program_us_per_key"] = program * 1e6;
    state.counters["cat_us_per_key"] = cat * 1e6;
    state.counters["ratio_to_cat"] = cat > 0 ? program / cat : 0;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CpuPerTypedKey)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->ArgNames({"arrows", "large"})
    ->Iterations(1)
    ->Repetitions(tmuxRepetitions())
    ->Unit(benchmark::kMillisecond);

// Target: under 1% of one core while the program waits at the main menu.
void BM_IdleAtMainMenu(benchmark::State& state) {
  if (!tmuxAvailable()) {
    state.SkipWithError("tmux is not installed");
    return;
  }
  auto dir = std::filesystem::temp_directory_path() / "quorvel-bench-idle";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    TmuxSession session(programToMeasure(), dir.string(), 80, 25);
    session.reachMainMenu();
    int pid = session.programPid();
    const int seconds = shortMode() ? 2 : 10;
    double before = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double used = cpuSeconds(pid) - before;
    state.counters["cpu_percent_of_one_core"] = used / seconds * 100;
    session.send("Escape");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_IdleAtMainMenu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorvel
