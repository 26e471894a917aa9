// Sorting a class (main-menu key 3).
#pragma once

#include "console/console.h"

namespace quorvel {

void sortClass(Console& con);

}  // namespace quorvel
