#include "roru/class_sheet.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void printClassSheet(Console&) {}

}  // namespace quorvel
