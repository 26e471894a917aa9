// Viewing one student's marks of the period, stepping with the arrows (Menu
// B choice 4). Nothing is written.
#pragma once

#include "console/console.h"
#include "pgrades/grade_file.h"

namespace quorvel {

// Returns to Menu B when the line prompt is answered with ENTER or 0.
void viewGrades(Console& con, GradeState& state);

}  // namespace quorvel
