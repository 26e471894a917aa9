/*
 * Finishes or drops an interrupted rewrite of the roster, then checks the roster against the
 * counters. The order matters: the checks must read the file that the rename puts in place.
 */
#include "records/class_roster.h"

#include <string>
#include <vector>

#include "base/failure.h"
#include "records/data_files.h"
#include "records/record_file.h"

namespace quorvel {

void settleClassRoster(FileSystem& fs, char digit, const ClassCounts& counts) {
  const std::string name = classFileName(digit);
  const long pending = pendingReplacementSize(fs, name);
  // A negative size means no pending file. For 2 students only a pending file of 100 bytes is
  // committed.
  if (pending >= 0) {
    const long whole =
        static_cast<long>(counts.studentCount) * static_cast<long>(kClassRecordLength);
    if (pending == whole) {
      commitReplacement(fs, name);
    } else {
      discardReplacement(fs, name);
    }
  }
  if (counts.studentCount <= 0) return;
  RecordFile roster(fs, name, kClassRecordLength);
  const int held = roster.recordCount();
  if (held < counts.studentCount) {
    failDamaged(name, "it holds " + std::to_string(held) + " students, " + kCountFile + " counts " +
                          std::to_string(counts.studentCount));
  }
  std::vector<int> lineOfSlot(static_cast<size_t>(counts.lastSlot) + 1, 0);
  for (int line = 1; line <= counts.studentCount; ++line) {
    const int slot = StudentRecord{roster.read(line)}.recordSlot();
    // Slot 1 (no student's) is left to the operations that follow a slot.
    if (slot < 1 || slot > counts.lastSlot) {
      failDamaged(name, "line " + std::to_string(line) + " has slot " + std::to_string(slot) +
                            ", above the last slot " + std::to_string(counts.lastSlot));
    }
    int& owner = lineOfSlot[static_cast<size_t>(slot)];
    if (owner != 0) {
      failDamaged(name, "lines " + std::to_string(owner) + " and " + std::to_string(line) +
                            " have the same slot " + std::to_string(slot));
    }
    owner = line;
  }
  roster.close();
}

}  // namespace quorvel
