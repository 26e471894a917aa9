/*
 * Asks for a class and a sort key, then puts the class roster on disk in that order. sortClass
 * runs the prompts: openClass supplies the class and its student count, and each valid choice goes
 * to sortRoster. That function reads the lines into memory, orders them with comesFirst, makes a
 * backup and rewrites the roster. Grade records are found by the slot stored in each student's
 * record, not by roster line, so reordering the roster leaves the grade file valid as it is.
 */
#include "roru/sorting.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "console/numbers.h"
#include "records/backups.h"
#include "records/grade_record.h"
#include "records/record_file.h"
#include "records/student_record.h"
#include "roru/class_prompt.h"
#include "roru/roster_rewrite.h"

namespace quorvel {
namespace {

const char* const kMenuLines[] = {
    "    (1)  ALPHABETICALLY BY LAST NAME     (5)  BY STUDENT NUMBER",
    "    (2)  BY HOMEROOM ASSIGNMENT          (6)  BY ORIGINAL ENTRY ",
    "    (3)  BY COUNSELOR ASSIGNMENT         (7)  BY GRADE AVERAGE",
    "    (4)  BY GRADE LEVEL                  (8)  CHANGE TO ANOTHER CLASS",
};

// A line being sorted: the student and, for the grade sort, his mark.
struct SortLine {
  StudentRecord student;
  // Filled in for choice 7 alone; the other sorts leave it 0 and do not look at it.
  long gradeKey = 0;
};

// Below every mark a 2-byte integer can hold: a student without a mark.
constexpr long kNoGrade = std::numeric_limits<long>::min();

// Byte order of a text field, blanks included, as unsigned bytes.
int compareField(const StudentRecord& a, const StudentRecord& b, size_t offset, size_t width) {
  // Fields have a fixed width and no terminator, so the whole width is compared. "BROWN,AL" comes
  // before "BROWNE,AB" because the comma (44) is below E (69).
  return std::memcmp(a.bytes.data() + offset, b.bytes.data() + offset, width);
}

// True when `next` must come before `line` under `choice`.
bool comesFirst(int choice, const SortLine& next, const SortLine& line) {
  // Each comparison is strict, so equal keys give false both ways round. The exchange loop in
  // sortRoster relies on this: with "not less" instead, two equal neighbours would be swapped on
  // every pass and the loop would not end.
  const StudentRecord& a = next.student;
  const StudentRecord& b = line.student;
  switch (choice) {
    case 1:
      return compareField(a, b, StudentRecord::kName, StudentRecord::kNameWidth) < 0;
    case 2:
      return compareField(a, b, StudentRecord::kHomeroom, StudentRecord::kHomeroomWidth) < 0;
    case 3:
      return compareField(a, b, StudentRecord::kCounselor, StudentRecord::kCounselorWidth) < 0;
    case 4:
      // Compared as numbers, since as text "9" would stand above "12". A blank level counts as 0
      // and so ends up last.
      return numericValue(a.gradeLevel()) > numericValue(b.gradeLevel());
    case 5:
      return compareField(a, b, StudentRecord::kNumber, StudentRecord::kNumberWidth) < 0;
    case 6:
      return a.recordSlot() < b.recordSlot();
    default:
      return next.gradeKey > line.gradeKey;
  }
}

// The mark of `period` in the grade record of the student on roster line
// `line`, or kNoGrade. A slot below 1 is a damaged roster.
long gradeKey(const RecordFile& grades, const RecordFile& roster, const StudentRecord& student,
              int line, int period) {
  int slot = student.recordSlot();
  if (slot < 1) {
    failDamaged(roster.name(),
                "line " + std::to_string(line) + " has slot " + std::to_string(slot));
  }
  const GradeRecord record{grades.read(slot)};
  if (!hasMark(record, period)) return kNoGrade;
  return markOf(record, period);
}

void drawSortMenu(Console& con, int classNumber) {
  Screen& screen = con.screen;
  screen.setColor(7, 0, 0);
  screen.clear();
  screen.locate(2, 35);
  screen.setColor(7);
  screen.write("SORT MENU");
  screen.writeAt(3, 36, "CLASS");
  screen.writeNumber(classNumber);
  screen.setColor(3);
  screen.locate(5, 1);
  for (const char* line : kMenuLines) {
    screen.writeLine(line);
    screen.writeLine();
  }
  // The four menu lines take rows 5, 7, 9 and 11; this further line feed puts the prompt of
  // sortClass in row 14.
  screen.writeLine();
}

// The period of the grade sort, or nullopt for none.
std::optional<int> askGradePeriod(Console& con) {
  Screen& screen = con.screen;
  screen.writeLine();
  screen.writeLine();
  screen.locate(std::nullopt, 34);
  screen.writeLine("SORT BY");
  screen.setColor(3);
  screen.writeLine("          (1) 1ST MARKING PERIOD         (3) FINAL EXAM  ");
  screen.writeLine("          (2) 2ND MARKING PERIOD         (4) FINAL AVERAGE");
  screen.writeLine();
  screen.setColor(7);
  screen.locate(std::nullopt, 35);
  double period = numericValue(con.keyboard.readItem("", true));
  // The range is tested before rounding, so 3.6 becomes 4, while 0.6 and 4.4 are refused although
  // they would round to 1 and 4.
  if (period < 1 || period > 4) return std::nullopt;
  return static_cast<int>(roundHalfEven(period));
}

}  // namespace

void sortClass(Console& con) {
  for (;;) {
    const std::optional<OpenedClass> opened = openClass(con, "SORT A CLASS LIST", 6);
    if (!opened) return;
    const ClassChoice choice = opened->choice;
    const ClassCounts counts = opened->counts;
    bool anotherClass = false;
    // Stays with the same class after a sort. The count read by openClass remains right, because a
    // sort only reorders the lines.
    while (!anotherClass) {
      drawSortMenu(con, choice.number);
      con.screen.setColor(7, 0, 0);
      double v =
          numericValue(con.keyboard.readItem("     or enter to RETURN TO MAIN MENU ? ", false));
      // The range test comes first, so the cast sees small values only. A fraction such as 2.5
      // matches no branch and leads to the main menu, as does a bare ENTER, which counts as 0.
      if (v >= 1 && v <= 6 && v == static_cast<int>(v)) {
        sortRoster(con, choice.digit, static_cast<int>(v), 0, counts.studentCount);
      } else if (v == 7) {
        std::optional<int> period = askGradePeriod(con);
        if (period) {
          sortRoster(con, choice.digit, 7, *period, counts.studentCount);
        } else {
          anotherClass = true;
        }
      } else if (v == 8) {
        anotherClass = true;
      } else {
        return;
      }
    }
  }
}

void sortRoster(Console& con, char digit, int choice, int period, int count) {
  Screen& screen = con.screen;
  screen.clear();
  screen.setColor(3, 0, 0);
  screen.writeAt(10, 18, "SORTING PLEASE WAIT");
  con.show();

  std::vector<SortLine> lines;
  {
    RecordFile roster(classFileName(digit), kClassRecordLength);
    std::optional<RecordFile> grades;
    // Opened for the grade sort alone, so the other choices work without touching a grade file.
    // Both file objects end with this block, before the roster is rewritten.
    if (choice == 7) grades.emplace(gradeFileName(digit), kGradeRecordLength);
    for (int line = 1; line <= count; ++line) {
      SortLine entry{StudentRecord{roster.read(line)}};
      if (grades) entry.gradeKey = gradeKey(*grades, roster, entry.student, line, period);
      lines.push_back(std::move(entry));
    }
  }

  // Exchanges neighbours until a pass makes no exchange: 3, 1, 2 becomes 1, 2, 3 in the first
  // pass, and the second pass ends the loop. Writing the bound as i + 1 < size keeps it right for
  // an empty roster, where size - 1 would wrap round. With at most 50 lines this takes no more
  // than 50 passes of 49 comparisons.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (comesFirst(choice, lines[i + 1], lines[i])) {
        std::swap(lines[i], lines[i + 1]);
        exchanged = true;
      }
    }
  }

  std::vector<StudentRecord> sorted;
  sorted.reserve(lines.size());
  for (SortLine& line : lines) sorted.push_back(std::move(line.student));
  // Must come before the rewrite, while the file still holds the old order.
  backupClass(digit, "sort");
  rewriteRoster(digit, sorted);

  // The eight trailing blanks make 24 characters, enough to cover the 19 of the earlier message.
  screen.writeAt(10, 18, "SORTING COMPLETE        ");
  con.pause(0.25);
}

}  // namespace quorvel
