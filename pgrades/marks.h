// The grade core: the small steps by which one student's mark is asked, put
// into his list and written, shared by the column entry, the single-grade
// insertion, the student editor and the title-line editor. The dialogues
// around them (grade_entry.h, grade_editor.h, title_line.h) decide what is
// asked; these steps decide how a mark is taken and stored.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "pgrades/grade_file.h"

namespace quorvel {

// The mark an accepted answer gives: percents rounded half to even, raw
// scores floor(answer / points x 100 + 0.50001). Empty when the value does
// not fit a mark (outside a 2-byte integer, or 8224, which reads as none).
std::optional<int> convertMark(double answer, int entryMode, int possiblePoints);

// The mark a typed answer gives (percents or raw scores of `possiblePoints`):
// empty for an empty answer and for one the mark prompt refuses (not
// beginning with a digit or with a point and not 0, or not fitting a mark).
std::optional<int> markOfAnswer(const std::string& answer, int entryMode, int possiblePoints);

// Asks the mark of the student at `line` at row 19 ("ENTER THE GRADE FOR
// STUDENT "), until the answer is empty or a mark; in same-grade mode 2 the
// prompt names all students and the answer is kept for the rest (mode 3),
// which then get it unasked. Empty: no grade.
std::optional<int> askMark(Console& con, GradeState& state, int line, const StudentRecord& roster);

// Writes `mark` (empty: two blanks, which removes an earlier one) as the
// examination mark of `student` and writes his grade record.
void storeExamMark(GradeState& state, StudentGrades& student, std::optional<int> mark);

// Puts `entry` among the student's entries of `period` (1 or 2) in date
// order, after every entry of the same date, adds it to his entries and
// stores his new average; in memory only. Returns the slot it went to.
// REQUIRES: student.entries < 25.
int insertMark(StudentGrades& student, int period, const GradeEntry& entry);

// Takes the entry at `slot` out of the student's entries of `period` and
// stores his new average; in memory only. REQUIRES: 1 <= slot <=
// student.entries.
void removeMark(StudentGrades& student, int period, int slot);

// The first of the student's entries of `period` that is the same column as
// `heading`, the entry at `skip` left out; 0 when he has none. A mark may
// move into a column only when he has none there other than itself.
int slotOfColumn(const StudentGrades& student, int period, const GradeEntry& heading, int skip = 0);

// Stores `entry`, a mark of the period of `state`, for `student` (his
// record and entries in hand, the entry not among them): puts it in date
// order ("SORTING" at row 16 while it goes before the last), makes the
// pending heading the entry's column (its description number kept) and puts
// that into the title line when it is not there yet (checkHeading), then
// writes. Returns false, storing nothing, when his list is full (a beep) or
// the column is refused as a duplicate title.
//
// The order of the writes is what keeps a stop at any moment harmless: the
// column heading first, so that no mark is without its column; then, for a
// new entry, the record as it was with the entry past the counted ones
// (where nothing reads it), then the roster count, then the record in date
// order with the new average. A stop loses at most this mark, or leaves it
// counted with the average of the marks before it.
bool storeMark(Console& con, GradeState& state, StudentGrades& student, const GradeEntry& entry);

}  // namespace quorvel
