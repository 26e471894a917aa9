// Test-only: a class with marks in both periods, descriptions, an
// examination, semester averages and days of attendance, written straight
// into its files, and the values each cell of its export must hold; a
// command-line operation run with what it writes captured.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/record_bytes.h"

namespace quorvel::exchange_fixture {

struct MarkedClass {
  int students = 3;
  int items = 4;  // columns in each period, at most 25
  int days = 20;  // at most 100
};

// The date of column j (1-based) of period p: period 1 in the autumn,
// period 2 after New Year, in date order.
inline std::string columnDate(int p, int j) {
  const int month = p == 1 ? 9 + (j - 1) / 9 : 1 + (j - 1) / 9;
  return std::to_string(month) + "/" + std::to_string(1 + (j - 1) % 9 * 3);
}
inline std::string columnDescription(int p, int j) {
  return j % 3 == 0 ? "" : "UNIT " + std::to_string(j) + " OF PERIOD " + std::to_string(p);
}
inline float columnWeight(int j) { return static_cast<float>(1 + j % 4); }

// The mark of the student on `line` in column j of period p; empty for the
// columns he has no mark in. Some marks are negative.
inline std::optional<int> markOf(int line, int p, int j) {
  if ((line + j + p) % 5 == 0) return std::nullopt;
  if ((line * j) % 17 == 3) return -(j % 7 + 1);
  return 40 + (line * 13 + j * 7 + p * 3) % 61;
}
inline std::optional<int> averageOf(int line, int p) {
  if (line % 4 == 0) return std::nullopt;
  return 60 + (line * 3 + p) % 40;
}
inline std::optional<int> examOf(int line) {
  return line % 3 == 0 ? std::nullopt : std::optional<int>(50 + line % 50);
}
inline std::optional<int> semesterOf(int line) {
  return line % 4 == 0 && line % 3 == 0 ? std::nullopt : std::optional<int>(55 + line % 45);
}
// Days: 1-based index i in September and October, "9/1" to "10/.."; marks.
inline int dayMonth(int i) { return 9 + (i - 1) / 28; }
inline int dayOfMonth(int i) { return 1 + (i - 1) % 28; }
inline char dayMark(int line, int i) {
  const int k = (line * 7 + i * 3) % 13;
  return k == 0 ? 'A' : k == 1 ? 'T' : k == 2 ? 'E' : ' ';
}
// The name as stored; student 2 is named as a formula would be.
inline std::string storedNameOf(int line) {
  return line == 2 ? "=HYPERLINK(\"x\")" : "PUPIL" + std::to_string(line) + ",ANN";
}
inline std::string numberOf(int line) {
  const std::string n = std::to_string(line);
  return std::string(5 - n.size(), '0') + n;
}
inline std::string homeroomOf(int line) { return "R" + std::to_string(line % 3); }
inline int gradeLevelOf(int line) { return 9 + line % 4; }

// The two-character form of a month or day, blank-led.
inline std::string form2(int n) { return n < 10 ? " " + std::to_string(n) : std::to_string(n); }

// Whole files, here rather than from tests/test_support so that the
// benchmarks, which have no test library, can use the fixture too.
inline std::string contentOf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void putFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes class `classNumber` of `shape` into the data directory, its bytes
// spelled out apart from the program's encoders.
inline void writeMarkedClass(int classNumber, const MarkedClass& shape) {
  const std::string d = std::to_string(classNumber);
  const auto entryAt = [](int p, int j) {
    return (p == 1 ? size_t{0} : size_t{306}) + static_cast<size_t>(j - 1) * 12;
  };
  const auto resultAt = [](int p) {
    return static_cast<size_t>(p == 1 ? 300 : p == 2 ? 606 : p == 3 ? 612 : 618);
  };
  std::string title(640, '\0'), notes;
  int lastNote = 1;
  for (int p = 1; p <= 2; ++p) {
    for (int j = 1; j <= shape.items; ++j) {
      std::optional<int> note;
      if (!columnDescription(p, j).empty()) {
        notes += padded(columnDescription(p, j), 57) + std::string(3, '\0');
        note = ++lastNote;
      }
      title.replace(entryAt(p, j), 12,
                    gradeEntryBytes(columnDate(p, j), p == 1 ? 'T' : 'Q', note, columnWeight(j)));
    }
    title.replace(resultAt(p), 6, int16Bytes(shape.items) + "    ");
  }
  title.replace(resultAt(3), 6, int16Bytes(0) + "    ");
  notes = int16Bytes(lastNote) + std::string(58, '\0') + notes;

  std::string dayForms[4];
  for (int i = 1; i <= shape.days; ++i) {
    const std::string m = form2(dayMonth(i)), day = form2(dayOfMonth(i));
    dayForms[0] += m[0];
    dayForms[1] += m[1];
    dayForms[2] += day[0];
    dayForms[3] += day[1];
  }
  std::string attendance = attendanceRecordBytes(shape.days, 0, dayForms[0]);
  for (int r = 1; r < 4; ++r) attendance += attendanceRecordBytes(0, 0, dayForms[r]);
  attendance += attendanceRecordBytes(0, 0, "");  // record 5: no student's

  std::string roster, grades = title;
  for (int line = 1; line <= shape.students; ++line) {
    std::string g = newStudentGradeRecordBytes(), marks;
    int held[3] = {0, 0, 0};
    for (int p = 1; p <= 2; ++p) {
      for (int j = 1; j <= shape.items; ++j) {
        if (auto mark = markOf(line, p, j)) {
          g.replace(entryAt(p, ++held[p]), 12,
                    gradeEntryBytes(columnDate(p, j), p == 1 ? 'T' : 'Q', *mark, columnWeight(j)));
        }
      }
      if (auto a = averageOf(line, p)) g.replace(resultAt(p), 6, int16Bytes(*a) + "    ");
    }
    if (auto e = examOf(line)) g.replace(resultAt(3), 6, int16Bytes(*e) + "    ");
    g.replace(resultAt(4), 2, semesterOf(line) ? int16Bytes(*semesterOf(line)) : "  ");
    if (semesterOf(line)) {  // the semester grading stamps its weights beside each mark
      for (int r = 1; r <= 3; ++r) {
        if (g.substr(resultAt(r), 2) != "  ") g.replace(resultAt(r) + 2, 4, real32Bytes(1.0f));
      }
    }
    for (int i = 1; i <= shape.days; ++i) marks += dayMark(line, i);
    roster += rosterRecord({numberOf(line), storedNameOf(line), homeroomOf(line), "C",
                            std::to_string(gradeLevelOf(line)), line + 1, held[1], held[2]});
    grades += g;
    attendance += attendanceRecordBytes(0, 0, marks);
  }
  putFile("CLASS" + d + ".GDS", roster);
  putFile("GRADE" + d + ".GDS", grades);
  putFile("NOTES" + d + ".GDS", notes);
  putFile("atten" + d + ".GDS", attendance);
  std::string counts = contentOf("COUNT.GDS");
  const size_t at = static_cast<size_t>(classNumber - 1) * 6;
  if (counts.size() < at + 6) counts.resize(at + 6, '\0');
  counts.replace(at, 6, countRecord(shape.students, shape.students + 1));
  putFile("COUNT.GDS", counts);
}

// What a command-line operation returned and wrote.
struct CommandRun {
  int status = 0;
  std::string out, err;
};

// Runs `command` (runExport, runImportRoster) with `args`.
template <class Command>
CommandRun runCommand(Command command, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CommandRun run;
  run.status = command(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace quorvel::exchange_fixture
