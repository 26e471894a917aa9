// The class sheet printout (main-menu key 4).
#pragma once

#include "console/console.h"

namespace quorvel {

void printClassSheet(Console& con);

}  // namespace quorvel
