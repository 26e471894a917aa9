// Progress reports for parents (main-menu key 8).
#pragma once

#include "console/console.h"

namespace quorvel {

void runProgressReports(Console& con);

}  // namespace quorvel
