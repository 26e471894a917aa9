// Benchmarks of the console: how fast typed answers go through the line
// editor, and how much CPU the real program uses while it waits at the menu
// and for every key typed, against cat echoing the same keys in the same run.
// With QUORVEL_BENCH_SHORT set (as CI runs them) the tmux benchmarks type
// fewer keys and wait less.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "console/headless.h"
#include "pgrades/grade_test_fixture.h"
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

// CPU seconds (user + system) the process has used so far, to the
// nanosecond where the system keeps a CPU clock per process.
double cpuSeconds(int pid) {
  clockid_t clock;
  timespec ts{};
  if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &ts) == 0)
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The program under test: QUORVEL_BENCH_BINARY names another build of it
// (to measure a baseline), otherwise the one built here.
std::string programUnderTest() {
  const char* other = std::getenv("QUORVEL_BENCH_BINARY");
  return other && *other ? other : QUORVEL_BINARY;
}

// Types `keys` one by one (each a tmux key name) into `session` as a user
// would, a little apart, and returns the CPU seconds the program used per key.
double cpuPerKey(TmuxSession& session, const std::vector<std::string>& keys) {
  const int pid = session.programPid();
  const double before = cpuSeconds(pid);
  for (const std::string& key : keys) {
    session.send(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last keys are answered
  return (cpuSeconds(pid) - before) / static_cast<double>(keys.size());
}

// cat in raw mode: it reads and echoes every key, the least a program that
// answers a key can do.
double catCpuPerKey(const std::filesystem::path& dir, const std::vector<std::string>& keys) {
  TmuxSession cat("sh -c 'stty raw -echo; exec cat'", dir.string(), 80, 25);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return cpuPerKey(cat, keys);
}

// At the student-number prompt of a new class: letters typed (which are
// echoed) or arrows (which are decoded and ignored), µs of CPU per key for
// the program and for cat, in an 80 x 25 window or a large one.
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
  for (int i = 0; i < count; ++i) keys.push_back(arrows ? (i % 2 ? "Down" : "Up") : "-l x");
  auto dir =
      std::filesystem::temp_directory_path() / ("quorvel-bench-keys-" + std::to_string(getpid()));
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    double program = 0;
    {
      TmuxSession session(programUnderTest(), dir.string(), columns, rows);
      session.waitFor("<strike any key when ready>");
      session.send("Enter");
      session.waitFor("TOUCH THE KEY");
      session.send("0");
      session.waitFor("are you sure");
      session.send("y");
      if (!session.waitFor("CLASS (1-7)"))
        std::fprintf(stderr, "no %s:\n%s\n", "CLASS (1-7)", session.capture().c_str());
      session.send("1 Enter");
      if (!session.waitFor("STUDENT # ?")) {
        state.SkipWithError("the student-number prompt did not come");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      program = cpuPerKey(session, keys);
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
    ->Unit(benchmark::kMillisecond);

// The CPU the real program spends on a grade sheet of 50 students with 25
// columns, printed to its folder of printouts, in an 80 x 25 window: from
// the key that starts it to Menu B again.
void BM_GradeSheetCpuInTmux(benchmark::State& state) {
  if (!tmuxAvailable()) {
    state.SkipWithError("tmux is not installed");
    return;
  }
  auto dir =
      std::filesystem::temp_directory_path() / ("quorvel-bench-sheet-" + std::to_string(getpid()));
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
      const auto previous = std::filesystem::current_path();
      std::filesystem::current_path(dir);
      fixture::writeClass(4, fixture::generatedNames(50));
      std::vector<std::string> headings;
      for (int k = 0; k < 25; ++k)
        headings.push_back(fixture::entry("9/" + std::to_string(k + 2), 'T', std::nullopt, 10));
      fixture::setHeadings(4, 1, headings);
      for (int line = 1; line <= 50; ++line) {
        std::vector<std::string> entries;
        for (int k = 0; k < 25; ++k)
          entries.push_back(
              fixture::entry("9/" + std::to_string(k + 2), 'T', 50 + (line + k) % 50, 10));
        fixture::setEntries(4, line, 1, entries, 75);
      }
      std::filesystem::current_path(previous);
    }
    TmuxSession session(programUnderTest(), dir.string(), 80, 25);
    // Menus discard keys typed before they are up: each key waits for its
    // screen and a moment more.
    bool reached = true;
    auto step = [&](const char* text, const char* keys) {
      reached = reached && session.waitFor(text);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      session.send(keys);
    };
    step("<strike any key when ready>", "Enter");
    step("TOUCH THE KEY", "7");
    step("MENU A", "1");
    step("CLASS (1-7)", "4 Enter");
    step("MENU B", "3");
    step("WORKSHEET", "n");
    step("SUPPRESS", "n");
    if (!reached || !session.waitFor("SET PRINTER")) {
      state.SkipWithError("the printer prompt did not come");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int pid = session.programPid();
    const double before = cpuSeconds(pid);
    session.send("p");
    session.waitFor("MENU B");
    state.counters["program_ms_cpu"] = (cpuSeconds(pid) - before) * 1e3;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GradeSheetCpuInTmux)->Iterations(1)->Unit(benchmark::kMillisecond);

// Target: under 1% of one core while the program waits at the main menu.
void BM_IdleAtMainMenu(benchmark::State& state) {
  if (!tmuxAvailable()) {
    state.SkipWithError("tmux is not installed");
    return;
  }
  auto dir = std::filesystem::temp_directory_path() / "quorvel-bench-idle";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    TmuxSession session(programUnderTest(), dir.string(), 80, 25);
    session.waitFor("<strike any key when ready>");
    session.send("Enter");
    session.waitFor("TOUCH THE KEY");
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
