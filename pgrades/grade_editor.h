// Editing grades (Menu B choice 5): the edit sub-menu, the student editor
// with its grid of the 25 columns of the grade sheet, and the index-number
// field the title-line editor shares.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "pgrades/grade_file.h"

namespace quorvel {

// Menu B choice 5. Marking periods: the sub-menu of the student editor (1)
// and the title-line editor (2); the answer becomes the prompt flag. The
// examination goes straight to the student editor.
void editGrades(Console& con, GradeState& state);

// The student editor. Returns when the line prompt is answered with ENTER,
// the files closed and the menu state 2.
void editStudents(Console& con, GradeState& state);

// One student's entries laid out by the title-line columns: `area` holds for
// each column k (1 to the column count) the student's entry of that column
// or 12 blanks; `slotOf[k]` is the slot of that entry, or 0 (also for k past
// the column count). slotOf[0] is unused.
struct ColumnView {
  std::string area;
  std::array<int, kMaxColumns + 1> slotOf{};
};

// For each column the first of the student's `entries` entries that is the
// same column as its heading.  REQUIRES: both areas 300 bytes, 0 <= columns,
// entries <= 25.
ColumnView buildColumnView(std::string_view titleArea, int columns, std::string_view studentArea,
                           int entries);

// Shows `view` in the grid of rows 2 to 14; draws the frame first when
// `fullRedraw` is set, and clears it.
void drawGrid(Console& con, const ColumnView& view, bool& fullRedraw);

// A typed number rounded to a whole number (halves to even), kept within
// low - 1 to high + 1 so that a huge answer cannot overflow.
int wholeAnswer(double value, int low, int high);

// How the index-number field ended.
struct IndexAnswer {
  enum Kind { kNumber, kLeave, kPrevious, kNext };
  Kind kind = kLeave;
  double value = 0;  // the numeric value of the text, for kNumber
};

// The index-number field at the cursor, read key by key: "? " in colour 7,
// then digits echoed. A first key whose value is 0 (other than "-") leaves,
// ENTER gives the number typed. In the student editor the up and down
// arrows give kPrevious and kNext, the left arrow rubs out and any other
// extended key leaves; in the title-line editor (`arrows` false) an
// extended key is taken into the text unseen.
IndexAnswer readIndexNumber(Console& con, bool arrows);

}  // namespace quorvel
