// Benchmarks of the exchange with other programs for a full class: the
// import of 50 students from CSV beside the entry dialogue typing the same
// 50 (headless, so tones and pauses cost nothing), and the export of a class
// of 50 students with 25 items in each period and 100 days to CSV and to a
// workbook beside reading the same class files whole; a column of 50 quiz
// marks imported beside the same column typed in Menu B.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/headless.h"
#include "exchange/class_export.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_test_fixture.h"
#include "exchange/marks_import.h"
#include "exchange/roster_import.h"
#include "pgrades/grade_menus.h"
#include "records/data_files.h"
#include "roru/student_entry.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

// A data directory of its own for the benchmarks of this file.
const std::string& benchDir() {
  static const std::string dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(benchDir()); });
    return pattern;
  }();
  return dir;
}

struct InDir {
  std::filesystem::path previous = std::filesystem::current_path();
  InDir() { std::filesystem::current_path(benchDir()); }
  ~InDir() { std::filesystem::current_path(previous); }
};

std::string fiftyStudentsCsv() {
  std::string csv = "\xEF\xBB\xBFStudent ID,Last Name,First Name,Homeroom,Counselor,Grade\r\n";
  for (int i = 1; i <= 50; ++i) {
    csv += std::to_string(1000 + i) + ",\"M\xC3\xBCller" + std::to_string(i) +
           ", JR\",Zo\xC3\xAB," + std::to_string(100 + i % 7) + ",b," + std::to_string(9 + i % 4) +
           "\r\n";
  }
  return csv;
}

// Class 1 started with no students, as the entry dialogue leaves it.
void startEmptyClass() {
  HeadlessConsole h;
  h.terminal.type("1\r").type("*\r");
  startNewClass(h.con, 'Y');
}

void BM_ImportRoster50(benchmark::State& state) {
  InDir in;
  const std::string csv = fiftyStudentsCsv();
  { std::ofstream("list.csv", std::ios::binary) << csv; }
  std::ostringstream out, err;
  for (auto _ : state) {
    state.PauseTiming();
    startEmptyClass();
    state.ResumeTiming();
    if (runImportRoster({"1", "list.csv"}, out, err) != 0) state.SkipWithError("import failed");
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ImportRoster50)->Unit(benchmark::kMillisecond);

// Baseline: the same 50 students typed into the entry dialogue.
void BM_EnterStudentsByDialogue50(benchmark::State& state) {
  InDir in;
  std::string keys;
  for (int i = 1; i <= 50; ++i) {
    keys += std::to_string(1000 + i) + "\r\"M\x81LLER" + std::to_string(i) + ", JR\"\rZO\x89\r" +
            std::to_string(100 + i % 7) + "\rB\r" + std::to_string(9 + i % 4) + "\r";
  }
  for (auto _ : state) {
    state.PauseTiming();
    startEmptyClass();
    HeadlessConsole h;
    h.terminal.type(keys).type("*\r");
    state.ResumeTiming();
    enterStudents(h.con, '1', classFileName('1'), 0, 1);
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_EnterStudentsByDialogue50)->Unit(benchmark::kMillisecond);

// The peak memory, in MB, of a child process that imports `file` into
// class 1.
double importPeakMegabytes(const std::string& file) {
  const pid_t child = fork();
  if (child == 0) {
    std::ostringstream out, err;
    runImportRoster({"1", file}, out, err);
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A 100 MB class list (2.3 million rows) is refused in one line with the
// memory of a small one; the baseline is the list of 50.
void BM_ImportRosterPeakMemory(benchmark::State& state) {
  InDir in;
  const bool huge = state.range(0) == 1;
  const std::string name = huge ? "huge.csv" : "list.csv";
  {
    std::ofstream file(name, std::ios::binary);
    if (huge) {
      file << "Student ID,Last Name,First Name\r\n";
      const std::string row = "1234567,\"Pupil, with a long name\",Ann-Marie Josephine\r\n";
      for (size_t written = 0; written < (100u << 20); written += row.size()) file << row;
    } else {
      file << fiftyStudentsCsv();
    }
  }
  double peak = 0;
  for (auto _ : state) {
    startEmptyClass();
    peak = importPeakMegabytes(name);
  }
  state.counters["peak_MB"] = peak;
  std::filesystem::remove(name);
}
BENCHMARK(BM_ImportRosterPeakMemory)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("100MB")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Class 1 with 50 students and no marks; the files' bytes, to put back
// before each run.
std::vector<std::pair<std::string, std::string>> fiftyStudentClass() {
  startEmptyClass();
  { std::ofstream("list.csv", std::ios::binary) << fiftyStudentsCsv(); }
  std::ostringstream out, err;
  if (runImportRoster({"1", "list.csv"}, out, err) != 0) std::abort();
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : {classFileName('1'), gradeFileName('1'), notesFileName('1')}) {
    files.emplace_back(name, exchange_fixture::contentOf(name));
  }
  return files;
}

void putBack(const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) exchange_fixture::putFile(name, bytes);
}

std::string quizScore(int i) { return std::to_string((i * 7) % 41); }

void BM_ImportMarks50(benchmark::State& state) {
  InDir in;
  const auto files = fiftyStudentClass();
  std::string quiz = "Student ID,Last Name,Quiz\r\n,Points Possible,40\r\n";
  for (int i = 50; i >= 1; --i) {
    quiz += std::to_string(1000 + i) + ",x," + quizScore(i) + "\r\n";
  }
  { std::ofstream("quiz.csv", std::ios::binary) << quiz; }
  std::ostringstream out, err;
  for (auto _ : state) {
    state.PauseTiming();
    putBack(files);
    state.ResumeTiming();
    if (runImportMarks({"1", "1", "quiz.csv", "--column", "Quiz", "--date", "9/21", "--type", "Q",
                        "--weight", "2", "--description", "QUIZ"},
                       out, err) != 0) {
      state.SkipWithError("import failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ImportMarks50)->Unit(benchmark::kMillisecond);

// Baseline: the same column typed in Menu B choice 1.
void BM_EnterColumnByDialogue50(benchmark::State& state) {
  InDir in;
  const auto files = fiftyStudentClass();
  std::string keys =
      "11\r1"
      "9/21\rQ\r2\rQUIZ\r2\r40\rN\r";
  for (int i = 1; i <= 50; ++i) keys += quizScore(i) + "\r";
  keys += "X";
  for (auto _ : state) {
    state.PauseTiming();
    putBack(files);
    HeadlessConsole h;
    h.terminal.type(keys);
    state.ResumeTiming();
    runGradeSection(h.con);
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_EnterColumnByDialogue50)->Unit(benchmark::kMillisecond);

void writeFullClass() { exchange_fixture::writeMarkedClass(2, {50, 25, 100}); }

void BM_ExportFullClass(benchmark::State& state) {
  InDir in;
  writeFullClass();
  const std::string format = state.range(0) == 0 ? "csv" : "xlsx";
  std::ostringstream out, err;
  for (auto _ : state) {
    if (runExport({"2", "--format", format}, out, err) != 0) state.SkipWithError("export failed");
  }
  state.counters["bytes"] = static_cast<double>(
      std::filesystem::file_size("class2." + format) +
      (format == "csv" ? std::filesystem::file_size("class2-attendance.csv") : 0));
}
BENCHMARK(BM_ExportFullClass)->Arg(0)->Arg(1)->ArgName("xlsx")->Unit(benchmark::kMillisecond);

// Baseline: reading the four files of the same class whole.
void BM_ReadFullClassFiles(benchmark::State& state) {
  InDir in;
  writeFullClass();
  for (auto _ : state) {
    size_t records = readAllRecords(classFileName('2'), kClassRecordLength).size() +
                     readAllRecords(gradeFileName('2'), kGradeRecordLength).size() +
                     readAllRecords(notesFileName('2'), kNoteRecordLength).size() +
                     readAllRecords(attendanceFileName('2'), kAttendanceRecordLength).size();
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_ReadFullClassFiles)->Unit(benchmark::kMillisecond);

// The CPU seconds (user and system) of one run of the program with `args`,
// started in the current folder, its output to out.txt there.
double runCpuSeconds(const std::vector<std::string>& args) {
  const std::string program = programToMeasure();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int failed =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), ::environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The command-line forms on the real program, against starting it with
// --version in the same run (which is all start-up): the export of the full
// class to CSV and to a workbook, and the import of 50 students checked
// (--dry-run). Target: each form costs its own work above what --version
// costs, that is start-up no larger than that of a plain curses program.
void BM_CommandLineFormAgainstVersion(benchmark::State& state) {
  InDir in;
  writeFullClass();
  startEmptyClass();
  { std::ofstream("list.csv", std::ios::binary) << fiftyStudentsCsv(); }
  static const std::vector<std::string> kForms[] = {
      {"--export", "2", "--format", "csv"},
      {"--export", "2", "--format", "xlsx"},
      {"--import-roster", "1", "list.csv", "--dry-run"}};
  const std::vector<std::string>& form = kForms[state.range(0)];
  double program = 0, version = 0;
  int runs = 0;
  for (auto _ : state) {
    const double v = runCpuSeconds({"--version"});
    const double p = runCpuSeconds(form);
    if (v < 0 || p < 0) {
      state.SkipWithError("the program failed (out.txt tells why)");
      return;
    }
    version += v;
    program += p;
    ++runs;
  }
  state.counters["program_ms"] = program / runs * 1e3;
  state.counters["version_ms"] = version / runs * 1e3;
  state.counters["ratio_to_version"] = version > 0 ? program / version : 0;
}
BENCHMARK(BM_CommandLineFormAgainstVersion)
    ->DenseRange(0, 2)
    ->ArgName("csv_xlsx_import")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
