/*
 * Shows the title screen, then repeats the main menu until a key that selects nothing. A pass
 * redraws the menu, discards early typing, reads one key and runs its operation under the record
 * book lock. The operations share the one Console, so each pass sets up again what they may have
 * changed: colours, abort key and caps lock.
 */
#include "roru/main_menu.h"

#include <string>

#include "base/upper_case.h"
#include "calendar/calendar.h"
#include "pattend/attendance_menu.h"
#include "pgrades/grade_menus.h"
#include "records/record_book_lock.h"
#include "roru/class_sheet.h"
#include "roru/progress_reports.h"
#include "roru/sorting.h"
#include "roru/student_data.h"
#include "roru/student_deletion.h"
#include "roru/student_entry.h"
#include "roru/test_statistics.h"
#include "seatc2/seating_chart.h"

namespace quorvel {
namespace {

// The key in brackets is only text: dispatch must be changed along with it. The lines are drawn
// from row 7, so these twelve end at row 18, and a fourteenth would land on the prompt at row 20.
const char* const kMenuLines[] = {
    "(0) INITIAL INPUT FOR A NEW CLASS...(caution this will erase an existing class)",
    "(1) ADDITION OF NEW STUDENTS",
    "(2) DELETION OF A STUDENT",
    "(3) SORT FILES",
    "(4) PRINT OUT A CLASS SHEET",
    "(5) VIEW AND/OR MODIFY STUDENT DATA",
    "(6) EVALUATE TEST DATA",
    "(7) WORK WITH STUDENT GRADES",
    "(8) PREPARE PROGRESS REPORTS",
    "(9) WORK WITH STUDENT ATTENDANCE",
    "(C) MAKE A CALENDAR",
    "(S) MAKE A SEATING CHART",
};

const char* const kVersionLine = "QUORVEL " QUORVEL_VERSION;

void drawMainMenu(Console& con) {
  Screen& screen = con.screen;
  screen.setColor(7, 1, 0);
  screen.clear();
  screen.writeAt(3, 35, "MAIN MENU ");
  screen.writeAt(5, 1, "SELECT FROM THE FOLLOWING");
  int row = 7;
  for (const char* line : kMenuLines) {
    screen.writeAt(row++, 1, line);
  }
  screen.writeAt(21, 33, kVersionLine);
  screen.writeAt(22, 33, "the record book of up to seven classes");
}

// Nothing is decided here: the answer goes to startNewClass in upper case, whatever key it was.
// The question appears where the menu prompt left the cursor, at the start of row 21.
void confirmNewClass(Console& con) {
  con.beep();
  con.screen.setColor(15, 1, 0);
  con.screen.write("are you sure (Y/N) ? ");
  con.screen.nextZone();
  startNewClass(con, upperCase(con.keyboard.waitOneKey()));
}

// Runs the operation of menu key `key`; false when it is no menu key.
bool dispatch(Console& con, char key) {
  // Matches capitals only, so the caller has to convert the key first.
  switch (key) {
    case '0':
      confirmNewClass(con);
      return true;
    case '1':
      addStudents(con);
      return true;
    case '2':
      deleteStudents(con);
      return true;
    case '3':
      sortClass(con);
      return true;
    case '4':
      printClassSheet(con);
      return true;
    case '5':
      modifyStudents(con);
      return true;
    case '6':
      runTestStatistics(con);
      return true;
    case '7':
      runGradeSection(con);
      return true;
    case '8':
      runProgressReports(con);
      return true;
    case '9':
      runAttendanceMenu(con);
      return true;
    case 'C':
      runCalendar(con);
      return true;
    case 'S':
      runSeatingChart(con);
      return true;
    default:
      return false;
  }
}

}  // namespace

int runProgram(Console& con) {
  // The address is passed, not the value, because abortKey is assigned again later, on each menu
  // pass for one.
  con.printer.arm(FaultForm::kMainModule, &con.abortKey);
  showTitleScreen(con);
  runMainMenu(con);
  return 0;
}

void showTitleScreen(Console& con) {
  Screen& screen = con.screen;
  screen.showCursor(false);
  screen.setColor(7);
  screen.clear();
  screen.writeLine(std::string(31, ' ') + "QUORVEL");
  screen.writeLine(std::string(kVersionLine) +
                   " - a teacher's record book of marks and attendance");
  screen.writeLine();
  screen.writeLine("PERCENTAGE GRADES.  Secondary-University applications");
  con.pause(0.25);
  screen.writeAt(23, 1, "                          <strike any key when ready>");
  con.keyboard.waitAnyKey();
}

void runMainMenu(Console& con) {
  for (;;) {
    drawMainMenu(con);
    con.abortKey = 'X';
    con.pause(0.5);
    con.keyboard.setCapsLock(true);
    // Has to follow the pause: it drops the keys struck during that half second, which would
    // otherwise choose an operation.
    con.keyboard.flush();
    con.screen.locate(20, 5);
    con.screen.writeLine("TOUCH THE KEY OF YOUR CHOICE ... or any other key to exit this session ");
    con.tone(400, 4);
    con.tone(200, 4);
    char key = upperCase(con.keyboard.waitOneKey());
    // Drops keys struck right after the choice, so that they do not answer the operation's first
    // prompt.
    con.keyboard.flush();
    // Every operation holds the record book for itself: a command-line
    // operation waits for the main menu (an import or a repair meeting the
    // operation says the book is in use), and what it changed is what the
    // next operation reads.
    const RecordBookLock lock(con.files, kOperationLockFile, RecordBookLock::kExclusive,
                              RecordBookLock::kWait);
    // The lock is taken after the key is read and released at the end of the pass, so a menu
    // waiting for a key does not hold the book. A leaving key takes it briefly too, and skips
    // endJob.
    if (!dispatch(con, key)) break;
    con.printer.endJob();
  }
  con.screen.setColor(7, 0, 0);
  con.screen.clear();
}

}  // namespace quorvel
