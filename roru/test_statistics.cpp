#include "roru/test_statistics.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void runTestStatistics(Console&) {}

}  // namespace quorvel
