// The seating chart (main-menu key S).
#pragma once

#include "console/console.h"

namespace quorvel {

void runSeatingChart(Console& con);

}  // namespace quorvel
