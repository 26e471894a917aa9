#include "pattend/attendance_file.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "pattend/dates.h"

namespace quorvel {
namespace {

// Removes the character of day `z` from a mark area; the area stays 100
// characters long, ending in a blank.
void removeDayFromMarks(AttendanceRecord& record, int z) {
  for (int i = z; i < kMaxDays; ++i) record.setMark(i, record.mark(i + 1));
  record.setMark(kMaxDays, ' ');
}

// Moves the marks of days p to n one place right (the mark of day 100 is
// lost when n is 100) and blanks day p.
void openDayInMarks(AttendanceRecord& record, int p, int n) {
  for (int i = std::min(n + 1, kMaxDays); i > p; --i) record.setMark(i, record.mark(i - 1));
  record.setMark(p, ' ');
}

// Blanks the positions past day `n` of a mark area: they belong to no day.
void clearPastCount(AttendanceRecord& record, int n) {
  for (int i = n + 1; i <= kMaxDays; ++i) record.setMark(i, ' ');
}

bool blankPastCount(const AttendanceRecord& record, int n) {
  for (int i = n + 1; i <= kMaxDays; ++i) {
    if (record.mark(i) != ' ') return false;
  }
  return true;
}

// Every record of the file (at least the four of the table of days), a
// partial last record completed with zero bytes as it reads.
std::vector<AttendanceRecord> readWholeFile(const RecordFile& file) {
  std::vector<AttendanceRecord> records(static_cast<size_t>(std::max(file.recordCount(), 4)));
  for (size_t r = 0; r < records.size(); ++r) records[r].bytes = file.read(static_cast<int>(r) + 1);
  return records;
}

// Puts `records` with the table of `days` in place of the whole file in one
// rename: a stop leaves the file as it was before or after, never a day
// moved in some records only.
void replaceWholeFile(RecordFile& file, const DayTable& days,
                      std::vector<AttendanceRecord>& records) {
  std::vector<std::string> bytes;
  bytes.reserve(records.size());
  for (size_t r = 0; r < records.size(); ++r) {
    bytes.push_back(r < 4 ? days.header[r].bytes : records[r].bytes);
  }
  replaceRecordFile(file.name(), file.length(), bytes);
  file.reopen();
}

}  // namespace

DayTable readDayTable(const RecordFile& file) {
  DayTable days;
  for (int r = 1; r <= 4; ++r) days.header[r - 1].bytes = file.read(r);
  days.count = days.header[0].dayCount();
  if (days.count < 0 || days.count > kMaxDays) {
    failDamaged(file.name(), "the day count is " + std::to_string(days.count));
  }
  // What lies past the count (left by a stop while a day was added) is no
  // part of any date.
  for (AttendanceRecord& record : days.header) clearPastCount(record, days.count);
  return days;
}

void prepareAttendanceFile(RecordFile& file, int lastSlot) {
  if (readDayTable(file).count != 0) return;
  const AttendanceRecord blank = blankAttendanceRecord();
  for (int r = 1; r <= AttendanceRecord::forSlot(lastSlot); ++r) file.write(r, blank.bytes);
}

DayDate readDayDate(const DayTable& days, int i) {
  if (i < 1 || i > kMaxDays) return {};
  const auto& h = days.header;
  return {std::string{h[0].mark(i), h[1].mark(i)}, std::string{h[2].mark(i), h[3].mark(i)}};
}

DayDate dayDate(const DayTable& days, int i) {
  DayDate date = readDayDate(days, i);
  for (std::string* text : {&date.month, &date.day}) {
    if (!text->empty() && text->front() == ' ') text->erase(0, 1);
  }
  return date;
}

DayPlace findDay(Console& con, const DayTable& days, const std::string& month,
                 const std::string& day, float key) {
  const int n = days.count;
  std::optional<int> insertAt;
  for (int i = n; i >= 1; --i) {
    if (i == n - 1) {
      con.screen.writeAt(15, 20, "SORTING PLEASE WAIT");
      con.show();
    }
    DayDate date = readDayDate(days, i);
    if (date.month == month && date.day == day) return {i, 0};
    float dayKey = schoolYearKey(date.month, date.day);
    if (!insertAt) {
      if (key < dayKey && i > 1) continue;
      insertAt = i == 1 && key < dayKey ? 1 : (i == n ? 0 : i + 1);
    }
    // Days of the same key but other texts (9/5 and 09/05) stand next to
    // each other: the date may still be one of those further down.
    if (dayKey != key) break;
  }
  return {0, insertAt.value_or(0)};
}

int insertDay(RecordFile& file, DayTable& days, int lastSlot, int insertAt,
              const std::string& month, const std::string& day) {
  const int n = days.count;
  int k = n + 1;
  std::vector<AttendanceRecord> records = readWholeFile(file);
  const int last = std::min(AttendanceRecord::forSlot(lastSlot), static_cast<int>(records.size()));
  // Marks past the day count would become the new day's: they are cleared
  // with the whole file replaced, as for a day inserted before others.
  bool wholeFile = insertAt != 0;
  for (int r = 5; r <= last && !wholeFile; ++r) {
    wholeFile = !blankPastCount(records[static_cast<size_t>(r - 1)], n);
  }
  if (insertAt != 0) {
    k = insertAt;
    for (AttendanceRecord& record : days.header) openDayInMarks(record, k, n);
    for (int r = 5; r <= last; ++r) openDayInMarks(records[static_cast<size_t>(r - 1)], k, n);
  } else if (wholeFile) {
    for (int r = 5; r <= last; ++r) clearPastCount(records[static_cast<size_t>(r - 1)], n);
  }
  days.count = n + 1;
  days.header[0].setDayCount(days.count);
  // A one-digit month or day of month is blank-led.
  days.header[0].setMark(k, month.size() == 2 ? month.front() : ' ');
  if (!month.empty()) days.header[1].setMark(k, month.back());
  days.header[2].setMark(k, day.size() == 2 ? day.front() : ' ');
  if (!day.empty()) days.header[3].setMark(k, day.back());
  if (wholeFile) {
    replaceWholeFile(file, days, records);
  } else {
    // A day after the last touches the table only, and record 1 last: its
    // day count makes the new day part of the table. The positions past it
    // are written blank with it, so a stop leaves nothing that a later day
    // could take for part of its date.
    for (int r = 4; r >= 1; --r) file.write(r, days.header[static_cast<size_t>(r - 1)].bytes);
  }
  return k;
}

void deleteDay(RecordFile& file, DayTable& days, const RecordFile& roster, int studentCount,
               int z) {
  // Every student's record is read before anything is written: a damaged
  // roster or file is reported with the day still whole everywhere.
  std::vector<int> slots;
  for (int line = 1; line <= studentCount; ++line) {
    int slot = readRosterLine(roster, line).recordSlot();
    readStudentAttendance(file, slot);  // checks that his record is there
    slots.push_back(slot);
  }
  std::vector<AttendanceRecord> records = readWholeFile(file);
  days.count -= 1;
  days.header[0].setDayCount(days.count);
  for (AttendanceRecord& record : days.header) removeDayFromMarks(record, z);
  for (int slot : slots) {
    AttendanceRecord& record = records[static_cast<size_t>(AttendanceRecord::forSlot(slot) - 1)];
    if (record.mark(z) == 'A') record.setAbsences(record.absences() - 1);
    if (record.mark(z) == 'T') record.setTardies(record.tardies() - 1);
    removeDayFromMarks(record, z);
  }
  replaceWholeFile(file, days, records);
}

StudentRecord readRosterLine(const RecordFile& roster, int line) {
  if (line < 1 || line > roster.recordCount()) {
    failDamaged(roster.name(), "line " + std::to_string(line) + " is missing");
  }
  return StudentRecord{roster.read(line)};
}

AttendanceRecord readStudentAttendance(const RecordFile& file, int slot) {
  if (slot < 1 || AttendanceRecord::forSlot(slot) > file.recordCount()) {
    failDamaged(file.name(), "no record for student slot " + std::to_string(slot));
  }
  return AttendanceRecord{file.read(AttendanceRecord::forSlot(slot))};
}

void writeStudentAttendance(RecordFile& file, int slot, const AttendanceRecord& record) {
  file.write(AttendanceRecord::forSlot(slot), record.bytes);
}

int countMarks(const AttendanceRecord& record, char mark, int upTo) {
  int count = 0;
  for (int i = 1; i <= std::min(upTo, kMaxDays); ++i) count += record.mark(i) == mark ? 1 : 0;
  return count;
}

}  // namespace quorvel
