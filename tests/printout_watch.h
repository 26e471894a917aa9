// For the benchmarks of printouts: a headless console whose printer notes
// how often the screen was drawn while the printout went out, and the
// counters every printout benchmark reports.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/headless.h"

namespace quorvel {

// A capturing printer that notes the repaints of the terminal at its first
// and its last send: the repaints while the printout went out.
class WatchedPort : public CapturePort {
 public:
  explicit WatchedPort(const HeadlessTerminal& terminal) : terminal_(terminal) {}
  PrinterStatus send(std::string_view data, size_t& accepted) override {
    if (sends == 0) first = terminal_.repaints;
    last = terminal_.repaints;
    return CapturePort::send(data, accepted);
  }
  int first = 0;
  int last = 0;

 private:
  const HeadlessTerminal& terminal_;
};

struct WatchedConsole {
  HeadlessTerminal terminal;
  WatchedPort printer{terminal};
  Console con{terminal, printer, realFileSystem()};
};

// What one pass printed and showed, as counters: the printed lines (line
// feeds and form feeds), the printer's sends, the repaints in all and while
// printing.
inline void reportPrintout(benchmark::State& state, const WatchedConsole& h) {
  const std::string& bytes = h.printer.bytes;
  const auto lines =
      std::count(bytes.begin(), bytes.end(), '\n') + std::count(bytes.begin(), bytes.end(), '\f');
  state.counters["printed_lines"] = static_cast<double>(lines);
  state.counters["printer_sends"] = h.printer.sends;
  state.counters["repaints_while_printing"] = h.printer.last - h.printer.first;
  state.counters["repaints"] = h.terminal.repaints;
}

// Times `operation` on a fresh watched console after `script` typed its keys
// (set-up and report outside the timing).
template <typename Script, typename Operation>
void runPrintout(benchmark::State& state, Script script, Operation operation) {
  for (auto _ : state) {
    state.PauseTiming();
    WatchedConsole h;
    script(h.terminal);
    state.ResumeTiming();
    operation(h.con);
    state.PauseTiming();
    reportPrintout(state, h);
    state.ResumeTiming();
  }
}

}  // namespace quorvel
