// Choosing a class; its counters are read and written in
// records/class_counts.h.
#pragma once

#include <optional>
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

// The opening of the operations that work on one class. Most use openClass
// whole; an operation whose screen differs calls its two halves, or
// chooseClass and the second half, with its own steps between them.
//
// First half: the opening tone (200 Hz, 4.5 ticks), colour 7 on 0, a cleared
// screen, text colour `color`, then chooseClass(title). Empty when the
// teacher answers 0 (back to the menu).
std::optional<ClassChoice> beginClassOperation(Console& con, std::string_view title, int color);

// Second half, the one empty-class rule: the counters of class `classNumber`
// (1-7); a class of no students gets reportClassEmpty(con, pauseSeconds)
// and an empty result. A damaged counter record throws as readClassCounts.
std::optional<ClassCounts> countsUnlessEmpty(Console& con, int classNumber, double pauseSeconds);

struct OpenedClass {
  ClassChoice choice;
  ClassCounts counts;
};

// Both halves: empty when the teacher went back or the class is empty
// ("CLASS IS EMPTY" shown for 2 seconds, or `pauseSeconds`).
std::optional<OpenedClass> openClass(Console& con, std::string_view title, int color,
                                     double pauseSeconds = 2);

}  // namespace quorvel
