#include "roru/student_deletion.h"

#include <string>
#include <vector>

#include "base/upper_case.h"
#include "records/backups.h"
#include "records/record_file.h"
#include "records/student_record.h"
#include "roru/class_prompt.h"
#include "roru/line_list.h"
#include "roru/roster_rewrite.h"

namespace quorvel {
namespace {

std::string askLineList(Console& con) {
  Screen& screen = con.screen;
  screen.setColor(2, 0, 0);
  screen.clear();
  screen.locate(10, 1);
  screen.writeLine("ENTER THE LINE NUMBERS TO BE DELETED SEPARATED BY A SLASH (or space)");
  screen.writeLine();
  screen.write("FOR EXAMPLE");
  screen.setColor(7, 0);
  screen.writeLine("       3/12/26 15");
  screen.writeLine();
  screen.writeLine();
  screen.setColor(2, 0);
  screen.writeLine("          or just enter to return to the main menu");
  screen.writeLine();
  screen.writeLine();
  screen.setColor(7, 0);
  return con.keyboard.readItem("      ", false);
}

// Asks whether to delete `student`; true for Y. An extended key is taken
// whole and is no Y.
bool confirmDeletion(Console& con, const StudentRecord& student) {
  Screen& screen = con.screen;
  screen.setColor(2, 0, 0);
  screen.writeLine("SHOULD I DELETE " + student.studentNumber() + " " + student.studentName());
  screen.write("(TOUCH Y OR N) ? ");
  screen.setColor(7, 0);
  screen.showCursor(true);
  char key = upperCase(con.keyboard.waitOneKey());
  screen.showCursor(false);
  screen.writeLine(std::string(1, key));
  screen.writeLine();
  return key == 'Y';
}

}  // namespace

void deleteStudents(Console& con) {
  const std::optional<ClassChoice> chosen = beginClassOperation(con, "DELETE A STUDENT", 12);
  if (!chosen) return;
  const ClassChoice choice = *chosen;

  std::string answer = askLineList(con);
  con.screen.clear();
  if (answer.empty()) return;
  std::vector<int> listed = parseLineList(con, answer);
  if (listed.empty()) return;

  const std::optional<ClassCounts> found = countsUnlessEmpty(con, choice.number, 2);
  if (!found) return;
  const ClassCounts counts = *found;

  const std::string rosterName = classFileName(choice.digit);
  std::vector<StudentRecord> kept;
  {
    RecordFile roster(rosterName, kClassRecordLength);
    for (int line = 1; line <= counts.studentCount; ++line) {
      StudentRecord student{roster.read(line)};
      // Every list entry naming the line asks again, until one answer is Y.
      bool deleted = false;
      for (size_t i = 0; i < listed.size() && !deleted; ++i) {
        if (listed[i] == line) deleted = confirmDeletion(con, student);
      }
      if (!deleted) kept.push_back(student);
    }
  }

  con.screen.clear();
  con.screen.writeAt(10, 18, "ONE MOMENT PLEASE");
  con.show();
  // The kept students go to a new roster beside the old one, the counters
  // then count them, and the rename puts the new roster in place: a stop
  // before the counters leaves the class as it was, a stop after them
  // leaves a new roster that the next readClassCounts puts in place.
  if (static_cast<int>(kept.size()) < counts.studentCount) {
    backupClass(choice.digit, "delete-students");
  }
  writeRosterRewrite(choice.digit, kept);
  writeClassCounts(choice.number, static_cast<int>(kept.size()), counts.lastSlot);
  commitReplacement(rosterName);
}

}  // namespace quorvel
