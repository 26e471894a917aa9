/*
 * Shows the stored marks of one student at a time, chosen at a line prompt and then changed with
 * the up and down arrows. The prompt hands viewGrades a line number; showStudent reads and draws
 * that student and hands back the line to show next, or nothing to return to the prompt. Lines one
 * step outside the roster are passed on as they are, and showStudent wraps them to the other end.
 */
#include "pgrades/grade_view.h"

#include <optional>

#include "console/numbers.h"

namespace quorvel {
namespace {

// The line prompt; the line typed, 0 to go back.
int askViewLine(Console& con, const GradeState& state) {
  Screen& screen = con.screen;
  for (;;) {
    screen.setColor(7, 0, 0);
    screen.clear();
    screen.setColor(3);
    screen.writeAt(8, 10, "TOTAL NUMBER OF STUDENTS => ");
    screen.writeNumber(state.studentCount);
    screen.writeAt(14, 27, "or JUST ENTER to return to MENU B");
    screen.locate(12, 27);
    double line = roundHalfEven(numericValue(askTyped(con, "ENTER STUDENT LINE # ")));
    // Compared while still a double, so a huge number never reaches the cast to int. With 3
    // students, 99999 gives 4.
    if (line > state.studentCount) return state.studentCount + 1;  // shown as line 1
    if (line >= 0) return static_cast<int>(line);
    con.beep();  // the roster has no negative lines
  }
}

void showEntries(Console& con, const StudentGrades& student, int period) {
  Screen& screen = con.screen;
  const std::string area = entryArea(student.record, period);
  for (int i = 0; i < student.entries; ++i) {
    // Entries start at columns 4, 23, 42 and 61; the fifth (i = 4) is at column 4 again, on the
    // row begun after the fourth.
    const int start = 19 * (i % 4) + 4;
    ParsedEntry entry = parseEntry(area, i + 1);
    screen.tab(start);
    screen.setColor(6);
    screen.write(entry.month + "/" + entry.day);
    screen.tab(start + 6);
    screen.write(entry.identifier);
    screen.writeNumber(entry.weight);
    screen.tab(start + 12);
    screen.setColor(7);
    screen.write("=>" + numberText(entry.value));
    screen.setColor(3);
    if (i % 4 == 3) screen.writeLine();
  }
}

// Shows the student at `line` (above the last: the first; 0: the last);
// returns the line to show next, or nothing to go back to the line prompt.
std::optional<int> showStudent(Console& con, GradeState& state, int line) {
  Screen& screen = con.screen;
  for (int row = 1; row <= 16; ++row) {
    screen.locate(row, 1);
    screen.spaces(Screen::kColumns);
  }
  if (line > state.studentCount) {
    con.tone(400, 0.5);
    line = 1;
  } else if (line == 0) {
    con.tone(500, 0.5);
    line = state.studentCount;
  }
  StudentGrades student = readStudent(state, line);
  screen.locate(1, 30);
  screen.writeLine("LINE # => " + lineAndName(line, student.roster));
  screen.writeLine();
  screen.writeLine();
  screen.locate(4, 1);
  // The examination is one mark without entries, and its screen ends at whichever key comes, so
  // the arrows do not step here.
  if (state.period == 3) {
    screen.write("FINAL EXAM = ");
    if (hasMark(student.record, 3)) screen.writeNumber(markOf(student.record, 3));
    screen.writeLine();
    screen.writeLine();
    screen.write("TYPE ANY KEY WHEN READY");
    con.keyboard.waitOneKey();
    return std::nullopt;
  }
  showEntries(con, student, state.period);
  if (student.entries > 0) {
    screen.writeLine();
    screen.writeLine();
    screen.tab(33);
    screen.setColor(6);
    screen.write("AVERAGE = ");
    screen.setColor(7);
    if (hasMark(student.record, state.period)) {
      screen.writeNumber(markOf(student.record, state.period));
    }
    screen.setColor(3);
  } else {
    screen.writeAt(10, 33, "NO GRADES YET");
  }
  con.keyboard.flush();
  screen.writeAt(20, 15, "TOUCH ANY KEY WHEN READY TO JUMP TO ANOTHER STUDENT");
  screen.writeAt(21, 12, "or use the up or down arrow to change to the next student");
  screen.showCursor(false);
  const Key key = con.keyboard.nextKey();
  if (key == Key{0, scan::kUp}) return line - 1;
  if (key == Key{0, scan::kDown}) return line + 1;
  return std::nullopt;
}

}  // namespace

void viewGrades(Console& con, GradeState& state) {
  for (;;) {
    int line = askViewLine(con, state);
    // Must come before showStudent, which takes 0 for the last student.
    if (line == 0) return;
    std::optional<int> next = line;
    while (next) next = showStudent(con, state, *next);
  }
}

}  // namespace quorvel
