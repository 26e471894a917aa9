// Benchmarks of the printer emulator and the PDF renderer, a page at a time,
// with saving the raw bytes (what a printout cost before PDFs) as the
// baseline: the attendance grid of a full class (50 students, 100 days, 132
// condensed columns on 1/8-inch lines) and a run of 50 pages of box-drawn
// sheets (class sheets, whose grid is box-drawing characters throughout).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "printout/escp.h"
#include "printout/pdf.h"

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

std::string sample(const char* name) {
  std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/printout/samples/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The class sheet (two pages) 25 times over: 50 pages.
std::string fiftyBoxedPages() {
  std::string one = sample("class_sheet.prn"), all;
  for (int i = 0; i < 25; ++i) all += one;
  return all;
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

const std::string kGrid = fullAttendanceGrid();
const std::string kBoxed = fiftyBoxedPages();

BENCHMARK_CAPTURE(BM_SaveRaw, attendance_grid, kGrid, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Interpret, attendance_grid, kGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPdf, attendance_grid, kGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveRaw, fifty_boxed_pages, kBoxed, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Interpret, fifty_boxed_pages, kBoxed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPdf, fifty_boxed_pages, kBoxed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
