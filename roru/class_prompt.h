// Choosing a class; its counters are read and written in
// records/class_counts.h.
#pragma once

#include <string_view>

#include "console/console.h"
#include "records/class_counts.h"  // readClassCounts, writeClassCounts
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

// Clears the screen, writes "CLASS IS EMPTY" at row 10, column 10 and
// pauses `seconds`.
void reportClassEmpty(Console& con, double seconds);

}  // namespace quorvel
