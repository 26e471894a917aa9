// Progress reports for parents (main-menu key 8): for one class and one
// marking period, a one-page report per selected student with the school's
// letterhead, his marks and average, the dates of his absences and late
// arrivals, the period's graded items, up to four comments and the
// teacher's signature line.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace quorvel {

// The section: class prompt, school information, the preparation dialogue,
// print runs and the after-run menu, until the teacher leaves for the main
// menu (ENTER at the class prompt or choice 3 after a run). Reads the class's
// files and changes none of them. A damaged roster, grade, description or
// attendance file throws Failure naming it before anything of the student
// concerned is printed.
void runProgressReports(Console& con);

// For each of the `n` headings of `headings` (a period's entry area of the
// title line), the first of the student's `k` entries of `entries` that is
// the same column, or 12 blanks when there is none: 12 x n characters.
// REQUIRES: 0 <= n, k <= 25; both areas hold at least 12 x 25 bytes.
std::string alignColumns(std::string_view headings, std::string_view entries, int n, int k);

// The blanks before (and after) a text of `length` centred in a field of
// `width`: width / 2 - length / 2, rounded half to even, and none when that
// is negative.
int centringBlanks(size_t length, int width);

}  // namespace quorvel
