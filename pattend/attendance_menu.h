// The attendance menu (main-menu key 9).
#pragma once

#include "console/console.h"

namespace quorvel {

void runAttendanceMenu(Console& con);

}  // namespace quorvel
