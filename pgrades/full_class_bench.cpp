// Benchmarks of the work a full class costs: the printouts of a class of 50
// with 25 graded items in each period and 100 school days (class sheet, grade
// sheet, attendance grid), the grade sort and the insertion and deletion of
// an attendance day, on the headless console; and the CPU the real program
// spends on the grade sheet in tmux. Each printout reports, besides its time,
// what the user's terminal and printer would have seen: repaints (screens
// drawn that differ from the last one), printer sends and the printed lines
// they carried. Goals: under 5 ms of CPU for every printout, no repaint while
// it prints, one send per printed line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "console/headless.h"
#include "pattend/attendance_file.h"
#include "pattend/attendance_menu.h"
#include "pattend/attendance_reports.h"
#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "roru/class_sheet.h"
#include "roru/sorting.h"
#include "tests/printout_watch.h"
#include "tests/tmux_session.h"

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
    RecordFile attendance(realFileSystem(), attendanceFileName(digit), kAttendanceRecordLength);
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

void BM_ClassSheet(benchmark::State& state) {
  FullClass::ensure();
  runPrintout(
      state, [](HeadlessTerminal& keys) { keys.type("4\r").type("1\r").type("1\r").type("\r"); },
      [](Console& con) { printClassSheet(con); });
}
BENCHMARK(BM_ClassSheet)->Unit(benchmark::kMicrosecond);

void BM_GradeSheet(benchmark::State& state) {
  FullClass::ensure();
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
    reportPrintout(state, h);
    cls.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AttendanceGrid)->Unit(benchmark::kMicrosecond);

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
  RecordFile attendance(realFileSystem(), attendanceFileName(digit), kAttendanceRecordLength);
  RecordFile roster(realFileSystem(), classFileName(digit), kClassRecordLength);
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

// Class 4 of 50 students with 25 marks each in period 1, alone in `dir`.
void writeMarkedClassIn(const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  fixture::writeClass(4, fixture::generatedNames(50));
  std::vector<std::string> headings;
  headings.reserve(25);
  for (int k = 0; k < 25; ++k)
    headings.push_back(fixture::entry("9/" + std::to_string(k + 2), 'T', std::nullopt, 10));
  fixture::setHeadings(4, 1, headings);
  for (int line = 1; line <= 50; ++line) {
    std::vector<std::string> entries;
    entries.reserve(25);
    for (int k = 0; k < 25; ++k)
      entries.push_back(
          fixture::entry("9/" + std::to_string(k + 2), 'T', 50 + (line + k) % 50, 10));
    fixture::setEntries(4, line, 1, entries, 75);
  }
  std::filesystem::current_path(previous);
}

// From the title screen to Menu B of class 4, the grades of a class.
bool toMenuBOfClassFour(TmuxSession& session) {
  return session.answerSettled("<strike any key when ready>", "Enter") &&
         session.answerSettled("TOUCH THE KEY", "7") && session.answerSettled("MENU A", "1") &&
         session.answerSettled("CLASS (1-7)", "4 Enter");
}

// The CPU the real program spends on a grade sheet of 50 students with 25
// columns in an 80 x 25 window, from the key that starts it to Menu B again:
// printed raw to a file (the cost of the terminal and the printer layer), or
// to the default port (the PDF beside the raw printout). The first print of
// the run, and the same sheet printed again as its baseline; for the PDF,
// also the loading of the PDF maker in a fresh process, which the first
// print of a run pays and no other. Target: the first costs what the second
// does, besides that loading (no set-up of fonts): first_less_load_to_second
// about 1. Medians of three sessions.
void BM_GradeSheetCpuInTmux(benchmark::State& state) {
  const bool pdf = state.range(0) == 1;
  if (!tmuxAvailable()) {
    state.SkipWithError("tmux is not installed");
    return;
  }
  auto dir =
      std::filesystem::temp_directory_path() / ("quorvel-bench-sheet-" + std::to_string(getpid()));
  for (auto _ : state) {
    writeMarkedClassIn(dir);
    TmuxSession session(programToMeasure(), dir.string(), 80, 25,
                        pdf ? "" : "QUORVEL_PRINTER=sheet.prn");
    bool reached = toMenuBOfClassFour(session);
    auto step = [&](const char* text, const char* keys) {
      reached = reached && session.answerSettled(text, keys);
    };
    double printMs[2] = {0, 0};
    for (double& ms : printMs) {
      step("MENU B", "3");
      step("WORKSHEET", "n");
      step("SUPPRESS", "n");
      if (!reached || !session.waitFor("SET PRINTER")) {
        state.SkipWithError("the printer prompt did not come");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const int pid = session.programPid();
      const double before = processCpuSeconds(pid);
      session.send("p");
      session.waitFor("MENU B");
      ms = (processCpuSeconds(pid) - before) * 1e3;
    }
    state.counters["first_print_ms_cpu"] = printMs[0];
    state.counters["second_print_ms_cpu"] = printMs[1];
    state.counters["first_to_second"] = printMs[1] > 0 ? printMs[0] / printMs[1] : 0;
    if (pdf) {
      const double load = moduleLoadMs("pdf");
      if (load < 0) {
        state.SkipWithError("the PDF maker cannot be loaded");
        return;
      }
      state.counters["pdf_maker_load_ms_cpu"] = load;
      state.counters["first_less_load_to_second"] =
          printMs[1] > 0 ? (printMs[0] - load) / printMs[1] : 0;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GradeSheetCpuInTmux)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("pdf")
    ->Iterations(1)
    ->Repetitions(tmuxRepetitions())
    ->Unit(benchmark::kMillisecond);

// An arrow in the grade viewer (the next or the previous student, a whole
// screen of marks), against an arrow in less scrolling a file of the same
// marks, both in an 80 x 25 window in the same run, in µs of CPU per key.
// Target: at most 2 times less. Medians of three runs.
void BM_GradeViewerArrowAgainstLess(benchmark::State& state) {
  if (!tmuxAvailable()) {
    state.SkipWithError("tmux is not installed");
    return;
  }
  auto dir =
      std::filesystem::temp_directory_path() / ("quorvel-bench-view-" + std::to_string(getpid()));
  const int count = std::getenv("QUORVEL_BENCH_SHORT") ? 30 : 120;
  std::vector<std::string> keys;
  keys.reserve(count);
  for (int i = 0; i < count; ++i) keys.push_back(i % 2 ? "Up" : "Down");
  for (auto _ : state) {
    writeMarkedClassIn(dir);
    double program = 0, less = 0;
    {
      TmuxSession session(programToMeasure(), dir.string(), 80, 25);
      const bool reached = toMenuBOfClassFour(session) && session.answerSettled("MENU B", "4") &&
                           session.answerSettled("TOTAL NUMBER OF STUDENTS", "2 Enter");
      if (!reached || !session.waitFor("TOUCH ANY KEY WHEN READY")) {
        state.SkipWithError("the grade viewer did not come");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      program = cpuPerKey(session, keys, 20);
    }
    {
      std::string text;
      for (int line = 0; line < 500; ++line)
        text += "(" + std::to_string(line % 25 + 1) + ")  9/" + std::to_string(line % 28 + 1) +
                " T  " + std::to_string(50 + line % 50) + "%  weight 10  STUDENT " +
                std::to_string(line / 25 + 1) + "\n";
      std::ofstream(dir / "marks.txt") << text;
      TmuxSession session("less marks.txt", dir.string(), 80, 25);
      if (!session.waitFor("STUDENT 1")) {
        state.SkipWithError("less did not show the file");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      less = cpuPerKey(session, keys, 20);
    }
    state.counters["program_us_per_arrow"] = program * 1e6;
    state.counters["less_us_per_arrow"] = less * 1e6;
    state.counters["ratio_to_less"] = less > 0 ? program / less : 0;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GradeViewerArrowAgainstLess)
    ->Iterations(1)
    ->Repetitions(tmuxRepetitions())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
