// The roster of a class against its counters in COUNT.GDS, settled before an
// operation reads either.
#pragma once

#include "base/file_system.h"
#include "records/student_record.h"

namespace quorvel {

// Settles the roster CLASSc.GDS of class `digit` with `counts`, its counters
// as read:
// - A rewritten roster left as CLASSc.GDS.new by a stop is put in place when
//   it holds exactly the counted students (the counters were written after
//   it: the rewrite had done all but its rename), and removed otherwise.
// - When the class has students, the roster must hold a record for each,
//   and their slots must be distinct and lie in 1 to the last slot; anything
//   else throws Failure naming the file as damaged, before any operation
//   reads a roster line.
void settleClassRoster(FileSystem& fs, char digit, const ClassCounts& counts);

}  // namespace quorvel
