// Weighted averages of a student's marks, and the one rule by which every
// average (marking period and semester) is stored.
#pragma once

#include "records/grade_record.h"

namespace quorvel {

// Stores the average S / SW into the result field of `period` (1-4): two
// blanks when SW is 0, else the largest whole number not above
// S / SW + 0.50001 (single-precision constant, computed in double) as a
// 2-byte integer, the rest of the field blank.
void storeAverage(float s, float sw, GradeRecord& record, int period);

// Stores the average of the first `count` entries of `period` (1 or 2) into
// the period's result field: blank for none; the only mark itself for one;
// otherwise the weighted mean, the sums held in single precision after every
// addition. The caller writes the record.
void computeAverage(GradeRecord& record, int period, int count);

}  // namespace quorvel
