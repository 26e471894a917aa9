// Starting a new class and adding students (main-menu keys 0 and 1).
#pragma once

#include <string>

#include "console/console.h"

namespace quorvel {

// Main-menu key 0, given the key typed after "are you sure (Y/N) ? ".
void startNewClass(Console& con, char key);
// Main-menu key 1.
void addStudents(Console& con);

// The entry dialogue: asks for one student after another until "*" or until
// the class holds 50, storing each student's roster, grade and attendance
// records at once and the class counters after each student and at the end.
// REQUIRES: `digit` is '1' to '7'; 0 <= count <= 50; lastSlot >= 1.
void enterStudents(Console& con, char digit, const std::string& rosterName, int count,
                   int lastSlot);

}  // namespace quorvel
