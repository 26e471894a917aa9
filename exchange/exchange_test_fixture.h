// Test-only: a class with marks in both periods, descriptions, an
// examination, semester averages and days of attendance, written straight
// into its files, and the values each cell of its export must hold.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pgrades/grade_file.h"
#include "records/attendance_record.h"
#include "records/data_files.h"
#include "records/fields.h"
#include "records/grade_record.h"
#include "records/record_file.h"
#include "records/student_record.h"
#include "roru/class_prompt.h"
#include "roru/student_entry.h"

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

// Writes class `classNumber` of `shape` into the data directory.
inline void writeMarkedClass(int classNumber, const MarkedClass& shape) {
  const char d = static_cast<char>('0' + classNumber);
  std::vector<std::string> roster, grades, notes, attendance;
  GradeRecord title = newTitleRecord();
  NoteRecord counter;
  int lastNote = 1;
  notes.push_back(counter.bytes);
  for (int p = 1; p <= 2; ++p) {
    for (int j = 1; j <= shape.items; ++j) {
      std::optional<int> note;
      if (!columnDescription(p, j).empty()) {
        NoteRecord n;
        setText(n.bytes, NoteRecord::kText, NoteRecord::kTextWidth, columnDescription(p, j));
        notes.push_back(n.bytes);
        note = ++lastNote;
      }
      setEntryAt(title, p, j,
                 makeEntry(columnDate(p, j), p == 1 ? "T" : "Q", note, columnWeight(j)));
    }
    setColumnCount(title, p, shape.items);
  }
  putInt16(notes[0], NoteRecord::kCounter, 2, lastNote);
  grades.push_back(title.bytes);

  std::vector<AttendanceRecord> header(4, blankAttendanceRecord());
  header[0].setFirst(shape.days);
  for (int i = 1; i <= shape.days; ++i) {
    const std::string m = form2(dayMonth(i)), day = form2(dayOfMonth(i));
    header[0].setMark(i, m[0]);
    header[1].setMark(i, m[1]);
    header[2].setMark(i, day[0]);
    header[3].setMark(i, day[1]);
  }
  for (const AttendanceRecord& h : header) attendance.push_back(h.bytes);
  attendance.push_back(blankAttendanceRecord().bytes);  // record 5: no student's

  for (int line = 1; line <= shape.students; ++line) {
    const int slot = line + 1;
    StudentRecord s = enteredStudent({std::to_string(line), "PUPIL", "ANN", homeroomOf(line), "c",
                                      std::to_string(gradeLevelOf(line))},
                                     slot);
    s.setStudentName(storedNameOf(line));
    GradeRecord g = newStudentGradeRecord();
    for (int p = 1; p <= 2; ++p) {
      int k = 0;
      for (int j = 1; j <= shape.items; ++j) {
        if (auto mark = markOf(line, p, j)) {
          setEntryAt(g, p, ++k,
                     makeEntry(columnDate(p, j), p == 1 ? "T" : "Q", *mark, columnWeight(j)));
        }
      }
      s.setEntries(p, k);
      if (auto a = averageOf(line, p)) {
        putInt16(g.bytes, GradeRecord::resultOffset(p), GradeRecord::kResultWidth, *a);
      }
    }
    if (auto e = examOf(line)) {
      putInt16(g.bytes, GradeRecord::resultOffset(3), GradeRecord::kResultWidth, *e);
    }
    if (auto sem = semesterOf(line)) {
      putInt16(g.bytes, GradeRecord::resultOffset(4), GradeRecord::kSemesterWidth, *sem);
    } else {
      setBlank(g.bytes, GradeRecord::resultOffset(4), GradeRecord::kSemesterWidth);
    }
    AttendanceRecord a = blankAttendanceRecord();
    for (int i = 1; i <= shape.days; ++i) a.setMark(i, dayMark(line, i));
    roster.push_back(s.bytes);
    grades.push_back(g.bytes);
    attendance.push_back(a.bytes);
  }
  replaceRecordFile(classFileName(d), kClassRecordLength, roster);
  replaceRecordFile(gradeFileName(d), kGradeRecordLength, grades);
  replaceRecordFile(notesFileName(d), kNoteRecordLength, notes);
  replaceRecordFile(attendanceFileName(d), kAttendanceRecordLength, attendance);
  writeClassCounts(classNumber, shape.students, shape.students + 1);
}

}  // namespace quorvel::exchange_fixture
