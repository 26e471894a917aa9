// The attendance menu (main-menu key 9) and the steps its choices share: the
// class step, choosing the day and the marking screen.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "records/record_file.h"
#include "records/student_record.h"

namespace quorvel {

void runAttendanceMenu(Console& con);

// What the attendance dialogue does after a choice.
enum class AfterChoice { kMenu, kLeave };

// The class a choice works on, with its two files open.
struct AttendanceClass {
  int number = 0;
  char digit = '0';
  ClassCounts counts;
  RecordFile roster;
  RecordFile attendance;
};

// The class step of menu choice `choice` (1, 2, 3, 5, 6 or 7): asks the
// class, reports an empty one, opens its roster and attendance files and
// prepares the attendance file. Empty when the menu is to be shown again.
std::optional<AttendanceClass> openClassForAttendance(Console& con, int choice);

// The day a choice works on: its index in the attendance file, whether this
// visit added it, and the texts shown for it.
struct ChosenDay {
  int index = 0;
  bool isNew = false;
  std::string month;
  std::string day;
};

// Asks the date of choices 1, 6 and 7 and finds it. A date not on file is
// added when `addMissing` (refused with a message when the file is full);
// otherwise it gives no day. Empty when the menu is to be shown again.
std::optional<ChosenDay> chooseAttendanceDay(Console& con, AttendanceClass& cls, bool addMissing);

// The sections of the marking screen.
enum class MarkingState { kAbsent = 1, kTardy = 2, kAltered = 3 };

// One section of the marking screen: asks the line numbers of the students
// to mark, and stores `symbol` (its first character) as the mark of each one
// approved with Y. ENTER alone for the list marks no one.
void markingScreen(Console& con, AttendanceClass& cls, const ChosenDay& day, MarkingState state,
                   const std::string& symbol);

}  // namespace quorvel
