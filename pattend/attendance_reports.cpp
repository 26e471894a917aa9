/*
 * Turns attendance marks into three printouts and a screen page per student. A roster line gives
 * the student and a record slot, the slot picks the attendance record, and the day table turns
 * mark position i into the date of day i. The printouts ask their questions before they open a
 * PrintSection, so going back to the menu from a prompt prints nothing. After that they test the
 * shared abort key between writes; "S" leaves at once, without the closing codes or the form feed.
 */
#include "pattend/attendance_reports.h"

#include <string_view>

#include "base/text_fields.h"
#include "console/epson.h"
#include "console/numbers.h"
#include "pattend/attendance_file.h"
#include "pattend/dates.h"
#include "roru/class_prompt.h"
#include "roru/line_list.h"

namespace quorvel {
namespace {

using namespace std::string_view_literals;

constexpr char kEnter = '\r';

// The grid's separator: "+" under column 21, every fourth day column marked.
constexpr std::string_view kGridSeparator =
    "--------------------+- -|- -+- -|- -+- -|- -+- -|- -+- -|- -+- -|- -+- -|- -+- -|- -+- -|- "
    "-+- -|- -+- -|- -+- -|- -+- -||--|--|";

// The student's number, name, homeroom, counselor code and grade level as
// stored, joined by single blanks (37 characters).
std::string fiveFields(const StudentRecord& student) {
  return student.studentNumber() + " " + student.studentName() + " " + student.homeroom() + " " +
         student.counselorCode() + " " + student.gradeLevel();
}

// Reads the caller's own variable, whose address the print section also holds, so a test right
// after a write sees an "S" given during that write.
bool stopped(const char& abortKey) { return abortKey == 'S'; }

// The grid head line of header record `r`: its day characters from column 22.
void printHeadLine(Printer& p, std::string_view lead, const DayTable& days, int r,
                   std::string_view tail) {
  p.write(lead);
  p.tab(21);
  p.write("|" + days.header[r - 1].marks());
  p.writeLine(tail);
}

// The dates of the days 1 to N marked `mark`, 13 to a line, and their total.
void printDateList(Printer& p, const DayTable& days, const AttendanceRecord& record, char mark) {
  // k counts the dates printed and so also places the next one: the 14th has k = 13, 13 % 13 = 0,
  // and starts again at column 1. A date has at most five characters, which leaves a blank in its
  // six columns.
  int k = 0;
  for (int i = 1; i <= days.count; ++i) {
    if (record.mark(i) != mark) continue;
    DayDate date = readDayDate(days, i);
    if (!date.day.empty() && date.day.front() == ' ') date.day.erase(0, 1);
    p.tab((k % 13) * 6 + 1);
    p.write(date.month + "/" + date.day);
    ++k;
    if (k % 13 == 0) p.writeLine();
  }
  // Ends a partly filled line only. After exactly 13 dates the loop has already ended it, and
  // without dates there is no line to end.
  if (k % 13 != 0) p.writeLine();
  p.writeLine("TOTAL =>" + numberText(k));
}

// Writes the dates of the days marked `mark`, one to a print zone, and
// returns how many there are.
int writeDateZones(Screen& screen, const DayTable& days, const AttendanceRecord& record,
                   char mark) {
  int k = 0;
  for (int i = 1; i <= days.count; ++i) {
    if (record.mark(i) != mark) continue;
    DayDate date = readDayDate(days, i);
    screen.write(date.month + "/" + date.day);
    screen.nextZone();
    ++k;
  }
  return k;
}

// One page of the history: student `n` of the class.
void showHistoryPage(Console& con, AttendanceClass& cls, int n) {
  Screen& screen = con.screen;
  StudentRecord student = readRosterLine(cls.roster, n);
  // Blanks the previous page first, because a shorter list would otherwise leave old dates
  // standing below it.
  for (int row = 1; row <= 20; ++row) {
    screen.locate(row, 1);
    screen.spaces(Screen::kColumns);
  }
  screen.writeAt(1, 1, "TOTAL # OF STUDENTS => ");
  screen.writeNumber(cls.counts.studentCount);
  screen.writeLine();
  screen.writeLine();
  screen.write("line #=>");
  screen.writeNumber(n);
  screen.write(" " + fiveFields(student) + " CLASS ");
  screen.writeNumber(cls.number);
  screen.writeLine();

  DayTable days = readDayTable(cls.attendance);
  AttendanceRecord record = readStudentAttendance(cls.attendance, student.recordSlot());
  screen.writeLine();
  screen.writeLine("ABSENT ON THE FOLLOWING DAYS:");
  screen.writeLine();
  int absences = writeDateZones(screen, days, record, 'A');
  screen.writeLine();
  screen.tab(50);
  screen.write("TOTAL ABSENCE => ");
  screen.writeNumber(absences);
  screen.writeLine();
  screen.writeLine("TARDY ON THE FOLLOWING DAYS:");
  screen.writeLine();
  int tardies = writeDateZones(screen, days, record, 'T');
  screen.writeLine();
  screen.tab(50);
  screen.write("TOTAL TARDY => ");
  screen.writeNumber(tardies);
  screen.writeLine();

  // Written after both lists, so the prompts stand on rows 22 and 23 even when a long list has run
  // over those rows.
  screen.writeAt(22, 1,
                 "USE \"PrtSc\" KEY TO PRINT SCREEN. HIT ANY KEY TO JUMP TO A PARTICULAR STUDENT");
  screen.writeAt(23, 4, "or use the up or down arrow keys to change to another student");
}

}  // namespace

AfterChoice printClassAttendance(Console& con, AttendanceClass& cls, char& abortKey) {
  Screen& screen = con.screen;
  screen.clear();
  screen.writeAt(10, 29, "SET PRINTER");
  screen.writeAt(12, 15, "use ENTER to return to the ATTENDANCE MENU ...");
  screen.writeAt(14, 25, "any other key to PRINT");
  if (con.keyboard.waitOneKey() == kEnter) return AfterChoice::kMenu;
  screen.clear();
  screen.writeAt(10, 31, "ONE MOMENT PLEASE");
  screen.writeAt(12, 25, "(strike \"S\" to stop printing)");

  PrintSection section(con.printer, FaultForm::kAttendance, &abortKey);
  Printer& p = con.printer;
  p.nameJob("class " + std::to_string(cls.number) + " attendance grid");
  p.setWidth(132);
  if (!p.probe()) return AfterChoice::kLeave;
  // Condensed type makes room for the width: a student's line takes 21 + 100 + 6 = 127 columns and
  // a separator 128. The settings last until the closing codes at the end undo them.
  p.write(std::string(epson::kEscCondensed) + std::string(epson::kLineSpacingEighth));
  p.writeLine(std::string(28, ' '));
  p.writeLine("CLASS " + numberText(cls.number));
  p.writeLine(epson::kUnidirectionalOn);

  const DayTable days = readDayTable(cls.attendance);
  printHeadLine(p, "", days, 1, "  A  T");
  printHeadLine(p, "MONTH ", days, 2, "  B  D");
  p.writeLine(kGridSeparator);
  printHeadLine(p, "", days, 3, "  S  Y");
  printHeadLine(p, " DAY  ", days, 4, "");
  p.writeLine(kGridSeparator);

  const int count = cls.counts.studentCount;
  int n = 1;
  for (; n <= count; ++n) {
    StudentRecord student = readRosterLine(cls.roster, n);
    AttendanceRecord record = readStudentAttendance(cls.attendance, student.recordSlot());
    std::string number = numberText(n);
    p.writeLine(
        number.substr(number.size() - 2) + " " + student.studentName() + "|" + record.marks() +
        " " + rightJustified(std::to_string(countMarks(record, 'A', 100)), 2, Overflow::kWhole) +
        " " + rightJustified(std::to_string(countMarks(record, 'T', 100)), 2, Overflow::kWhole));
    if (n % 2 == 0) p.writeLine(kGridSeparator);
    // An abort from the fault dialogue returns at once and ends the attendance dialogue.
    // stopPrinting only breaks the loop, so the printer is still reset and the page ejected before
    // the menu comes back.
    if (stopped(abortKey)) return AfterChoice::kLeave;
    if (con.stopPrinting()) break;
  }
  if (n % 2 == 0) p.writeLine(kGridSeparator);
  p.writeLine(epson::kUnidirectionalOff);
  p.write(std::string(epson::kCondensedEnd) + std::string(epson::kLineSpacingSixth) +
          std::string(epson::kFormFeed));
  return AfterChoice::kMenu;
}

AfterChoice printFrequentAbsentees(Console& con, AttendanceClass& cls, char& abortKey) {
  Screen& screen = con.screen;
  screen.clear();
  screen.writeAt(10, 10, "ENTER THE MINIMUM AMOUNT OF ABSENCES");
  screen.locate(13, 24);
  std::string line = con.keyboard.readItem("", true);
  screen.clear();
  // Text that is no number gives 0, and no count of absences is below 0, so the whole class is
  // listed. An empty answer goes back to the menu instead.
  const double minimum = numericValue(line);
  if (line.empty()) return AfterChoice::kMenu;
  screen.writeAt(10, 28, "SET THE PRINTER ...");
  screen.writeAt(12, 23, "TOUCH ANY KEY WHEN READY or ...");
  screen.writeAt(14, 18, "ENTER to return to the ATTENDANCE MENU");
  if (con.keyboard.waitOneKey() == kEnter) return AfterChoice::kMenu;
  screen.clear();
  screen.writeAt(10, 20, "ONE MOMENT PLEASE");

  PrintSection section(con.printer, FaultForm::kAttendance, &abortKey);
  Printer& p = con.printer;
  p.nameJob("class " + std::to_string(cls.number) + " frequent absentees");
  p.writeLine();
  if (stopped(abortKey)) return AfterChoice::kLeave;
  p.writeLine("THE FOLLOWING STUDENTS HAVE " + numberText(minimum) +
              " OR MORE ABSENCES DURING CLASS " + numberText(cls.number));
  p.writeLine();

  const DayTable days = readDayTable(cls.attendance);
  for (int n = 1; n <= cls.counts.studentCount; ++n) {
    StudentRecord student = readRosterLine(cls.roster, n);
    AttendanceRecord record = readStudentAttendance(cls.attendance, student.recordSlot());
    if (countMarks(record, 'A', days.count) < minimum) continue;
    p.writeLine("LINE #" + writtenNumber(n) + "=>     " + fiveFields(student));
    p.writeLine();
    p.writeLine("ABSENCES: ");
    printDateList(p, days, record, 'A');
    p.writeLine();
    p.writeLine("TARDINESS: ");
    printDateList(p, days, record, 'T');
    p.writeLine();
    p.writeLine();
    if (stopped(abortKey)) return AfterChoice::kLeave;
  }
  p.write(epson::kFormFeed);
  return AfterChoice::kMenu;
}

AfterChoice printAbsentOnDay(Console& con, char& abortKey) {
  Screen& screen = con.screen;
  screen.clear();
  screen.writeAt(3, 13, "ATTENDANCE REPORT .... THOSE ABSENT DURING A SELECTED DAY");
  screen.writeAt(20, 24, "(or just ENTER to return to menu)");
  std::string month;
  std::string day;
  if (!askAttendanceDate(con, month, day)) return AfterChoice::kMenu;
  // Stored months and days are two characters with a leading blank, so 9 has to become " 9" before
  // the comparison with the day table can match.
  const std::string month2 = twoCharacterForm(month);
  const std::string day2 = twoCharacterForm(day);

  screen.clear();
  screen.locate(10, 1);
  screen.writeLine("            ENTER THE NUMBER OF EACH CLASS SEPARATED BY A SLASH (or space)");
  screen.writeLine();
  screen.writeLine();
  screen.writeLine("                         FOR EXAMPLE    3/4/5 7");
  screen.writeLine("                      (or just enter to continue)");
  screen.writeLine();
  screen.writeLine();
  screen.setColor(7);
  std::string line = con.keyboard.readItem(std::string(35, ' '), true);
  screen.clear();
  std::vector<int> classes = parseLineList(con, line);
  if (classes.empty()) return AfterChoice::kMenu;

  screen.clear();
  screen.writeAt(10, 10, "SET THE PRINTER AND TOUCH ANY KEY WHEN READY.. or ENTER to abort");
  if (con.keyboard.waitOneKey() == kEnter) return AfterChoice::kMenu;
  screen.clear();
  screen.setColor(7);
  screen.writeAt(10, 20, "ONE MOMENT PLEASE");

  PrintSection section(con.printer, FaultForm::kAttendance, &abortKey);
  Printer& p = con.printer;
  p.nameJob("absent on " + month + "/" + day);
  bool first = true;
  for (int number : classes) {
    // A number outside 1 to 7 ends the whole list and not just its own turn: 3/9/2 prints class 3,
    // beeps at 9 and does not reach 2.
    if (number < 1 || number > 7) {
      con.beep();
      break;
    }
    const char digit = static_cast<char>('0' + number);
    ClassCounts counts = readClassCounts(number);
    if (first) {
      first = false;
      // NUL is added as a character, since "\0" as a C string would add nothing. These codes and
      // the heading go out once, with the first class.
      p.write(std::string(epson::kCarriageReturnHigh) + "\r" + std::string(epson::kItalicOff) +
              '\0');
      p.flush();  // the abort key is tested before the line ends
      if (stopped(abortKey)) return AfterChoice::kLeave;
      std::string heading = "THE FOLLOWING STUDENTS WERE ABSENT ON " + month2 + "/" + day2;
      p.writeLine(leftJustified(heading, 44));
    }
    p.writeLine(std::string(38, ' '));
    p.writeLine("  #       NAME                   CLASS");
    p.writeLine(std::string(38, ' '));
    if (stopped(abortKey)) return AfterChoice::kLeave;
    if (counts.studentCount == 0) continue;

    RecordFile roster(classFileName(digit), kClassRecordLength);
    RecordFile attendance(attendanceFileName(digit), kAttendanceRecordLength);
    const DayTable days = readDayTable(attendance);
    // 0 means that the date is not on file, since days count from 1. Each class is searched anew
    // because a date can have a different position in each.
    int index = 0;
    for (int i = 1; i <= days.count && index == 0; ++i) {
      DayDate date = readDayDate(days, i);
      if (date.month == month2 && date.day == day2) index = i;
    }
    for (int n = 1; n <= counts.studentCount; ++n) {
      StudentRecord student = readRosterLine(roster, n);
      AttendanceRecord record = readStudentAttendance(attendance, student.recordSlot());
      if (index == 0) {
        p.writeLine("NO MATCHING DATE ENTERED THIS CLASS");
        break;
      }
      if (record.mark(index) == 'A') {
        p.writeLine(fiveFields(student) + " " + numberText(number));
        if (stopped(abortKey)) return AfterChoice::kLeave;
      }
    }
  }
  p.write(epson::kFormFeed);
  return AfterChoice::kMenu;
}

void showStudentHistory(Console& con, AttendanceClass& cls) {
  Screen& screen = con.screen;
  const int count = cls.counts.studentCount;
  for (;;) {
    screen.clear();
    screen.writeAt(1, 1, "TOTAL # OF STUDENTS => ");
    screen.writeNumber(count);
    screen.writeAt(11, 10, "or ENTER to return to the ATTENDANCE MENU");
    screen.locate(10, 10);
    double value = roundHalfEven(numericValue(con.keyboard.readItem("STUDENT LINE #", true)));
    // The negated comparison also returns for a value that is not a number, besides 0 and
    // negatives.
    if (!(value >= 1)) return;
    int n = value > count ? count + 1 : static_cast<int>(value);
    screen.clear();
    for (;;) {
      if (n > count) {
        con.tone(400, 0.5);
        n = 1;
      }
      if (n < 1) {
        con.tone(500, 0.5);
        n = count;
      }
      showHistoryPage(con, cls, n);
      // Drops keys struck while the page was being drawn, which could otherwise leave it unread.
      con.keyboard.flush();
      std::string key = con.keyboard.waitAnyKey();
      // An ordinary key is one character and leads back to the line number question. An extended
      // key carries its scan code second: 72 is up, 80 is down, and others draw the same page
      // again.
      if (key.size() == 1) break;
      if (key[1] == 72) --n;
      if (key[1] == 80) ++n;
    }
  }
}

}  // namespace quorvel
