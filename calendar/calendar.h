// The calendar printout (main-menu key C).
#pragma once

#include "console/console.h"

namespace quorvel {

void runCalendar(Console& con);

}  // namespace quorvel
