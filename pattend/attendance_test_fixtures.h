// Test-only fixtures of the attendance tests: a class's roster, counters
// and attendance file written byte by byte (tests/record_bytes.h), and the
// records read back.
#pragma once

#include <string>
#include <vector>

#include "records/attendance_record.h"
#include "records/data_files.h"
#include "records/record_file.h"
#include "records/student_record.h"
#include "roru/class_prompt.h"
#include "tests/record_bytes.h"

namespace quorvel::fixture {

struct Student {
  std::string name;
  int slot = 0;
  std::string marks;  // day 1 first; padded with blanks to 100
  int absences = 0;   // the stored counters
  int tardies = 0;
  std::string number = "123456789";
  std::string homeroom = "R12";
  std::string counselor = "C";
  std::string grade = "10";
};

struct Class {
  int number = 3;
  int lastSlot = 1;
  // The days on file as their stored two-character texts, "MMDD" each, for
  // example " 9 5" for the 5th of September or "1026".
  std::vector<std::string> days;
  std::vector<Student> roster;  // in line order
  // Students deleted from the roster whose records stay in the file.
  std::vector<Student> departed;
};

inline char digitOf(const Class& c) { return static_cast<char>('0' + c.number); }

inline std::string marksOf(std::string marks) {
  marks.resize(AttendanceRecord::kDays, ' ');
  return marks;
}

// A 128-byte attendance record: the two numbers, the mark area, 24 zero bytes.
inline std::string attendanceBytes(int first, int second, const std::string& marks) {
  return attendanceRecordBytes(first, second, marks);
}

// Column `k` (0-3) of the day texts: record k + 1's mark area.
inline std::string headerMarks(const std::vector<std::string>& days, size_t k) {
  std::string marks;
  for (const std::string& d : days) marks += d[k];
  return marksOf(marks);
}

// The student's roster record; its five unused bytes blank.
inline std::string studentBytes(const Student& s) {
  return rosterRecord(
      Pupil{s.number, s.name, s.homeroom, s.counselor, s.grade, s.slot, 0, 0, std::string(5, ' ')});
}

// Writes CLASSc.GDS, the class's counters and attenc.GDS: records 1 to
// lastSlot + 4, blank records for slots nobody holds. A student whose slot
// is above lastSlot gets no record (a damaged file).
inline void writeClass(const Class& c) {
  std::string roster;
  for (const Student& s : c.roster) roster += studentBytes(s);
  writeFileBytes(classFileName(digitOf(c)), roster);
  writeCounts(c.number, static_cast<int>(c.roster.size()), c.lastSlot);
  std::vector<std::string> records(static_cast<size_t>(c.lastSlot + 4), attendanceBytes(0, 0, ""));
  records[0] = attendanceBytes(static_cast<int>(c.days.size()), 0, headerMarks(c.days, 0));
  for (size_t k = 1; k < 4; ++k) records[k] = attendanceBytes(0, 0, headerMarks(c.days, k));
  for (const auto* group : {&c.roster, &c.departed}) {
    for (const Student& s : *group) {
      if (s.slot < 1 || s.slot > c.lastSlot) continue;
      records[static_cast<size_t>(s.slot) + 3] = attendanceBytes(s.absences, s.tardies, s.marks);
    }
  }
  std::string file;
  for (const std::string& r : records) file += r;
  writeFileBytes(attendanceFileName(digitOf(c)), file);
}

// Record `n` (from 1) of a file of `length`-byte records as stored; empty
// when the file is shorter.
inline std::string storedRecord(const std::string& name, size_t length, int n) {
  std::string bytes = fileBytes(name);
  size_t at = static_cast<size_t>(n - 1) * length;
  return at + length <= bytes.size() ? bytes.substr(at, length) : std::string();
}

inline AttendanceRecord storedAttendance(char digit, int n) {
  return AttendanceRecord{storedRecord(attendanceFileName(digit), kAttendanceRecordLength, n)};
}

}  // namespace quorvel::fixture
