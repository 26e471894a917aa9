// GradeRecord, one 640-byte record of GRADEc.GDS. Record 1 is the title line
// of column headings; every student owns record number recordSlot. Offsets
// from 0:
//     0 300  period-1 entries: 25 GradeEntry slots of 12 bytes
//   300   6  period-1 result: 2-byte average (or two blanks) + 4 bytes
//   306 300  period-2 entries
//   606   6  period-2 result
//   612   6  final-examination result
//   618   2  semester average: 2-byte integer or two blanks
//   620  20  spare, written back as read
// In record 1 the result fields of periods 1 and 2 hold the number of
// columns of the period.
//
// GradeEntry, 12 bytes: 0 5 date text, 5 1 identifier, 6 2 grade (in the
// title line: description number), 8 4 weight (single-precision real).
#pragma once

#include <string>

#include "records/data_files.h"
#include "records/fields.h"

namespace quorvel {

struct GradeRecord {
  static constexpr size_t kEntrySize = 12;
  static constexpr int kEntriesPerPeriod = 25;
  static constexpr size_t kResultWidth = 6;
  static constexpr size_t kSemesterWidth = 2;
  static constexpr size_t kSpare = 620;

  // Where the entry area of period 1 or 2 starts.
  static constexpr size_t entriesOffset(int period) { return period == 1 ? 0 : 306; }
  // Where the result field of period 1 to 4 starts (3: final examination,
  // 4: semester average).
  static constexpr size_t resultOffset(int period) {
    return period == 1 ? 300 : period == 2 ? 606 : period == 3 ? 612 : 618;
  }
  // Where entry `slot` (1-25) of period 1 or 2 starts.
  static constexpr size_t entryOffset(int period, int slot) {
    return entriesOffset(period) + static_cast<size_t>(slot - 1) * kEntrySize;
  }

  std::string bytes = std::string(kGradeRecordLength, '\0');
};

// Record 1 of a new class: no columns in either period (the three result
// fields hold the integer 0 and blanks); every other byte zero.
inline GradeRecord newTitleRecord() {
  GradeRecord r;
  for (int period = 1; period <= 3; ++period) {
    putInt16(r.bytes, GradeRecord::resultOffset(period), GradeRecord::kResultWidth, 0);
  }
  return r;
}

// The grade record of a newly entered student: no marks (the three result
// fields blank); every other byte zero.
inline GradeRecord newStudentGradeRecord() {
  GradeRecord r;
  for (int period = 1; period <= 3; ++period) {
    setBlank(r.bytes, GradeRecord::resultOffset(period), GradeRecord::kResultWidth);
  }
  return r;
}

}  // namespace quorvel
