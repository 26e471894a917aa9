#include "roru/progress_reports.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void runProgressReports(Console&) {}

}  // namespace quorvel
