#include "pgrades/grade_menus.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void runGradeSection(Console&) {}

}  // namespace quorvel
