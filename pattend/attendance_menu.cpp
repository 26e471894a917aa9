#include "pattend/attendance_menu.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void runAttendanceMenu(Console&) {}

}  // namespace quorvel
