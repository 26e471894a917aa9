// Choosing a class and reading and writing its counters in COUNT.GDS.
#pragma once

#include <string_view>

#include "console/console.h"
#include "records/student_record.h"

namespace quorvel {

struct ClassChoice {
  int number = 0;    // 1-7; 0 when the user wants to go back
  char digit = '0';  // the number as one character: names the class's files
};

// Writes `title` centred on row 3 and the hint on row 20, then asks
// "CLASS (1-7)  ? " on row 11 until the answer, rounded half to even, is 0 to
// 7. A refused answer beeps and asks again on a cleared screen.
ClassChoice chooseClass(Console& con, std::string_view title);

// The counters of class `classNumber` (1-7): zeros for a class never written.
// A record outside the limits (a count below 0 or above 50, a class with
// students whose last slot is below 1, a last slot of 32767 or more)
// throws Failure naming COUNT.GDS. The class's roster is then settled with
// them (settleClassRoster): a damaged roster throws Failure naming it.
ClassCounts readClassCounts(int classNumber);

// Clears the screen, writes "CLASS IS EMPTY" at row 10, column 10 and
// pauses `seconds`.
void reportClassEmpty(Console& con, double seconds);

// Stores the counters of class `classNumber`.
void writeClassCounts(int classNumber, int studentCount, int lastSlot);

}  // namespace quorvel
