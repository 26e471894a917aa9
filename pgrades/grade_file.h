// The grade file GRADEc.GDS and the grade-description file NOTESc.GDS of a
// class, and the values the grade menus hand to every grade operation.
//
// The records themselves (GradeRecord, GradeEntry, NoteRecord) are encoded
// and decoded in records/grade_record.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "records/data_files.h"
#include "records/grade_record.h"
#include "records/record_file.h"
#include "records/student_record.h"

namespace quorvel {

inline constexpr int kMaxColumns = GradeRecord::kEntriesPerPeriod;

// The school-year order of a date text as stored in an entry (month and day
// taken by the entry parse).
float dateKey(std::string_view date);

// The date key of the entry at `slot` of period 1 or 2.
float dateKeyAt(const GradeRecord& record, int period, int slot);
// The date-order insertion rule of title lines and students' lists alike:
// where an entry with date key `key` goes among the `count` entries of the
// area in date order: right after the last entry whose key is not above it
// (so after every entry of the same date), first when all are above.
int dateOrderSlot(const GradeRecord& record, int period, int count, float key);

// The open files of the class being worked on.
struct GradeFiles {
  RecordFile roster;
  RecordFile grades;
  RecordFile notes;
};

// A student in hand: his roster record at `line`, his grade record at
// `slot`, and his entry count of the period (1 for the examination).
struct StudentGrades {
  int line = 0;
  StudentRecord roster;
  GradeRecord record;
  int slot = 0;
  int entries = 0;
};

// The values of the grade section, from the choice of a class in Menu A
// until the section is left.
struct GradeState {
  // Menu states: what the grade menus do next.
  static constexpr int kMainMenu = 0, kMenuA = 1, kReopen = 2, kMenuB = 3;
  // Heading states: the title-line search for the pending heading.
  static constexpr int kNotSearched = 0, kFound = 1, kDuplicate = 2, kToAdd = -1;

  int classNumber = 0;
  char classDigit = '0';
  int period = 0;  // 1, 2 marking periods, 3 examination, 4 semester grade
  int studentCount = 0;
  int columnCount = 0;
  int choice = 0;  // the Menu B choice being carried out
  int line = 1;
  int entryMode = 1;  // 1 percents, 2 raw scores
  int possiblePoints = 0;
  int sameGradeMode = 1;     // 1 ask each, 2 next answer for all, 3 use the stored one
  std::string storedAnswer;  // the answer for all students
  GradeEntry pendingHeading;
  int headingState = kNotSearched;
  int menuState = kMainMenu;
  char abortKey = 'X';  // the grade printouts' abort key

  std::optional<GradeFiles> files;
};

// Opens the roster, grade and description files of the class of `state`.
void openGradeFiles(GradeState& state);
// Syncs every file of the class (RecordFile::sync).
void syncGradeFiles(GradeState& state);
// Syncs and closes every file of the class.
void closeGradeFiles(GradeState& state);

// The number of columns of `period` in the title line: two blanks count as
// 0. Throws Failure naming the grade file when it is outside 0 to 25.
int columnCount(const GradeState& state, const GradeRecord& title, int period);

// Record 1 of the grade file; sets state.columnCount for periods 1 and 2
// (0 for the others).  REQUIRES: files open.
GradeRecord readTitleLine(GradeState& state);
void writeTitleLine(GradeState& state, const GradeRecord& title);

// The roster record at `line` and the grade record it points at. A slot
// outside the grade file or an entry count outside 0 to 25 throws Failure
// naming the file. A count above the entries the grade record holds (a
// rewrite of the grade file whose roster counts were not all written yet) is
// taken as the entries held.  REQUIRES: files open, 1 <= line <= student
// count.
StudentGrades readStudent(GradeState& state, int line);
// Writes the grade record back and, when the entry count of a marking period
// changed, the roster record too.
void writeStudent(GradeState& state, StudentGrades& student);
// Writes the roster record back as it is.
void writeRoster(GradeState& state, const StudentGrades& student);

// The text of description record `number` (2 or more), 57 characters. A
// record past the end of the file (one never written, or a file that was
// missing and so created empty) reads as blanks.
std::string readDescription(const RecordFile& notes, int number);

// A number right-justified in 2 characters (line numbers, free columns).
std::string rightJustified2(int number);

// The name text of prompts and screens: the line number right-justified in 2
// characters, a blank and the first 14 characters of the name.
std::string lineAndName(int line, const StudentRecord& roster);

// Writes `prompt` in the text colour 3, then "? " and reads a text item in
// colour 7; colour 3 again afterwards.
std::string askTyped(Console& con, std::string_view prompt);
// The same for a whole number (rounded half to even, 16-bit).
int askTypedInteger(Console& con, std::string_view prompt);

}  // namespace quorvel
