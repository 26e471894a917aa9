// A class as the teacher sees it in the program, for a spreadsheet:
// `quorvel --export CLASS [--format csv|xlsx] [-o FILE|-] [--period 1|2|3]
// [--delimiter C] [FOLDER]`.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

// One cell of an exported table: nothing, a text (UTF-8) or a number.
struct SheetCell {
  enum class Kind { kEmpty, kText, kNumber };
  Kind kind = Kind::kEmpty;
  std::string text;
  double number = 0;

  static SheetCell empty() { return {}; }
  static SheetCell ofText(std::string t) { return {Kind::kText, std::move(t), 0}; }
  static SheetCell ofNumber(double n) { return {Kind::kNumber, {}, n}; }
  bool operator==(const SheetCell&) const = default;
};

// A table: the header row first, then one row per student in roster order.
struct Table {
  std::string title;
  std::vector<std::vector<SheetCell>> rows;
};

// The two tables of a class:
// - marks: line, student number, name, homeroom, counselor, grade level;
//   for each marking period one column per title-line heading (titled with
//   its date, identifier, weight and description) holding the student's
//   mark or nothing, then the period average; the examination mark, the
//   semester average, the counts of absences and of tardies;
// - attendance: line, student number, name, and the mark of every recorded
//   day ("A", "T" or the teacher's symbol; nothing when present).
struct ClassTables {
  Table marks;
  Table attendance;
  // One line for each semester average left empty because a mark it is
  // made of was stored after it.
  std::vector<std::string> warnings;
};

// Reads class `classNumber` from the data directory; writes nothing. With
// `onlyPeriod` 1 or 2 the marks table holds the roster columns, the columns
// and average of that marking period, and the counts of absences and
// tardies; with 3, the examination and the semester average instead.
// Student numbers and grade levels are the stored texts ("09" stays "09").
// A semester average is empty when it was never computed, or when a period
// average or the examination mark it is made of lacks the semester
// grading's weight stamp (it was stored after the semester average).
// REQUIRES: the class has been started (startedClassCounts). A damaged file
// throws Failure naming it.
ClassTables readClassTables(int classNumber, int onlyPeriod = 0);

// RFC 4180 text in UTF-8 with a byte-order mark, CRLF line ends, fields
// separated by `separator`; text cells kept from running as formulas
// (guardedText).
std::string csvTable(const Table& table, char separator = ',');

// Writes a workbook with one sheet per table, numbers stored as numbers,
// text cells as text, the header row frozen, to `path` (through a temporary
// file and one rename). Throws Failure naming the file.
void writeWorkbook(const std::vector<const Table*>& tables, const std::string& path);

// The name of the attendance file beside the first: "-attendance" before
// the extension ("class3.csv" gives "class3-attendance.csv").
std::string attendanceFileNameFor(const std::string& path);

// The command-line operation; `args` are the arguments after "--export".
// Returns the exit status: 0 done, 1 bad input or a damaged class, 2 a usage
// error.
int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quorvel
