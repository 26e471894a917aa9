// Starting a new class and adding students (main-menu keys 0 and 1).
#pragma once

#include "console/console.h"

namespace quorvel {

// Main-menu key 0, given the key typed after "are you sure (Y/N) ? ".
void startNewClass(Console& con, char key);
// Main-menu key 1.
void addStudents(Console& con);

}  // namespace quorvel
