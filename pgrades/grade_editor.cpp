/*
 * Lets a teacher correct marks already stored. editGrades offers a sub-menu in periods 1 and 2 and
 * otherwise goes straight to editStudents, which asks for a student line and hands it to
 * editFromLine. That loop reads the student and the title line afresh, matches them in a
 * ColumnView, draws the grid and acts on one answer per pass. Columns are what the teacher sees
 * and types, slots are positions among the student's own entries, and slotOf translates between
 * them. A change removes the old entry and stores a new one, so a slot number must not be reused
 * after an edit.
 */
#include "pgrades/grade_editor.h"

#include <cmath>
#include <optional>

#include "base/text_fields.h"
#include "console/box_chars.h"
#include "console/numbers.h"
#include "pattend/dates.h"
#include "pgrades/averages.h"
#include "pgrades/grade_entry.h"
#include "pgrades/marks.h"
#include "pgrades/title_line.h"
#include "records/fields.h"

namespace quorvel {
namespace {

using namespace box;

// Bytes of one period's entries: 12 × 25 = 300, the length buildColumnView brings its area to.
constexpr size_t kAreaSize = GradeRecord::kEntrySize * GradeRecord::kEntriesPerPeriod;

// A cell of the grid: `text` right-justified in 3 characters, as a number
// cell.
std::string cellText(const std::string& text) { return numberCell(text, 3); }

// One of the six lines of the grid, 109 characters: an 8-character label,
// "║", then 25 cells each followed by "│", the last by "║".
std::string gridLine(const char* label, bool numbered) {
  // The pieces must come to 8 + 1 + 25 × 4 = 109 bytes, because drawFrame cuts the line by byte
  // position. A label of another length would shift both cuts.
  std::string line = label;
  line += kVertical2;
  for (int k = 1; k <= kMaxColumns; ++k) {
    line += numbered ? cellText(std::to_string(k)) : std::string(3, ' ');
    line += k == kMaxColumns ? kVertical2 : kVertical1;
  }
  return line;
}

void drawFrame(Screen& screen) {
  static const char* const kLabels[6] = {" Index #", " Month..", " Day ...",
                                         " Ident..", " Weight.", " Grade.."};
  screen.setColor(7, 1);
  for (int row = 2; row <= 14; ++row) screen.blankAt(row, 1, 77);
  screen.showCursor(false);
  screen.setColor(3, 1);
  for (int i = 0; i < 6; ++i) {
    const std::string line = gridLine(kLabels[i], i == 0);
    // The line is shown in two halves, one above the other. These 69 characters are the label, the
    // border and columns 1 to 15: 9 + 15 × 4.
    screen.writeAt(2 + i, 5, line.substr(0, 69));
    // The last 41 characters are the divider after column 15 and columns 16 to 25: 1 + 10 × 4. The
    // divider serves as the left border here, so the cells of both halves begin at screen column
    // 14, which drawGrid relies on.
    screen.writeAt(9 + i, 5, line.substr(0, 8) + line.substr(line.size() - 41));
  }
  std::string dashes;
  for (int i = 0; i < 33; ++i) dashes += "- ";
  dashes += "-";
  screen.writeAt(8, 6, dashes);
}

// The caution box at column 42 of rows 18 to 23, with the free columns.
void showCaution(Console& con, int freeColumns) {
  Screen& screen = con.screen;
  // The inner width of the box; each text row below has to fill 34 characters or its right border
  // falls out of line.
  const std::string rule(34, kHorizontal2);
  screen.setColor(0, 7);
  screen.writeAt(18, 42, kTopLeft2 + rule + kTopRight2);
  screen.writeAt(19, 42,
                 kVertical2 + std::string("  Caution!.. A change in the date,") + kVertical2);
  screen.writeAt(20, 42,
                 kVertical2 + std::string("identifier, or weight may use one ") + kVertical2);
  screen.writeAt(21, 42,
                 kVertical2 + std::string("of the 25 available columns on the") + kVertical2);
  // This row is put together from three writes: 12 characters here, 2 for the number and 20 for
  // the rest make 34. The number lands on screen columns 55 and 56.
  screen.writeAt(22, 42, kVertical2 + std::string("grade sheet."));
  if (freeColumns == 0) {
    con.tone(1000, 5);
    con.tone(800, 2);
    // Blinking red on the box's background. With no column free, changeEntry refuses every
    // selection but the mark.
    screen.setColor(20, 7);
  } else {
    screen.setColor(4, 7);
  }
  screen.write(rightJustified2(freeColumns));
  screen.setColor(0, 7);
  screen.write(" are still available" + std::string(1, kVertical2));
  screen.writeAt(23, 42, kBottomLeft2 + rule + kBottomRight2);
}

// The editor's line prompt; the line typed (0 to quit the editor), kept
// within 0 to the student count + 1.
int askEditLine(Console& con, const GradeState& state) {
  Screen& screen = con.screen;
  screen.writeAt(8, 1, "TOTAL NUMBER OF STUDENTS => ");
  screen.writeNumber(state.studentCount);
  screen.locate(10, 11);
  const std::string answer = askTyped(con, " ENTER STUDENT LINE #  (JUST ENTER TO QUIT EDIT) ");
  // An answer below 0 comes back as -1 and one past the class as the student count + 1. Neither is
  // 0, so neither quits; editFromLine wraps them to the last and the first student.
  return wholeAnswer(numericValue(answer), 0, state.studentCount);
}

void clearForEditor(Screen& screen) {
  screen.setColor(7);
  screen.clear();
  screen.setColor(3);
}

// The examination: the student's mark asked again, in percents.
void editExamMark(Console& con, GradeState& state, StudentGrades& student) {
  Screen& screen = con.screen;
  screen.setColor(6);
  screen.write("FINAL EXAM = ");
  screen.setColor(7);
  if (hasMark(student.record, 3)) screen.writeNumber(markOf(student.record, 3));
  screen.writeLine();
  screen.setColor(3);
  screen.write("ENTER THE SAME OR A DIFFERENT GRADE ... just ENTER to delete a grade");
  state.entryMode = 1;
  // The outcome of askMark is handed on even when the teacher just presses ENTER, since that is
  // how an examination mark is deleted.
  storeExamMark(state, student, askMark(con, state, student.line, student.roster));
}

// The average box at row 16, column 58.
void showAverage(Screen& screen, const StudentGrades& student, int period) {
  screen.setColor(7, 4);
  screen.writeAt(16, 58, " AVERAGE = ");
  screen.setColor(15, 4);
  // Both tests are needed: a student without entries shows no average, whatever his result field
  // holds.
  if (student.entries > 0 && hasMark(student.record, period)) {
    screen.write(numberText(markOf(student.record, period)) + "  ");
  } else {
    screen.write("    ");
  }
}

void showPrompts(Screen& screen) {
  screen.setColor(3, 0);
  screen.writeAt(18, 1, " .....-1 IF YOU WISH TO DELETE A GRADE");
  screen.writeAt(15, 1, "ENTER THE INDEX NUMBER OF THE GRADE YOU WISH TO CHANGE     ");
  screen.writeAt(16, 1, " ..... touch any other key to jump to another student");
  screen.writeAt(17, 1, " (or use the UP or DOWN ARROW to go to the next student)");
}

// Deletion: asks the column and removes the student's entry of it.
void deleteEntry(Console& con, GradeState& state, StudentGrades& student, const ColumnView& view) {
  Screen& screen = con.screen;
  screen.locate(23, 1);
  const int column = wholeAnswer(
      numericValue(askTyped(con, "WHICH ENTRY DO YOU WISH TO DELETE   ")), 1, kMaxColumns);
  screen.blankAt(23, 1, 40);
  // The range is tested before the lookup because wholeAnswer can return 26, one past the end of
  // slotOf. An unknown column and a column without a mark both end up as slot 0 and are refused
  // alike.
  const int slot = column >= 1 && column <= kMaxColumns ? view.slotOf[column] : 0;
  if (slot == 0) {
    con.beep();
    return;
  }
  // Works on the student's slot, not on the column number typed: if his only mark is in column 2,
  // typing 2 removes slot 1. The heading stays in the title line.
  removeMark(student, state.period, slot);
  writeStudent(state, student);
}

// The date, identifier, weight and mark of the entry being edited.
struct EditedEntry {
  std::string date;  // blank-filled to 5 characters
  std::string identifier;
  float weight = 0;
  int mark = 0;

  // Builds the entry anew from the four parts, so it reflects whichever of them askChange has
  // replaced.
  GradeEntry entry() const { return makeEntry(date, identifier, mark, weight); }
};

EditedEntry editedEntry(const GradeRecord& record, int period, int slot) {
  const ParsedEntry entry = parseEntry(entryArea(record, period), slot);
  // The date is put together again from its parts and padded, so that it compares equal to a typed
  // date padded the same way: "9/21" becomes "9/21 " on both sides.
  return {leftJustified(entry.month + "/" + entry.day, GradeEntry::kDateWidth, Overflow::kWhole),
          entry.identifier, entry.weight, entry.value};
}

// A changed date for `edited`; false when it is refused or unchanged.
bool changeDate(Console& con, EditedEntry& edited, std::string date) {
  Screen& screen = con.screen;
  // kWhole leaves a text longer than 5 characters uncut. "010/05" therefore reaches the date check
  // as typed instead of passing as its first five characters.
  const std::string padded = leftJustified(date, GradeEntry::kDateWidth, Overflow::kWhole);
  if (padded == edited.date) return false;
  // Taken before the check, which may move the cursor, so that the right row is blanked
  // afterwards.
  const int row = screen.cursorRow();
  if (checkEntryDate(con, date) == DateCheck::kInvalid) {
    // Keeps the refusal readable for 3 seconds before the row is blanked and the student screen
    // comes back.
    con.pause(3);
    screen.blankAt(row, 1, 12);
    return false;
  }
  edited.date = padded;
  return true;
}

// The changed value the teacher types for `edited` (selection 1 date, 2
// identifier, 3 weight, 4 mark); false when it is refused (or unchanged)
// and nothing is to be stored.
bool askChange(Console& con, EditedEntry& edited, int selection) {
  con.screen.writeLine();
  const std::string answer = askTyped(con, "change to ... ");
  // Tested before the selection, so an empty answer never counts as mark 0 or as a deletion;
  // deleting goes through index -1.
  if (answer.empty()) {
    con.beep();
    return false;
  }
  switch (selection) {
    case 1:
      return changeDate(con, edited, answer);
    case 2:
      // Only the first character typed counts, so "Test" is the same identifier as "T".
      if (answer.substr(0, 1) == edited.identifier) {
        con.beep();
        return false;
      }
      edited.identifier = answer.substr(0, 1);
      return true;
    case 3: {
      // Within the range a real of 4 bytes holds before it is made one.
      const double typed = numericValue(answer);
      // Anything too large, or not a number, becomes 0, which isWeight refuses. The test is made
      // on the 4-byte value because that is what gets stored: 999.99999 turns into 1000 and is
      // refused.
      const float weight = std::fabs(typed) < 1e6 ? static_cast<float>(typed) : 0;
      if (!isWeight(weight)) {
        con.beep();
        return false;
      }
      edited.weight = weight;
      return true;
    }
    default: {
      std::optional<int> mark = convertMark(numericValue(answer), 1, 0);
      if (!mark) {
        con.beep();
        return false;
      }
      edited.mark = *mark;
      return true;
    }
  }
}

// Change of the entry at `slot`, shown as column `column`.
void changeEntry(Console& con, GradeState& state, StudentGrades& student, int column, int slot,
                 int freeColumns, bool& fullRedraw) {
  Screen& screen = con.screen;
  const int period = state.period;
  // A working copy: until removeMark below, a refusal can return without having touched the
  // student.
  EditedEntry edited = editedEntry(student.record, period, slot);

  screen.setColor(3, 0);
  screen.writeAt(15, 1, "                     ENTER NEW DATA FOR ITEM NUMBER ");
  screen.writeNumber(column);
  screen.setColor(7, 0);
  for (int row = 16; row <= 23; ++row) screen.blankAt(row, 1, 40);
  screen.setColor(3, 0);
  screen.locate(16, 1);
  // The trailing blanks of this line and the next reach across the right half of the screen and
  // wipe the average box on row 16; showAverage draws it again on the next pass.
  screen.writeLine("select one of the following:                                             ");
  screen.writeLine(" 1.  change date                                                         ");
  screen.writeLine(" 2.  change identifier");
  screen.writeLine(" 3.  change weight");
  screen.writeLine(" 4.  change grade");
  const double selection = numericValue(askTyped(con, " "));
  // Compared as a double, so 2.5 or a huge number matches nothing, and the cast below only ever
  // sees 1 to 4.
  const bool known = selection == 1 || selection == 2 || selection == 3 || selection == 4;
  // A new date, identifier or weight may need a column of its own, so these are refused when none
  // is free. A new mark stays in its column and is still allowed.
  if (!known || (selection != 4 && freeColumns == 0)) {
    con.beep();
    return;
  }
  if (!askChange(con, edited, static_cast<int>(selection))) return;
  // A mark moves to no column in which the student has a mark already: he
  // would hold it twice, the second mark out of every screen's and
  // printout's reach yet counted in his average.
  if (slotOfColumn(student, period, edited.entry(), slot) != 0) {
    con.beep();
    return;
  }

  screen.locate(17, 1);
  // The old entry goes first, so the student's entry count is the same after storeMark has added
  // the new one.
  removeMark(student, period, slot);
  // Storing under a new column may ask for a description, and that text overwrites the grid. A
  // changed mark keeps its column, so drawing the cells is enough.
  if (selection != 4) fullRedraw = true;
  // storeMark must start with an empty heading still to be added, not with one left from an
  // earlier change.
  state.pendingHeading = GradeEntry{};
  state.headingState = GradeState::kToAdd;
  storeMark(con, state, student, edited.entry());
  writeRoster(state, student);
}

// The student screen of `line` and its answers, until the teacher leaves
// for the line prompt.
void editFromLine(Console& con, GradeState& state, int line) {
  Screen& screen = con.screen;
  // Lives across passes: moving to another student redraws only the cells, and changeEntry sets it
  // again when the frame has been overwritten.
  bool fullRedraw = true;
  for (;;) {
    if (line > state.studentCount) {
      con.tone(300, 0.5);
      line = 1;
    } else if (line < 1) {
      con.tone(400, 0.5);
      line = state.studentCount;
    }
    // Read again on every pass because a deletion or change moves slots and may add a column; the
    // view built below is valid for this pass only.
    StudentGrades student = readStudent(state, line);
    const GradeRecord title = readTitleLine(state);
    const int columns = state.columnCount;
    const int freeColumns = kMaxColumns - columns;

    screen.setColor(3, 0);
    screen.writeAt(1, 1, "STUDENT # " + lineAndName(line, student.roster));
    screen.setColor(6);
    // The examination has one mark and no columns, so it skips the grid and returns to the line
    // prompt after one student.
    if (state.period == 3) {
      editExamMark(con, state, student);
      screen.clear();
      return;
    }

    const ColumnView view =
        buildColumnView(entryArea(title, state.period), columns,
                        entryArea(student.record, state.period), student.entries);
    drawGrid(con, view, fullRedraw);
    showAverage(screen, student, state.period);
    showPrompts(screen);
    showCaution(con, freeColumns);
    screen.setColor(7, 0);
    // Removes what the delete prompt or the change menu left behind. The blanks end at column 40,
    // clear of the caution box at 42.
    for (int row = 19; row <= 23; ++row) screen.blankAt(row, 1, 40);
    screen.setColor(3);
    screen.locate(21, 20);
    con.keyboard.flush();
    const IndexAnswer answer = readIndexNumber(con, true);
    switch (answer.kind) {
      case IndexAnswer::kLeave:
        clearForEditor(screen);
        return;
      case IndexAnswer::kPrevious:
      case IndexAnswer::kNext:
        // May step to 0 or past the last student; the top of the loop wraps it.
        line += answer.kind == IndexAnswer::kNext ? 1 : -1;
        screen.showCursor(false);
        continue;
      case IndexAnswer::kNumber:
        break;
    }
    // Gives -2 to 26, so -1 is kept apart from any smaller answer, and 26 stands for everything
    // too large.
    const int number = wholeAnswer(answer.value, -1, kMaxColumns);
    if (number == -1) {
      deleteEntry(con, state, student, view);
      continue;
    }
    // A number without a mark behind it is passed over without a beep, and the screen is simply
    // shown again. The range has to be tested before slotOf is indexed.
    if (number < 1 || number > columns || view.slotOf[number] == 0) continue;
    changeEntry(con, state, student, number, view.slotOf[number], freeColumns, fullRedraw);
  }
}

}  // namespace

int wholeAnswer(double value, int low, int high) {
  const double rounded = roundHalfEven(value);
  // Written as a negation so that a value that is not a number also lands here, before the cast.
  if (!(rounded >= low)) return low - 1;
  if (rounded > high) return high + 1;
  return static_cast<int>(rounded);
}

ColumnView buildColumnView(std::string_view titleArea, int columns, std::string_view studentArea,
                           int entries) {
  ColumnView view;
  for (int k = 1; k <= columns; ++k) {
    // A heading without a match gives slot 0 and contributes a blank entry below, so position k of
    // the area is always column k.
    const int slot = slotOfColumnIn(studentArea, entries, entryInArea(titleArea, k));
    view.slotOf[k] = slot;
    view.area += slot == 0 ? GradeEntry{}.bytes : entryInArea(studentArea, slot).bytes;
  }
  view.area.resize(kAreaSize, ' ');
  return view;
}

void drawGrid(Console& con, const ColumnView& view, bool& fullRedraw) {
  Screen& screen = con.screen;
  if (fullRedraw) {
    drawFrame(screen);
    fullRedraw = false;
  }
  for (int k = 1; k <= kMaxColumns; ++k) {
    // Columns 1 to 15 start at row 2, 16 to 25 at row 9. Column 25 is the tenth of its half: 14 +
    // 4 × 9 = 50.
    const int top = k <= 15 ? 2 : 9;
    const int column = 14 + 4 * (k <= 15 ? k - 1 : k - 16);
    const bool present = view.slotOf[k] != 0;
    std::string cells[6];
    cells[0] = cellText(std::to_string(k));
    if (present) {
      ParsedEntry entry = parseEntry(view.area, k);
      cells[1] = cellText(entry.month);
      cells[2] = cellText(entry.day);
      cells[3] = cellText(entry.identifier);
      // The cell has room for 3 characters, so a weight of 999.5 is shown as 999.
      cells[4] = cellText(numberText(entry.weight));
      cells[5] = cellText(numberText(entry.value));
    } else {
      // Blanks are written over absent entries too; this is what clears the previous student's
      // marks when the frame is not redrawn.
      for (int i = 1; i < 6; ++i) cells[i] = "   ";
    }
    for (int i = 5; i >= 0; --i) {
      // The mark, and the index number of a column that holds one, are bright; the index of an
      // empty column stays in the frame's colour 3.
      const int fg = i == 5 || (i == 0 && present) ? 15 : i == 0 ? 3 : 7;
      screen.setColor(fg, 1);
      screen.writeAt(top + i, column, cells[i]);
    }
  }
  screen.setColor(3, 0);
}

IndexAnswer readIndexNumber(Console& con, bool arrows) {
  Screen& screen = con.screen;
  Keyboard& keyboard = con.keyboard;
  screen.showCursor(true);
  screen.setColor(7);
  screen.write("? ");
  std::string text;
  for (;;) {
    const Key key = keyboard.nextKey();
    const char code = static_cast<char>(key.code);
    if (key.code == 0) {
      // Code 0 marks an extended key. Both of its bytes go into the text without an echo, and no
      // arrow has a meaning in this mode.
      if (!arrows) {
        text += '\0';
        text += static_cast<char>(key.scan);
        continue;
      }
      if (key.scan == scan::kUp) return {IndexAnswer::kPrevious, 0};
      if (key.scan == scan::kDown) return {IndexAnswer::kNext, 0};
      if (key.scan != scan::kLeft) return {IndexAnswer::kLeave, 0};
    } else if (text.empty() && code != '-' && numericValue(std::string(1, code)) == 0) {
      // Applies whenever the field is empty, also after everything was rubbed out. ENTER,
      // backspace, 0 and letters all have the value 0, so ENTER on an empty field leaves instead
      // of giving the number 0.
      return {IndexAnswer::kLeave, 0};
    }
    if (key.code == 0 || code == '\b') {
      // The left arrow gets here with an empty field as well, and then nothing happens.
      if (!text.empty()) {
        text.pop_back();
        screen.rubOut();
      }
      continue;
    }
    if (code == '\r') return {IndexAnswer::kNumber, numericValue(text)};
    screen.write(std::string(1, code));
    text += code;
  }
}

void editGrades(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  if (state.period == 1 || state.period == 2) {
    screen.setColor(3);
    screen.clear();
    screen.writeAt(8, 18, "(1) EDIT ENTRIES FOR INDIVIDUAL STUDENTS");
    screen.writeAt(10, 18, "(2) EDIT OR DELETE AN ENTRY IN THE TITLE LINE");
    screen.writeAt(12, 5,
                   "  the title line contains DATE, IDENTIFIER, and WEIGHT information only");
    screen.locate(13, 5);
    static const struct {
      const char* text;
      int color;
    } kParts[] = {{"(changes in the", 3},
                  {" title", 7},
                  {" line will effect", 3},
                  {" ALL", 7},
                  {" STUDENT ENTRIES ", 3},
                  {"simultaneously", 7},
                  {")", 3}};
    for (const auto& part : kParts) {
      screen.setColor(part.color);
      screen.write(part.text);
    }
    screen.setColor(7);
    screen.writeAt(18, 39, "     ");
    screen.locate(18, 39);
    const std::string answer = con.keyboard.readItem("", true);
    screen.setColor(3);
    // Other answers come back as 0 or 3, so they match neither choice and return to the caller.
    const int choice = wholeAnswer(numericValue(answer), 1, 2);
    if (choice == 2) {
      screen.setColor(7);
      screen.clear();
      screen.setColor(3);
      editTitleLine(con, state);
      return;
    }
    if (choice != 1) return;
  }
  clearForEditor(screen);
  editStudents(con, state);
}

void editStudents(Console& con, GradeState& state) {
  for (;;) {
    const int line = askEditLine(con, state);
    clearForEditor(con.screen);
    // Only an exact 0 quits. The files are closed here, and kReopen goes with that: the menu must
    // not carry on with closed files.
    if (line == 0) {
      closeGradeFiles(state);
      state.menuState = GradeState::kReopen;
      return;
    }
    editFromLine(con, state, line);
  }
}

}  // namespace quorvel
