// The grade file GRADEc.GDS and the grade-description file NOTESc.GDS of a
// class, and the values the grade menus hand to every grade operation.
//
// A GradeEntry is one graded item of a student or one column heading of the
// title line (record 1). Bytes from 0: 0 5 date text as typed, blank-filled;
// 5 1 identifier; 6 2 the grade (title line: the description number, or two
// blanks); 8 4 the weight, a single-precision real.
//
// A NoteRecord (60 bytes): record 1 holds in its first 2 bytes the number of
// the last description record used; records 2 and up hold a description of
// 57 characters; 3 spare bytes.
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

struct GradeEntry {
  static constexpr size_t kDate = 0, kDateWidth = 5;
  static constexpr size_t kIdentifier = 5;
  static constexpr size_t kValue = 6;
  static constexpr size_t kWeight = 8;

  std::string bytes = std::string(GradeRecord::kEntrySize, ' ');
};

// One record of the grade-description file. Record 1 holds the counter, the
// number of the last description record used; records 2 and up hold a
// description, left-justified and blank-filled.
struct NoteRecord {
  static constexpr size_t kCounter = 0;
  static constexpr size_t kText = 0, kTextWidth = 57;

  std::string bytes = std::string(kNoteRecordLength, '\0');
};

// An entry from its parts: `date` cut or blank-filled to 5 characters,
// `identifier` its first character or a blank, `value` the grade or
// description number (empty: two blanks), `weight` as a 4-byte real.
GradeEntry makeEntry(std::string_view date, std::string_view identifier, std::optional<int> value,
                     float weight);

// An entry read back: the month, day and identifier texts and the raw
// grade (or description number) and weight.
struct ParsedEntry {
  std::string month;
  std::string day;
  std::string identifier;
  int16_t value = 0;
  bool valueBlank = false;  // the grade field holds two blanks
  float weight = 0;
};

// The month is byte 1, or bytes 1-2 when byte 2 is not "/"; the day starts
// two places after the month's start (three for a two-character month) and
// is one byte, or two when the byte after it is not a blank.
ParsedEntry parseEntry(const GradeEntry& entry);
// REQUIRES: area is a 300-byte entry area, 1 <= slot <= 25.
ParsedEntry parseEntry(std::string_view area, int slot);

// Two entries are the same column when their date, identifier and weight
// bytes are equal; the grade bytes are not compared.
bool sameColumn(const GradeEntry& a, const GradeEntry& b);

// The school-year order of a date text as stored in an entry (month and day
// taken by the entry parse).
float dateKey(std::string_view date);

// Entry areas of a grade record. REQUIRES: period 1 or 2, slot 1-25.
std::string entryArea(const GradeRecord& record, int period);
void setEntryArea(GradeRecord& record, int period, std::string_view area);
GradeEntry entryAt(const GradeRecord& record, int period, int slot);
void setEntryAt(GradeRecord& record, int period, int slot, const GradeEntry& entry);
// Puts `entry` at `slot` (1 to count + 1) of an area holding `count`
// entries; the entries from `slot` on move down one. REQUIRES: count < 25.
void insertEntryAt(GradeRecord& record, int period, int count, int slot, const GradeEntry& entry);
// Takes out the entry at `slot` of an area holding `count` entries; those
// after it move up one and slot `count` becomes 12 blanks.
// REQUIRES: 1 <= slot <= count <= 25.
void removeEntryAt(GradeRecord& record, int period, int count, int slot);
// How many entries the area of `period` holds: the slots from the first up
// to the first whose date is all blanks or all zero bytes (no entry has an
// empty date).
int heldEntries(const GradeRecord& record, int period);
// Where an entry with date key `key` goes among the `count` entries of the
// area in date order: right after the last entry whose key is not above it
// (so after every entry of the same date), first when all are above.
int dateOrderSlot(const GradeRecord& record, int period, int count, float key);

// Result fields (period 1-4: first period, second period, examination,
// semester average): whether the first two bytes hold a mark, and the mark.
bool hasMark(const GradeRecord& record, int period);
int markOf(const GradeRecord& record, int period);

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
  int existingGrade = 1;  // 2 when choice 2 found the item already there
  int dateAbort = 0;      // 1: a refused date ends the choice
  int promptFlag = 0;     // 1: the student editor supplies the values below
  int menuState = kMainMenu;
  char abortKey = 'X';  // the grade printouts' abort key

  // With the prompt flag 1 the student editor fills these and the student in
  // hand (its changed entry already cut out of his area).
  std::string editDate;
  std::string editIdentifier;
  int editMark = 0;
  float editWeight = 0;
  StudentGrades student;

  std::optional<GradeFiles> files;
};

// Opens the roster, grade and description files of the class of `state`.
void openGradeFiles(GradeState& state);
// Closes every file of the class.
void closeGradeFiles(GradeState& state);

// The number of columns of `period` in the title line: two blanks count as
// 0. Throws Failure naming the grade file when it is outside 0 to 25.
int columnCount(const GradeState& state, const GradeRecord& title, int period);
// Writes `count` into the column-count field of `period`.
void setColumnCount(GradeRecord& title, int period, int count);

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
