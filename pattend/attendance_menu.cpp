/*
 * Runs the attendance menu: each turn draws it, takes one key and carries out the choice, until
 * another key or a choice's answer leaves it. Choices other than 4 first go through
 * `openClassForAttendance`, which opens the class's two files and prepares the attendance file
 * before anything reads it. Recording then calls `chooseAttendanceDay`, which finds or adds the
 * day, and `markingScreen` once per section, which turns typed line numbers into marks. The
 * `AttendanceClass` holds the open files for the whole choice, and the `ChosenDay` carries the
 * day's index and whether it is new.
 */
#include "pattend/attendance_menu.h"

#include "base/text_fields.h"
#include "console/numbers.h"
#include "pattend/attendance_corrections.h"
#include "pattend/attendance_file.h"
#include "pattend/attendance_reports.h"
#include "pattend/dates.h"
#include "roru/class_prompt.h"
#include "roru/line_list.h"

namespace quorvel {
namespace {

const char* const kChangeMarksTitle =
    "CHANGE AN ABSENT OR TARDY MARK TO \"PRESENT\" OR INSERT ANOTHER SYMBOL";

void drawAttendanceMenu(Console& con) {
  Screen& screen = con.screen;
  screen.writeAt(2, 30, "ATTENDANCE MENU");
  screen.locate(5, 1);
  const char* const lines[] = {
      "1. ENTER ABSENCES AND TARDINESS",
      "2. PRINT CLASS ATTENDENCE RECORD",
      "3. ATTENDANCE REPORT ... THOSE ABSENT MORE THAN OR EQUAL TO A SELECTED AMOUNT",
      "4.    \"        \"     ... THOSE ABSENT DURING A SELECTED DAY",
      "5. VIEW THE HISTORY OF A SINGLE STUDENT",
      "6. CHANGE AN ABSENT OR TARDY MARK TO \"PRESENT\" OR INSERT ANOTHER SYMBOL",
      "7. DELETE AN ENTIRE DAY'S RECORD",
  };
  // The empty line after each puts the choices on rows 5, 7 and so on to 17, and the last line on
  // row 19.
  for (const char* line : lines) {
    screen.writeLine(line);
    screen.writeLine();
  }
  screen.write("any other key ... RETURN to the MAIN MENU");
}

// Choice 4 has no title, because `runChoice` sends it off before the class step. The default
// stands for choice 7.
const char* classTitle(int choice) {
  switch (choice) {
    case 1:
      return "ENTER ABSENCES AND TARDINESS";
    case 2:
      return "PRINT CLASS ATTENDENCE RECORD";
    case 3:
      return "ATTENDANCE REPORT ... THOSE ABSENT MORE THAN OR EQUAL TO A SELECTED AMOUNT";
    case 5:
      return "VIEW THE HISTORY OF A SINGLE STUDENT";
    case 6:
      return kChangeMarksTitle;
    default:
      return "DELETE AN ENTIRE DAY'S RECORD";
  }
}

// The section word, the words after "go to the", the background of the
// title lines, the title column and the width of the word field.
struct SectionLook {
  const char* word;
  const char* next;
  int background;
  int titleColumn;
  size_t wordField;
};

// The field pads the word before " SECTION": "TARDY" in 6 gives two blanks between the words. The
// wider field of "ALTERED" makes a title of 16 characters instead of 14, so it starts one column
// earlier and keeps the same middle.
SectionLook lookOf(MarkingState state) {
  switch (state) {
    case MarkingState::kAbsent:
      return {"ABSENT", "tardiness section", 4, 32, 6};
    case MarkingState::kTardy:
      return {"TARDY", "ATTENDANCE  MENU", 1, 32, 6};
    default:
      return {"ALTERED", "ATTENDANCE MENU", 1, 31, 8};
  }
}

void drawMarkingScreen(Console& con, const AttendanceClass& cls, const ChosenDay& day,
                       const SectionLook& look) {
  Screen& screen = con.screen;
  screen.clear();
  screen.writeAt(3, 1, "TOTAL # OF STUDENTS => ");
  screen.writeNumber(cls.counts.studentCount);
  screen.writeLine();
  screen.writeLine();
  screen.tab(look.titleColumn);
  screen.setColor(23, look.background, 0);
  screen.write(leftJustified(look.word, look.wordField) + " SECTION");
  screen.writeLine();
  // Black again before the tab and the section's background only after it, so that the columns
  // left of the class line stay black.
  screen.setColor(7, 0);
  screen.tab(30);
  screen.setColor(7, look.background);
  // The texts are shown as the `ChosenDay` has them: a date on file as " 9/ 5", a new one as
  // typed, "9 /10".
  screen.write("CLASS " + rightJustified(std::to_string(cls.number), 2) + " DATE " +
               leftJustified(day.month, 2) + "/" + leftJustified(day.day, 2));
  screen.writeLine();
  screen.setColor(7, 0);
  screen.locate(10, 1);
  screen.writeLine(std::string("ENTER THE LINE NUMBERS OF ") + look.word +
                   " STUDENTS SEPARATED BY A SLASH (or space)");
  screen.writeLine();
  screen.writeLine("FOR EXAMPLE       3/12/26 15");
  screen.writeLine();
  screen.writeLine();
  screen.writeLine(std::string("          or just enter to go to the ") + look.next);
  screen.writeLine();
  screen.writeLine();
}

// Stores the mark of one approved student.
void markStudent(AttendanceClass& cls, const ChosenDay& day, MarkingState state,
                 const std::string& symbol, int slot) {
  AttendanceRecord record = readStudentAttendance(cls.attendance, slot);
  const char current = record.mark(day.index);
  // On a day already on file, a mark equal to the symbol is left alone, so approving an absent
  // student again does not count him twice. On a day just added each approval counts, even the
  // second one of the same line.
  if (!day.isNew && symbol == std::string(1, current)) return;
  switch (state) {
    case MarkingState::kAbsent:
      record.setAbsences(record.absences() + 1);
      break;
    case MarkingState::kTardy:
      record.setTardies(record.tardies() + 1);
      break;
    case MarkingState::kAltered:
      // The counter follows the mark being replaced, so it has to be read before `setMark` below
      // overwrites it.
      if (current == 'T') record.setTardies(record.tardies() - 1);
      if (current == 'A') record.setAbsences(record.absences() - 1);
      break;
  }
  // An empty symbol is stored as a blank, since a position always holds one character.
  record.setMark(day.index, symbol.empty() ? ' ' : symbol.front());
  writeStudentAttendance(cls.attendance, slot, record);
}

void recordAbsencesAndTardiness(Console& con, AttendanceClass& cls) {
  // The day is written before a student is asked for, so it stays on file when both sections are
  // passed with ENTER. Both sections get the same `ChosenDay`, and a new day counts as new in
  // each.
  std::optional<ChosenDay> day = chooseAttendanceDay(con, cls, true);
  if (!day) return;
  markingScreen(con, cls, *day, MarkingState::kAbsent, "A");
  markingScreen(con, cls, *day, MarkingState::kTardy, "T");
}

// Runs menu choice `choice` (1 to 7).
AfterChoice runChoice(Console& con, int choice, char& abortKey) {
  // Goes first because this report gets no class from here; the other choices need the files
  // opened below.
  if (choice == 4) return printAbsentOnDay(con, abortKey);
  std::optional<AttendanceClass> cls = openClassForAttendance(con, choice);
  if (!cls) return AfterChoice::kMenu;
  // The printouts return their own answer, which may be to leave the menu. The other choices break
  // out to the common end and come back to it.
  switch (choice) {
    case 1:
      recordAbsencesAndTardiness(con, *cls);
      break;
    case 2:
      return printClassAttendance(con, *cls, abortKey);
    case 3:
      return printFrequentAbsentees(con, *cls, abortKey);
    case 5:
      showStudentHistory(con, *cls);
      break;
    case 6:
      changeMarks(con, *cls);
      break;
    default:
      deleteDayDialogue(con, *cls);
      break;
  }
  // What the choice wrote reaches the disk before the menu comes back; a
  // failure of the disk is reported, not left to the destructors.
  cls->attendance.close();
  cls->roster.close();
  return AfterChoice::kMenu;
}

}  // namespace

void runAttendanceMenu(Console& con) {
  // The attendance printouts' own abort key, set by the printer-fault
  // dialogue while they print.
  char abortKey = 'X';
  for (;;) {
    con.screen.setColor(7, 0, 0);
    con.screen.clear();
    // Set back each turn, so that an abort during one printout does not carry over to the next.
    abortKey = 'X';
    drawAttendanceMenu(con);
    con.tone(200, 4.5);
    // Comes after the drawing, so that a key pressed before the menu was visible does not pick a
    // choice.
    con.keyboard.flush();
    // An extended key is taken whole, so that its scan code does not reach
    // the main menu as a key of its own.
    char key = con.keyboard.waitOneKey();
    // Letters and ENTER have to come out outside 1 to 7, since the menu is left on any such value.
    double choice = numericValue(std::string(1, key));
    if (choice < 1 || choice > 7) return;
    if (runChoice(con, static_cast<int>(choice), abortKey) == AfterChoice::kLeave) return;
  }
}

std::optional<AttendanceClass> openClassForAttendance(Console& con, int choice) {
  con.screen.clear();
  ClassChoice chosen = chooseClass(con, classTitle(choice));
  if (chosen.number == 0) return std::nullopt;
  con.screen.clear();
  // Has to come before the files are opened: an empty class shows its message, and no attendance
  // file is made for it.
  const std::optional<ClassCounts> counts = countsUnlessEmpty(con, chosen.number, 4);
  if (!counts) return std::nullopt;
  AttendanceClass cls{chosen.number, chosen.digit, *counts,
                      RecordFile(classFileName(chosen.digit), kClassRecordLength),
                      RecordFile(attendanceFileName(chosen.digit), kAttendanceRecordLength)};
  // Fills a file without days before a choice reads it. A damaged day count throws here, before
  // any date is asked.
  prepareAttendanceFile(cls.attendance, counts->lastSlot);
  return cls;
}

std::optional<ChosenDay> chooseAttendanceDay(Console& con, AttendanceClass& cls, bool addMissing) {
  con.screen.clear();
  std::string month;
  std::string day;
  if (!askAttendanceDate(con, month, day)) return std::nullopt;
  const std::string month2 = twoCharacterForm(month);
  const std::string day2 = twoCharacterForm(day);
  DayTable days = readDayTable(cls.attendance);
  DayPlace place = findDay(con, days, month2, day2, schoolYearKey(month2, day2));
  // Gives the two-character texts, which are those on file, while a day added below keeps the
  // typed ones for display.
  if (place.index != 0) return ChosenDay{place.index, false, month2, day2};
  if (!addMissing) return std::nullopt;
  // `insertDay` needs a count below 100. Testing only after the search keeps dates already on file
  // usable in a full file.
  if (days.count >= kMaxDays) {
    con.screen.clear();
    con.screen.writeAt(12, 20, "ATTENDANCE FILE IS FULL (100 DAYS)");
    con.beep();
    con.pause(3);
    return std::nullopt;
  }
  // `insertAt` is valid only for the table it was found in, so the same `days` is passed on
  // unchanged.
  int index = insertDay(cls.attendance, days, cls.counts.lastSlot, place.insertAt, month, day);
  return ChosenDay{index, true, month, day};
}

void markingScreen(Console& con, AttendanceClass& cls, const ChosenDay& day, MarkingState state,
                   const std::string& symbol) {
  const SectionLook look = lookOf(state);
  Screen& screen = con.screen;
  drawMarkingScreen(con, cls, day, look);
  std::string line = con.keyboard.readItem("      ", false);
  screen.clear();
  // Tested only after the screen is cleared, so ENTER alone also leaves a clean screen for what
  // comes next.
  if (line.empty()) return;
  std::vector<int> lines = parseLineList(con, line);
  screen.writeLine();
  screen.writeLine();
  screen.writeLine("YOU HAVE SELECTED THE FOLLOWING STUDENTS ... TOUCH Y TO APPROVE OR N TO SKIP");
  screen.writeLine();
  for (int n : lines) {
    if (n < 1 || n > cls.counts.studentCount) continue;
    StudentRecord student = readRosterLine(cls.roster, n);
    screen.write("LINE # ==>");
    screen.writeNumber(n);
    screen.write(student.studentName() + " ? ");
    screen.showCursor(true);
    // Keys typed before the question is shown must not approve a student.
    con.keyboard.flush();
    // An extended key skips the student, whole: its scan code does not turn
    // up as a letter in the next answer.
    char key = con.keyboard.waitOneKey();
    screen.showCursor(false);
    screen.writeLine(std::string(1, key));
    // Any other key skips. The mark goes to the student's slot, which can differ from his line:
    // the third line may be slot 5.
    if (key == 'Y') markStudent(cls, day, state, symbol, student.recordSlot());
  }
}

}  // namespace quorvel
