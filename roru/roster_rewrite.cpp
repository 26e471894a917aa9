/*
 * Turns a class's students into fixed-length roster records and hands them to the record file
 * layer, either to replace the roster in one call or to write the new one beside it for a later
 * commit. Both ways build the same records.
 */
#include "roru/roster_rewrite.h"

#include <string>

#include "records/data_files.h"
#include "records/record_file.h"

namespace quorvel {

namespace {

std::vector<std::string> rosterRecords(const std::vector<StudentRecord>& students) {
  std::vector<std::string> records;
  records.reserve(students.size());
  for (const StudentRecord& student : students) {
    // Filled with zeros first, since the copy below covers only the field bytes.
    std::string record(kClassRecordLength, '\0');
    record.replace(0, StudentRecord::kFieldBytes, student.bytes, 0, StudentRecord::kFieldBytes);
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

void rewriteRoster(FileSystem& fs, char digit, const std::vector<StudentRecord>& students) {
  replaceRecordFile(fs, classFileName(digit), kClassRecordLength, rosterRecords(students));
}

void writeRosterRewrite(FileSystem& fs, char digit, const std::vector<StudentRecord>& students) {
  writeReplacement(fs, classFileName(digit), kClassRecordLength, rosterRecords(students));
}

}  // namespace quorvel
