// Deleting students from a class (main-menu key 2).
#pragma once

#include "console/console.h"

namespace quorvel {

void deleteStudents(Console& con);

}  // namespace quorvel
