// The attendance printouts and a student's history on the screen. Counts
// are made from the marks ("A" absent, "T" tardy), never from the counters.
#pragma once

#include "console/console.h"
#include "pattend/attendance_menu.h"

namespace quorvel {

// The class's attendance grid on 132 columns. `abortKey` is the attendance
// dialogue's: "S" after the printout was stopped in the printer-fault
// dialogue, which ends the attendance dialogue.
AfterChoice printClassAttendance(Console& con, AttendanceClass& cls, char& abortKey);

// The dates of absence and tardiness of every student with at least a
// chosen number of absences.
AfterChoice printFrequentAbsentees(Console& con, AttendanceClass& cls, char& abortKey);

// Who was absent on one date, in each of a list of classes.
AfterChoice printAbsentOnDay(Console& con, char& abortKey);

// One student's absences and tardies, paged through the class with the
// arrow keys.
void showStudentHistory(Console& con, AttendanceClass& cls);

}  // namespace quorvel
