#include "pgrades/marks.h"

#include <cctype>
#include <cmath>

#include "console/numbers.h"
#include "pgrades/averages.h"
#include "pgrades/grade_entry.h"
#include "records/fields.h"

namespace quorvel {
namespace {

// A typed mark is taken when it is empty, begins with a digit, or begins
// with a point and is not 0.
bool acceptableMark(const std::string& answer) {
  if (answer.empty()) return true;
  if (std::isdigit(static_cast<unsigned char>(answer[0]))) return true;
  return answer[0] == '.' && numericValue(answer) != 0;
}

// The mark prompt of row 19 and its answer, asked until it is acceptable
// and converts to a mark (or is empty).
std::string readMarkAnswer(Console& con, const GradeState& state, const std::string& name) {
  Screen& screen = con.screen;
  for (;;) {
    screen.writeAt(19, 5, "ENTER THE GRADE FOR STUDENT ");
    screen.setColor(7, 1);
    screen.write(name + std::string(7, ' '));
    con.keyboard.flush();
    screen.locate(19, 52);
    con.tone(100, 0.5);
    std::string answer = con.keyboard.readItem("", true);
    screen.setColor(3, 0);
    if (answer.empty() || markOfAnswer(answer, state.entryMode, state.possiblePoints)) {
      return answer;
    }
    con.beep();
    screen.blankAt(19, 33, 30);
  }
}

// "SORTING" at row 16, column 60 while an entry goes before the last of two
// or more.
void showSorting(Screen& screen) {
  screen.locate(16, 60);
  screen.setColor(15);
  screen.write("SORTING");
  screen.setColor(3);
}

// The writes of a mark just put into `student` (`counted`: his record as it
// was read), in the order that keeps a stop harmless (see storeMark).
void writeMark(GradeState& state, StudentGrades& student, const GradeRecord& counted,
               const GradeEntry& entry) {
  const int period = state.period;
  if (student.roster.entries(period) != student.entries) {
    GradeRecord staged = counted;
    setEntryAt(staged, period, student.entries, entry);
    state.files->grades.write(student.slot, staged.bytes);
    // Each step reaches the disk before the next, in the other file, is
    // written: a power cut keeps them in this order too.
    state.files->grades.sync();
    student.roster.setEntries(period, student.entries);
    writeRoster(state, student);
    state.files->roster.sync();
  }
  writeStudent(state, student);
}

}  // namespace

std::optional<int> convertMark(double answer, int entryMode, int possiblePoints) {
  double mark = entryMode == 2 ? floorRound(answer / static_cast<double>(possiblePoints) * 100.0)
                               : roundHalfEven(answer);
  if (!(mark >= -32768 && mark <= 32767) || mark == kBlankInt16) return std::nullopt;
  return static_cast<int>(mark);
}

std::optional<int> markOfAnswer(const std::string& answer, int entryMode, int possiblePoints) {
  if (answer.empty() || !acceptableMark(answer)) return std::nullopt;
  return convertMark(numericValue(answer), entryMode, possiblePoints);
}

std::optional<int> askMark(Console& con, GradeState& state, int line, const StudentRecord& roster) {
  std::string answer = state.storedAnswer;
  if (state.sameGradeMode == 1 || state.sameGradeMode == 2) {
    const bool forAll = state.sameGradeMode == 2;
    answer = readMarkAnswer(con, state, forAll ? "     ALL STUDENTS" : lineAndName(line, roster));
    Screen& screen = con.screen;
    screen.blankAt(19, 33, 30);
    if (forAll) {
      state.sameGradeMode = 3;
      state.storedAnswer = answer;
      screen.locate(19, 33);
      screen.setColor(31);
      screen.write("  ONE MOMENT PLEASE");
      screen.setColor(3);
      con.show();
    }
  }
  return markOfAnswer(answer, state.entryMode, state.possiblePoints);
}

void storeExamMark(GradeState& state, StudentGrades& student, std::optional<int> mark) {
  setMark(student.record, 3, mark);
  writeStudent(state, student);
}

int insertMark(StudentGrades& student, int period, const GradeEntry& entry) {
  const int count = student.entries;
  const int slot = dateOrderSlot(student.record, period, count, dateKey(entryDate(entry)));
  insertEntryAt(student.record, period, count, slot, entry);
  student.entries = count + 1;
  computeAverage(student.record, period, student.entries);
  return slot;
}

void removeMark(StudentGrades& student, int period, int slot) {
  removeEntryAt(student.record, period, student.entries, slot);
  student.entries -= 1;
  computeAverage(student.record, period, student.entries);
}

int slotOfColumn(const StudentGrades& student, int period, const GradeEntry& heading, int skip) {
  for (int slot = 1; slot <= student.entries; ++slot) {
    if (slot != skip && sameColumn(entryAt(student.record, period, slot), heading)) return slot;
  }
  return 0;
}

bool storeMark(Console& con, GradeState& state, StudentGrades& student, const GradeEntry& entry) {
  GradeEntry heading = entry;
  copyEntryValue(heading, state.pendingHeading);
  state.pendingHeading = heading;
  if (student.entries >= GradeRecord::kEntriesPerPeriod) {
    // His list is full: nothing more can be stored for him.
    con.beep();
    return false;
  }
  const int period = state.period;
  const int count = student.entries;
  if (count >= 2 && dateKeyAt(student.record, period, count) > dateKey(entryDate(entry))) {
    showSorting(con.screen);
  }
  const GradeRecord counted = student.record;
  if (insertMark(student, period, entry) != student.entries) con.screen.blankAt(16, 60, 7);
  // The column heading goes to the title line before the first mark of the
  // column, so no stop leaves a mark without its column (and entering the
  // column again is refused as a duplicate title instead of doubling marks).
  checkHeading(con, state);
  if (state.headingState == GradeState::kDuplicate) return false;
  writeMark(state, student, counted, entry);
  return true;
}

}  // namespace quorvel
