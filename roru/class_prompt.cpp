#include "roru/class_prompt.h"

#include <string>

#include "console/failure.h"
#include "console/numbers.h"
#include "records/class_roster.h"
#include "records/record_file.h"

namespace quorvel {

ClassChoice chooseClass(Console& con, std::string_view title) {
  Screen& screen = con.screen;
  screen.locate(3, 40 - static_cast<int>(roundHalfEven(static_cast<double>(title.size()) / 2)));
  screen.write(title);
  screen.writeAt(20, 24, "(or just ENTER to return to menu)");
  screen.setColor(7);
  for (;;) {
    screen.locate(11, 25);
    double number = roundHalfEven(numericValue(con.keyboard.readItem("CLASS (1-7)  ? ", false)));
    if (number >= 0 && number <= 7) {
      int n = static_cast<int>(number);
      return ClassChoice{n, static_cast<char>('0' + n)};
    }
    con.beep();
    screen.clear();
  }
}

ClassCounts readClassCounts(int classNumber) {
  RecordFile file(kCountFile, kCountRecordLength);
  std::string record = file.read(classNumber);
  ClassCounts counts{int16At(record, 0), int16At(record, 2)};
  if (counts.studentCount < 0 || counts.studentCount > kMaxStudents) {
    failDamaged(kCountFile, "class " + std::to_string(classNumber) + " has " +
                                std::to_string(counts.studentCount) + " students");
  }
  // Slots are 2-byte integers handed out from 2 on, one per student.
  if (counts.lastSlot < 0 || (counts.studentCount > 0 && counts.lastSlot < 1) ||
      counts.lastSlot >= 32767) {
    failDamaged(kCountFile, "class " + std::to_string(classNumber) + " has last slot " +
                                std::to_string(counts.lastSlot));
  }
  settleClassRoster(static_cast<char>('0' + classNumber), counts);
  return counts;
}

void reportClassEmpty(Console& con, double seconds) {
  con.screen.clear();
  con.screen.writeAt(10, 10, "CLASS IS EMPTY");
  con.pause(seconds);
}

void writeClassCounts(int classNumber, int studentCount, int lastSlot) {
  RecordFile file(kCountFile, kCountRecordLength);
  std::string record = file.read(classNumber);
  putInt16(record, 0, 2, studentCount);
  putInt16(record, 2, 2, lastSlot);
  file.write(classNumber, record);
  file.close();
}

}  // namespace quorvel
