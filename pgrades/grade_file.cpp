#include "pgrades/grade_file.h"

#include <cstdio>

#include "console/failure.h"
#include "pattend/dates.h"
#include "records/data_files.h"
#include "records/fields.h"

namespace quorvel {
namespace {

constexpr size_t kAreaSize = GradeRecord::kEntrySize * GradeRecord::kEntriesPerPeriod;

}  // namespace

GradeEntry makeEntry(std::string_view date, std::string_view identifier, std::optional<int> value,
                     float weight) {
  GradeEntry entry;
  setText(entry.bytes, GradeEntry::kDate, GradeEntry::kDateWidth, date);
  setText(entry.bytes, GradeEntry::kIdentifier, 1, identifier);
  if (value) {
    putInt16(entry.bytes, GradeEntry::kValue, 2, *value);
  } else {
    setBlank(entry.bytes, GradeEntry::kValue, 2);
  }
  putReal32(entry.bytes, GradeEntry::kWeight, 4, weight);
  return entry;
}

ParsedEntry parseEntry(const GradeEntry& entry) {
  const std::string& b = entry.bytes;
  ParsedEntry parsed;
  const bool oneDigitMonth = b[1] == '/';
  parsed.month = b.substr(0, oneDigitMonth ? 1 : 2);
  const size_t dayStart = oneDigitMonth ? 2 : 3;
  const bool twoDigitDay = dayStart + 1 < GradeEntry::kDateWidth && b[dayStart + 1] != ' ';
  parsed.day = b.substr(dayStart, twoDigitDay ? 2 : 1);
  parsed.identifier = b.substr(GradeEntry::kIdentifier, 1);
  parsed.value = int16At(b, GradeEntry::kValue);
  parsed.valueBlank = isBlankInt16(b, GradeEntry::kValue);
  parsed.weight = real32At(b, GradeEntry::kWeight);
  return parsed;
}

ParsedEntry parseEntry(std::string_view area, int slot) {
  GradeEntry entry;
  entry.bytes = std::string(area.substr(static_cast<size_t>(slot - 1) * GradeRecord::kEntrySize,
                                        GradeRecord::kEntrySize));
  return parseEntry(entry);
}

bool sameColumn(const GradeEntry& a, const GradeEntry& b) {
  return a.bytes.compare(0, 6, b.bytes, 0, 6) == 0 && a.bytes.compare(8, 4, b.bytes, 8, 4) == 0;
}

float dateKey(std::string_view date) {
  GradeEntry entry;
  setText(entry.bytes, GradeEntry::kDate, GradeEntry::kDateWidth, date);
  ParsedEntry parsed = parseEntry(entry);
  return schoolYearKey(parsed.month, parsed.day);
}

std::string entryArea(const GradeRecord& record, int period) {
  return record.bytes.substr(GradeRecord::entriesOffset(period), kAreaSize);
}

void setEntryArea(GradeRecord& record, int period, std::string_view area) {
  record.bytes.replace(GradeRecord::entriesOffset(period), kAreaSize, area.substr(0, kAreaSize));
}

GradeEntry entryAt(const GradeRecord& record, int period, int slot) {
  GradeEntry entry;
  entry.bytes =
      record.bytes.substr(GradeRecord::entryOffset(period, slot), GradeRecord::kEntrySize);
  return entry;
}

void setEntryAt(GradeRecord& record, int period, int slot, const GradeEntry& entry) {
  record.bytes.replace(GradeRecord::entryOffset(period, slot), GradeRecord::kEntrySize,
                       entry.bytes);
}

void insertEntryAt(GradeRecord& record, int period, int count, int slot, const GradeEntry& entry) {
  for (int s = count; s >= slot; --s) setEntryAt(record, period, s + 1, entryAt(record, period, s));
  setEntryAt(record, period, slot, entry);
}

void removeEntryAt(GradeRecord& record, int period, int count, int slot) {
  for (int s = slot; s < count; ++s) setEntryAt(record, period, s, entryAt(record, period, s + 1));
}

int dateOrderSlot(const GradeRecord& record, int period, int count, float key) {
  for (int s = count; s >= 1; --s) {
    if (dateKey(entryAt(record, period, s).bytes.substr(0, GradeEntry::kDateWidth)) <= key) {
      return s + 1;
    }
  }
  return 1;
}

bool hasMark(const GradeRecord& record, int period) {
  return !isBlankInt16(record.bytes, GradeRecord::resultOffset(period));
}

int markOf(const GradeRecord& record, int period) {
  return int16At(record.bytes, GradeRecord::resultOffset(period));
}

void openGradeFiles(GradeState& state) {
  state.files.reset();
  state.files.emplace(GradeFiles{RecordFile(classFileName(state.classDigit), kClassRecordLength),
                                 RecordFile(gradeFileName(state.classDigit), kGradeRecordLength),
                                 RecordFile(notesFileName(state.classDigit), kNoteRecordLength)});
}

void closeGradeFiles(GradeState& state) { state.files.reset(); }

int columnCount(const GradeState& state, const GradeRecord& title, int period) {
  const size_t offset = GradeRecord::resultOffset(period);
  if (isBlankInt16(title.bytes, offset)) return 0;
  int count = int16At(title.bytes, offset);
  if (count < 0 || count > kMaxColumns) {
    failDamaged(gradeFileName(state.classDigit),
                "period " + std::to_string(period) + " has " + std::to_string(count) + " columns");
  }
  return count;
}

void setColumnCount(GradeRecord& title, int period, int count) {
  putInt16(title.bytes, GradeRecord::resultOffset(period), GradeRecord::kResultWidth, count);
}

namespace {

// Weights are typed as 1 to 999; a real from the file that is not a number
// in 0 to 999 (NaN, an infinity, a huge value) is damage, never averaged.
void checkWeights(const RecordFile& file, const GradeRecord& record, int period, int count,
                  const std::string& whose) {
  for (int k = 1; k <= count; ++k) {
    const float weight = parseEntry(entryArea(record, period), k).weight;
    if (!(weight >= 0 && weight <= 999)) {
      failDamaged(file.name(), whose + " has a weight that is not a number from 0 to 999 in item " +
                                   std::to_string(k) + " of period " + std::to_string(period));
    }
  }
}

}  // namespace

GradeRecord readTitleLine(GradeState& state) {
  GradeRecord title;
  title.bytes = state.files->grades.read(1);
  state.columnCount =
      state.period == 1 || state.period == 2 ? columnCount(state, title, state.period) : 0;
  if (state.period == 1 || state.period == 2) {
    checkWeights(state.files->grades, title, state.period, state.columnCount, "the title line");
  }
  return title;
}

void writeTitleLine(GradeState& state, const GradeRecord& title) {
  state.files->grades.write(1, title.bytes);
}

StudentGrades readStudent(GradeState& state, int line) {
  GradeFiles& files = *state.files;
  StudentGrades student;
  student.line = line;
  student.roster.bytes = files.roster.read(line);
  student.slot = student.roster.recordSlot();
  if (student.slot < 2 || student.slot > files.grades.recordCount()) {
    failDamaged(files.roster.name(), "line " + std::to_string(line) + " points at grade record " +
                                         std::to_string(student.slot) + ", outside " +
                                         files.grades.name());
  }
  if (state.period == 1 || state.period == 2) {
    student.entries = student.roster.entries(state.period);
    if (student.entries < 0 || student.entries > GradeRecord::kEntriesPerPeriod) {
      failDamaged(files.roster.name(), "line " + std::to_string(line) + " has " +
                                           std::to_string(student.entries) + " entries in period " +
                                           std::to_string(state.period));
    }
  } else {
    student.entries = 1;
  }
  student.record.bytes = files.grades.read(student.slot);
  if (state.period == 1 || state.period == 2) {
    checkWeights(files.grades, student.record, state.period, student.entries,
                 "record " + std::to_string(student.slot));
  }
  return student;
}

void writeStudent(GradeState& state, StudentGrades& student) {
  state.files->grades.write(student.slot, student.record.bytes);
  if ((state.period == 1 || state.period == 2) &&
      student.roster.entries(state.period) != student.entries) {
    student.roster.setEntries(state.period, student.entries);
    writeRoster(state, student);
  }
}

void writeRoster(GradeState& state, const StudentGrades& student) {
  state.files->roster.write(student.line, student.roster.bytes);
}

std::string rightJustified2(int number) {
  std::string text = std::to_string(number);
  return text.size() < 2 ? " " + text : text;
}

std::string lineAndName(int line, const StudentRecord& roster) {
  return rightJustified2(line) + " " + roster.studentName().substr(0, 14);
}

std::string askTyped(Console& con, std::string_view prompt) {
  con.screen.setColor(3);
  con.screen.write(prompt);
  con.screen.setColor(7);
  std::string answer = con.keyboard.readItem("", true);
  con.screen.setColor(3);
  return answer;
}

int askTypedInteger(Console& con, std::string_view prompt) {
  con.screen.setColor(3);
  con.screen.write(prompt);
  con.screen.setColor(7);
  int answer = con.keyboard.readInteger("", true);
  con.screen.setColor(3);
  return answer;
}

}  // namespace quorvel
