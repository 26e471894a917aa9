// Benchmark of one test-statistics pass for the most scores it takes: the
// 200 scores typed on lines, the ranking, the statistics and the printed
// sheet with its bar chart, on the headless console.
#include <benchmark/benchmark.h>

#include <string>

#include "console/headless.h"
#include "roru/test_statistics.h"

namespace quorvel {
namespace {

// 200 scores from 0 to 60 in a scrambled order, 40 to a line.
std::string scoreLines() {
  std::string lines;
  for (int line = 0; line < 5; ++line) {
    for (int i = 0; i < 40; ++i) lines += std::to_string((line * 40 + i) * 37 % 61) + " ";
    lines += "\r";
  }
  return lines + "\r";
}

void BM_TestStatistics200(benchmark::State& state) {
  const std::string scores = scoreLines();
  const std::string order = state.range(0) == 1 ? "1\r" : "2\r";
  size_t printed = 0;
  int sends = 0;
  for (auto _ : state) {
    state.PauseTiming();
    HeadlessConsole h;
    h.terminal.type("N\r").type(scores).type(order).type("\r").type(" ");
    state.ResumeTiming();
    runTestStatistics(h.con);
    printed = h.printer.bytes.size();
    sends = h.printer.sends;
    benchmark::DoNotOptimize(printed);
  }
  state.counters["printed_bytes"] = static_cast<double>(printed);
  state.counters["printer_sends"] = sends;
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TestStatistics200)->Arg(1)->Arg(2)->ArgName("order")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
