// The grade section: grade menus A and B (main-menu key 7).
#pragma once

#include "console/console.h"

namespace quorvel {

void runGradeSection(Console& con);

}  // namespace quorvel
