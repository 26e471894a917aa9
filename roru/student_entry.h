// Starting a new class and adding students (main-menu keys 0 and 1).
#pragma once

#include <string>

#include "console/console.h"
#include "records/student_record.h"

namespace quorvel {

// Main-menu key 0, given the key typed after "are you sure (Y/N) ? ".
void startNewClass(Console& con, char key);
// Main-menu key 1.
void addStudents(Console& con);

// The six answers of the entry dialogue for one student, as the keyboard
// gives them.
struct StudentAnswers {
  std::string number;
  std::string lastName;
  std::string firstName;
  std::string homeroom;
  std::string counselor;
  std::string gradeLevel;
};

// The roster record the entry dialogue stores for `answers` and slot `slot`:
// a student number of 1 to 4 characters padded with zeros to 5, the name as
// LAST,FIRST in upper case (13 characters of the last name at most, 15 in
// all), the counselor code in upper case, every field cut to its width, no
// grade entries, the reserved 1.
StudentRecord enteredStudent(const StudentAnswers& answers, int slot);

// The entry dialogue: asks for one student after another until "*" or until
// the class holds 50, storing each student's roster, grade and attendance
// records at once and the class counters after each student and at the end.
// REQUIRES: `digit` is '1' to '7'; 0 <= count <= 50; lastSlot >= 1.
void enterStudents(Console& con, char digit, const std::string& rosterName, int count,
                   int lastSlot);

}  // namespace quorvel
