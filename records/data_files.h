// The data files of the program, in the data directory (the current
// directory). c is the class digit '1' to '7'.
//   CLASSc.GDS  50-byte student records, one per roster line
//   COUNT.GDS    6-byte class counters, record c for class c
//   GRADEc.GDS 640-byte grade records: record 1 the column titles, then one
//               record per student slot
//   NOTESc.GDS  60-byte grade descriptions
//   attenc.GDS 128-byte attendance records: records 1-4 the table of school
//               days, then record slot + 4 for each student
//   INFO.GDS   155-byte school information
#pragma once

#include <string>

#include "base/file_system.h"

namespace quorvel {

inline constexpr size_t kClassRecordLength = 50;
inline constexpr size_t kCountRecordLength = 6;
inline constexpr size_t kGradeRecordLength = 640;
inline constexpr size_t kNoteRecordLength = 60;
inline constexpr size_t kAttendanceRecordLength = 128;
inline constexpr size_t kInfoRecordLength = 155;

inline const char* const kCountFile = "COUNT.GDS";
inline const char* const kInfoFile = "INFO.GDS";

// The most bytes a data file of `length`-byte records can hold: a record for
// every slot a class can hand out, and the table before them.
inline size_t dataFileLimit(size_t length) { return (32767 + 4) * length; }

inline std::string classFileName(char digit) { return std::string("CLASS") + digit + ".GDS"; }
inline std::string gradeFileName(char digit) { return std::string("GRADE") + digit + ".GDS"; }
inline std::string notesFileName(char digit) { return std::string("NOTES") + digit + ".GDS"; }
inline std::string attendanceFileName(char digit) { return std::string("atten") + digit + ".GDS"; }

// Deletes every file of the data directory with the extension .GDS (in any
// letter case) whose base name is six characters long and ends in `digit`,
// then those whose base name is five characters long and ends in it. No
// matching file is not a failure.
void deleteClassFiles(FileSystem& fs, char digit);

}  // namespace quorvel
