// The attendance file of a class (attenc.GDS): the table of school days in
// records 1 to 4 and one record of marks per student slot. Days are kept in
// school-year order; a day is known only by its month and day texts.
#pragma once

#include <array>
#include <string>

#include "console/console.h"
#include "records/attendance_record.h"
#include "records/record_file.h"
#include "records/student_record.h"

namespace quorvel {

// The most days a file holds.
inline constexpr int kMaxDays = AttendanceRecord::kDays;

// The four header records as read, with the day count of record 1.
struct DayTable {
  int count = 0;  // N, 0 to 100
  std::array<AttendanceRecord, 4> header;
};

// A day's month and day texts as stored: two characters each, blank-led for
// one-digit values.
struct DayDate {
  std::string month;
  std::string day;
};

// Where a date stands in the table: `index` 1 to N when it is on file;
// otherwise 0, and `insertAt` is the day it is to become (0: after the last).
struct DayPlace {
  int index = 0;
  int insertAt = 0;
};

// Reads records 1 to 4, the positions past the day count as blanks. A day
// count below 0 or above 100 throws Failure naming the file as damaged.
DayTable readDayTable(const RecordFile& file);

// A file whose day count is 0 (a new file reads so too) gets records 1 to
// lastSlot + 4 written with both numbers 0 and 100 blanks. A damaged day
// count throws Failure and changes nothing.
void prepareAttendanceFile(RecordFile& file, int lastSlot);

// The month and day texts of day `i`; both empty for an i outside 1 to 100.
DayDate readDayDate(const DayTable& days, int i);
// The same without the leading blank of a one-digit value, as the progress
// reports print a date: September 5 is "9" and "5".
DayDate dayDate(const DayTable& days, int i);

// Looks for the day with exactly the texts `month` and `day` (two-character
// forms); `key` is the date's school-year key and places a date not on file
// after every day whose key is not larger. Writes "SORTING PLEASE WAIT" at
// row 15, column 20 when the table holds more than one day to look through.
DayPlace findDay(Console& con, const DayTable& days, const std::string& month,
                 const std::string& day, float key);

// Adds a day at `insertAt` (0: after the last) with the typed texts `month`
// and `day`, moving the marks of that day and later ones in records 1 to
// lastSlot + 4 (those the file holds) one place right. Returns the new day's
// index; `days` is updated. A day inserted before others replaces the whole
// file in one rename (`file` is then open on the new file), so a stop leaves
// every record with the day or none; so does a day after the last when a
// student's record holds marks past the day count, which are cleared. Else
// a day after the last is written into the table only, record 1 (the day
// count) last, with blanks past the new day.
// REQUIRES: days.count < 100, days read from file.
int insertDay(RecordFile& file, DayTable& days, int lastSlot, int insertAt,
              const std::string& month, const std::string& day);

// Removes day `z` from the table and from the records of the students on
// lines 1 to studentCount of `roster`, lowering a student's absence or tardy
// counter when his mark for that day was "A" or "T". Records of students no
// longer on the roster are left as they are. The whole file is replaced in
// one rename (`file` is then open on the new file).
// REQUIRES: 1 <= z <= days.count.
void deleteDay(RecordFile& file, DayTable& days, const RecordFile& roster, int studentCount, int z);

// The roster record on line `line`; a line beyond the roster file throws
// Failure naming it as damaged.
StudentRecord readRosterLine(const RecordFile& roster, int line);

// The attendance record of the student with slot `slot`; a slot below 1 or
// whose record lies beyond the file throws Failure naming it as damaged.
AttendanceRecord readStudentAttendance(const RecordFile& file, int slot);
void writeStudentAttendance(RecordFile& file, int slot, const AttendanceRecord& record);

// How many of the marks at days 1 to `upTo` are `mark`.
int countMarks(const AttendanceRecord& record, char mark, int upTo);

}  // namespace quorvel
