// Benchmarks of the work a full class costs: the printouts of a class of 50
// with 25 graded items in each period and 100 school days, the grade sort and
// the insertion and deletion of an attendance day, on the headless console.
// Each reports, besides its time, what the user's terminal and printer would
// have seen: repaints (screens drawn that differ from the last one), printer
// sends and the printed lines they carried. Goals: under 5 ms of CPU for
// every printout, no repaint while it prints, one send per printed line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "calendar/calendar.h"
#include "console/headless.h"
#include "pattend/attendance_file.h"
#include "pattend/attendance_menu.h"
#include "pattend/attendance_reports.h"
#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "roru/class_sheet.h"
#include "roru/sorting.h"
#include "seatc2/seating_chart.h"

namespace quorvel {
namespace {

constexpr int kClass = 4;
constexpr int kStudents = 50;
constexpr int kItems = 25;
constexpr int kDays = 100;

// The 100 school days from September on, as month and day texts.
std::pair<std::string, std::string> dayOf(int i) {
  static constexpr int kMonthDays[] = {30, 31, 30, 31, 31, 28, 31, 30, 31, 30};
  static constexpr int kMonths[] = {9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
  int day = i * 2 + 1;  // every other day
  int m = 0;
  while (day > kMonthDays[m]) day -= kMonthDays[m++];
  auto two = [](int v) { return (v < 10 ? " " : "") + std::to_string(v); };
  return {two(kMonths[m]), two(day)};
}

// A data directory of its own with class 4 full, made once for the run.
class FullClass {
 public:
  static void ensure() { static FullClass instance; }

 private:
  FullClass() {
    auto dir = std::filesystem::temp_directory_path() /
               ("quorvel-bench-class-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    fixture::writeClass(kClass, fixture::generatedNames(kStudents));
    for (int period = 1; period <= 2; ++period) {
      std::vector<std::string> headings;
      for (int k = 0; k < kItems; ++k) {
        auto [month, day] = dayOf(k * 3 + (period - 1) * 50);
        headings.push_back(fixture::entry(month + "/" + day, 'T', std::nullopt, 10.0f));
      }
      fixture::setHeadings(kClass, period, headings);
      for (int line = 1; line <= kStudents; ++line) {
        std::vector<std::string> entries;
        for (int k = 0; k < kItems; ++k) {
          auto [month, day] = dayOf(k * 3 + (period - 1) * 50);
          entries.push_back(
              fixture::entry(month + "/" + day, 'T', 50 + (line * 7 + k * 13) % 50, 10.0f));
        }
        fixture::setEntries(kClass, line, period, entries, 60 + line % 40);
      }
    }
    const char digit = fixture::digitOf(kClass);
    RecordFile attendance(attendanceFileName(digit), kAttendanceRecordLength);
    prepareAttendanceFile(attendance, kStudents + 1);
    DayTable days = readDayTable(attendance);
    for (int i = 0; i < kDays; ++i) {
      auto [month, day] = dayOf(i);
      insertDay(attendance, days, kStudents + 1, 0, month, day);
    }
    for (int slot = 2; slot <= kStudents + 1; ++slot) {
      AttendanceRecord record = readStudentAttendance(attendance, slot);
      std::string marks(kDays, ' ');
      for (int i = slot % 7; i < kDays; i += 7) marks[i] = i % 2 ? 'A' : 'T';
      record.bytes.replace(AttendanceRecord::kMarks, kDays, marks);
      writeStudentAttendance(attendance, slot, record);
    }
  }
};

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
  Console con{terminal, printer};
};

// What one pass printed and showed, reported as counters.
void report(benchmark::State& state, const WatchedConsole& h) {
  const std::string& bytes = h.printer.bytes;
  const auto lines =
      std::count(bytes.begin(), bytes.end(), '\n') + std::count(bytes.begin(), bytes.end(), '\f');
  state.counters["printed_lines"] = static_cast<double>(lines);
  state.counters["printer_sends"] = h.printer.sends;
  state.counters["repaints_while_printing"] = h.printer.last - h.printer.first;
  state.counters["repaints"] = h.terminal.repaints;
}

// Runs `operation` on a fresh headless console after `script` typed its keys.
template <typename Script, typename Operation>
void runPrintout(benchmark::State& state, Script script, Operation operation) {
  FullClass::ensure();
  for (auto _ : state) {
    state.PauseTiming();
    WatchedConsole h;
    script(h.terminal);
    state.ResumeTiming();
    operation(h.con);
    state.PauseTiming();
    report(state, h);
    state.ResumeTiming();
  }
}

void BM_ClassSheet(benchmark::State& state) {
  runPrintout(
      state, [](HeadlessTerminal& keys) { keys.type("4\r").type("1\r").type("1\r").type("\r"); },
      [](Console& con) { printClassSheet(con); });
}
BENCHMARK(BM_ClassSheet)->Unit(benchmark::kMicrosecond);

void BM_GradeSheet(benchmark::State& state) {
  runPrintout(
      state,
      [](HeadlessTerminal& keys) {
        keys.type("1").type("4\r").type("3").type("N").type("N").type("P").type("X");
      },
      [](Console& con) { runGradeSection(con); });
}
BENCHMARK(BM_GradeSheet)->Unit(benchmark::kMicrosecond);

void BM_AttendanceGrid(benchmark::State& state) {
  FullClass::ensure();
  for (auto _ : state) {
    state.PauseTiming();
    WatchedConsole h;
    h.terminal.type("4\r");
    std::optional<AttendanceClass> cls = openClassForAttendance(h.con, 2);
    char abortKey = 'X';
    h.terminal.type(" ");
    state.ResumeTiming();
    printClassAttendance(h.con, *cls, abortKey);
    state.PauseTiming();
    report(state, h);
    cls.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AttendanceGrid)->Unit(benchmark::kMicrosecond);

void BM_SeatingChart(benchmark::State& state) {
  runPrintout(
      state, [](HeadlessTerminal& keys) { keys.type("4\r").type("7\r").type("8\r").type(" "); },
      [](Console& con) { runSeatingChart(con); });
}
BENCHMARK(BM_SeatingChart)->Unit(benchmark::kMicrosecond);

void BM_Calendar(benchmark::State& state) {
  runPrintout(
      state, [](HeadlessTerminal& keys) { keys.type("1995\r").type(" ").type("n"); },
      [](Console& con) { runCalendar(con); });
}
BENCHMARK(BM_Calendar)->Unit(benchmark::kMicrosecond);

// The grade sort: 50 students by their first-period average, highest first.
void BM_GradeSort(benchmark::State& state) {
  FullClass::ensure();
  const char digit = fixture::digitOf(kClass);
  const std::string roster = fixture::readRecord(classFileName(digit), kClassRecordLength, 1);
  for (auto _ : state) {
    HeadlessConsole h;
    sortRoster(h.con, digit, 7, 1, kStudents);
    state.PauseTiming();
    sortRoster(h.con, digit, 6, 0, kStudents);  // back to the order of entry
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GradeSort)->Unit(benchmark::kMicrosecond);

// A day inserted before the 100th and deleted again, over 50 students.
void BM_AttendanceDayInsertAndDelete(benchmark::State& state) {
  FullClass::ensure();
  const char digit = fixture::digitOf(kClass);
  RecordFile attendance(attendanceFileName(digit), kAttendanceRecordLength);
  RecordFile roster(classFileName(digit), kClassRecordLength);
  DayTable days = readDayTable(attendance);
  // Make room: the table holds at most 100 days, so the last one goes first
  // and comes back at the end.
  deleteDay(attendance, days, roster, kStudents, kDays);
  for (auto _ : state) {
    insertDay(attendance, days, kStudents + 1, 1, " 8", "31");
    deleteDay(attendance, days, roster, kStudents, 1);
  }
  auto [month, day] = dayOf(kDays - 1);
  insertDay(attendance, days, kStudents + 1, 0, month, day);
}
BENCHMARK(BM_AttendanceDayInsertAndDelete)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
