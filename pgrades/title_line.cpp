#include "pgrades/title_line.h"

#include <vector>

#include "console/numbers.h"
#include "pgrades/averages.h"
#include "pgrades/grade_editor.h"
#include "pgrades/grade_entry.h"
#include "pgrades/marks.h"
#include "records/backups.h"
#include "records/record_file.h"

namespace quorvel {
namespace {

void leaveForMenuB(GradeState& state) {
  closeGradeFiles(state);
  state.menuState = GradeState::kReopen;
}

void showOneMoment(Screen& screen) {
  screen.setColor(3);
  screen.clear();
  screen.writeAt(10, 5, "ONE MOMENT PLEASE");
}

// Every student of the class read and checked (a damaged record throws
// before anything is written).
std::vector<StudentGrades> readAllStudents(GradeState& state) {
  std::vector<StudentGrades> students;
  for (int line = 1; line <= state.studentCount; ++line) {
    students.push_back(readStudent(state, line));
  }
  return students;
}

// Replaces the grade file whole: `title` as record 1, the records of
// `students` at their slots, every other record as it is. Then reopens the
// class files and writes each student's entry count that changed.
void rewriteGradeFile(GradeState& state, const GradeRecord& title,
                      std::vector<StudentGrades>& students) {
  RecordFile& grades = state.files->grades;
  std::vector<std::string> records;
  for (int n = 1; n <= grades.recordCount(); ++n) records.push_back(grades.read(n));
  records[0] = title.bytes;
  for (const StudentGrades& student : students) {
    records[static_cast<size_t>(student.slot - 1)] = student.record.bytes;
  }
  replaceRecordFile(grades.name(), kGradeRecordLength, records);
  openGradeFiles(state);
  for (StudentGrades& student : students) {
    if (student.roster.entries(state.period) == student.entries) continue;
    student.roster.setEntries(state.period, student.entries);
    writeRoster(state, student);
  }
}

// Shows the headings of the period and reads the index number.
IndexAnswer showHeadings(Console& con, GradeState& state, const GradeRecord& title) {
  Screen& screen = con.screen;
  const int columns = state.columnCount;
  screen.setColor(3, 0);
  screen.writeAt(1, 1, "THE CURRENT DATA IS AS FOLLOWS: ");
  screen.setColor(7, 1);
  for (int row = 2; row <= 10; ++row) screen.blankAt(row, 1, 77);
  screen.locate(2, 2);
  const std::string area = entryArea(title, state.period);
  for (int k = 1; k <= columns; ++k) {
    const int x = 25 * ((k - 1) % 3) + 3;
    ParsedEntry heading = parseEntry(area, k);
    screen.tab(x);
    screen.write("(" + rightJustified2(k) + ") ");
    screen.tab(x + 5);
    screen.write(heading.month + "/" + heading.day);
    screen.tab(x + 11);
    screen.write(heading.identifier);
    screen.writeNumber(heading.weight);
    if (k % 3 == 0) screen.writeLine();
  }
  screen.setColor(std::nullopt, 0);
  if (columns % 3 != 0) screen.writeLine();
  screen.setColor(3);
  screen.writeAt(13, 1, "ENTER THE INDEX NUMBER OF THE GRADE YOU WISH TO CHANGE");
  screen.writeLine();
  screen.writeLine(" ....... just ENTER to return to MENU B" + std::string(27, ' '));
  screen.writeAt(18, 1, " .....-1 IF YOU WISH TO DELETE A GRADE");
  screen.writeLine();
  screen.writeLine();
  screen.locate(std::nullopt, 20);
  con.keyboard.flush();
  return readIndexNumber(con, false);
}

// Deletes the column the teacher names. False when the editor is to return
// to Menu B.
bool deleteColumn(Console& con, GradeState& state, GradeRecord title) {
  Screen& screen = con.screen;
  const int period = state.period;
  const int columns = state.columnCount;
  screen.locate(23, 1);
  const int d =
      wholeAnswer(numericValue(askTyped(con, "WHICH ENTRY DO YOU WISH TO DELETE   ")), 0, columns);
  screen.blankAt(23, 1, 65);
  if (d == 0) return false;
  if (d < 1 || d > columns) {
    leaveForMenuB(state);
    return false;
  }
  const GradeEntry old = entryAt(title, period, d);
  std::vector<StudentGrades> students = readAllStudents(state);
  removeEntryAt(title, period, columns, d);
  setColumnCount(title, period, columns - 1);
  showOneMoment(screen);
  for (StudentGrades& student : students) {
    const int slot = slotOfColumn(student, period, old);
    if (slot == 0) continue;
    removeMark(student, period, slot);
  }
  backupClass(static_cast<char>('0' + state.classNumber), "delete-column");
  rewriteGradeFile(state, title, students);
  return true;
}

// Whether heading `k` changed to `heading` would be another heading of the
// period, or a column in which a student who has a mark of heading `k` has
// another mark: two columns would become one, each such student holding it
// twice, and deleting it later would take the wrong marks.
bool duplicatesAColumn(const GradeRecord& title, int period, int columns, int k,
                       const GradeEntry& heading, const std::vector<StudentGrades>& students) {
  for (int c = 1; c <= columns; ++c) {
    if (c != k && sameColumn(entryAt(title, period, c), heading)) return true;
  }
  const GradeEntry old = entryAt(title, period, k);
  for (const StudentGrades& student : students) {
    const int slot = slotOfColumn(student, period, old);
    if (slot != 0 && slotOfColumn(student, period, heading, slot) != 0) return true;
  }
  return false;
}

// Changes heading `k`: the new date, identifier and weight are asked; the
// description number stays. A heading equal to another column is refused
// ("TITLE DUPLICATION TRY AGAIN") and nothing is changed.
void changeHeading(Console& con, GradeState& state, GradeRecord title, int k) {
  Screen& screen = con.screen;
  const int period = state.period;
  const int columns = state.columnCount;
  const GradeEntry old = entryAt(title, period, k);
  const ParsedEntry parsed = parseEntry(old);
  std::vector<StudentGrades> students = readAllStudents(state);

  screen.clear();
  screen.writeAt(6, 23,
                 "current data =>" + parsed.month + "/" + parsed.day + " " + parsed.identifier);
  screen.writeNumber(parsed.weight);
  screen.writeLine();
  screen.setColor(3);
  askHeading(con, state, RefusedDate::kAskedAgain);
  GradeEntry heading = state.pendingHeading;
  copyEntryValue(heading, old);
  if (duplicatesAColumn(title, period, columns, k, heading, students)) {
    showTitleDuplication(con);
    return;
  }
  showOneMoment(screen);

  const float key = dateKey(entryDate(heading));
  removeEntryAt(title, period, columns, k);
  insertEntryAt(title, period, columns - 1, dateOrderSlot(title, period, columns - 1, key),
                heading);

  for (StudentGrades& student : students) {
    const int slot = slotOfColumn(student, period, old);
    if (slot == 0) continue;
    GradeEntry changed = heading;
    copyEntryValue(changed, entryAt(student.record, period, slot));
    removeMark(student, period, slot);
    insertMark(student, period, changed);
  }
  rewriteGradeFile(state, title, students);
}

}  // namespace

void editTitleLine(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  for (;;) {
    GradeRecord title = readTitleLine(state);
    const int columns = state.columnCount;
    if (columns == 0) {
      screen.writeAt(10, 1, "       NO GRADES PRESENT              ");
      con.pause(2);
      return;
    }
    const IndexAnswer answer = showHeadings(con, state, title);
    if (answer.kind != IndexAnswer::kNumber) {
      leaveForMenuB(state);
      return;
    }
    screen.setColor(3);
    screen.showCursor(false);
    const int number = wholeAnswer(answer.value, -1, columns);
    if (number == -1) {
      if (!deleteColumn(con, state, title)) return;
    } else if (number >= 1 && number <= columns) {
      changeHeading(con, state, title, number);
    } else {
      leaveForMenuB(state);
      return;
    }
  }
}

}  // namespace quorvel
