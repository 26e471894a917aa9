// Editing the title line of a marking period: changing one column heading
// (every student's mark of it follows) or deleting one column (every
// student's mark of it goes, averages recomputed).
#pragma once

#include "console/console.h"
#include "pgrades/grade_file.h"

namespace quorvel {

// The title-line editor. Repeats until the teacher leaves, then returns to
// Menu B (for most answers with the files closed and the menu state 2).
//
// A change or deletion checks every student's record before anything is
// written, then replaces the grade file whole (the title line and every
// student's record in one rename), then writes the changed entry counts to
// the roster. A stop between the two leaves roster counts one above the
// entries held, which readStudent reads as the entries held.
void editTitleLine(Console& con, GradeState& state);

}  // namespace quorvel
