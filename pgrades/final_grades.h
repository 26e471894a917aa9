// Semester final grades: the semester weights of the two marking periods and
// the examination, every student's semester average, the FINAL GRADES
// printout of the class or one student's marks on the screen.
#pragma once

#include "console/console.h"
#include "pgrades/grade_file.h"

namespace quorvel {

// The three semester weights: first period, second period, examination.
struct SemesterWeights {
  float weight[3] = {0, 0, 0};
};

// REQUIRES: the class files open, at least one student. Closes every file
// and sets the menu state to Menu A however it ends.
void runFinalGrading(Console& con, GradeState& state);

// The student at `line` with the weights stamped into the result fields that
// hold a mark; `s` and `sw` become the weighted sum of his marks and the sum
// of their weights. The record is not written.
StudentGrades loadSemesterComponents(GradeState& state, int line, const SemesterWeights& weights,
                                     float& s, float& sw);

}  // namespace quorvel
