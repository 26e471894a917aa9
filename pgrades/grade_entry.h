// Entering grades: a new column for every student (Menu B choice 1), the
// examination marks, a grade for one student (choice 2), and the steps the
// grade editors share: the heading questions, the title-line search and
// insertion, the description, the entry mode and the marking of a student.
#pragma once

#include "console/console.h"
#include "pattend/dates.h"
#include "pgrades/grade_file.h"

namespace quorvel {

// Menu B choice 1 for a marking period.
void enterGrades(Console& con, GradeState& state);
// Menu B choice 1 for the final examination: every student's mark.
void enterExamGrades(Console& con, GradeState& state);
// Menu B choice 2.
void insertSingleGrade(Console& con, GradeState& state);

// The date check of a heading or entry: checkDate, and a date longer than
// the 5 characters an entry holds refused the same way ("INVALID DATE" and
// a beep).
DateCheck checkEntryDate(Console& con, std::string& date);

enum class HeadingAnswer { kDone, kDateFailed };
// What a refused date does: asked again, or ends the choice (choice 2).
enum class RefusedDate { kAskedAgain, kEndsChoice };

// Asks the date (row 8), identifier and weight of a heading into the pending
// heading, its description number blank. A refused date is asked again, or
// returns kDateFailed.
HeadingAnswer askHeading(Console& con, GradeState& state, RefusedDate refusedDate);

// Searches the title line for the pending heading. Choice 1 on line 1 refuses
// a duplicate ("TITLE DUPLICATION TRY AGAIN", files closed, heading state 2);
// a heading found sets state 1; with state -1 and nothing found the heading
// is added (after its description is asked, for choice 5).
void checkHeading(Console& con, GradeState& state);

// The refusal of a heading equal to another: "TITLE DUPLICATION TRY AGAIN"
// at row 10 of a cleared screen between two beeps, held 2 seconds.
void showTitleDuplication(Console& con);

// Puts the pending heading into the title line `title` in date order (after
// every heading of the same date), adds 1 to the column count and writes
// record 1.
void insertHeading(GradeState& state, GradeRecord& title);

// Asks the description of a new heading and stores it in the next record of
// the description file; puts its number into the pending heading. Does
// nothing for choice 2 when the column exists.
void askDescription(Console& con, GradeState& state);

// Stores `text` (code page 437) as the description of the pending heading:
// in the next record of the description file, counted, its number put into
// the heading.
void storeDescription(GradeState& state, const std::string& text);

// The number of the record the next description goes to: the description
// counter (record 1 of the description file; 0 counts as 1) plus one, or
// past the highest record a heading of either period names when the counter
// is below it. A counter outside the file's range throws Failure naming the
// file.
int nextDescriptionNumber(GradeState& state);
// Counts description record `number` as used. Called after its text is
// stored: a stop between leaves an unused text past the counter, never a
// counter that points at a description never written.
void countDescription(GradeState& state, int number);

// Asks percents (1) or raw scores (2) and the possible points.
void askEntryMode(Console& con, GradeState& state);

// Asks and stores the mark of the student at `line` for choices 1 and 2:
// the examination mark, or a mark of the pending heading's column (choice 2
// refuses a column he already holds). Returns true when a mark was stored.
bool gradeStudent(Console& con, GradeState& state, int line);

// The maximum message: 25 columns already; closes the files, back to Menu A.
void showMaximumMessage(Console& con, GradeState& state);

}  // namespace quorvel
