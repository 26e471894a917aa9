#include "roru/sorting.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void sortClass(Console&) {}

}  // namespace quorvel
