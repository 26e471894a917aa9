// Benchmarks of a column deletion in the title line of a full class (50
// students, 25 columns, every student with all 25 marks): the whole
// operation on the headless console, the writes it makes (the grade file
// replaced whole and synced, then the roster counts), and as the baseline
// the same records written in place one by one, unsynced.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/headless.h"
#include "pgrades/grade_menus.h"
#include "records/class_counts.h"
#include "records/grade_record.h"
#include "records/record_file.h"
#include "records/student_record.h"

namespace quorvel {
namespace {

constexpr int kStudents = 50;

std::string readAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A data directory holding class 3, full; removed at the end of the scope.
class FullClass {
 public:
  FullClass() {
    previous_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    GradeRecord title = newTitleRecord();
    GradeRecord student = newStudentGradeRecord();
    for (int k = 1; k <= 25; ++k) {
      const std::string date = "9/" + std::to_string(k);
      setEntryAt(title, 1, k, makeEntry(date, "T", k + 1, 1.0f));
      setEntryAt(student, 1, k, makeEntry(date, "T", 60 + k, 1.0f));
    }
    setColumnCount(title, 1, 25);
    setResult(student, 1, 73);
    RecordFile grades(realFileSystem(), "GRADE3.GDS", kGradeRecordLength);
    RecordFile roster(realFileSystem(), "CLASS3.GDS", kClassRecordLength);
    grades.write(1, title.bytes);
    for (int line = 1; line <= kStudents; ++line) {
      StudentRecord r;
      r.setStudentNumber(std::to_string(line));
      r.setStudentName("STUDENT" + std::to_string(line) + ",ANN");
      r.setRecordSlot(line + 1);
      r.setEntries(1, 25);
      r.setEntries(2, 0);
      r.setReserved();
      roster.write(line, r.bytes);
      grades.write(line + 1, student.bytes);
    }
    writeClassCounts(realFileSystem(), 3, kStudents, kStudents + 1);
    grades_ = readAll("GRADE3.GDS");
    roster_ = readAll("CLASS3.GDS");
  }
  ~FullClass() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  void restore() const {
    writeAll("GRADE3.GDS", grades_);
    writeAll("CLASS3.GDS", roster_);
  }
  std::vector<std::string> gradeRecords() const {
    std::vector<std::string> records;
    for (size_t at = 0; at < grades_.size(); at += kGradeRecordLength) {
      records.push_back(grades_.substr(at, kGradeRecordLength));
    }
    return records;
  }
  std::vector<std::string> rosterRecords() const {
    std::vector<std::string> records;
    for (size_t at = 0; at < roster_.size(); at += kClassRecordLength) {
      records.push_back(roster_.substr(at, kClassRecordLength));
    }
    return records;
  }

 private:
  std::filesystem::path previous_;
  std::string dir_;
  std::string grades_;
  std::string roster_;
};

// Menu A, class 3, Menu B choice 5, the title-line editor, delete column 1,
// back to Menu B and out.
void BM_TitleLineDeleteColumn(benchmark::State& state) {
  FullClass full;
  for (auto _ : state) {
    state.PauseTiming();
    full.restore();
    HeadlessConsole h;
    h.terminal.type("1").type("3\r").type("5").type("2\r").type("-1\r").type("1\r");
    h.terminal.type("\r").type("X");
    state.ResumeTiming();
    runGradeSection(h.con);
  }
  state.SetItemsProcessed(state.iterations() * kStudents);
}
BENCHMARK(BM_TitleLineDeleteColumn)->Unit(benchmark::kMicrosecond);

// The writes of a deletion: the grade file replaced whole, then 50 roster
// records.
void BM_TitleLineWritesReplaceFile(benchmark::State& state) {
  FullClass full;
  const std::vector<std::string> grades = full.gradeRecords();
  const std::vector<std::string> roster = full.rosterRecords();
  for (auto _ : state) {
    replaceRecordFile(realFileSystem(), "GRADE3.GDS", kGradeRecordLength, grades);
    RecordFile file(realFileSystem(), "CLASS3.GDS", kClassRecordLength);
    for (size_t i = 0; i < roster.size(); ++i) file.write(static_cast<int>(i) + 1, roster[i]);
  }
  state.SetItemsProcessed(state.iterations() * kStudents);
}
BENCHMARK(BM_TitleLineWritesReplaceFile)->Unit(benchmark::kMicrosecond);

// Baseline: the same records written in place, one by one, as the grade
// operations write a single student.
void BM_TitleLineWritesInPlace(benchmark::State& state) {
  FullClass full;
  const std::vector<std::string> grades = full.gradeRecords();
  const std::vector<std::string> roster = full.rosterRecords();
  for (auto _ : state) {
    RecordFile gradeFile(realFileSystem(), "GRADE3.GDS", kGradeRecordLength);
    for (size_t i = 0; i < grades.size(); ++i) gradeFile.write(static_cast<int>(i) + 1, grades[i]);
    RecordFile file(realFileSystem(), "CLASS3.GDS", kClassRecordLength);
    for (size_t i = 0; i < roster.size(); ++i) file.write(static_cast<int>(i) + 1, roster[i]);
  }
  state.SetItemsProcessed(state.iterations() * kStudents);
}
BENCHMARK(BM_TitleLineWritesInPlace)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
