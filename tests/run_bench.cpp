// The benchmarks' main: Google Benchmark's, except that the exit status is 1
// when a benchmark reported an error (SkipWithError: a prompt that did not
// come, a failed import), so that a run that measured nothing does not pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

class ErrorCountingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) ++errors;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  int errors = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  ErrorCountingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.errors > 0) {
    std::fprintf(stderr, "%d benchmark(s) reported an error\n", reporter.errors);
    return 1;
  }
  return 0;
}
