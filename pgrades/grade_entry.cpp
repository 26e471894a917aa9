/*
 * Asks for a new grade column, a single grade or examination marks at the keyboard and stores the
 * answers. A heading is built in state.pendingHeading, searched for in the title line, given the
 * number of its description record, and then combined with each mark in gradeStudent. headingState
 * carries the outcome between these steps: the first search runs as kNotSearched so that it only
 * looks, and kToAdd, set before the marks are asked, allows a later checkHeading to insert the
 * heading. Examination marks take a shorter path with no heading and no description.
 */
#include "pgrades/grade_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/failure.h"
#include "console/box_chars.h"
#include "console/numbers.h"
#include "pattend/dates.h"
#include "pgrades/averages.h"
#include "pgrades/marks.h"
#include "records/fields.h"

namespace quorvel {
namespace {

constexpr const char* kScoreHint = "ENTER A SCORE OR  ...  JUST HIT ENTER FOR NO GRADE";

}  // namespace

int nextDescriptionNumber(GradeState& state) {
  RecordFile& notes = state.files->notes;
  NoteRecord counter;
  counter.bytes = notes.read(1);
  int last = noteCounter(counter);
  // Record 1 holds the counter itself, so an unused file (counter 0) counts as 1 and the first
  // description lands in record 2.
  if (last == 0) last = 1;
  // A counter below a record a heading names (the file was lost and created
  // anew) would give that record to a second heading: the count goes on
  // after the highest number named.
  const GradeRecord title{state.files->grades.read(1)};
  for (int period = 1; period <= 2; ++period) {
    // An absent count is taken as 0 and any other is held between 0 and kMaxColumns, so entryAt is
    // not asked for a column outside the period's list.
    const int columns = std::clamp(storedColumnCount(title, period).value_or(0), 0, kMaxColumns);
    for (int k = 1; k <= columns; ++k) {
      const ParsedEntry heading = parseEntry(entryAt(title, period, k));
      // With a counter of 3 and a heading that names 5, last becomes 5 and the new number is 6.
      // Headings without a number are passed over.
      if (!heading.valueBlank) last = std::max<int>(last, heading.value);
    }
  }
  // The number returned is last + 1, which must still fit a signed 16-bit field, so 32766 is the
  // highest value accepted here.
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
  // The number takes two columns, 42 and 43, whatever its size, so the closing bar stays in column
  // 78: 41 + 2 + 35.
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
  // The files are closed before the 10 second wait. Callers return at once afterwards, and
  // menuState alone decides what comes next.
  closeGradeFiles(state);
  con.pause(10);
  state.menuState = GradeState::kMenuA;
}

DateCheck checkEntryDate(Console& con, std::string& date) {
  if (checkDate(con, date) == DateCheck::kInvalid) return DateCheck::kInvalid;
  // 010/21 is a valid date but has 6 characters, so it would not fit the entry; 10/21 just fits.
  if (date.size() <= GradeEntry::kDateWidth) return DateCheck::kValid;
  // A date the entry cannot hold is refused like an invalid one.
  con.screen.write("INVALID DATE");
  con.beep();
  return DateCheck::kInvalid;
}

HeadingAnswer askHeading(Console& con, GradeState& state, RefusedDate refusedDate) {
  Screen& screen = con.screen;
  std::string date;
  for (;;) {
    screen.locate(8, 6);
    date = askTyped(con, "DATE IN FORM OF MONTH/DAY ..EG. 9/21 ");
    screen.writeLine();
    if (checkEntryDate(con, date) == DateCheck::kValid) break;
    if (refusedDate == RefusedDate::kEndsChoice) return HeadingAnswer::kDateFailed;
    con.pause(1.5);
    screen.blankAt(8, 6, 60);
    for (int row = 9; row <= 12; ++row) screen.blankAt(row, 1, 60);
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
      screen.blankAt(row, 1, Screen::kColumns);
    screen.locate(identifierRow, 1);
  }

  double weight = 0;
  for (;;) {
    // Rounding down comes before the range test: 2.9 becomes 2, 999.5 becomes 999, and 0.5 becomes
    // 0 and is refused.
    weight = std::floor(
        numericValue(askTyped(con, "     WEIGHT (use 1-999 to indicate relative importance) ")));
    if (weight >= 1 && weight <= 999) break;
    con.beep();
    screen.clear();
  }
  // The value of a heading is its description number, left blank here until storeDescription fills
  // it in.
  state.pendingHeading = makeEntry(date, identifier, std::nullopt, static_cast<float>(weight));
  return HeadingAnswer::kDone;
}

void showTitleDuplication(Console& con) {
  Screen& screen = con.screen;
  screen.clear();
  screen.locate(10, 10);
  con.beep();
  screen.write("TITLE DUPLICATION TRY AGAIN");
  con.beep();
  con.pause(2);
}

void checkHeading(Console& con, GradeState& state) {
  GradeRecord title = readTitleLine(state);
  // A missing count is made 0 in this copy only; it reaches the file only if insertHeading later
  // writes the title line.
  if (!storedColumnCount(title, state.period)) {
    setColumnCount(title, state.period, 0);
  }
  for (int k = 1; k <= state.columnCount; ++k) {
    if (!sameColumn(entryAt(title, state.period, k), state.pendingHeading)) continue;
    // For a new column, a match on the first line is a duplicate; on later lines it is accepted as
    // the column being filled.
    if (state.choice == 1 && state.line == 1) {
      showTitleDuplication(con);
      closeGradeFiles(state);
      state.headingState = GradeState::kDuplicate;
    } else {
      state.headingState = GradeState::kFound;
    }
    return;
  }
  // In any other state an unmatched heading changes nothing, which lets callers test the column
  // limit before anything is stored.
  if (state.headingState == GradeState::kToAdd) {
    // Choice 5 asks only once the heading is known to be new. This must come before insertHeading,
    // which puts pendingHeading, number included, into the title line.
    if (state.choice == 5) askDescription(con, state);
    insertHeading(state, title);
  }
}

void insertHeading(GradeState& state, GradeRecord& title) {
  const int period = state.period;
  const int count = columnCount(state, title, period);
  if (count >= kMaxColumns) return;  // callers refuse a 26th column first
  // With headings 9/21 and 10/3 present, 8/30 goes first because the order follows the school
  // year, and another 10/3 goes last.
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
    for (int row = 5; row <= 11; ++row) screen.blankAt(row, 1, Screen::kColumns);
    screen.locate(5, 1);
  }
  const int first = screen.cursorRow();
  screen.writeLine();
  screen.writeLine("     Enter a note that will describe this entry on progress reports and on");
  screen.writeLine("     the list of grade descriptions. The limitation is 55 characters.");
  screen.writeLine();
  const int bar = screen.cursorRow();
  screen.setColor(0, 7);
  screen.blankAt(bar, 10, 58);
  screen.locate(bar, 10);
  // readLine takes the line as typed, so a note may contain commas, which askTyped refuses.
  std::string text = con.keyboard.readLine("? ");
  screen.setColor(3, 0);
  for (int row = first; row <= bar; ++row) screen.blankAt(row, 1, Screen::kColumns);
  screen.locate(first, 1);

  storeDescription(state, text);
}

// With the counter at 2, the text goes to record 3, the counter becomes 3 and so does the
// heading's value. An empty text uses up a record as well.
void storeDescription(GradeState& state, const std::string& text) {
  const int number = nextDescriptionNumber(state);
  NoteRecord note;
  note.bytes = state.files->notes.read(number);
  setNoteText(note, text);
  state.files->notes.write(number, note.bytes);
  countDescription(state, number);
  // The heading that will name it is written to another file: the
  // description reaches the disk first.
  state.files->notes.sync();
  // Set last, so the heading gets no number if a write or the sync throws.
  setEntryValue(state.pendingHeading, number);
}

void askEntryMode(Console& con, GradeState& state) {
  for (;;) {
    int mode = askTypedInteger(con, "     1. ENTER PERCENTS OR 2. ENTER RAW SCORES ");
    if (mode == 2) {
      int points = askTypedInteger(con, "     WHAT WAS THE HIGHEST POSSIBLE RAW SCORE ");
      // Raw scores become percents of this number, 17 of 20 giving 85, so zero or less is refused
      // and both questions are asked again.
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
  state.line = line;
  StudentGrades student = readStudent(state, line);
  if (state.period == 3) {
    if (state.choice == 2) state.entryMode = 1;
    const std::optional<int> mark = askMark(con, state, line, student.roster);
    // Called even without a mark: Enter erases a stored examination mark, while for a column it
    // leaves the student's record alone.
    storeExamMark(state, student, mark);
    return mark.has_value();
  }
  const std::optional<int> mark = askMark(con, state, line, student.roster);
  if (!mark) return false;
  const ParsedEntry heading = parseEntry(state.pendingHeading);
  const GradeEntry entry =
      makeEntry(entryDate(state.pendingHeading), heading.identifier, mark, heading.weight);
  if (state.choice == 2 && slotOfColumn(student, state.period, entry) != 0) {
    showExistingGrade(con);
    return false;
  }
  return storeMark(con, state, student, entry);
}

void enterGrades(Console& con, GradeState& state) {
  askHeading(con, state, RefusedDate::kAskedAgain);
  state.headingState = GradeState::kNotSearched;
  checkHeading(con, state);
  if (state.headingState == GradeState::kDuplicate) {
    state.menuState = GradeState::kMenuA;
    return;
  }
  // Refused before the description is asked, so no description record is used up.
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
  // The result is not used: a student without a mark does not end the column.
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
  // Replaces a same-grade answer left over from a column, so that each student is asked.
  state.sameGradeMode = 1;
  for (int line = 1; line <= state.studentCount; ++line) gradeStudent(con, state, line);
  closeGradeFiles(state);
  state.menuState = GradeState::kReopen;
}

void insertSingleGrade(Console& con, GradeState& state) {
  Screen& screen = con.screen;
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
  if (askHeading(con, state, RefusedDate::kEndsChoice) == HeadingAnswer::kDateFailed) return;
  state.line = line;
  state.headingState = GradeState::kNotSearched;
  checkHeading(con, state);
  // A full title line still accepts marks for a column that exists; only a new heading is refused.
  if (state.headingState != GradeState::kFound && state.columnCount >= kMaxColumns) {
    showMaximumMessage(con, state);
    return;
  }
  askDescription(con, state);
  // Set only after askDescription, which needs to see kFound to skip the question for an existing
  // column. The next search then finds that column again or inserts the new one.
  state.headingState = GradeState::kToAdd;
  askEntryMode(con, state);
  screen.writeAt(18, 10, kScoreHint);
  gradeStudent(con, state, line);
}

}  // namespace quorvel
