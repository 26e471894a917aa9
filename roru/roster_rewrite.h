// Rewriting a class's roster as a whole (after a deletion or a sort).
#pragma once

#include <vector>

#include "base/file_system.h"
#include "records/student_record.h"

namespace quorvel {

// Replaces CLASSc.GDS of class `digit` by `students` as records 1, 2, ...:
// the 45 field bytes of each, the unused tail zero. The new roster is put in
// place by one rename, so the file is always either the old or the new one.
void rewriteRoster(FileSystem& fs, char digit, const std::vector<StudentRecord>& students);

// The first step of rewriteRoster: the new roster written and synced beside
// the old one as CLASSc.GDS.new; commitReplacement (records/record_file.h)
// puts it in place.
void writeRosterRewrite(FileSystem& fs, char digit, const std::vector<StudentRecord>& students);

}  // namespace quorvel
