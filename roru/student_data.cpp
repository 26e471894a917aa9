#include "roru/student_data.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void modifyStudents(Console&) {}

}  // namespace quorvel
