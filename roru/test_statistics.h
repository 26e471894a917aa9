// Test statistics (main-menu key 6).
#pragma once

#include "console/console.h"

namespace quorvel {

void runTestStatistics(Console& con);

}  // namespace quorvel
