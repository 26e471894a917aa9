#include "pgrades/grade_entry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "base/failure.h"
#include "console/box_chars.h"
#include "console/numbers.h"
#include "pattend/dates.h"
#include "pgrades/averages.h"
#include "records/fields.h"

namespace quorvel {
namespace {

constexpr const char* kScoreHint = "ENTER A SCORE OR  ...  JUST HIT ENTER FOR NO GRADE";

void blankAt(Screen& screen, int row, int column, int count) {
  screen.locate(row, column);
  screen.spaces(count);
}

// A typed mark is taken when it is empty, begins with a digit, or begins
// with a point and is not 0.
bool acceptableMark(const std::string& answer) {
  if (answer.empty()) return true;
  if (std::isdigit(static_cast<unsigned char>(answer[0]))) return true;
  return answer[0] == '.' && numericValue(answer) != 0;
}

}  // namespace

int nextDescriptionNumber(GradeState& state) {
  RecordFile& notes = state.files->notes;
  NoteRecord counter;
  counter.bytes = notes.read(1);
  int last = noteCounter(counter);
  if (last == 0) last = 1;
  if (last < 1 || last >= 32767) {
    failDamaged(notes.name(), "the last description record is " + std::to_string(last));
  }
  return last + 1;
}

void countDescription(GradeState& state, int number) {
  RecordFile& notes = state.files->notes;
  NoteRecord counter;
  counter.bytes = notes.read(1);
  setNoteCounter(counter, number);
  notes.write(1, counter.bytes);
}

namespace {

void showExistingGrade(Console& con) {
  con.screen.clear();
  con.screen.locate(10, 10);
  con.tone(900, 0.8);
  con.screen.write("THIS ITEM IS AN EXISTING GRADE .. USE OPTION 5 TO CHANGE");
  con.pause(5);
}

// The caution box of choice 2: row 10, 78 columns wide.
void showCautionBox(Console& con, int freeColumns) {
  using namespace box;
  Screen& screen = con.screen;
  const std::string rim(7, kHorizontal2);
  screen.setColor(3);
  screen.locate(10, 1);
  screen.writeLine(kTopLeft2 + rim + std::string(62, ' ') + rim + kTopRight2);
  screen.writeLine(
      kVertical2 +
      std::string("                             CAUTION !!                                     ") +
      kVertical2);
  for (int hz : {500, 400, 800}) con.tone(hz, 0.5);
  screen.write(kVertical2 + std::string("        THIS OPTION MAY FILL ONE OF THE "));
  screen.setColor(15);
  screen.write(rightJustified2(freeColumns));
  screen.setColor(3);
  screen.writeLine(" AVAILABLE COLUMNS IN THE         " + std::string(1, kVertical2));
  screen.writeLine(
      kVertical2 +
      std::string("     PRINT-OUT OF THE CLASS GRADE SHEET IF DATE/IDENTIFIER/WEIGHT DO NOT    ") +
      kVertical2);
  screen.writeLine(
      kVertical2 +
      std::string("        MATCH ALREADY EXISTING STUDENT DATA! JUST ENTER TO ABORT.           ") +
      kVertical2);
  screen.writeLine(kBottomLeft2 + rim + std::string(62, ' ') + rim + kBottomRight2);
}

}  // namespace

std::optional<int> convertMark(double answer, int entryMode, int possiblePoints) {
  double mark = entryMode == 2
                    ? std::floor(answer / static_cast<double>(possiblePoints) * 100.0 + kHalfUp)
                    : roundHalfEven(answer);
  if (!(mark >= -32768 && mark <= 32767) || mark == kBlankInt16) return std::nullopt;
  return static_cast<int>(mark);
}

void showMaximumMessage(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  screen.clear();
  screen.locate(10, 1);
  screen.setColor(7);
  screen.writeLine("MAXIMUM NUMBER OF GRADES PREVIOUSLY ENTERED.");
  screen.writeLine();
  screen.writeLine("YOU MAY EDIT EXISTING GRADES (OPTION 5)");
  screen.writeLine();
  screen.writeLine(
      "USE OPTION 2 TO ENTER PREVIOUSLY OMITTED DATA ONLY. (NO NEW DATE-IDENT-WEIGHT)");
  con.beep();
  closeGradeFiles(state);
  con.pause(10);
  state.menuState = GradeState::kMenuA;
}

HeadingAnswer askHeading(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  std::string date;
  for (;;) {
    screen.locate(8, 6);
    date = askTyped(con, "DATE IN FORM OF MONTH/DAY ..EG. 9/21 ");
    screen.writeLine();
    bool refused = checkDate(con, date) != 0;
    if (!refused && date.size() > GradeEntry::kDateWidth) {
      // A date the entry cannot hold is refused like an invalid one.
      screen.write("INVALID DATE");
      con.beep();
      refused = true;
    }
    if (!refused) break;
    if (state.dateAbort == 1) return HeadingAnswer::kDateFailed;
    con.pause(1.5);
    blankAt(screen, 8, 6, 60);
    for (int row = 9; row <= 12; ++row) blankAt(screen, row, 1, 60);
  }

  std::string identifier;
  // A refused identifier is asked again in the same rows, so that the rows
  // after it stay where they belong.
  const int identifierRow = screen.cursorRow();
  for (;;) {
    screen.writeLine("     ENTER A SINGLE LETTER TO IDENTIFY THE WORK  .....");
    identifier = askTyped(con, "     EG.  T - TEST  P - PAPER  X - EXTRA CREDIT  Q -QUIZ    ETC. ");
    screen.writeLine();
    if (identifier.size() <= 1) break;
    con.beep();
    for (int row = identifierRow; row <= std::min(identifierRow + 2, Screen::kRows); ++row)
      blankAt(screen, row, 1, Screen::kColumns);
    screen.locate(identifierRow, 1);
  }

  double weight = 0;
  for (;;) {
    weight = std::floor(
        numericValue(askTyped(con, "     WEIGHT (use 1-999 to indicate relative importance) ")));
    if (weight >= 1 && weight <= 999) break;
    con.beep();
    screen.clear();
  }
  state.pendingHeading = makeEntry(date, identifier, std::nullopt, static_cast<float>(weight));
  return HeadingAnswer::kDone;
}

void checkHeading(Console& con, GradeState& state) {
  GradeRecord title = readTitleLine(state);
  if (!storedColumnCount(title, state.period)) {
    setColumnCount(title, state.period, 0);
  }
  for (int k = 1; k <= state.columnCount; ++k) {
    if (!sameColumn(entryAt(title, state.period, k), state.pendingHeading)) continue;
    if (state.choice == 1 && state.line == 1) {
      Screen& screen = con.screen;
      screen.clear();
      screen.locate(10, 10);
      con.beep();
      screen.write("TITLE DUPLICATION TRY AGAIN");
      con.beep();
      con.pause(2);
      closeGradeFiles(state);
      state.headingState = GradeState::kDuplicate;
    } else {
      state.headingState = GradeState::kFound;
    }
    return;
  }
  if (state.headingState == GradeState::kToAdd) {
    if (state.choice == 5) askDescription(con, state);
    insertHeading(state, title);
  }
}

void insertHeading(GradeState& state, GradeRecord& title) {
  const int period = state.period;
  const int count = columnCount(state, title, period);
  if (count >= kMaxColumns) return;  // callers refuse a 26th column first
  const int slot = dateOrderSlot(title, period, count, dateKey(entryDate(state.pendingHeading)));
  insertEntryAt(title, period, count, slot, state.pendingHeading);
  setColumnCount(title, period, count + 1);
  writeTitleLine(state, title);
  state.columnCount = count + 1;
  state.headingState = GradeState::kFound;
}

void askDescription(Console& con, GradeState& state) {
  if (state.choice == 2 && state.headingState == GradeState::kFound) return;
  Screen& screen = con.screen;
  if (state.choice == 5) {
    for (int row = 5; row <= 11; ++row) blankAt(screen, row, 1, Screen::kColumns);
    screen.locate(5, 1);
  }
  const int first = screen.cursorRow();
  screen.writeLine();
  screen.writeLine("     Enter a note that will describe this entry on progress reports and on");
  screen.writeLine("     the list of grade descriptions. The limitation is 55 characters.");
  screen.writeLine();
  const int bar = screen.cursorRow();
  screen.setColor(0, 7);
  blankAt(screen, bar, 10, 58);
  screen.locate(bar, 10);
  std::string text = con.keyboard.readLine("? ");
  screen.setColor(3, 0);
  for (int row = first; row <= bar; ++row) blankAt(screen, row, 1, Screen::kColumns);
  screen.locate(first, 1);

  const int number = nextDescriptionNumber(state);
  NoteRecord note;
  note.bytes = state.files->notes.read(number);
  setNoteText(note, text);
  state.files->notes.write(number, note.bytes);
  countDescription(state, number);
  setEntryValue(state.pendingHeading, number);
}

void askEntryMode(Console& con, GradeState& state) {
  for (;;) {
    int mode = askTypedInteger(con, "     1. ENTER PERCENTS OR 2. ENTER RAW SCORES ");
    if (mode == 2) {
      int points = askTypedInteger(con, "     WHAT WAS THE HIGHEST POSSIBLE RAW SCORE ");
      if (points > 0) {
        state.entryMode = 2;
        state.possiblePoints = points;
        return;
      }
      con.screen.clear();
      continue;
    }
    if (mode == 1) {
      state.entryMode = 1;
      return;
    }
    con.beep();
    con.screen.clear();
  }
}

bool gradeStudent(Console& con, GradeState& state, int line) {
  Screen& screen = con.screen;
  const int period = state.period;
  state.line = line;
  StudentGrades& student = state.student;
  if (state.choice != 5) student = readStudent(state, line);
  if (period == 3 && (state.choice == 2 || state.choice == 5)) state.entryMode = 1;

  std::optional<int> mark;
  if (state.promptFlag == 1 && period != 3) {
    mark = state.editMark;
  } else {
    const std::string name =
        state.sameGradeMode == 2 ? "     ALL STUDENTS" : lineAndName(line, student.roster);
    std::string answer;
    if (state.sameGradeMode == 1 || state.sameGradeMode == 2) {
      for (;;) {
        screen.writeAt(19, 5, "ENTER THE GRADE FOR STUDENT ");
        screen.setColor(7, 1);
        screen.write(name + std::string(7, ' '));
        con.keyboard.flush();
        screen.locate(19, 52);
        con.tone(100, 0.5);
        answer = con.keyboard.readItem("", true);
        screen.setColor(3, 0);
        if (acceptableMark(answer) &&
            (answer.empty() ||
             convertMark(numericValue(answer), state.entryMode, state.possiblePoints))) {
          break;
        }
        con.beep();
        blankAt(screen, 19, 33, 30);
      }
      const bool nowForAll = state.sameGradeMode == 2;
      if (nowForAll) {
        state.sameGradeMode = 3;
        state.storedAnswer = answer;
      }
      blankAt(screen, 19, 33, 30);
      if (nowForAll) {
        screen.locate(19, 33);
        screen.setColor(31);
        screen.write("  ONE MOMENT PLEASE");
        screen.setColor(3);
        con.show();
      }
    }
    if (state.sameGradeMode == 3) answer = state.storedAnswer;
    if (answer.empty()) {
      if (period != 3) return false;
    } else {
      mark = convertMark(numericValue(answer), state.entryMode, state.possiblePoints);
    }
  }

  if (period == 3) {
    setMark(student.record, 3, mark);
    writeStudent(state, student);
    return mark.has_value();
  }

  std::string date;
  std::string identifier;
  float weight = 0;
  if (state.promptFlag == 1) {
    date = state.editDate;
    identifier = state.editIdentifier;
    weight = state.editWeight;
  } else {
    ParsedEntry heading = parseEntry(state.pendingHeading);
    date = entryDate(state.pendingHeading);
    identifier = heading.identifier;
    weight = heading.weight;
  }
  GradeEntry entry = makeEntry(date, identifier, mark, weight);
  GradeEntry heading = entry;
  copyEntryValue(heading, state.pendingHeading);
  state.pendingHeading = heading;

  if (state.choice == 5) {
    student.entries -= 1;
    state.headingState = GradeState::kToAdd;
  } else if (state.choice == 2) {
    for (int slot = 1; slot <= student.entries; ++slot) {
      if (sameColumn(entryAt(student.record, period, slot), state.pendingHeading)) {
        showExistingGrade(con);
        state.existingGrade = 2;
        return false;
      }
    }
  }
  if (student.entries >= GradeRecord::kEntriesPerPeriod) {
    // His list is full: nothing more can be stored for him.
    con.beep();
    return false;
  }

  const float key = dateKey(date);
  const int count = student.entries;
  if (count >= 2 && dateKeyAt(student.record, period, count) > key) {
    screen.locate(16, 60);
    screen.setColor(15);
    screen.write("SORTING");
    screen.setColor(3);
  }
  const GradeRecord counted = student.record;
  const int slot = dateOrderSlot(student.record, period, count, key);
  insertEntryAt(student.record, period, count, slot, entry);
  student.entries = count + 1;
  if (slot != student.entries) blankAt(screen, 16, 60, 7);

  computeAverage(student.record, period, student.entries);
  // The column heading goes to the title line before the first mark of the
  // column, so no stop leaves a mark without its column (and entering the
  // column again is refused as a duplicate title instead of doubling marks).
  checkHeading(con, state);
  if (state.headingState == GradeState::kDuplicate) return false;
  if (student.roster.entries(period) != student.entries) {
    // A new entry: first stored after the counted ones, where nothing reads
    // it, then counted in the roster, then put in date order with the new
    // average. A stop loses at most this mark, or leaves it counted with
    // the average of the marks before it.
    GradeRecord staged = counted;
    setEntryAt(staged, period, count + 1, entry);
    state.files->grades.write(student.slot, staged.bytes);
    student.roster.setEntries(period, student.entries);
    writeRoster(state, student);
  }
  writeStudent(state, student);
  return true;
}

void enterGrades(Console& con, GradeState& state) {
  state.dateAbort = 0;
  askHeading(con, state);
  state.headingState = GradeState::kNotSearched;
  checkHeading(con, state);
  if (state.headingState == GradeState::kDuplicate) {
    state.menuState = GradeState::kMenuA;
    return;
  }
  if (state.headingState != GradeState::kFound && state.columnCount >= kMaxColumns) {
    showMaximumMessage(con, state);
    return;
  }
  state.headingState = GradeState::kToAdd;
  askDescription(con, state);
  askEntryMode(con, state);
  Screen& screen = con.screen;
  screen.locate(16, 6);
  std::string all = askTyped(con, "DO YOU WANT TO ENTER THE SAME GRADE FOR ALL STUDENTS ");
  if (!all.empty() && (all[0] == 'Y' || all[0] == 'y')) state.sameGradeMode = 2;
  screen.writeAt(18, 10, kScoreHint);
  state.existingGrade = 1;
  for (int line = 1; line <= state.studentCount; ++line) gradeStudent(con, state, line);
}

void enterExamGrades(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  for (;;) {
    screen.locate(10, 5);
    screen.writeLine("FINAL EXAM GRADE ENTRY");
    int mode = askTypedInteger(con, "    1. ENTER PERCENTS OR 2. ENTER RAW SCORES ");
    if (mode == 1 || mode == 2) {
      state.entryMode = mode;
      break;
    }
    screen.clear();
  }
  if (state.entryMode == 2) {
    do {
      state.possiblePoints = askTypedInteger(con, "     HOW MANY POINTS WERE POSSIBLE");
    } while (state.possiblePoints <= 0);
  }
  state.sameGradeMode = 1;
  for (int line = 1; line <= state.studentCount; ++line) gradeStudent(con, state, line);
  closeGradeFiles(state);
  state.menuState = GradeState::kReopen;
}

void insertSingleGrade(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  state.dateAbort = 1;
  screen.clear();
  if (state.period != 3) showCautionBox(con, kMaxColumns - state.columnCount);
  screen.locate(17, 1);
  int line = 0;
  for (;;) {
    screen.write("TOTAL NUMBER OF STUDENTS => ");
    screen.writeNumber(state.studentCount);
    std::string answer = askTyped(con, "     ENTER STUDENT LINE #     ");
    if (answer.empty()) return;
    double value = roundHalfEven(numericValue(answer));
    if (value >= 1 && value <= state.studentCount) {
      line = static_cast<int>(value);
      break;
    }
    con.beep();
    screen.clear();
    screen.locate(17, 1);
  }

  screen.clear();
  StudentRecord roster;
  roster.bytes = state.files->roster.read(line);
  screen.writeAt(5, 10, "ENTER NEW DATA FOR " + roster.studentName());
  if (state.period == 3) {
    gradeStudent(con, state, line);
    closeGradeFiles(state);
    state.menuState = GradeState::kReopen;
    return;
  }
  screen.writeAt(6, 10, "JUST ENTER FOR DATE TO ABORT");
  if (askHeading(con, state) == HeadingAnswer::kDateFailed) return;
  state.line = line;
  state.headingState = GradeState::kNotSearched;
  checkHeading(con, state);
  if (state.headingState != GradeState::kFound && state.columnCount >= kMaxColumns) {
    showMaximumMessage(con, state);
    return;
  }
  askDescription(con, state);
  state.headingState = GradeState::kToAdd;
  askEntryMode(con, state);
  screen.writeAt(18, 10, kScoreHint);
  state.existingGrade = 1;
  gradeStudent(con, state, line);
}

}  // namespace quorvel
