// Record bytes spelled out for the tests, independently of the production
// encoders in records/: a fixture built with these catches an encoder that
// writes a field at the wrong place or in the wrong byte order. Layouts as
// the records/ headers document them.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/test_support.h"

namespace quorvel {

// `text` cut or padded with blanks to `width`.
inline std::string padded(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// A 2-byte little-endian integer.
inline std::string int16Bytes(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A 4-byte little-endian IEEE-754 single.
inline std::string real32Bytes(float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

// One 50-byte roster record: number 9, name 17, homeroom 4, counselor 1,
// grade level 2, then slot, period-1 and period-2 entry counts and the
// reserved 1, each a 2-byte integer and a blank, and five unused bytes.
struct Pupil {
  std::string number, name, homeroom, counselor, gradeLevel;
  int slot = 2;
  int entries1 = 0, entries2 = 0;
  std::string unused = std::string(5, '\0');
};

inline std::string rosterRecord(const Pupil& p) {
  return padded(p.number, 9) + padded(p.name, 17) + padded(p.homeroom, 4) + padded(p.counselor, 1) +
         padded(p.gradeLevel, 2) + int16Bytes(p.slot) + " " + int16Bytes(p.entries1) + " " +
         int16Bytes(p.entries2) + " " + int16Bytes(1) + " " + padded(p.unused, 5);
}

inline std::string rosterBytes(const std::vector<Pupil>& pupils) {
  std::string bytes;
  for (const Pupil& p : pupils) bytes += rosterRecord(p);
  return bytes;
}

// The 6-byte counter record of COUNT.GDS.
inline std::string countRecord(int count, int lastSlot) {
  return int16Bytes(count) + int16Bytes(lastSlot) + std::string(2, '\0');
}

// Stores the counters of class `classNumber` in COUNT.GDS (a missing
// record before it reads as zeros).
inline void writeCounts(int classNumber, int count, int lastSlot) {
  std::string bytes = fileBytes("COUNT.GDS");
  size_t at = static_cast<size_t>(classNumber - 1) * 6;
  if (bytes.size() < at + 6) bytes.resize(at + 6, '\0');
  bytes.replace(at, 6, countRecord(count, lastSlot));
  writeFileBytes("COUNT.GDS", bytes);
}

// The counter record of class `classNumber` as stored.
inline std::string countsOf(int classNumber) {
  return fileBytes("COUNT.GDS").substr(static_cast<size_t>(classNumber - 1) * 6, 6);
}

// A 128-byte attendance record: the absence and tardy counters (in record 1
// the day count and 0), the 100-byte mark area (blank-padded), 24 zero bytes.
inline std::string attendanceRecordBytes(int absences, int tardies, std::string_view marks) {
  return int16Bytes(absences) + int16Bytes(tardies) + padded(marks, 100) + std::string(24, '\0');
}

// A 12-byte grade entry: the date blank-filled to 5, the identifier, a
// 2-byte value (or two blanks), a 4-byte weight.
inline std::string gradeEntryBytes(std::string_view date, char identifier, std::optional<int> value,
                                   float weight) {
  return padded(date, 5) + identifier + (value ? int16Bytes(*value) : "  ") + real32Bytes(weight);
}

// Where the fields of a 640-byte grade record start: 25 entries of 12 bytes
// for period 1 at 0, its 6-byte result at 300; period 2 at 306 and 606; the
// examination result at 612; the semester average at 618. In the title line
// the result fields of periods 1 and 2 hold the column count.
inline size_t gradeEntryAt(int period, int slot) {
  return (period == 1 ? 0 : 306) + static_cast<size_t>(slot - 1) * 12;
}
inline size_t gradeResultAt(int period) {
  constexpr size_t kAt[] = {300, 606, 612, 618};
  return kAt[period - 1];
}

// Where a roster record (50 bytes) keeps its grade-record slot and the entry
// count of period 1 or 2.
constexpr size_t kRosterSlotAt = 33;
inline size_t rosterEntriesAt(int period) { return period == 1 ? 36 : 39; }

// The 640-byte grade records a new class starts with: the title line (no
// columns: the integer 0 and four blanks in the three result fields of
// periods 1 to 3) and a new student's record (those three fields blank);
// every other byte zero.
inline std::string gradeRecordWithResults(const std::string& result) {
  std::string r(640, '\0');
  for (int period = 1; period <= 3; ++period) r.replace(gradeResultAt(period), 6, result);
  return r;
}
inline std::string newTitleRecordBytes() { return gradeRecordWithResults(int16Bytes(0) + "    "); }
inline std::string newStudentGradeRecordBytes() { return gradeRecordWithResults("      "); }

}  // namespace quorvel
