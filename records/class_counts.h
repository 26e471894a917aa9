// The class counters of COUNT.GDS, record c for class c (6 bytes):
//     0 2 studentCount, 2 2 lastSlot (2-byte integers), 4 2 unused, kept.
#pragma once

#include <optional>
#include <string>

#include "base/file_system.h"
#include "records/student_record.h"

namespace quorvel {

// The counters in a COUNT.GDS record, and the record with them written in
// (its unused bytes as they were).
ClassCounts decodeClassCounts(const std::string& record);
void encodeClassCounts(std::string& record, const ClassCounts& counts);

// The counters of class `classNumber` (1-7): zeros for a class never written.
// A record outside the limits (a count below 0 or above 50, a class with
// students whose last slot is below 1, a last slot of 32767 or more)
// throws Failure naming COUNT.GDS. The class's roster is then settled with
// them (settleClassRoster): a damaged roster throws Failure naming it.
ClassCounts readClassCounts(FileSystem& fs, int classNumber);

// readClassCounts, but a student count below 0 or above 50 gives nullopt
// instead of a failure (the progress reports take it for an empty class).
std::optional<ClassCounts> readClassCountsWithinLimits(FileSystem& fs, int classNumber);

// Stores the counters of class `classNumber`.
void writeClassCounts(FileSystem& fs, int classNumber, int studentCount, int lastSlot);

}  // namespace quorvel
