// Benchmark of the seating chart of a full class of 50 in 7 columns and 8
// rows on the headless console, with the repaints and printer sends it costs
// (see tests/printout_watch.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "seatc2/seating_chart.h"
#include "tests/printout_watch.h"
#include "tests/record_bytes.h"

namespace quorvel {
namespace {

void BM_SeatingChart(benchmark::State& state) {
  auto dir =
      std::filesystem::temp_directory_path() / ("quorvel-bench-seats-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::vector<Pupil> pupils;
  for (int i = 1; i <= 50; ++i) {
    Pupil p;
    p.number = std::to_string(10000 + i);
    p.name = "STUDENT" + std::to_string(i) + ",ANN";
    p.slot = i + 1;
    pupils.push_back(p);
  }
  writeFileBytes("CLASS4.GDS", rosterBytes(pupils));
  writeCounts(4, 50, 51);
  runPrintout(
      state, [](HeadlessTerminal& keys) { keys.type("4\r").type("7\r").type("8\r").type(" "); },
      [](Console& con) { runSeatingChart(con); });
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SeatingChart)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
