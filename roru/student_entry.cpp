#include "roru/student_entry.h"

namespace quorvel {

// Not built yet: the menu keys return straight to the menu; the confirmation
// key is shown as the finished operation will show it.
void startNewClass(Console& con, char key) { con.screen.writeLine(std::string(1, key)); }

void addStudents(Console&) {}

}  // namespace quorvel
