#include "roru/student_deletion.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void deleteStudents(Console&) {}

}  // namespace quorvel
