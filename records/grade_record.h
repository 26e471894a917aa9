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
// GradeEntry, 12 bytes: 0 5 date text as typed, blank-filled, 5 1
// identifier, 6 2 grade (in the title line: the description number, or two
// blanks), 8 4 weight (single-precision real).
//
// NoteRecord, one 60-byte record of NOTESc.GDS: record 1 holds in its first
// 2 bytes the number of the last description record used; records 2 and up
// hold a description of 57 characters, then 3 spare bytes.
//
// Every byte of these records is read and written here; the operations use
// the named accessors below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

struct GradeEntry {
  static constexpr size_t kDate = 0, kDateWidth = 5;
  static constexpr size_t kIdentifier = 5;
  static constexpr size_t kValue = 6;
  static constexpr size_t kWeight = 8;

  std::string bytes = std::string(GradeRecord::kEntrySize, ' ');
};

// One record of the grade-description file. Record 1 holds the counter, the
// number of the last description record used; records 2 and up hold a
// description, left-justified and blank-filled.
struct NoteRecord {
  static constexpr size_t kCounter = 0;
  static constexpr size_t kText = 0, kTextWidth = 57;

  std::string bytes = std::string(kNoteRecordLength, '\0');
};

// An entry from its parts: `date` cut or blank-filled to 5 characters,
// `identifier` its first character or a blank, `value` the grade or
// description number (empty: two blanks), `weight` as a 4-byte real.
GradeEntry makeEntry(std::string_view date, std::string_view identifier, std::optional<int> value,
                     float weight);

// An entry read back: the month, day and identifier texts and the raw
// grade (or description number) and weight.
struct ParsedEntry {
  std::string month;
  std::string day;
  std::string identifier;
  int16_t value = 0;
  bool valueBlank = false;  // the grade field holds two blanks
  float weight = 0;
};

// The month is byte 1, or bytes 1-2 when byte 2 is not "/"; the day starts
// two places after the month's start (three for a two-character month) and
// is one byte, or two when the byte after it is not a blank.
ParsedEntry parseEntry(const GradeEntry& entry);
// REQUIRES: area is a 300-byte entry area, 1 <= slot <= 25.
ParsedEntry parseEntry(std::string_view area, int slot);
// Entry `slot` of a 300-byte entry area.  REQUIRES: 1 <= slot <= 25.
GradeEntry entryInArea(std::string_view area, int slot);

// The weight rule of every writer and reader: above 0 and below 1000, taken
// as the 4-byte real that is stored (a typed 999.99999 becomes 1000 there).
// NaN, the infinities and anything else are damage in a file.
bool isWeight(float weight);

// Two entries are the same column when their date, identifier and weight
// bytes are equal; the grade bytes are not compared.
bool sameColumn(const GradeEntry& a, const GradeEntry& b);
// The slot of the first of the first `count` entries of the entry area
// `area` that is the same column as `heading`; 0 when none is.
// REQUIRES: 0 <= count <= 25.
int slotOfColumnIn(std::string_view area, int count, const GradeEntry& heading);

// The date text of an entry, its 5 bytes as stored.
std::string entryDate(const GradeEntry& entry);
// Sets the grade (or description number) field: empty is two blanks.
void setEntryValue(GradeEntry& entry, std::optional<int> value);
// Copies the grade field of `from` into `to`, bytes as they are.
void copyEntryValue(GradeEntry& to, const GradeEntry& from);

// The counter of record 1 of the description file.
int noteCounter(const NoteRecord& counter);
void setNoteCounter(NoteRecord& counter, int last);
// A description record's text, cut or blank-filled to 57 characters.
void setNoteText(NoteRecord& note, std::string_view text);
// The 57 characters of a description record's text as stored.
std::string noteText(const NoteRecord& note);

// Entry areas of a grade record. REQUIRES: period 1 or 2, slot 1-25.
std::string entryArea(const GradeRecord& record, int period);
void setEntryArea(GradeRecord& record, int period, std::string_view area);
GradeEntry entryAt(const GradeRecord& record, int period, int slot);
void setEntryAt(GradeRecord& record, int period, int slot, const GradeEntry& entry);
// Puts `entry` at `slot` (1 to count + 1) of an area holding `count`
// entries; the entries from `slot` on move down one. REQUIRES: count < 25.
void insertEntryAt(GradeRecord& record, int period, int count, int slot, const GradeEntry& entry);
// Takes out the entry at `slot` of an area holding `count` entries; those
// after it move up one and slot `count` becomes 12 blanks.
// REQUIRES: 1 <= slot <= count <= 25.
void removeEntryAt(GradeRecord& record, int period, int count, int slot);
// How many entries the area of `period` holds: the slots from the first up
// to the first whose date is all blanks or all zero bytes (no entry has an
// empty date).
int heldEntries(const GradeRecord& record, int period);

// Result fields (period 1-4: first period, second period, examination,
// semester average): whether the first two bytes hold a mark, and the mark.
bool hasMark(const GradeRecord& record, int period);
int markOf(const GradeRecord& record, int period);
// Sets the whole result field of `period` (1-4) to `mark` followed by
// blanks, or to blanks when empty.
void setResult(GradeRecord& record, int period, std::optional<int> mark);
// Sets the 2-byte mark of result field `period` (empty: two blanks); the
// rest of the field is left as it is.
void setMark(GradeRecord& record, int period, std::optional<int> mark);
// Writes `weight` into bytes 2-5 of result field `period` (1-3), as the
// semester grade keeps the weight of each component beside its mark.
void setResultWeight(GradeRecord& record, int period, float weight);
// Whether bytes 2-5 of result field `period` (1-3) hold such a weight (are
// not blanks).
bool hasResultWeight(const GradeRecord& record, int period);
// Whether the semester-average field still holds the two zero bytes of a new
// student's record. (A computed average of 0 holds them too.)
bool semesterFieldZero(const GradeRecord& record);

// The column count of period 1 or 2 in the title line as stored: empty when
// the field holds two blanks.
std::optional<int> storedColumnCount(const GradeRecord& title, int period);
// Writes `count` into the column-count field of `period`.
void setColumnCount(GradeRecord& title, int period, int count);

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
