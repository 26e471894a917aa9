// Benchmarks of the printer emulator and the PDF renderer, a page at a time,
// with saving the raw bytes (what a printout cost before PDFs) as the
// baseline: the attendance grid of a full class (50 students, 100 days, 132
// condensed columns on 1/8-inch lines) and a run of 50 progress reports (one
// page each) as the program prints them for a class of 50.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "console/headless.h"
#include "printout/escp.h"
#include "printout/pdf.h"
#include "roru/progress_reports.h"
#include "tests/progress_report_fixtures.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

using namespace std::string_literals;

// The attendance grid as the attendance reports print it, for 50 students
// with marks on 100 days.
std::string fullAttendanceGrid() {
  std::string separator = std::string(20, '-') + "+";
  while (separator.size() < 121) separator += " -|- -+-";
  separator.resize(121);
  separator += "||--|--|";
  std::string grid =
      " \b\x1b\x0f\x1b"
      "0" +
      std::string(28, ' ') + "\r\nCLASS  3\r\n\x1bU\x01\r\n";
  for (int row = 0; row < 4; ++row) {
    std::string head = row == 1 ? "MONTH " : row == 3 ? " DAY  " : "      ";
    head.resize(20, ' ');
    head += "|";
    for (int day = 0; day < 100; ++day) head += static_cast<char>('0' + (day * 7 + row) % 10);
    grid += head + "  A  T\r\n";
    if (row % 2 == 1) grid += separator + "\r\n";
  }
  for (int n = 1; n <= 50; ++n) {
    char line[40];
    std::snprintf(line, sizeof line, "%2d STUDENT%02d,ANN     ", n, n);
    std::string row(line, 20);
    row += "|";
    for (int day = 0; day < 100; ++day) row += "  A T"[(n * 31 + day * 17) % 5];
    grid += row + " 12  4\r\n";
    if (n % 2 == 0) grid += separator + "\r\n";
  }
  return grid + "\x1bU\0\r\n\x12\x1b\x32\x0c"s;
}

// A class of 50 with twelve described grades in the first marking period,
// averages from 55 to 98 and from none to a line and a half of absences in
// 90 school days.
reports::ReportClass fullReportClass() {
  reports::ReportClass c;
  const char* kinds[] = {"QUIZ", "HOMEWORK PACKET", "CHAPTER TEST", "LAB REPORT"};
  for (int h = 0; h < 12; ++h) {
    c.headings.push_back({"9/" + std::to_string(h + 2), "QHTL"[h % 4], h % 4 == 2 ? 100.0f : 10.0f,
                          kinds[h % 4] + std::string(" ") + std::to_string(h / 4 + 1)});
  }
  for (int d = 0; d < 90; ++d) {
    c.days.push_back(std::to_string(9 + d / 22) + "/" + std::to_string(d % 22 + 1));
  }
  for (int i = 1; i <= 50; ++i) {
    reports::ReportPupil p;
    char name[20];
    std::snprintf(name, sizeof name, "STUDENT%02d,ANN", i);
    p.name = name;
    for (int h = 0; h < 12; ++h) {  // every seventh entry missing
      p.marks.push_back((i + h) % 7 ? std::optional(55 + (i * 13 + h * 7) % 44) : std::nullopt);
    }
    p.average = 55 + (i * 17) % 44;
    p.attendance.assign(90, ' ');
    const auto at = static_cast<size_t>(i);
    for (size_t d = 0; d < at * 7 % 27; ++d) p.attendance[d * 3 + at % 3] = 'A';
    p.attendance[at % 90] = 'T';
    c.pupils.push_back(p);
  }
  return c;
}

// What the progress reports print for fullReportClass(), without comments:
// the class written in a folder of its own, the section run on the headless
// console; `sectionCpu`, when given, gets the CPU seconds of the section
// alone.
std::string fiftyProgressReports(double* sectionCpu = nullptr) {
  namespace fs = std::filesystem;
  const fs::path previous = fs::current_path();
  const fs::path folder =
      fs::temp_directory_path() / ("quorvel-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  reports::writeReportClass(fullReportClass());
  reports::writeCentralHigh();
  HeadlessConsole h;
  h.terminal.type("3\r").type("N\r").type("1\r").type("ALGEBRA I\r").type("10/9/90\r");
  h.terminal.type("100\r").type("N\r").type("x").type("3\r");
  const double start = processCpuSeconds(::getpid());
  runProgressReports(h.con);
  if (sectionCpu != nullptr) *sectionCpu = processCpuSeconds(::getpid()) - start;
  fs::current_path(previous);
  fs::remove_all(folder);
  const PrintedPrintout printed = interpretPrintout(h.printer.bytes);
  if (printed.pages.size() != 50) {
    std::fprintf(stderr, "the progress reports printed %zu pages, not 50\n", printed.pages.size());
    std::abort();
  }
  return h.printer.bytes;
}

void report(benchmark::State& state, size_t pages) {
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["per_page"] =
      benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SaveRaw(benchmark::State& state, const std::string& bytes, size_t pages) {
  const std::string file = "/tmp/quorvel-bench-" + std::to_string(::getpid()) + ".prn";
  for (auto _ : state) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::close(fd);
  }
  ::unlink(file.c_str());
  report(state, pages);
}

void BM_Interpret(benchmark::State& state, const std::string& bytes) {
  size_t pages = 0;
  for (auto _ : state) pages = interpretPrintout(bytes).pages.size();
  report(state, pages);
}

void BM_RenderPdf(benchmark::State& state, const std::string& bytes) {
  size_t pages = interpretPrintout(bytes).pages.size();
  for (auto _ : state) benchmark::DoNotOptimize(printoutPdf(bytes, "bench").size());
  report(state, pages);
}

// The peak memory, in MB, of a child process that runs `work`: each way in a
// process of its own, so that their peaks do not mix.
template <typename Work>
double childPeakMegabytes(Work work) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long peak = usage.ru_maxrss;  // kB
    const bool written = ::write(ends[1], &peak, sizeof peak) == sizeof peak;
    ::_exit(written ? 0 : 1);
  }
  ::close(ends[1]);
  long peak = -1;
  if (::read(ends[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  ::close(ends[0]);
  ::waitpid(pid, nullptr, 0);
  return static_cast<double>(peak) / 1024;
}

// --render of an 8 MB printout of full lines (about 1,500 pages): a page at a
// time, as --render does, against every page held at once (the baseline).
void BM_RenderLargePrintoutPeakMemory(benchmark::State& state, bool byPages) {
  static const std::string bytes = [] {
    const std::string line = std::string(80, 'W') + "\r\n";
    std::string out;
    while (out.size() < (8u << 20)) out += line;
    return out;
  }();
  double peak = 0;
  for (auto _ : state) {
    peak = childPeakMegabytes([&] {
      PrintedPrintout printout;
      if (byPages) {
        benchmark::DoNotOptimize(renderPdfByPages(bytes, PaperSize{}, "bench", printout).size());
      } else {
        benchmark::DoNotOptimize(renderPdf(interpretPrintout(bytes), PaperSize{}, "bench").size());
      }
    });
  }
  state.counters["peak_MB"] = peak;
  state.counters["input_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_RenderLargePrintoutPeakMemory, by_pages, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderLargePrintoutPeakMemory, baseline_every_page_held, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

const std::string kGrid = fullAttendanceGrid();
const std::string kReports = fiftyProgressReports();

BENCHMARK_CAPTURE(BM_SaveRaw, attendance_grid, kGrid, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Interpret, attendance_grid, kGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPdf, attendance_grid, kGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveRaw, fifty_progress_reports, kReports, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Interpret, fifty_progress_reports, kReports)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPdf, fifty_progress_reports, kReports)->Unit(benchmark::kMillisecond);

// The progress reports of fullReportClass() printed by the real program in
// tmux, from the key at "SET PRINTER" to the menu after the run: raw to a
// file, or to the default port (each printout's PDF beside it), against the
// same section run on the headless console in this process (the program's
// own work without the terminal). Target: under 5 ms of the program's CPU
// on the raw port. Medians of three sessions.
void BM_FiftyProgressReportsInTmux(benchmark::State& state) {
  if (!tmuxAvailable()) {
    state.SkipWithError("tmux is not installed");
    return;
  }
  namespace fs = std::filesystem;
  const bool pdf = state.range(0) == 1;
  const fs::path dir =
      fs::temp_directory_path() / ("quorvel-bench-reports-" + std::to_string(::getpid()));
  for (auto _ : state) {
    double headless = 0;
    benchmark::DoNotOptimize(fiftyProgressReports(&headless).size());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    reports::writeReportClass(fullReportClass());
    reports::writeCentralHigh();
    fs::current_path(previous);
    TmuxSession session(programToMeasure(), dir.string(), 80, 25,
                        pdf ? "" : "QUORVEL_PRINTER=reports.prn");
    bool reached = true;
    auto step = [&](const char* text, const char* keys) {
      reached = reached && session.answerSettled(text, keys);
    };
    step("<strike any key when ready>", "Enter");
    step("TOUCH THE KEY", "8");
    step("CLASS (1-7)", "3 Enter");
    step("NEW INFORMATION", "N Enter");
    step("MARKING PERIOD 1 OR 2", "1 Enter");
    step("CLASS TITLE", "ALGEBRA Space I Enter");
    step("DATE", "10/9/90 Enter");
    step("HIGHEST PERCENTAGE", "100 Enter");
    step("INDIVIDUALIZED COMMENTS", "N Enter");
    if (!reached || !session.waitFor("SET PRINTER")) {
      std::fprintf(stderr, "%s\n", session.capture().c_str());
      state.SkipWithError("the printer prompt did not come");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int pid = session.programPid();
    const double before = processCpuSeconds(pid);
    session.send("x");
    if (!session.waitFor("PRINT ANOTHER COPY", 30)) {
      state.SkipWithError("the run did not end");
      break;
    }
    const double program = processCpuSeconds(pid) - before;
    session.send("3 Enter");
    state.counters["program_ms_cpu"] = program * 1e3;
    state.counters["headless_ms_cpu"] = headless * 1e3;
    state.counters["ratio_to_headless"] = headless > 0 ? program / headless : 0;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FiftyProgressReportsInTmux)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("pdf")
    ->Iterations(1)
    ->Repetitions(tmuxRepetitions())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
