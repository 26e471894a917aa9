/*
 * Reads and writes the roster, grade and description files of one class, and puts dates in
 * school-year order. openGradeFiles fills state.files, which the read and write functions use
 * without testing it, so it has to come first. A student is reached in two steps: his roster line
 * gives the slot, and the slot gives his grade record. Counts, slots and weights are checked as
 * they are read and a bad one throws through failDamaged, so later loops can index entries by
 * them.
 */
#include "pgrades/grade_file.h"

#include <algorithm>
#include <cstdio>

#include "base/failure.h"
#include "base/text_fields.h"
#include "pattend/dates.h"
#include "records/data_files.h"
#include "records/fields.h"

namespace quorvel {
float dateKey(std::string_view date) {
  // The date goes through a throwaway entry so that it is cut into month and day just as a stored
  // one is; the blank value and the weight 0 play no part in the key.
  ParsedEntry parsed = parseEntry(makeEntry(date, "", std::nullopt, 0));
  return schoolYearKey(parsed.month, parsed.day);
}

float dateKeyAt(const GradeRecord& record, int period, int slot) {
  return dateKey(entryDate(entryAt(record, period, slot)));
}

int dateOrderSlot(const GradeRecord& record, int period, int count, float key) {
  // Needs the entries in date order already. With keys 905, 1001, 1001 and 1310, a key of 930
  // passes slots 4, 3 and 2, stops at 905 and gives 2, while a key of 1001 stops at slot 3 and
  // gives 4. A count of 0 skips the loop and gives 1.
  for (int s = count; s >= 1; --s) {
    if (dateKeyAt(record, period, s) <= key) return s + 1;
  }
  return 1;
}

void openGradeFiles(GradeState& state) {
  // The former files go before the new ones are opened; if an open throws, state.files stays
  // empty.
  state.files.reset();
  state.files.emplace(GradeFiles{RecordFile(classFileName(state.classDigit), kClassRecordLength),
                                 RecordFile(gradeFileName(state.classDigit), kGradeRecordLength),
                                 RecordFile(notesFileName(state.classDigit), kNoteRecordLength)});
}

void syncGradeFiles(GradeState& state) {
  if (!state.files) return;
  for (RecordFile* file : {&state.files->roster, &state.files->grades, &state.files->notes}) {
    file->sync();
  }
}

void closeGradeFiles(GradeState& state) {
  if (!state.files) return;
  for (RecordFile* file : {&state.files->roster, &state.files->grades, &state.files->notes}) {
    file->close();
  }
  // With state.files empty, a second close or a later sync returns at once.
  state.files.reset();
}

int columnCount(const GradeState& state, const GradeRecord& title, int period) {
  const int count = storedColumnCount(title, period).value_or(0);
  if (count < 0 || count > kMaxColumns) {
    failDamaged(gradeFileName(state.classDigit),
                "period " + std::to_string(period) + " has " + std::to_string(count) + " columns");
  }
  return count;
}

namespace {

// A real from the file that is no weight (NaN, an infinity, a huge value, 0)
// is damage, never averaged.
void checkWeights(const RecordFile& file, const GradeRecord& record, int period, int count,
                  const std::string& whose) {
  for (int k = 1; k <= count; ++k) {
    const float weight = parseEntry(entryArea(record, period), k).weight;
    if (!isWeight(weight)) {
      failDamaged(file.name(),
                  whose + " has a weight that is not a number above 0 and below 1000 in item " +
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
    // Has to follow columnCount, which bounds the count that limits this loop.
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
  // Grade record 1 is the title line, so the lowest slot a student can have is 2.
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
    // Lowering the count before the weights are checked keeps unused slots out of that check: zero
    // bytes there would read as weight 0 and be refused as damage.
    student.entries = std::min(student.entries, heldEntries(student.record, state.period));
    checkWeights(files.grades, student.record, state.period, student.entries,
                 "record " + std::to_string(student.slot));
  }
  return student;
}

void writeStudent(GradeState& state, StudentGrades& student) {
  state.files->grades.write(student.slot, student.record.bytes);
  // The roster copy still has the count as stored, even when readStudent lowered student.entries,
  // so writing back an otherwise unchanged student also corrects a roster count that was too high.
  // For the other periods entries is a fixed 1 and must not reach the roster.
  if ((state.period == 1 || state.period == 2) &&
      student.roster.entries(state.period) != student.entries) {
    student.roster.setEntries(state.period, student.entries);
    writeRoster(state, student);
  }
}

void writeRoster(GradeState& state, const StudentGrades& student) {
  state.files->roster.write(student.line, student.roster.bytes);
}

std::string readDescription(const RecordFile& notes, int number) {
  if (number > notes.recordCount()) return std::string(NoteRecord::kTextWidth, ' ');
  return noteText(NoteRecord{notes.read(number)});
}

std::string rightJustified2(int number) {
  return rightJustified(std::to_string(number), 2, Overflow::kWhole);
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
