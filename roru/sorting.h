// Sorting a class (main-menu key 3).
#pragma once

#include "console/console.h"

namespace quorvel {

void sortClass(Console& con);

// Reorders the roster of class `digit` (its first `count` lines) by `choice`:
// 1 name, 2 homeroom, 3 counselor code, 4 grade level (highest first),
// 5 student number, 6 slot (order of entry), 7 the mark of `period` in the
// grade file (1 and 2 the marking periods, 3 the final examination, 4 the
// semester average; highest first, students without one last). Equal keys
// keep their order. Only the roster is written.
// REQUIRES: choice 1-7; period 1-4 when choice is 7; 0 <= count <= 50.
void sortRoster(Console& con, char digit, int choice, int period, int count);

}  // namespace quorvel
