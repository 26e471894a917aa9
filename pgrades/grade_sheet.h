// Printing the grade sheet of a marking period, the blank worksheet and the
// list of examination marks (Menu B choice 3).
#pragma once

#include "console/console.h"
#include "pgrades/grade_file.h"

namespace quorvel {

// Returns to Menu B with the class files open.
void printGradeSheet(Console& con, GradeState& state);

}  // namespace quorvel
