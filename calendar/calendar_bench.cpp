// Benchmark of the calendar printout of one year on the headless console,
// with the repaints and printer sends it costs (see tests/printout_watch.h).
#include <benchmark/benchmark.h>

#include "calendar/calendar.h"
#include "tests/printout_watch.h"

namespace quorvel {
namespace {

void BM_Calendar(benchmark::State& state) {
  runPrintout(
      state, [](HeadlessTerminal& keys) { keys.type("1995\r").type(" ").type("n"); },
      [](Console& con) { runCalendar(con); });
}
BENCHMARK(BM_Calendar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
