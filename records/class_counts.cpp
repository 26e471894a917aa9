/*
 * Reads and writes the counters of one class in COUNT.GDS. Both read functions decode the record,
 * check the student count, then check the last slot and settle the roster, so counters are
 * returned only once the roster agrees with them. Settling can rename or remove a pending roster,
 * so even a read may change files.
 */
#include "records/class_counts.h"

#include "base/failure.h"
#include "records/class_roster.h"
#include "records/data_files.h"
#include "records/fields.h"
#include "records/record_file.h"

namespace quorvel {
namespace {

constexpr size_t kStudentCount = 0, kLastSlot = 2, kIntWidth = 2;

}  // namespace

ClassCounts decodeClassCounts(const std::string& record) {
  return ClassCounts{int16At(record, kStudentCount), int16At(record, kLastSlot)};
}

void encodeClassCounts(std::string& record, const ClassCounts& counts) {
  putInt16(record, kStudentCount, kIntWidth, counts.studentCount);
  putInt16(record, kLastSlot, kIntWidth, counts.lastSlot);
}

namespace {

ClassCounts storedCounts(FileSystem& fs, int classNumber) {
  RecordFile file(fs, kCountFile, kCountRecordLength);
  return decodeClassCounts(file.read(classNumber));
}

bool withinLimits(const ClassCounts& counts) {
  return counts.studentCount >= 0 && counts.studentCount <= kMaxStudents;
}

// The checks beyond the student count, and the roster settled.
ClassCounts settledCounts(FileSystem& fs, int classNumber, const ClassCounts& counts) {
  // Slots are 2-byte integers handed out from 2 on, one per student.
  if (counts.lastSlot < 0 || (counts.studentCount > 0 && counts.lastSlot < 1) ||
      counts.lastSlot >= 32767) {
    failDamaged(kCountFile, "class " + std::to_string(classNumber) + " has last slot " +
                                std::to_string(counts.lastSlot));
  }
  // Comes after the checks because the roster code sizes a table by lastSlot + 1. The digit is
  // made by adding to '0', which holds for one-digit classes only.
  settleClassRoster(fs, static_cast<char>('0' + classNumber), counts);
  return counts;
}

}  // namespace

ClassCounts readClassCounts(FileSystem& fs, int classNumber) {
  const ClassCounts counts = storedCounts(fs, classNumber);
  if (!withinLimits(counts)) {
    failDamaged(kCountFile, "class " + std::to_string(classNumber) + " has " +
                                std::to_string(counts.studentCount) + " students");
  }
  return settledCounts(fs, classNumber, counts);
}

std::optional<ClassCounts> readClassCountsWithinLimits(FileSystem& fs, int classNumber) {
  const ClassCounts counts = storedCounts(fs, classNumber);
  // Returns before the roster is touched, so a pending rewrite stays as it is.
  if (!withinLimits(counts)) return std::nullopt;
  return settledCounts(fs, classNumber, counts);
}

void writeClassCounts(FileSystem& fs, int classNumber, int studentCount, int lastSlot) {
  RecordFile file(fs, kCountFile, kCountRecordLength);
  // Read first so that bytes 4 and 5 go back unchanged. The new values are not checked here, and
  // putInt16 keeps 16 bits (65538 would be stored as 2), so the caller must pass counters within
  // the limits.
  std::string record = file.read(classNumber);
  encodeClassCounts(record, ClassCounts{studentCount, lastSlot});
  file.write(classNumber, record);
  file.close();
}

}  // namespace quorvel
