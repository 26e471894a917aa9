/*
 * Asks for a day, then either passes it with a symbol to the marking screen or cuts it out of the
 * file; without a day, both stop before changing any mark.
 */
#include "pattend/attendance_corrections.h"

#include "pattend/attendance_file.h"
#include "records/backups.h"

namespace quorvel {

void changeMarks(Console& con, AttendanceClass& cls) {
  std::optional<ChosenDay> day = chooseAttendanceDay(con, cls, true);
  if (!day) return;
  Screen& screen = con.screen;
  screen.clear();
  screen.writeAt(10, 11, "ENTER A SYMBOL TO USE OR SIMPLY ENTER TO CHANGE TO PRESENT");
  screen.locate(14, 38);
  std::string symbol = con.keyboard.readItem("", true);
  if (symbol.empty()) symbol.push_back(' ');
  markingScreen(con, cls, *day, MarkingState::kAltered, symbol);
}

void deleteDayDialogue(Console& con, AttendanceClass& cls) {
  std::optional<ChosenDay> day = chooseAttendanceDay(con, cls, false);
  if (!day) return;
  con.screen.clear();
  con.screen.writeAt(10, 10, "ONE MOMENT PLEASE");
  con.show();
  // A damaged day count fails here, before the copy is taken and before anything is written.
  DayTable days = readDayTable(cls.attendance);
  backupClass(cls.digit, "delete-day");
  deleteDay(cls.attendance, days, cls.roster, cls.counts.studentCount, day->index);
}

}  // namespace quorvel
