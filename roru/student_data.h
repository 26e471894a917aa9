// Viewing and changing student data (main-menu key 5).
#pragma once

#include "console/console.h"

namespace quorvel {

void modifyStudents(Console& con);

}  // namespace quorvel
