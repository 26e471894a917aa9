/*
 * Lets the teacher look through a class and change one field of a student at a time.
 * modifyStudents opens the roster once and alternates between askLine, which picks a line, and
 * browseStudents, which shows students until some other key is pressed. A change is written to the
 * roster at once and the record is read again for display, so the screen shows what was stored.
 * The student screen is drawn over the line prompt without clearing, so each step has to blank the
 * texts it leaves behind.
 */
#include "roru/student_data.h"

#include <string>

#include "base/upper_case.h"
#include "console/numbers.h"
#include "records/record_file.h"
#include "records/student_record.h"
#include "roru/class_prompt.h"

namespace quorvel {
namespace {

// The line to view, from the line prompt: below 1 to leave, the count at
// most. A line beyond the class beeps and asks again.
int askLine(Console& con, int count) {
  Screen& screen = con.screen;
  for (;;) {
    screen.setColor(7, 0, 0);
    screen.clear();
    screen.setColor(3, 0);
    screen.writeAt(3, 1, "TOTAL NUMBER OF STUDENTS =>");
    screen.writeNumber(count);
    screen.writeAt(8, 15, "or just ENTER to exit to the MAIN MENU");
    // Written after row 8 so that the cursor is left behind the question mark, at column 42, where
    // the answer is typed.
    screen.writeAt(6, 10, "ENTER LINE # YOU WISH TO VIEW ? ");
    screen.setColor(7, 0);
    double line = roundHalfEven(numericValue(con.keyboard.readItem("", false)));
    screen.locate(6, 10);
    screen.spaces(40);
    screen.locate(8, 15);
    screen.spaces(40);
    // Compared while still a double, so a huge number gets the beep and does not reach the cast to
    // int.
    if (line > count) {
      con.beep();
      continue;
    }
    return line < 1 ? 0 : static_cast<int>(line);
  }
}

// Starts at the cursor in the current colour; browseStudents must set row 5 and the coloured
// background first. The name is cut to 14 characters on the screen only, and the record keeps it
// whole.
void drawStudent(Console& con, int line, const StudentRecord& student) {
  Screen& screen = con.screen;
  screen.write("STUDENT");
  screen.writeNumber(line);
  screen.write("=>");
  screen.write("  (1) " + student.studentNumber() + " (2) " + student.studentName().substr(0, 14) +
               " (3) " + student.homeroom() + " (4) " + student.counselorCode() + "   " + " (5) " +
               student.gradeLevel() + " ");
  screen.writeLine();
  screen.writeLine();
  screen.setColor(3, 0);
  const struct {
    int row, column;
    const char* text;
  } lines[] = {
      {7, 5, "WHICH DO YOU WISH TO CHANGE;"},
      {9, 5, "(1) STUDENT #"},
      {10, 5, "(2) NAME"},
      {11, 5, "(3) HOME ROOM"},
      {12, 5, "(4) COUNSELOR CODE"},
      {13, 5, "(5) GRADE LEVEL"},
      {15, 1, "any other key... NOTHING AT THIS TIME & jump to another student"},
      {17, 5, "TOUCH THE NUMBER OF YOUR CHOICE"},
      {18, 20, "or the up or down arrow to move to the next student"},
  };
  for (const auto& l : lines) {
    screen.writeAt(l.row, l.column, l.text);
  }
}

// Stores `text` in field `field` (1-5) of `student`, cut to the field.
void setField(StudentRecord& student, char field, const std::string& text) {
  switch (field) {
    case '1':
      student.setStudentNumber(text);
      break;
    case '2':
      student.setStudentName(text);
      break;
    case '3':
      student.setHomeroom(text);
      break;
    case '4':
      student.setCounselorCode(text);
      break;
    // This is field 5, as browseStudents lets no key but '1' to '5' through.
    default:
      student.setGradeLevel(text);
      break;
  }
}

// Shows one student after another from `line` until a key that is neither an
// arrow nor a field number.
void browseStudents(Console& con, RecordFile& roster, int count, int line) {
  Screen& screen = con.screen;
  for (;;) {
    screen.locate(3, 1);
    screen.spaces(47);
    screen.setColor(3, 0);
    screen.writeAt(4, 5, "THE CURRENT DATA IS           ");
    screen.locate(5, 1);
    screen.setColor(7, 1, 0);
    if (line < 1) {
      con.tone(500, 0.25);
      line = count;
    }
    if (line > count) {
      con.tone(400, 0.25);
      line = 1;
    }
    StudentRecord student{roster.read(line)};
    drawStudent(con, line, student);

    // Drops keys pressed during the drawing, as a stray digit would otherwise open a field for
    // change.
    con.keyboard.flush();
    std::string key = con.keyboard.waitAnyKey();
    // An extended key arrives as a zero byte and a scan code, 72 for the up arrow and 80 for the
    // down arrow.
    if (key.size() == 2 && key[0] == '\0' && key[1] == 72) {
      --line;
    } else if (key.size() == 2 && key[0] == '\0' && key[1] == 80) {
      ++line;
    } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '5') {
      screen.locate(19, 5);
      screen.setColor(3, 0);
      screen.write("CHANGE #" + key + " TO...");
      screen.writeLine();
      con.tone(1000, 0.1);
      screen.writeLine();
      screen.writeAt(21, 5, "? ");
      screen.setColor(7, 0);
      // There is no way to cancel at this point: an empty answer blanks the field.
      setField(student, key[0], upperCase(con.keyboard.readLine("")));
      // Writes the whole record, with the other fields as they were read. The line number is
      // unchanged, so the next pass shows the same student.
      roster.write(line, student.bytes);
      screen.locate(19, 5);
      screen.spaces(20);
      screen.locate(21, 5);
      screen.spaces(20);
    } else {
      return;
    }
  }
}

}  // namespace

void modifyStudents(Console& con) {
  const std::optional<OpenedClass> opened = openClass(con, "MODIFY STUDENT DATA", 2, 3);
  if (!opened) return;
  const int count = opened->counts.studentCount;
  RecordFile roster(con.files, classFileName(opened->choice.digit), kClassRecordLength);
  for (int hz : {100, 200, 300, 400}) con.tone(hz, 1.5);
  for (;;) {
    int line = askLine(con, count);
    if (line < 1) return;
    browseStudents(con, roster, count, line);
  }
}

}  // namespace quorvel
