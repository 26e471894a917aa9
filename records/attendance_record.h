// One 128-byte record of attenc.GDS. Offsets from 0:
//   0   2  a student's absence counter; in record 1 the day count, 0 in
//          records 2-4
//   2   2  a student's tardy counter; 0 in records 1-4
//   4 100  mark area: position i (1-100) belongs to day i
// 104  24  never read (zero bytes)
// Records 1 to 4 hold the days: position i of records 1 and 2 the first and
// last character of the month of day i, of records 3 and 4 those of its day
// of month (two-character forms, blank-led). The student with slot s owns
// record s + 4.
#pragma once

#include <string>

#include "records/data_files.h"
#include "records/fields.h"

namespace quorvel {

struct AttendanceRecord {
  static constexpr size_t kAbsences = 0;
  static constexpr size_t kDayCount = kAbsences;  // record 1
  static constexpr size_t kTardies = 2;
  static constexpr size_t kMarks = 4;
  static constexpr int kDays = 100;
  // The record number of the student with slot `slot`.
  static constexpr int forSlot(int slot) { return slot + 4; }

  std::string bytes = std::string(kAttendanceRecordLength, '\0');

  // A student's counters.
  int absences() const { return int16At(bytes, kAbsences); }
  int tardies() const { return int16At(bytes, kTardies); }
  void setAbsences(int v) { putInt16(bytes, kAbsences, 2, v); }
  void setTardies(int v) { putInt16(bytes, kTardies, 2, v); }
  // Record 1 of the table of days: the number of days.
  int dayCount() const { return int16At(bytes, kDayCount); }
  void setDayCount(int v) { putInt16(bytes, kDayCount, 2, v); }
  // The mark of day `day` (1-100).
  char mark(int day) const { return bytes[kMarks + static_cast<size_t>(day - 1)]; }
  void setMark(int day, char c) { bytes[kMarks + static_cast<size_t>(day - 1)] = c; }
  std::string marks() const { return bytes.substr(kMarks, kDays); }
};

// A header record of a new table of days, or a new student's record: both
// numbers 0 and 100 blanks.
inline AttendanceRecord blankAttendanceRecord() {
  AttendanceRecord r;
  r.setAbsences(0);
  r.setTardies(0);
  setBlank(r.bytes, AttendanceRecord::kMarks, AttendanceRecord::kDays);
  return r;
}

}  // namespace quorvel
