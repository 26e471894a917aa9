// The descriptions of the graded items of a marking period (Menu B choice
// 6): the printed list, numbered by column, and the editor that pages
// through them and retypes one.
#pragma once

#include "console/console.h"
#include "pgrades/grade_file.h"

namespace quorvel {

// Menu B choice 6. Returns to Menu B with the class files open. A heading
// whose description number points past the description file (or at its
// counter) throws Failure naming the files; nothing is written then.
void descriptionsMenu(Console& con, GradeState& state);

}  // namespace quorvel
