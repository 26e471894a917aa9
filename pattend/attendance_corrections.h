// Corrections of the attendance file: changing marks and deleting a day.
#pragma once

#include "console/console.h"
#include "pattend/attendance_menu.h"

namespace quorvel {

// Sets the mark of chosen students on one day to a blank (present) or to a
// symbol the teacher types. Setting a mark lowers the counter of an "A" or
// "T" it replaces and raises none.
void changeMarks(Console& con, AttendanceClass& cls);

// Removes one whole day from the class's attendance file, with no
// confirmation; a date not on file changes nothing.
void deleteDayDialogue(Console& con, AttendanceClass& cls);

}  // namespace quorvel
