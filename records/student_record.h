// StudentRecord, one 50-byte record of CLASSc.GDS (record n is the student on
// roster line n), and ClassCounts, record c of COUNT.GDS. Thin views over the
// record bytes: a record read and written back keeps every byte.
//
// StudentRecord, offsets from 0:
//   0  9  studentNumber   text
//   9 17  studentName     text: LAST,FIRST in upper case
//  26  4  homeroom        text
//  30  1  counselorCode   text
//  31  2  gradeLevel      text (a number as typed)
//  33  3  recordSlot      2-byte integer + blank: the student's slot for life;
//                         his grade record is record slot, his attendance
//                         record is record slot + 4
//  36  3  entriesPeriod1  2-byte integer + blank: grade entries, period 1
//  39  3  entriesPeriod2  the same for period 2
//  42  3  reserved        2-byte integer 1 + blank, written at entry
//  45  5  unused
//
// ClassCounts: 0 2 studentCount, 2 2 lastSlot (2-byte integers), 4 2 unused.
#pragma once

#include <string>

#include "records/data_files.h"
#include "records/fields.h"

namespace quorvel {

inline constexpr int kMaxStudents = 50;

struct StudentRecord {
  static constexpr size_t kNumber = 0, kNumberWidth = 9;
  static constexpr size_t kName = 9, kNameWidth = 17;
  static constexpr size_t kHomeroom = 26, kHomeroomWidth = 4;
  static constexpr size_t kCounselor = 30, kCounselorWidth = 1;
  static constexpr size_t kGradeLevel = 31, kGradeLevelWidth = 2;
  static constexpr size_t kSlot = 33;
  static constexpr size_t kEntries1 = 36;
  static constexpr size_t kEntries2 = 39;
  static constexpr size_t kReserved = 42;
  static constexpr size_t kIntWidth = 3;
  // The 45 bytes the fields cover.
  static constexpr size_t kFieldBytes = 45;

  std::string bytes = std::string(kClassRecordLength, '\0');

  // Field texts with their padding, exactly as stored.
  std::string studentNumber() const { return textAt(bytes, kNumber, kNumberWidth); }
  std::string studentName() const { return textAt(bytes, kName, kNameWidth); }
  std::string homeroom() const { return textAt(bytes, kHomeroom, kHomeroomWidth); }
  std::string counselorCode() const { return textAt(bytes, kCounselor, kCounselorWidth); }
  std::string gradeLevel() const { return textAt(bytes, kGradeLevel, kGradeLevelWidth); }
  void setStudentNumber(std::string_view t) { setText(bytes, kNumber, kNumberWidth, t); }
  void setStudentName(std::string_view t) { setText(bytes, kName, kNameWidth, t); }
  void setHomeroom(std::string_view t) { setText(bytes, kHomeroom, kHomeroomWidth, t); }
  void setCounselorCode(std::string_view t) { setText(bytes, kCounselor, kCounselorWidth, t); }
  void setGradeLevel(std::string_view t) { setText(bytes, kGradeLevel, kGradeLevelWidth, t); }

  int recordSlot() const { return int16At(bytes, kSlot); }
  void setRecordSlot(int slot) { putInt16(bytes, kSlot, kIntWidth, slot); }
  // REQUIRES: period is 1 or 2.
  int entries(int period) const { return int16At(bytes, period == 1 ? kEntries1 : kEntries2); }
  void setEntries(int period, int count) {
    putInt16(bytes, period == 1 ? kEntries1 : kEntries2, kIntWidth, count);
  }
  void setReserved() { putInt16(bytes, kReserved, kIntWidth, 1); }
};

struct ClassCounts {
  int studentCount = 0;
  int lastSlot = 0;
};

}  // namespace quorvel
